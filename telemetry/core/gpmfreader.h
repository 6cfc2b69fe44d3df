#pragma once
// Telemetry of action cameras that write GPMF (big-endian key-length-value
// data) in a "gpmd" track: GPS5 and GPS9 positions with their SCAL divisors,
// GPSU and GPS9 UTC times, the fix state (GPSF, or GPS9's own), and the ACCL
// accelerometer turned into the car's axes for a camera looking ahead (X
// forward, Y left, Z up) by the order the stream states (ORIN) or the one
// GoPro documents for the model; from a camera on a drone, the drone's
// position (GLPI), its UTC from the drone's clock pairs (SYST).
// Timing comes from the track: a payload's samples are spread
// over the time its sample plays. Other cameras put data that is not GPMF in
// a "gpmd" track; a payload whose structure is not GPMF is skipped and counted.

#include "mp4file.h"
#include "timedtrack.h"

#include <string_view>

class GpmfReader {
public:
    // Whether payload is well-formed GPMF: device containers ("DEVC") whose
    // keys are printable and whose sizes fit, down to the last byte.
    static bool IsGpmf(std::string_view payload);

    // Adds the samples of one payload playing from startSeconds for
    // durationSeconds to track. False when the payload is not GPMF.
    static bool ParsePayload(std::string_view payload, double startSeconds, double durationSeconds, TimedTrack& track);

    // Reads every "gpmd" track of file (source Gpmf). False when there is none
    // or none of its payloads is GPMF.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
