#include "telemetrytrack.h"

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
    if (!ReadTelemetryLogFile(TelemetryLogPath(currentRecordName), track, report)) {
        TelemetryReloadPending = true;
        return false;
    }
    return true;
}
