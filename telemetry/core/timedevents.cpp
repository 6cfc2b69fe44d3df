#include "timedevents.h"

#include <algorithm>
#include <cmath>
#include <optional>

std::vector<GSensorEvent> DetectTimedEvents(const TimedTrack& track, const GSensorLimits& limits)
{
    std::vector<GSensorEvent> events;
    const auto& samples = track.samples();
    const double limit[3] = {limits.x, limits.y, limits.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(limit[axis] > 0.0) || !std::isfinite(limit[axis]))
            continue;
        std::optional<GSensorEvent> open;
        double openEnd = 0;
        for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
            const TimedSample& s = samples[static_cast<std::size_t>(i)];
            if (!s.has(TimedSample::Accel))
                continue;
            const double value = axis == 0 ? s.accelX : axis == 1 ? s.accelY : s.accelZ;
            if (!std::isfinite(value) || std::fabs(value) <= limit[axis])
                continue;
            if (open && s.seconds - openEnd >= kTimedEventMergeSeconds) {
                events.push_back(*open);
                open.reset();
            }
            if (!open) {
                GSensorEvent e;
                e.startSample = e.peakSample = e.endSample = i;
                e.axis = static_cast<GSensorAxis>(axis);
                e.peakG = value;
                open = e;
            } else {
                open->endSample = i;
                if (std::fabs(value) > std::fabs(open->peakG)) {
                    open->peakSample = i;
                    open->peakG = value;
                }
            }
            openEnd = s.seconds;
        }
        if (open)
            events.push_back(*open);
    }
    std::stable_sort(events.begin(), events.end(), [](const GSensorEvent& a, const GSensorEvent& b) {
        return a.startSample != b.startSample ? a.startSample < b.startSample : a.axis < b.axis;
    });
    return events;
}
