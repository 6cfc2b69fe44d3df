#pragma once
// GPX 1.1 (and 1.0) tracks and routes, as phones and GPS loggers write them:
// the points' positions and UTC times, and a speed where the file gives one
// (a "speed" element in m/s, in the point or its extensions). Without one the
// speed comes from the neighbouring points.

#include "timedtrack.h"

#include <string_view>

class GpxReader {
public:
    // Points of every track segment (else every route) into track (source
    // Gpx), seconds counted from the first timed point. False when the text
    // is not GPX or holds no point with a time.
    static bool Parse(std::string_view bytes, TimedTrack& track);
};
