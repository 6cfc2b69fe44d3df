#pragma once
// The camera's ".LOG" as a timed track, for everything that reads tracks of
// any source. The log keeps its own design: its N counted passes (the empty
// one after a final line break and the 10,000 cap included) are all kept, in
// order, so the strip's arithmetic picks exactly the sample it always has;
// values are as the reader stored them, the speed in the log's own unit.

#include "telemetrylogparser.h"
#include "timedtrack.h"

// When the strip first shows sample `sample` of a log of sampleCount passes
// on a recording of durationSeconds (the slider position at which it
// appears); without a duration, the camera's ten samples a second.
double LogSampleSeconds(int sample, int sampleCount, double durationSeconds);

// track becomes the log's samples (source Log, positional). A position is a
// fix when it is finite, on the globe and not the 0/0 a receiver writes
// without one; the log's clock is its own, so no sample claims UTC.
void TimedTrackFromLog(const TelemetryTrack& log, const TelemetryParseReport& report, double durationSeconds,
                       TimedTrack& track);
