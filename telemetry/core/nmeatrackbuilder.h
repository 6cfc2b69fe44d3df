#pragma once
// Builds timed samples from NMEA sentences in the order a file holds them:
// RMC and GGA of the same moment become one sample (RMC's speed and date
// win), GSENSOR lines between two fixes are spread evenly over that gap.
// Times come from the caller where the container gives them (a text-track
// sample, a BlackVue stamp), else from the sentences' own UTC, counted from
// the first one.

#include "nmeasentence.h"
#include "timedtrack.h"

#include <optional>
#include <string_view>
#include <vector>

class NmeaTrackBuilder {
public:
    // Keeps at most capacity fixes and accelerometer lines together.
    explicit NmeaTrackBuilder(std::size_t capacity = TimedTrack::kMaxSamples) : m_capacity(capacity) {}

    // One line; false when it is no sentence this reader takes.
    bool addLine(std::string_view line, std::optional<double> seconds = std::nullopt);
    bool addSentence(const NmeaSentence& sentence, std::optional<double> seconds = std::nullopt);
    // Every line of a text, split at line breaks.
    int addText(std::string_view text);

    int sentences() const { return m_sentences; }
    // Sentences refused for a checksum that is damaged or does not match.
    int damaged() const { return m_damaged; }

    // Appends the samples to track in time order, with the damaged count,
    // and marks it truncated when sentences came past the capacity.
    void finish(TimedTrack& track) const;

private:
    struct Entry {
        TimedSample sample;
        std::optional<double> seconds;
        std::int64_t clockMs = 0;  // the sentence's time (with date where known)
        bool clocked = false;
        int afterFix = -1;         // accelerometer lines: the fix they follow
    };

    std::vector<Entry> m_fixes;
    std::vector<Entry> m_accel;
    std::int64_t m_dateMs = -1;  // midnight of the last RMC's date
    int m_sentences = 0;
    int m_damaged = 0;
    std::size_t m_capacity;
    bool m_full = false;
};
