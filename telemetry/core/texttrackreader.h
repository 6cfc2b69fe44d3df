#pragma once
// Telemetry in an MP4 text track ("text" or "tx3g" samples, as Thinkware and
// others write it): NMEA-like lines such as
// "gsensori,4,512,-67,-12,100;GNRMC,...;CAR,...". The samples are read from
// the file as bytes (a 16-bit length, then the text), so binary content is
// never mangled by a text conversion; each sample's time is its own.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class TextTrackReader {
public:
    // One sample's text (after its length) at seconds; the samples it added.
    static int ParseSampleText(std::string_view text, double seconds, TimedTrack& track);
    // The text tracks of file (source TextTrack); false when none holds telemetry.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
