#pragma once
// NMEA sidecars: NAME.NMEA or NAME.nmea beside NAME.mp4 (or NAME.gpx holding
// sentences instead of XML, as DDPAI cameras write it), with RMC and GGA
// from any talker and the "$GSENSOR,x,y,z" lines some cameras add. Times
// count from the first sentence's UTC.

#include "timedtrack.h"

#include <string>
#include <string_view>

class NmeaReader {
public:
    // The sentences of text into track; false when none was an NMEA sentence we take.
    static bool Parse(std::string_view text, TimedTrack& track);
    // The sidecar beside videoPath (source Nmea); false when there is none with data.
    static bool ReadSidecar(const std::string& videoPath, TimedTrack& track);
};
