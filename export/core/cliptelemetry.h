#pragma once
// A recording's telemetry as the clip export uses it: its samples on the video's time line, its
// G-sensor events, and the span's own copy in the source's form. The export takes one or none:
// a recording without telemetry still hands over its clip, the hashes and a report without
// curves. CameraLogTelemetry reads the camera's ".LOG", TimedClipTelemetry every other source;
// OpenClipTelemetry finds the one a recording has. Used on the export's thread only.

#include "gsensorevents.h"
#include "timedtrack.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ClipSample {
    double seconds = 0;                  // into the recording
    double x = 0, y = 0, z = 0;          // g
    double latitude = 0, longitude = 0;  // decimal degrees, south and west negative
    bool hasFix = false;
    double speedKmh = 0;
    std::string clock;                   // the recording's date and time ("2024-05-01T12:00:07"), or empty
    bool clockIsUtc = false;             // clock is UTC (a GPS time), not the camera's own clock
};

struct ClipEvent {
    double seconds = 0;      // the peak's moment in the recording
    double startSeconds = 0; // where the forces first went over the limit
    char axis = 'X';
    double peakG = 0;        // signed
};

// Writes one file of the span (name, bytes) where the export keeps its files; false with one
// sentence in *error.
using ClipFileWriter = std::function<bool(const QByteArray& name, const QByteArray& bytes, std::string* error)>;

class ClipTelemetry {
public:
    virtual ~ClipTelemetry() = default;

    // The files the telemetry was read from (byte paths), listed in the report as sources.
    virtual QList<QByteArray> SourceFiles() const = 0;

    // Every sample of the recording in time order, for a recording of durationSeconds.
    virtual std::vector<ClipSample> Samples(double durationSeconds) const = 0;

    // The G-sensor events with the camera's trigger limits, in order, as the player marks them.
    virtual std::vector<ClipEvent> Events(double durationSeconds, const GSensorLimits& limits) const = 0;

    // Writes the telemetry of the clip, whose video starts at cutStartSeconds of the recording
    // and lasts clipSeconds, as files named baseName plus their extension: the source's own
    // records byte for byte where it has them, and the route as GPX and CSV. names gets the
    // names written. False with one sentence in *error.
    virtual bool WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds,
                           const QByteArray& baseName, const ClipFileWriter& write, QList<QByteArray>* names,
                           std::string* error) const = 0;

    // The samples with their own times and fields, for a source that has them; null for a
    // camera's log, which is spread over the recording instead.
    virtual const TimedTrack* Timed() const { return nullptr; }
};

// The telemetry of the recording at path (bytes): nothing when it has none. recordAsMile: the
// player's setting, whether the camera's log holds mph (1) or km/h (0). A log that exists but
// cannot be read is an error: nothing, with one sentence in *error. cancelled, asked a few times
// a second while exiftool runs, ends that run (nothing found); *exiftoolTimedOut tells whether
// exiftool was asked and gave no answer in time.
std::unique_ptr<ClipTelemetry> OpenClipTelemetry(const QByteArray& recording, int recordAsMile, std::string* error,
                                                 const std::function<bool()>& cancelled = {},
                                                 bool* exiftoolTimedOut = nullptr);
