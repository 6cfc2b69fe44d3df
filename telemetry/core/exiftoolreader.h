#pragma once
// The fallback reader: exiftool ("exiftool -ee", Debian's
// libimage-exiftool-perl) knows more camera layouts than we decode ourselves.
// It runs as a separate process, in a process group of its own, with a time
// limit; its absence, a failure or a time-out mean "no telemetry", never an
// error, but the caller learns of a time-out to say so. A time-out or a
// cancel kills the whole group: exiftool and whatever it started.

#include "timedtrack.h"

#include <QString>

#include <functional>
#include <string_view>

class ExiftoolReader {
public:
    static constexpr int kDefaultTimeoutMs = 20000;

    // How a run ended.
    enum class Outcome { Found, Nothing, TimedOut, Cancelled };

    // Runs exiftool on path (waiting at most timeoutMs) and reads its output
    // into track (source Exiftool). False when it found nothing. cancelled,
    // when given, is asked a few times a second; true ends the run early
    // (the process group is killed). *outcome, when given, says how it ended.
    static bool Read(const QString& path, TimedTrack& track, int timeoutMs = kDefaultTimeoutMs,
                     const QString& program = QStringLiteral("exiftool"),
                     const std::function<bool()>& cancelled = {}, Outcome* outcome = nullptr);

    // Its JSON output ("-j -n -ee -G3"): one sample per embedded document,
    // timed by its SampleTime or TimeCode, else by its GPS time from the
    // first one, else a second apart. Speeds follow GPSSpeedRef (km/h when
    // none); accelerometer triples are taken as g.
    static bool ParseJson(std::string_view json, TimedTrack& track);
};
