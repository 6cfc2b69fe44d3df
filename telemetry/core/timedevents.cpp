#include "timedevents.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The axis gravity lies on: the one whose average is largest, when that is
// near 1 g; else the camera's Z. A dash camera logs its own axes with Z up,
// but an action camera may be mounted on its side or upright (a drone's lies
// on X), and gravity there would read as an event lasting the recording.
int gravityAxis(const std::vector<TimedSample>& samples)
{
    double sum[3] = {0, 0, 0};
    std::size_t count = 0;
    for (const TimedSample& s : samples) {
        if (!s.has(TimedSample::Accel) || !std::isfinite(s.accelX) || !std::isfinite(s.accelY) || !std::isfinite(s.accelZ))
            continue;
        sum[0] += s.accelX;
        sum[1] += s.accelY;
        sum[2] += s.accelZ;
        ++count;
    }
    int axis = 2;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(sum[a]) > std::fabs(sum[axis]))
            axis = a;
    }
    return count > 0 && std::fabs(sum[axis]) / static_cast<double>(count) > 0.5 ? axis : 2;
}

}  // namespace

std::vector<GSensorEvent> DetectTimedEvents(const TimedTrack& track, const GSensorLimits& limits)
{
    std::vector<GSensorEvent> events;
    const auto& samples = track.samples();
    double limit[3] = {limits.x, limits.y, limits.z};
    // The vertical limit goes with gravity, and the axis it leaves takes Z's place.
    std::swap(limit[gravityAxis(samples)], limit[2]);
    for (int axis = 0; axis < 3; ++axis) {
        if (!(limit[axis] > 0.0) || !std::isfinite(limit[axis]))
            continue;
        std::optional<GSensorEvent> open;
        double openEnd = 0;
        // A sample under the limit came since the open run's last one: only
        // then can a pause end the run. A source of one sample a second sees
        // a two-second brake as two samples in a row, one event.
        bool fellBelow = false;
        for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
            const TimedSample& s = samples[static_cast<std::size_t>(i)];
            if (!s.has(TimedSample::Accel))
                continue;
            const double value = axis == 0 ? s.accelX : axis == 1 ? s.accelY : s.accelZ;
            if (!std::isfinite(value) || std::fabs(value) <= limit[axis]) {
                fellBelow = true;
                continue;
            }
            if (open && fellBelow && s.seconds - openEnd >= kTimedEventMergeSeconds) {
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
            fellBelow = false;
        }
        if (open)
            events.push_back(*open);
    }
    std::stable_sort(events.begin(), events.end(), [](const GSensorEvent& a, const GSensorEvent& b) {
        return a.startSample != b.startSample ? a.startSample < b.startSample : a.axis < b.axis;
    });
    return events;
}
