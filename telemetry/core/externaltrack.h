#pragma once
// A GPS track the user adds to a recording whose camera logged none or lost
// its fix (a GPX file or an NMEA log from a phone or a logger). It is placed
// by time: its UTC times against the recording's start, plus an offset the
// user can nudge.

#include "mp4file.h"
#include "telemetrylogtext.h"
#include "timedtrack.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class ExternalTrack {
public:
    // A logger's track of a whole trip may hold far more points than a
    // recording's telemetry: a GPX of 64 MB (kMaxSidecarBytes) holds about
    // a million.
    static constexpr std::size_t kMaxPoints = 1200000;

    // Why Read took nothing.
    enum class Problem { None, Unreadable, TooLarge, NoTrack, TooManyPoints };

    // Reads path by its content (GPX, else NMEA) into track with UTC times;
    // seconds count from its first point until Place moves them. False when
    // it cannot be read, is larger than kMaxSidecarBytes, is neither, holds no
    // timed position or more than kMaxPoints points: *problem says which.
    static bool Read(const std::string& path, TimedTrack& track, Problem* problem = nullptr);

    // Seconds from the recording's start, by its UTC start and the offset.
    static void Place(TimedTrack& track, std::int64_t recordingStartUtcMs, double offsetSeconds);

    // When the recording started, in UTC: the container's creation time,
    // else the date and time in its name (the camera's local time, taken in
    // this computer's time zone), else the camera's own clock (the first
    // record of its log that carries one, or the UTC of the camera's own
    // track moved back to the recording's start). Nothing when none is known.
    // cameraLog: the recording's log as read already, so it is not read again.
    static std::optional<std::int64_t> RecordingStart(const QString& videoPath, const Mp4File* file,
                                                      const TimedTrack* cameraTrack = nullptr,
                                                      const TelemetryLogText* cameraLog = nullptr);

    // The date and time in a recording's name as local wall time read as
    // milliseconds (of a clock without zone): 20240501_120000, 2024_0501_120000,
    // 2024-05-01_12-00-00, FILE240501-120000.
    static std::optional<std::int64_t> NameDateTime(const QString& fileName);
};
