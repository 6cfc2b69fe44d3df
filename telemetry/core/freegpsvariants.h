#pragma once
// The freeGPS block layouts beside the common one that carry their fix in the
// clear: NMEA text after the camera's ASCII clock (Nextbase 512GW), the
// "horsontech" record with its longitude before its latitude (Vantrue S1), and
// double-precision DDDmm.mmmm with an RMC sentence (Vantrue N4). Their
// accelerometer comes as the cameras store it: 1/256 g for the NMEA layout,
// 1/1000 g for the two Vantrue ones.

#include "timedtrack.h"

#include <string_view>
#include <vector>

class FreeGpsVariants {
public:
    // Decodes block (the whole box, from its size field) into one sample
    // carrying no time yet; false when the layout is none of the three.
    // Sentences refused for their checksum add to *damaged.
    static bool DecodeBlock(std::string_view block, std::vector<TimedSample>& samples, int* damaged = nullptr);
};
