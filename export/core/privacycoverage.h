#pragma once
// What the blurred copy really holds: the boxes each camera's frame was given as the copy was
// written, counted frame by frame. The report's and kestrelexport's counts come from here, not
// from the plan, so a frame the plan has no boxes for (a frame the scan did not see, a time that
// does not match) is counted as the copy shows it. Any thread.

#include "privacyplan.h"

#include <mutex>
#include <set>
#include <tuple>
#include <vector>

class PrivacyCoverage {
public:
    // Camera's frame at seconds of its own time line, in part (a recording's share) of the copy,
    // was blurred with boxes. A camera's frame shown twice counts once.
    void Add(int part, int camera, double seconds, const std::vector<PrivacyBox>& boxes);
    // Tracks are those of which at least one box was blurred; drawn and removed are left to the
    // plan's own counts.
    PrivacyCounts Counts() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::tuple<int, int, long long>> m_frames;         // part, camera, microseconds
    std::set<std::tuple<int, int, long long>> m_framesWithBoxes;
    std::set<std::tuple<int, int, int>> m_faces, m_plates;      // part, camera, track
    int m_unsureBoxes = 0;
};
