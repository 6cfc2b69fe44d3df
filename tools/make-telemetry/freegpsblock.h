#pragma once
// One Novatek "freeGPS " block in the common record layout (the one most
// cameras of that family write): the camera's clock (UTC), the fix in
// DDDmm.mmmm with its hemisphere letters, the speed in knots, the heading and
// the accelerometer in 1/256 g. make-telemetry and make-drive write them.
#include <cstdint>
#include <string>

struct FreeGpsRecord {
    std::int64_t utcMs = 0;
    double latitude = 0, longitude = 0;  // degrees, south and west negative
    double speedKmh = 0;
    double headingDegrees = 0;
    double accel[3] = {0, 0, 1};  // g
};

// The little-endian words of the block, and the degrees as DDDmm.mmmm (unsigned),
// for the writers of the other layouts too.
std::string Le32(std::uint32_t v);
std::string LeFloat(float f);
double DegreesAsDdmm(double degrees);

// The block, `size` bytes long (its records in the first 0x48, zeros after).
std::string FreeGpsBlock(const FreeGpsRecord& record, std::uint32_t size);
