#pragma once
// Kenwood's top-level "udta" box ("VIDEOUUUU…"): records that each start with
// two 0xfe bytes, then ASCII: the camera's clock "YYYYMMDDhhmmss" and a second
// stamp (each followed by one byte), N/S and DDmm×10⁴, E/W and DDDmm×10⁴, a
// signed four-digit altitude, the speed in km/h, and accelerometer triples in
// 1/1000 g. The clock is the camera's local time, so no UTC is claimed; the
// records are placed by its seconds from the first one, the triples of a
// record spread over its second.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class KenwoodReader {
public:
    // The records of a udta payload into track, times from the first record.
    static bool Parse(std::string_view payload, TimedTrack& track);
    // The udta box of file (source Kenwood); false when there is none with a record.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
