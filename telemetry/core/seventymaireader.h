#pragma once
// Telemetry of 70mai cameras: the top-level "GPS " box of 36-byte
// little-endian records (u32, u32, the second of the recording, speed in
// thousandths of km/h, latitude letter, latitude DDmm.mmm x 1000, longitude
// letter, longitude, ten bytes not known), one a second, ended by an all-zero
// record or the box's end. The records carry no clock of their own (the
// recording's start times them); a record without its letters is a second
// without a fix and gives nothing.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class SeventyMaiReader {
public:
    static constexpr std::size_t kRecordBytes = 36;

    // The records of one box's payload into track, each at its second (from
    // the first record's when they count from further away); the samples kept.
    static int ParseBox(std::string_view payload, TimedTrack& track);
    // The "GPS " boxes of file (source SeventyMai); false when there are none.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
