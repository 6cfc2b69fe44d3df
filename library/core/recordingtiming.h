#pragma once
// What the files say about when a recording began and how long it lasts, for
// the drive grouping: the date and time in its name, its container's creation
// time and duration (containerclock.h), and its kind (recordingkind.h).
// Reads a few kilobytes of the file's headers, never its pictures and never
// its telemetry; where neither the name nor the container gives a start (the
// camera's own ASF), the telemetry's clock is added from its digest
// (drivesummary.h). Any thread.
#include "drivegrouping.h"

#include <QString>

#include <optional>

struct RecordingDigest;

// The date and time a file name gives (any family of channelname.h, or a date
// and time such as "20240501-120000" or "2024_0501_120000" anywhere in it),
// as seconds since 1970 counted as UTC; nothing when it gives none.
std::optional<qint64> NameStartSeconds(const QString& fileName);

// The timing of the recording at path (a full path) from its name, folder and
// container headers.
RecordingTiming ReadRecordingTiming(const QString& path);

// Whether the timing lacks what grouping needs and the telemetry may give it:
// a start on any clock, or a duration.
bool TimingNeedsTelemetry(const RecordingTiming& timing);
// Adds the telemetry's clock (and, where the container gave none, the span of
// its records as the duration) from the recording's digest.
void AddTelemetryClock(RecordingTiming& timing, const RecordingDigest& digest);
