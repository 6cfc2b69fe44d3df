#pragma once
// Camera motion metadata: a "camm" track whose samples hold little-endian
// packets (u16 reserved, u16 type, then the type's fields). Read: type 3,
// acceleration in m/s² in the camera's axes (X right, Y up, Z out of the
// back of the camera, as phones give their sensors); type 5, latitude,
// longitude, altitude; type 6, a GPS fix with its time (seconds since the
// GPS epoch, some writers: since 1970), fix kind, position and velocity east
// and north. Types 0-2, 4 and 7 (orientation, exposure, gyroscope, local
// position, magnetic field) are passed over; an unknown type ends a sample.

#include "mp4file.h"
#include "timedtrack.h"

#include <cstdint>
#include <string_view>

class CammReader {
public:
    // The size of each packet type, its 4-byte header included; 0 for none.
    static std::size_t PacketBytes(std::uint16_t type);
    // GPS time (seconds since 1980-01-06, leap seconds included) as UTC ms.
    static std::int64_t GpsSecondsToUtcMs(double gpsSeconds);

    // The packets of one sample at seconds into track; creationUtcMs (0:
    // unknown) tells a writer's Unix clock from GPS time. The samples kept.
    static int ParseSample(std::string_view bytes, double seconds, std::int64_t creationUtcMs, TimedTrack& track);
    // The camm tracks of file (source Camm); false when it has none.
    static bool Read(const Mp4File& file, TimedTrack& track);
};
