/*
 * Builds one fixed-size telemetry block as bytes: a big-endian size and the tag, then
 * little-endian words for the clock, the fix, the speed, the heading and the accelerometer, with
 * the UTC milliseconds first turned into a civil date and time.
 */
#include "freegpsblock.h"

#include "mp4editor.h"

#include <cmath>
#include <cstring>

std::string Le32(std::uint32_t v)
{
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
            static_cast<char>((v >> 24) & 0xff)};
}

std::string LeFloat(float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return Le32(bits);
}

// The sign is dropped because the hemisphere letters carry it: 22.5431 becomes 22 × 100 + 0.5431 ×
// 60 = 2232.586.
double DegreesAsDdmm(double degrees)
{
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    return whole * 100 + (a - whole) * 60;
}

std::string FreeGpsBlock(const FreeGpsRecord& r, std::uint32_t size)
{
    // Civil date and time of the UTC milliseconds (days from 1970 to y/m/d).
    const std::int64_t seconds = r.utcMs >= 0 ? r.utcMs / 1000 : (r.utcMs - 999) / 1000;
    // Both divisions round down, so -1 ms falls in day -1. Days are then counted from 1 March of
    // year 0, so leap days end each year: utcMs 0 traces to day of year 306, March-based month 10,
    // giving 1 January 1970.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t ofDay = seconds - days * 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::uint32_t day = std::uint32_t(doy - (153 * mp + 2) / 5 + 1);
    const std::uint32_t month = std::uint32_t(mp < 10 ? mp + 3 : mp - 9);
    const std::uint32_t year = std::uint32_t(yoe + era * 400 + (month <= 2 ? 1 : 0));

    constexpr double kKnotsPerKmh = 1.0 / 1.852;
    std::string b = Mp4Editor::Be32(size) + "freeGPS " + Le32(0x4c);
    b += Le32(std::uint32_t(ofDay / 3600)) + Le32(std::uint32_t(ofDay / 60 % 60)) + Le32(std::uint32_t(ofDay % 60))
         + Le32(year - 2000) + Le32(month) + Le32(day);
    b += std::string("A") + (r.latitude < 0 ? 'S' : 'N') + (r.longitude < 0 ? 'W' : 'E') + '\0';
    b += LeFloat(float(DegreesAsDdmm(r.latitude))) + LeFloat(float(DegreesAsDdmm(r.longitude))) + LeFloat(float(r.speedKmh * kKnotsPerKmh))
         + LeFloat(float(r.headingDegrees));
    // Each axis is a signed count of 1/256 g in a two's-complement word, so -1.4 g becomes -358.
    for (const double g : r.accel)
        b += Le32(std::uint32_t(std::int32_t(std::lround(g * 256))));
    b.resize(size, '\0');
    return b;
}
