/*
 * Finds a folder's G-sensor trigger limits and lists or counts a recording's events. It prefers a
 * telemetry log beside the video and otherwise reads the telemetry that the recording itself
 * holds.
 */
#include "recordingevents.h"

#include "devicesettings.h"
#include "filenamecodec.h"
#include "recordingtelemetry.h"
#include "telemetrylogpath.h"
#include "timedevents.h"


GSensorLimits EventLimitsForFolder(const QString& folder)
{
    GSensorLimits limits;
    const QString file = FindDeviceSettingsFile(folder);
    if (file.isEmpty())
        return limits;
    DeviceSettings settings;
    // A settings file that cannot be read leaves the default limits in place.
    if (ReadDeviceSettings(file, settings))
        limits = {settings.G_LIMITX, settings.G_LIMITY, settings.G_LIMITZ};
    return limits;
}

std::optional<std::vector<GSensorEvent>> RecordingEvents(const QString& videoPath, const GSensorLimits& limits,
                                                         int* sampleCount)
{
    return DetectLogEvents(TelemetryLogPath(videoPath), limits, sampleCount);
}

std::optional<int> RecordingEventCount(const QString& videoPath, const GSensorLimits& limits, TelemetryTrack& scratch)
{
    const QString logPath = TelemetryLogPath(videoPath);
    // An existing log decides alone: if it cannot be parsed, the count is none, and the
    // recording's own telemetry is not tried.
    if (IsRegularFileAt(logPath)) {
        const auto events = DetectLogEvents(logPath, limits, scratch);
        return events ? std::optional<int>(static_cast<int>(events->size())) : std::nullopt;
    }
    RecordingTelemetry telemetry;
    // With no accelerometer samples there is nothing to measure, so the result is none rather than
    // zero.
    if (!ReadRecordingTelemetry(videoPath, telemetry) || !telemetry.track.has(TimedSample::Accel))
        return std::nullopt;
    return static_cast<int>(DetectTimedEvents(telemetry.track, limits).size());
}

QString EventCountText(int count)
{
    return count > 0 ? QString::number(count) : QString();
}
