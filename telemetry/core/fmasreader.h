#pragma once
// Vantrue's "FMAS" records (N2S and its kin): a "gpmd" track whose samples are
// no GPMF but one binary record each, read at the sample's time. The record's
// clock has no stated zone, so no UTC is claimed for it; the speed is in mph.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class FmasReader {
public:
    // One record (a sample's bytes) into s, its time left to the caller;
    // false when it is no FMAS record.
    static bool DecodeRecord(std::string_view record, TimedSample& s);
    // The FMAS samples of file's "gpmd" tracks (source Vantrue); false when there are none.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
