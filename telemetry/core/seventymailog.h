#pragma once
// The 70mai GPS log: GPSData*.txt at the card's root (or beside the
// recordings), one log for every recording of the card. A "$V02" line, then
// one comma-separated line a second: the camera's clock as seconds since
// 1970, A or V, latitude and longitude in degrees, bearing x 100, speed in
// cm/s, G x 100 on three axes, the front recording's file name, three fields
// not known. The clock runs on the camera's zone (hours off UTC), so it times
// the samples but is not given as UTC; the G axes are taken as the camera
// gives them (X, Y, Z), no public description names them. A rear or interior
// recording takes its front's lines.

#include "timedtrack.h"

#include <string>
#include <string_view>

class SeventyMaiLog {
public:
    // Whether a file name is one of this family's (NO/EV/PA... + date-time +
    // counter + channel letter), the only ones that look for the log.
    static bool IsFamilyName(std::string_view fileName);
    // The lines of the log text for the recording fileName (its name without
    // folder), timed from its first line; false when none names it.
    static bool Parse(std::string_view text, std::string_view fileName, TimedTrack& track);
    // The log of videoPath's card (its folder and the two above it; source
    // SeventyMai); false when there is none or it names no line of it. A log
    // is parsed once for all the recordings that ask (until it changes).
    static bool ReadSidecar(const std::string& videoPath, TimedTrack& track);
};
