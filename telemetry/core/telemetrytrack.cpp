#include "telemetrytrack.h"

#include "filenamecodec.h"
#include "telemetrycache.h"
#include "telemetrylogpath.h"

bool TelemetryReloadPending = true;

TelemetryTrack& TheTelemetryTrack()
{
    // Static storage: zero-initialised before anything runs, no guard needed.
    static TelemetryTrack track;
    return track;
}

bool ReadTelemetryLog(const QString& currentRecordName)
{
    return ReadTelemetryLog(currentRecordName, nullptr);
}

bool ReadTelemetryLog(const QString& currentRecordName, TelemetryParseReport* report)
{
    TelemetryTrack& track = TheTelemetryTrack();
    // A value that does not convert must read as 0, never as the value an
    // earlier recording's log left at that index.
    ClearTelemetryTrack(track);
    TelemetryReloadPending = false;
    // The log as every other reader of the recording has it; a recording
    // without one is not read here (its other sources are read off this thread).
    const std::shared_ptr<const RecordingTelemetry> telemetry =
        IsRegularFileAt(TelemetryLogPath(currentRecordName)) ? TelemetryCache::Shared().Read(currentRecordName) : nullptr;
    if (!telemetry || !telemetry->log) {
        TelemetryReloadPending = true;
        return false;
    }
    track = *telemetry->log;
    if (report)
        *report = telemetry->logReport;
    return true;
}
