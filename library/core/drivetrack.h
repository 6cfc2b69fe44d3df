#pragma once
// The telemetry of a whole drive on the drive's clock: each recording's
// track, read as the player finds it (its log, sidecars or what it holds, from
// the front camera's file), moved to where the recording begins on the drive.
// kestreltrack --drive writes it; the map draws the drive's route from it.
// Reads the files (through the program's telemetry cache, unless exiftool is
// asked); any thread.
#include "drive.h"
#include "recordingtelemetry.h"
#include "timedtrack.h"

#include <memory>
#include <string>
#include <vector>

struct DriveTrackOptions {
    // Ask exiftool for telemetry our readers do not know (slow; tools only).
    bool useExiftool = false;
    int exiftoolTimeoutMs = 20000;
    // A camera log's records placed over its recording's duration, as the
    // telemetry strip shows them (the map), rather than ten a second as
    // kestreltrack writes a single log's.
    bool logsOnRecordingDuration = false;
};

struct DriveTrack {
    // Seconds on the drive's clock. Speeds as each source gives them: where
    // every recording's telemetry is a camera log, the log's own unit and
    // source (FormatSamplesCsv converts it); where a drive mixes a log with
    // other sources, km/h (a log's converted by recordAsMile) and the first
    // other source. A log's broken records are left out.
    TimedTrack track;
    // Per sample: the drive's recording it came from.
    std::vector<int> recordingOf;
    // Per sample: the camera's clock of a log record (RecordDateTime), empty
    // for other sources (their clock is the samples' UTC).
    std::vector<std::string> cameraTimes;
    // Per recording of the drive: the source of its telemetry (None without).
    std::vector<TelemetrySource> sources;
    int skippedBlocks = 0;
};

DriveTrack ReadDriveTrack(const Drive& drive, const DriveTrackOptions& options = {}, int recordAsMile = 1);

// The same from telemetry already read, one per recording of the drive in its order.
DriveTrack AssembleDriveTrack(const Drive& drive,
                              const std::vector<std::shared_ptr<const RecordingTelemetry>>& telemetry,
                              int recordAsMile = 1);
