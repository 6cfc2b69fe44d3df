#include "freegpsvariants.h"

#include "littleendian.h"
#include "nmeatrackbuilder.h"
#include "utctime.h"

#include <cctype>
#include <cmath>

namespace {

constexpr double kKmhPerKnot = 1.852;

bool digits(std::string_view b, std::size_t at, std::size_t n)
{
    if (b.size() < at + n)
        return false;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Degrees from DDDmm.mmmm; the sign comes from the hemisphere letter only.
bool ddmm(double raw, char hemisphere, double limit, double& out)
{
    raw = std::fabs(raw);
    if (!std::isfinite(raw))
        return false;
    const double whole = std::floor(raw / 100);
    const double minutes = raw - whole * 100;
    out = whole + minutes / 60;
    if (minutes >= 60 || out > limit)
        return false;
    if (hemisphere == 'S' || hemisphere == 'W')
        out = -out;
    return true;
}

void accel(TimedSample& s, std::string_view b, std::size_t at, double perG)
{
    if (b.size() < at + 12)
        return;
    const auto x = static_cast<std::int32_t>(ReadLe32(b, at)), y = static_cast<std::int32_t>(ReadLe32(b, at + 4)),
               z = static_cast<std::int32_t>(ReadLe32(b, at + 8));
    if (x == 0 && y == 0 && z == 0)
        return;
    s.accelX = x / perG;
    s.accelY = y / perG;
    s.accelZ = z / perG;
    s.fields |= TimedSample::Accel;
}

// The NMEA layout: "YYYYMMDDhhmmss" (the camera's own clock, not UTC) at 0x34,
// then RMC and GGA text; the accelerometer only counts beside a fix.
bool nmeaText(std::string_view b, std::vector<TimedSample>& samples, int* damaged)
{
    if (!digits(b, 0x34, 14))
        return false;
    NmeaTrackBuilder builder;
    // Sentences run from their "$" to the line break or the block's padding.
    for (std::size_t at = b.find('$', 0x42); at != std::string_view::npos; at = b.find('$', at + 1)) {
        const std::size_t end = b.find_first_of(std::string_view("\r\n\0$", 4), at + 1);
        builder.addLine(b.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), 0.0);
    }
    TimedTrack fixes;
    builder.finish(fixes);
    if (damaged)
        *damaged += builder.damaged();
    TimedSample s;
    for (const TimedSample& f : fixes.samples()) {
        s.fields |= f.fields & (TimedSample::Position | TimedSample::Speed | TimedSample::Utc);
        if (f.has(TimedSample::Position)) {
            s.latitude = f.latitude;
            s.longitude = f.longitude;
        }
        if (f.has(TimedSample::Speed))
            s.speed = f.speed;
        if (f.has(TimedSample::Utc))
            s.utcMs = f.utcMs;
    }
    if (s.has(TimedSample::Position))
        accel(s, b, 0x44, 256.0);
    samples.push_back(s);
    return true;
}

void clock(TimedSample& s, std::uint32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h, std::uint32_t mi,
           std::uint32_t sec)
{
    if (y < 100)
        y += 2000;
    if (y > 9999 || mo > 12 || d > 31 || h > 23 || mi > 59 || sec > 60)
        return;
    if (const auto ms = UtcMsFromCivil(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d), static_cast<int>(h),
                                       static_cast<int>(mi), sec)) {
        s.utcMs = *ms;
        s.fields |= TimedSample::Utc;
    }
}

void fix(TimedSample& s, double lat, char ns, double lon, char ew, double knots)
{
    double la = 0, lo = 0;
    if (!ddmm(lat, ns, 90, la) || !ddmm(lon, ew, 180, lo))
        return;
    s.latitude = la;
    s.longitude = lo;
    s.fields |= TimedSample::Position;
    if (std::isfinite(knots) && knots >= 0) {
        s.speed = knots * kKmhPerKnot;
        s.fields |= TimedSample::Speed;
    }
}

bool hemispheres(char ns, char ew)
{
    return (ns == 'N' || ns == 'S') && (ew == 'E' || ew == 'W');
}

// Vantrue S1: "A" (or "V"), N/S, E/W at 0x40; u32 year, month, day, hour, minute,
// second from 0x44; f32 longitude, latitude, knots from 0x5c; accel at 0x70.
bool horsontech(std::string_view b, std::vector<TimedSample>& samples)
{
    // "V" is a record without a fix: its clock and accelerometer still count.
    const bool fixed = b.size() >= 0x7c && b[0x40] == 'A' && hemispheres(b[0x41], b[0x42]) && b[0x43] == 0;
    if (b.size() < 0x7c || (!fixed && b[0x40] != 'V'))
        return false;
    const std::uint32_t mo = ReadLe32(b, 0x48), d = ReadLe32(b, 0x4c);
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    TimedSample s;
    clock(s, ReadLe32(b, 0x44), mo, d, ReadLe32(b, 0x50), ReadLe32(b, 0x54), ReadLe32(b, 0x58));
    if (fixed)
        fix(s, ReadLeFloat(b, 0x60), b[0x41], ReadLeFloat(b, 0x5c), b[0x42], ReadLeFloat(b, 0x64));
    accel(s, b, 0x70, 1000.0);
    samples.push_back(s);
    return true;
}

// Vantrue N4: u32 hour, minute, second at 0x10; "A" at 0x1c; f64 latitude at
// 0x20 with its letter at 0x28, longitude at 0x30 with its letter at 0x38;
// f64 knots at 0x40; u32 year, month, day at 0x50, accel at 0x5c; then RMC text.
bool doubles(std::string_view b, std::vector<TimedSample>& samples)
{
    if (b.size() < 0x68 || b[0x1c] != 'A' || !hemispheres(b[0x28], b[0x38]))
        return false;
    const std::uint32_t mo = ReadLe32(b, 0x54), d = ReadLe32(b, 0x58);
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    TimedSample s;
    clock(s, ReadLe32(b, 0x50), mo, d, ReadLe32(b, 0x10), ReadLe32(b, 0x14), ReadLe32(b, 0x18));
    fix(s, ReadLeDouble(b, 0x20), b[0x28], ReadLeDouble(b, 0x30), b[0x38], ReadLeDouble(b, 0x40));
    accel(s, b, 0x5c, 1000.0);
    samples.push_back(s);
    return true;
}

}  // namespace

bool FreeGpsVariants::DecodeBlock(std::string_view b, std::vector<TimedSample>& samples, int* damaged)
{
    if (b.size() < 12 || b.substr(4, 8) != "freeGPS ")
        return false;
    if (b.size() >= 0x44 && b.substr(0x30, 10) == "horsontech")
        return horsontech(b, samples);
    return doubles(b, samples) || nmeaText(b, samples, damaged);
}
