#pragma once
// Drone-style subtitle sidecars: NAME.SRT or NAME.srt beside NAME.mp4, one cue
// per frame or per second, timed by the cue's start. Read in every dialect of
// the family: "[latitude: …] [longitude: …]" (also spelled "longtitude", with
// or without a space before the colon, inside <font> tags or not), and
// "GPS (lon, lat, alt)" / "GPS(lon,lat,alt)" with the horizontal speed "H.S
// …m/s". The cues' date and time is the aircraft's local clock, so no UTC is
// claimed; a position of 0, 0 is no fix. A subtitle file without a position
// is not telemetry and is left alone.

#include "timedtrack.h"

#include <string>
#include <string_view>

class SrtReader {
public:
    // The cues of text into track; false when no cue holds a position.
    static bool Parse(std::string_view text, TimedTrack& track);
    // The sidecar beside videoPath (source Srt); false when there is none with positions.
    static bool ReadSidecar(const std::string& videoPath, TimedTrack& track);
};
