#pragma once
// Telemetry in the top-level "gps0" and "gsen" boxes (DuDuBell, VSYS,
// Navitel, iBOX, Cobra). gps0: 32-byte little-endian records, f64 latitude
// and longitude as signed DDmm.mmmm, i32 altitude at 16, u16 km/h at 20, the
// UTC clock as six bytes at 22 (year - 2000, month, day, hour, minute,
// second), the course / 2 at 28. gsen: 3-byte records of signed counts, 16 to
// the g, without times: spread evenly over the recording (5 a second when its
// length is unknown). The axes of gsen are taken as X along the drive, Y
// across, Z up; no public description names them. The Lamax variant
// (enciphered text in 311-byte records) is recognised, skipped and counted.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class Gps0Reader {
public:
    static constexpr std::size_t kGpsRecordBytes = 32;
    static constexpr std::size_t kSensorRecordBytes = 3;
    static constexpr double kSensorCountsPerG = 16.0;
    static constexpr double kSensorRateHz = 5.0;

    // The gps0 records of payload into track, timed by their clock from the
    // first one (a record without a clock: a second after the one before);
    // the samples kept. False when the payload is the Lamax variant.
    static bool ParseGps(std::string_view payload, TimedTrack& track);
    // The gsen records of payload, spread over durationSeconds (0: unknown).
    static void ParseSensor(std::string_view payload, double durationSeconds, TimedTrack& track);
    // Both boxes of file (source Gps0); false when it has neither.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
