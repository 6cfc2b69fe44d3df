#include "nmeareader.h"

#include "bytesource.h"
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
    for (const char* extension : {".NMEA", ".nmea", ".gpx", ".GPX"}) {
        // A ".gpx" that holds NMEA sentences instead of XML: DDPAI's logs. A real GPX
        // (a track the user keeps there) is told by its first byte and never read whole.
        if (extension[1] == 'g' || extension[1] == 'G') {
            FileByteSource head;
            std::string first;
            if (!head.open((stem + extension).c_str()) || !head.read(0, 1, first) || first != "$")
                continue;
        }
        if (ReadSidecarFile(stem + extension, text) && Parse(text, track)) {
            track.source = TelemetrySource::Nmea;
            return true;
        }
    }
    return false;
}
