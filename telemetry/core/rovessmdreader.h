#pragma once
// Rove's "ssmd" track: 32-byte samples of f64 latitude and longitude (signed
// DDDmm.mmmm), the speed in knots (u16 at 20) and the date and time (six bytes
// at 22, the year from 2000, no zone stated, so no UTC is claimed). A latitude
// of 4294967295 marks a sample without a fix. The track's 12-byte samples
// (three floats, the accelerometer in a unit nobody has stated) are not read.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class RoveSsmdReader {
public:
    // One 32-byte sample into s (time left to the caller); false when it is not one.
    static bool DecodeSample(std::string_view sample, TimedSample& s);
    // The ssmd tracks of file (source Ssmd); false when none holds such a sample.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
