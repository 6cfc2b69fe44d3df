/*
 * Lays the recordings end to end on one time line and cuts a span into each recording's share, in
 * that recording's own seconds, dropping edge slivers unless slivers are all the span touches.
 */
#include "spantimeline.h"

#include <algorithm>

void SpanTimeLine::Append(double durationSeconds)
{
    m_starts.push_back(End());
    m_durations.push_back(std::max(0.0, durationSeconds));
}

std::vector<SpanTimeLine::Piece> SpanTimeLine::Pieces(double from, double to) const
{
    std::vector<Piece> pieces;
    for (int i = 0; i < Count(); ++i) {
        const double start = Start(i);
        const double a = std::max(from, start);
        // With recordings of 10 s each, the span [9.98, 15] gives recording 0 the share [9.98,
        // 10], 0.02 s long and so dropped as a sliver, and recording 1 the share [0, 5].
        const double b = std::min(to, start + Duration(i));
        if (b > a)
            pieces.push_back({i, a - start, b - start});
    }
    // A sliver at an edge goes, unless it is all there is.
    const auto sliver = [](const Piece& p) { return p.to - p.from <= kSliverSeconds; };
    if (!std::all_of(pieces.begin(), pieces.end(), sliver))
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(), sliver), pieces.end());
    return pieces;
}
