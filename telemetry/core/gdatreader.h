#pragma once
// The "gdat" box Nextbase's software writes: Base64 of a JSON object
// {cameraModel, gpsData: [{datetime, lat, lon, speed (mph), bearing, xAcc,
// yAcc, zAcc, gpsStatus}]}. Fixes whose gpsStatus is not "A" carry only their
// accelerometer. Samples are placed by their datetime from the first one
// (taken as UTC), else one a second; the accelerometer's unit is taken as g.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class GdatReader {
public:
    // The box's payload into track; false when it is no such JSON.
    static bool Parse(std::string_view payload, TimedTrack& track);
    // The top-level gdat box of file (source Nextbase).
    static bool Read(const Mp4File& file, TimedTrack& track);
};
