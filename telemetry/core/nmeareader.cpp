#include "nmeareader.h"

#include "nmeatrackbuilder.h"
#include "sidecarfile.h"

bool NmeaReader::Parse(std::string_view text, TimedTrack& track)
{
    NmeaTrackBuilder builder(track.capacity());
    if (builder.addText(text) == 0) {
        // Nothing usable, yet what was refused as damaged is still said.
        track.damagedSamples += builder.damaged();
        return false;
    }
    builder.finish(track);
    return !track.empty();
}

bool NmeaReader::ReadSidecar(const std::string& videoPath, TimedTrack& track)
{
    const std::size_t slash = videoPath.rfind('/');
    const std::size_t dot = videoPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string stem = videoPath.substr(0, dot);
    std::string text;
    // A ".gpx" that holds NMEA sentences instead of XML: DDPAI's logs.
    for (const char* extension : {".NMEA", ".nmea", ".gpx", ".GPX"}) {
        if (ReadSidecarFile(stem + extension, text) && Parse(text, track)) {
            track.source = TelemetrySource::Nmea;
            return true;
        }
    }
    return false;
}
