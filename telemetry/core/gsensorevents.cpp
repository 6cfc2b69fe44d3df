/*
 * Finds g-sensor events in a telemetry log: runs of samples whose acceleration on one axis exceeds
 * that axis's limit in magnitude. Each axis is scanned on its own, and the three lists are merged
 * in start order and can be printed as CSV. The log variants first read a log file into a track
 * and then scan only the samples of whole records.
 */
#include "gsensorevents.h"

#include "telemetrylogpath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace {

// True only for a finite value beyond the limit in either direction, so NaN and infinite readings
// never start or extend an event.
bool over(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) > limit;
}

// Events of one axis, appended in sample order.
void detectAxis(const double* values, int count, double limit, GSensorAxis axis,
                const std::bitset<kTelemetryCapacity>* considered, int mergeGap,
                std::vector<GSensorEvent>& out)
{
    // NaN and limits of zero or below switch the axis off.
    if (!(limit > 0.0) || !std::isfinite(limit))
        return;
    // This is the event being grown. It is closed when a sample over the limit comes mergeGap or
    // more samples after its last one. With mergeGap 3 and over-limit samples 10, 11, 13 and 17,
    // one event spans 10 to 13 and a second starts at 17. Samples that are skipped or under the
    // limit in between do not close it.
    std::optional<GSensorEvent> open;
    for (int i = 0; i < count; ++i) {
        if (considered && !(*considered)[static_cast<std::size_t>(i)])
            continue;
        if (!over(values[i], limit))
            continue;
        if (open && i - open->endSample >= mergeGap) {
            out.push_back(*open);
            open.reset();
        }
        if (!open) {
            GSensorEvent e;
            e.startSample = e.peakSample = e.endSample = i;
            e.axis = axis;
            e.peakG = values[i];
            open = e;
            continue;
        }
        open->endSample = i;
        // The peak is compared by magnitude but stored with its sign; on a tie, the earlier sample
        // stays the peak.
        if (std::fabs(values[i]) > std::fabs(open->peakG)) {
            open->peakSample = i;
            open->peakG = values[i];
        }
    }
    if (open)
        out.push_back(*open);
}

}  // namespace

std::vector<GSensorEvent> DetectGSensorEvents(const TelemetryTrack& track, int sampleCount,
                                              const GSensorLimits& limits,
                                              const std::bitset<kTelemetryCapacity>* considered,
                                              int mergeGapSamples)
{
    // Clamped so the loop never indexes past the track's arrays or the bitset, and a negative
    // count scans nothing.
    const int count = std::clamp(sampleCount, 0, kTelemetryCapacity);
    // At least 1. With 1, every over-limit sample after the first closes the open event, so each
    // sample becomes its own event.
    const int gap = std::max(1, mergeGapSamples);
    std::vector<GSensorEvent> events;
    detectAxis(track.accelX, count, limits.x, GSensorAxis::X, considered, gap, events);
    detectAxis(track.accelY, count, limits.y, GSensorAxis::Y, considered, gap, events);
    detectAxis(track.accelZ, count, limits.z, GSensorAxis::Z, considered, gap, events);
    // Each axis is already in order; stable keeps X, Y, Z on the same sample.
    std::stable_sort(events.begin(), events.end(),
                     [](const GSensorEvent& a, const GSensorEvent& b) { return a.startSample < b.startSample; });
    return events;
}

std::optional<std::vector<GSensorEvent>> DetectLogEvents(const QString& logPath, const GSensorLimits& limits,
                                                         TelemetryTrack& scratch, int* sampleCount)
{
    // Only whole records count, so what an earlier log left in the track is never read.
    TelemetryParseReport report;
    if (!ReadTelemetryLogFile(logPath, scratch, &report) || report.wholeRecords == 0)
        return std::nullopt;
    // sampleCount is optional; when it is given, it receives the log's pass count even if no event
    // is found.
    if (sampleCount)
        *sampleCount = scratch.sampleCount;
    return DetectGSensorEvents(scratch, scratch.sampleCount, limits, &report.whole);
}

std::optional<std::vector<GSensorEvent>> DetectLogEvents(const QString& logPath, const GSensorLimits& limits,
                                                         int* sampleCount)
{
    auto track = std::make_unique<TelemetryTrack>();
    return DetectLogEvents(logPath, limits, *track, sampleCount);
}

const char* GSensorAxisName(GSensorAxis axis)
{
    switch (axis) {
    case GSensorAxis::X: return "X";
    case GSensorAxis::Y: return "Y";
    case GSensorAxis::Z: return "Z";
    }
    // Reached only for a value outside the three named axes.
    return "?";
}

std::string FormatGSensorEventsCsv(const std::vector<GSensorEvent>& events)
{
    // One line per event, in the given order; end samples are not written.
    std::string text = "start_sample,peak_sample,axis,peak_g\n";
    for (const GSensorEvent& e : events) {
        text += std::to_string(e.startSample);
        text += ',';
        text += std::to_string(e.peakSample);
        text += ',';
        text += GSensorAxisName(e.axis);
        text += ',';
        // Rounded as printf's "%.2f" would, with "." whatever the locale; room for the 309
        // digits of the largest double, so every finite peak prints whole.
        char number[400];
        const auto result = std::to_chars(number, number + sizeof number, e.peakG, std::chars_format::fixed, 2);
        if (result.ec == std::errc())
            text.append(number, result.ptr);
        else
            text += "nan";
        text += '\n';
    }
    return text;
}
