#pragma once
// What telemetry a recording has, found as the player shows it: the camera's
// ".LOG" beside it when there is one, else a sidecar (BlackVue ".gps"/".3gf",
// ".NMEA"), else what the recording holds (freeGPS blocks, a GPMF track, SEI
// messages, a BlackVue box, a text track), each found by content. When the
// recording shows signs of telemetry none of these understands, exiftool may
// be asked as a last resort (it is slow, so the caller decides).

#include "caraxes.h"
#include "telemetrylogparser.h"
#include "telemetrylogtext.h"
#include "timedtrack.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct RecordingTelemetryOptions {
    double durationSeconds = 0;  // the recording's, where the caller knows it
    bool useExiftool = false;
    int exiftoolTimeoutMs = 20000;
    QString exiftoolProgram = QStringLiteral("exiftool");
    std::function<bool()> cancelled;  // ends an exiftool run early when it says so
    // A GPS track the user added to this recording (GPX or NMEA), placed by
    // its UTC with this offset; read after the recording's own telemetry.
    QString addedTrackPath;
    double addedTrackOffsetSeconds = 0;
    // Whether startUtcMs is wanted (it reads the recording's header once more;
    // a folder's background digest goes without).
    bool findStart = true;
};

struct RecordingTelemetry {
    TimedTrack track;
    // Source Log: the log as read, for the outputs that are the log's own.
    // Shared, never changed once read: every copy of a cached read holds it.
    std::shared_ptr<const TelemetryTrack> log;
    TelemetryParseReport logReport;
    TelemetryLogText logText;
    // The recording holds something that looks like telemetry that our own
    // readers did not decode (exiftool may know it).
    bool undecodedTelemetry = false;
    // exiftool was asked and gave no answer within its time limit.
    bool exiftoolTimedOut = false;
    // exiftool was asked and the caller's cancel ended it.
    bool exiftoolCancelled = false;
    double durationSeconds = 0;  // from the container when the caller gave none
    std::int64_t creationUtcMs = 0;
    // When the recording started in UTC (RecordingStartUtc); an added track
    // is placed by it, and it is the clock of a source without one.
    std::optional<std::int64_t> startUtcMs;
    // How the G samples came to be in the car's axes: stated by the source,
    // found from the drive (and turned), or left as stored.
    CarAxes axes;
    // The track the user added, placed on the recording (ReadAddedTrack);
    // empty when none was asked for or it could not be read or placed.
    TimedTrack added;
};

// The date and time of the moment `seconds` into the recording, for the
// information panel: from the samples' UTC (the last one at or before that
// moment, moved on by the time since it), shown in this computer's zone; for
// a camera log, the clock of the record the strip shows there, as the camera
// wrote it (its own zone). Invalid when the source has no clock.
struct PlayingClock {
    QDateTime dateTime;
    bool fromUtc = false;
};
PlayingClock PlayingDateTime(const RecordingTelemetry& telemetry, double seconds);
// The same from the UTC of a timed track's samples alone (an added track's).
PlayingClock TrackClock(const TimedTrack& track, double seconds);

// Reads videoPath's telemetry; false when it has none (no error: many
// recordings have no telemetry).
bool ReadRecordingTelemetry(const QString& videoPath, RecordingTelemetry& out,
                            const RecordingTelemetryOptions& options = {});

// Only what the recording itself holds (no log, no sidecar), by our own readers.
bool ReadEmbeddedTelemetry(const QString& videoPath, RecordingTelemetry& out);

// When videoPath started, in UTC (ExternalTrack::RecordingStart: its creation
// time, else the date and time in its name, else the camera's clock, which
// cameraTrack, its own telemetry, lends, or cameraLog, its log as read).
// Nothing when none is known.
std::optional<std::int64_t> RecordingStartUtc(const QString& videoPath, const TimedTrack& cameraTrack,
                                              const TelemetryLogText* cameraLog = nullptr);

// Reads the GPS track at trackPath (GPX or NMEA, by content) into added,
// placed by time on a recording that started at startUtcMs and moved by
// offsetSeconds. added is empty unless Placed. Unreadable: no GPS track
// with times in it (or no file to read); TooLarge: the file is larger than
// kMaxSidecarBytes; TooManyPoints: more than ExternalTrack::kMaxPoints.
enum class AddedTrackResult { Placed, Unreadable, NoStart, TooLarge, TooManyPoints };
AddedTrackResult ReadAddedTrack(const QString& trackPath, std::optional<std::int64_t> startUtcMs,
                                double offsetSeconds, TimedTrack& added);
