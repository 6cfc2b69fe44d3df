/*
 * Turns a parsed camera log into a timed track with one sample per counted pass. Times come from
 * the strip's slider arithmetic, or from a fixed rate of ten a second.
 */
#include "logtrack.h"

#include "telemetrystrip.h"

#include <cmath>

double LogSampleSeconds(int sample, int sampleCount, double durationSeconds)
{
    if (durationSeconds > 0 && sampleCount > 0)
        return FirstPositionShowing(sample, sampleCount) * durationSeconds / 1000.0;
    // Without a duration, sample 25 sits at 2.5 s.
    return sample / 10.0;
}

void TimedTrackFromLog(const TelemetryTrack& log, const TelemetryParseReport& report, double durationSeconds,
                       TimedTrack& track)
{
    track.clear();
    track.source = TelemetrySource::Log;
    track.positional = true;
    const int count = std::min(log.sampleCount, kTelemetryCapacity);
    track.logSampleCount = count;
    track.samples().reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TimedSample s;
        s.seconds = LogSampleSeconds(i, count, durationSeconds);
        s.accelX = log.accelX[i];
        s.accelY = log.accelY[i];
        s.accelZ = log.accelZ[i];
        s.speed = log.speed[i];
        s.latitude = log.latitude[i];
        s.longitude = log.longitude[i];
        // Acceleration and speed are always marked present. A position counts only as a fix, so
        // 0/0 or a latitude of 91 stays unmarked.
        s.fields = TimedSample::Accel | TimedSample::Speed;
        if (std::isfinite(s.latitude) && std::isfinite(s.longitude) && std::fabs(s.latitude) <= 90
            && std::fabs(s.longitude) <= 180 && !(s.latitude == 0 && s.longitude == 0))
            s.fields |= TimedSample::Position;
        // Complete marks the samples of whole records, as the report's bitset has them.
        if (report.whole[static_cast<std::size_t>(i)])
            s.fields |= TimedSample::Complete;
        track.add(s);
    }
}
