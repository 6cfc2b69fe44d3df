#pragma once
// Binary subtitle samples that carry RMC sentences among fields of their own
// (Nextbase's 322GW family: samples starting 0x01 0x20, ten records a second).
// Only the RMC sentences are described, so only they are read; each sentence
// of a sample gets its share of the sample's duration.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class SubtitleRmcReader {
public:
    // The RMC sentences of one sample's bytes, from seconds over duration; how many it added.
    static int ParseSample(std::string_view bytes, double seconds, double duration, TimedTrack& track);
    // The text/sbtl tracks of file whose samples start 0x01 0x20 (source Nextbase).
    static bool Read(const Mp4File& file, TimedTrack& track);
};
