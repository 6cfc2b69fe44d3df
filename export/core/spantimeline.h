#pragma once
// The recordings a clip's span may run through: the one it is named by and those that follow it
// in its drive, back to back on one time line, each starting where the one before ends. That is
// the time line of a clip joined from them, and the one a span's FROM and TO are given on (seconds
// from the start of the first). Plain arithmetic; owned by the export's job.

#include <vector>

class SpanTimeLine {
public:
    // A share of a span shorter than this at a recording's edge is rounding of typed seconds (a span
    // that ends at a recording's end), not a part of the next one.
    static constexpr double kSliverSeconds = 0.05;

    // The next recording, lasting durationSeconds.
    void Append(double durationSeconds);

    int Count() const { return int(m_starts.size()); }
    double Start(int recording) const { return m_starts[std::size_t(recording)]; }
    double Duration(int recording) const { return m_durations[std::size_t(recording)]; }
    // Where the last recording ends: how far a span may reach.
    double End() const { return m_starts.empty() ? 0.0 : m_starts.back() + m_durations.back(); }

    // A recording's share of a span, in seconds of that recording.
    struct Piece {
        int recording = 0;
        double from = 0, to = 0;
    };
    // The shares of [from, to] in order, each recording it overlaps by more than a sliver; empty
    // when it lies outside them all.
    std::vector<Piece> Pieces(double from, double to) const;

private:
    std::vector<double> m_starts;
    std::vector<double> m_durations;
};
