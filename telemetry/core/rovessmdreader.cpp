/*
 * Decodes Rove "ssmd" samples from an MP4. Read picks every track whose sample entry is "ssmd" and
 * reads each 32-byte sample from the file's source. DecodeSample turns each one into a position
 * and speed, and Read gives it the frame's time. Samples of any other size are passed over without
 * being counted.
 */
#include "rovessmdreader.h"

#include "littleendian.h"

#include <cmath>

namespace {

constexpr double kKmhPerKnot = 1.852;
constexpr std::size_t kSampleBytes = 32;

// Signed DDDmm.mmmm: the degrees keep the sign, the minutes follow it.
bool degrees(double raw, double limit, double& out)
{
    if (!std::isfinite(raw))
        return false;
    // Example: -12230.6 gives whole -122 and minutes -30.6, so out is -122.51. Both parts keep the
    // sign, which trunc preserves and floor would not.
    const double whole = std::trunc(raw / 100);
    const double minutes = raw - whole * 100;
    if (std::fabs(minutes) >= 60)
        return false;
    out = whole + minutes / 60;
    return std::fabs(out) <= limit;
}

}  // namespace

bool RoveSsmdReader::DecodeSample(std::string_view b, TimedSample& s)
{
    if (b.size() != kSampleBytes)
        return false;
    s = TimedSample();
    const double rawLat = ReadLeDouble(b, 0), rawLon = ReadLeDouble(b, 8);
    // A sample without a fix is valid but has no fields, so Read counts it as found and adds
    // nothing.
    if (rawLat == 4294967295.0)
        return true;
    double lat = 0, lon = 0;
    if (!degrees(rawLat, 90, lat) || !degrees(rawLon, 180, lon)) {
        s.fields = 0;
        return false;
    }
    s.latitude = lat;
    s.longitude = lon;
    // Knots to km/h: a stored 10 gives 18.52.
    s.speed = ReadLe16(b, 20) * kKmhPerKnot;
    s.fields |= TimedSample::Position | TimedSample::Speed;
    return true;
}

bool RoveSsmdReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    bool any = false;
    for (const Mp4Track& t : file.tracks()) {
        if (t.sampleEntry != FourCC("ssmd"))
            continue;
        for (const Mp4Sample& sample : t.samples) {
            if (sample.size != kSampleBytes)
                continue;
            TimedSample s;
            if (!file.source()->read(sample.offset, sample.size, bytes) || !DecodeSample(bytes, s)) {
                ++track.skippedBlocks;
                continue;
            }
            any = true;
            s.seconds = sample.seconds;
            if (s.fields != 0)
                track.add(s);
        }
    }
    if (any) {
        track.source = TelemetrySource::Ssmd;
        track.sortByTime();
    }
    return any;
}
