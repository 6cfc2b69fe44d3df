#pragma once
// What a drive amounts to: when it started, how long it lasted, how far it
// went, its top speed and its G-sensor events. Each recording's telemetry is
// read once into a RecordingDigest (which also gives the record list its
// Event count); a drive's summary adds up the digests of its recordings. Pure
// functions of the files and values; any thread.
#include "drivegrouping.h"
#include "gsensorevents.h"

#include <QString>

#include <optional>
#include <vector>

class Drive;

struct GeoFix {
    double latitude = 0;   // degrees, south negative
    double longitude = 0;  // degrees, west negative
};

// Great-circle distance in metres.
double DistanceMetres(const GeoFix& a, const GeoFix& b);

// A hop between two fixes this much faster is a GPS glitch, not driving.
inline constexpr double kMaxPlausibleKmh = 300.0;

struct RecordingDigest {
    // -1: no telemetry with an accelerometer (the Event column stays blank).
    int eventCount = -1;
    // Along its fixes, glitches left out; 0 without positions.
    double distanceMetres = 0;
    std::optional<double> topSpeedKmh;
    std::optional<GeoFix> firstFix, lastFix;
    // The telemetry's clock at the recording's start, as seconds since 1970
    // counted as UTC: a GPS clock (UTC) or a camera log's own clock (its zone).
    std::optional<double> clockStartSeconds;
    bool clockIsUtc = false;
    // From the first to just past the last record by that clock (a log's ten
    // records a second): a duration where the container gives none.
    std::optional<double> clockSpanSeconds;
};

struct DigestOptions {
    GSensorLimits limits;
    // A camera log's speeds are mph unless this is 0 (the player's RecordAsMile).
    int recordAsMile = 1;
    // The recording's duration where the caller knows it (places a log's records).
    double durationSeconds = 0;
};

// Reads videoPath's telemetry as the player finds it (its log, else sidecars,
// else what it holds; never exiftool) and digests it. Every field stays empty
// for a recording without telemetry.
RecordingDigest DigestRecording(const QString& videoPath, const DigestOptions& options);

struct DriveSummary {
    // The recordings that play; a damaged one (an empty file, one cut before its
    // header) is counted apart, and nothing of it (length, telemetry) is summed.
    int recordings = 0;
    int damaged = 0;
    // How many playing recordings' digests are counted in (the rest are still being read).
    int digested = 0;
    // The first recording's start on the clock the drive was grouped by.
    std::optional<double> startSeconds;
    DriveClockSource clock = DriveClockSource::None;
    bool clockIsUtc = false;
    // The playing recordings' durations added up (the drive's clock).
    double durationSeconds = 0;
    // Nothing when no recording has a position.
    std::optional<double> distanceMetres;
    std::optional<double> topSpeedKmh;
    // -1 when no recording has an accelerometer.
    int eventCount = -1;
    // What the camera kept the drive's recordings as: an event or parking
    // recording is always a drive of its own, and the list marks it so.
    RecordingKind kind = RecordingKind::Driving;

    bool complete() const { return digested == recordings; }
};

// The summary of the consecutive recordings of one drive: their timings, and
// a digest for each that has been read (nothing for one still being read).
// The distance includes the hop from each recording's last fix to the next
// one's first.
DriveSummary SummarizeDrive(const std::vector<RecordingTiming>& timings,
                            const std::vector<std::optional<RecordingDigest>>& digests);
// The same for a drive, with its recordings' digests in its order.
DriveSummary SummarizeDrive(const Drive& drive, const std::vector<std::optional<RecordingDigest>>& digests);
