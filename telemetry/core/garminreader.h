#pragma once
// Telemetry of Garmin dash cameras: "PNDM" samples in a text track (binary,
// despite the track's kind: big-endian speed in mph at +8, latitude and
// longitude as signed 32-bit numbers of 180/2^31 degrees at +12 and +16,
// after an optional 16-bit length or 32-bit size), timed by the track; and
// the DriveAssist's "uuid" box in the movie box, 20-byte big-endian records
// from byte 33 of its payload (seconds since 1904 in UTC, speed in mph at +4,
// latitude and longitude at +12 and +16; 0x80000000 for both: no fix).

#include "mp4file.h"
#include "timedtrack.h"

#include <optional>
#include <string_view>

class GarminReader {
public:
    // The DriveAssist box's user type.
    static constexpr char kUuid[] = "\x9b\x63\x0f\x8d\x63\x74\x40\xec\x82\x04\xbc\x5f\xf5\x09\x17\x28";

    // One text-track sample's bytes as a sample at seconds (no clock);
    // nothing when they are no PNDM record.
    static std::optional<TimedSample> ParseSample(std::string_view bytes, double seconds);
    // The records of one "uuid" payload (its user type first), timed from
    // the first record's clock; the samples kept.
    static int ParseUuid(std::string_view payload, TimedTrack& track);
    // The PNDM track of file, else its DriveAssist box (source Garmin).
    static bool Read(const Mp4File& file, TimedTrack& track);
};
