/*
 * Decodes the camera-motion packets of every camm track in an Mp4File into a TimedTrack. Read
 * groups each track's samples into runs that lie back to back in the file, fetches a run with one
 * source read, and hands each sample's slice to ParseSample. ParseSample walks a sample's packets,
 * sizing each with PacketBytes, and adds one TimedSample per acceleration, position or GPS packet,
 * converting GPS times through GpsSecondsToUtcMs. Both stop once the track refuses a sample or
 * reports itself truncated.
 */
#include "cammreader.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double kGravity = 9.80665;
constexpr std::int64_t kGpsEpochUnixSeconds = 315964800;  // 1980-01-06T00:00:00Z
constexpr std::uint32_t kMaxSampleBytes = 1u << 16;
constexpr double kFiveYearsMs = 5 * 365.25 * 86400e3;

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// Reads a little-endian unsigned value of the given byte count from at, last byte first, so the
// byte at at ends least significant: 01 02 with bytes 2 gives 0x0201.
std::uint64_t le(std::string_view b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + static_cast<std::size_t>(i)]);
    return v;
}

float leFloat(std::string_view b, std::size_t at)
{
    const auto bits = static_cast<std::uint32_t>(le(b, at, 4));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double leDouble(std::string_view b, std::size_t at)
{
    const std::uint64_t bits = le(b, at, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// GPS time runs ahead of UTC by the leap seconds since 1980.
int leapSeconds(double unixSeconds)
{
    constexpr struct {
        double from;
        int leap;
    } kLeaps[] = {{1483228800, 18}, {1435708800, 17}, {1341100800, 16}, {1230768000, 15}, {1136073600, 14}};
    // The table is searched from the latest threshold down, so the first one the time reaches
    // gives its count; a time before all of them gets 13.
    for (const auto& l : kLeaps) {
        if (unixSeconds >= l.from)
            return l.leap;
    }
    return 13;
}

}  // namespace

std::size_t CammReader::PacketBytes(std::uint16_t type)
{
    static constexpr std::size_t kBytes[] = {16, 12, 16, 16, 16, 28, 60, 16};
    // A type past the table's end gives 0, which ParseSample takes as the end of the sample.
    return type < std::size(kBytes) ? kBytes[type] : 0;
}

std::int64_t CammReader::GpsSecondsToUtcMs(double gpsSeconds)
{
    const double unix = gpsSeconds + kGpsEpochUnixSeconds;
    // Example: gpsSeconds 1e9 gives unix 1315964800, which reaches 1230768000 but not 1341100800,
    // so 15 seconds come off and the result is 1315964785000 ms.
    return static_cast<std::int64_t>(std::llround((unix - leapSeconds(unix)) * 1000.0));
}

int CammReader::ParseSample(std::string_view bytes, double seconds, std::int64_t creationUtcMs, TimedTrack& track)
{
    int kept = 0;
    // Each packet starts with a 4-byte header whose second u16 is the type; an unknown type or a
    // packet cut off by the sample's end stops the walk and drops what follows.
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::uint16_t type = le16(bytes, at + 2);
        const std::size_t size = PacketBytes(type);
        if (size == 0 || at + size > bytes.size())
            break;
        const std::string_view p = bytes.substr(at, size);
        at += size;
        TimedSample s;
        s.seconds = seconds;
        if (type == 3) {
            // The car's axes for a camera looking ahead: forward is the
            // camera's -Z, left its -X, up its Y.
            s.accelX = -leFloat(p, 12) / kGravity;
            s.accelY = -leFloat(p, 4) / kGravity;
            s.accelZ = leFloat(p, 8) / kGravity;
            s.fields = TimedSample::Accel;
        } else if (type == 5) {
            s.latitude = leDouble(p, 4);
            s.longitude = leDouble(p, 12);
            s.fields = TimedSample::Position;
        } else if (type == 6) {
            const double time = leDouble(p, 4);
            if (std::isfinite(time) && time > 0 && time < 1e10) {
                std::int64_t utc = GpsSecondsToUtcMs(time);
                const auto unixMs = static_cast<std::int64_t>(std::llround(time * 1000.0));
                // Unix seconds read as GPS time land about ten years late, since the conversion
                // adds 315964800 s; when that result is over five years from the file's creation
                // but the value taken as Unix time is within five, the Unix reading wins.
                if (creationUtcMs != 0 && std::fabs(double(utc - creationUtcMs)) > kFiveYearsMs
                    && std::fabs(double(unixMs - creationUtcMs)) < kFiveYearsMs)
                    utc = unixMs;
                s.utcMs = utc;
                s.fields |= TimedSample::Utc;
            }
            // Only a fix kind of 2 or more carries position and speed.
            if (le(p, 12, 4) >= 2) {
                s.latitude = leDouble(p, 16);
                s.longitude = leDouble(p, 24);
                // East and north velocities in m/s give their length times 3.6 in km/h: 3 and 4
                // m/s give 5 m/s, 18 km/h.
                s.speed = std::hypot(double(leFloat(p, 44)), double(leFloat(p, 48))) * 3.6;
                s.fields |= TimedSample::Position | TimedSample::Speed;
            }
        } else {
            continue;
        }
        if (!track.add(s))
            break;
        ++kept;
    }
    return kept;
}

bool CammReader::Read(const Mp4File& file, TimedTrack& track)
{
    // Packets are a few dozen bytes, ten or more a second, and lie back to
    // back: a run of adjacent samples is read at once.
    constexpr std::size_t kMaxRunBytes = 256 * 1024;
    std::string bytes;
    bool any = false;
    for (const Mp4Track& t : file.tracks()) {
        if (t.sampleEntry != FourCC("camm"))
            continue;
        any = true;
        const std::vector<Mp4Sample>& samples = t.samples;
        for (std::size_t first = 0; first < samples.size() && !track.truncated();) {
            std::size_t last = first + 1;
            std::uint64_t end = samples[first].offset + samples[first].size;
            // The run grows while the next sample starts where the last ended and the run is still
            // under kMaxRunBytes, so it can end one sample past that limit.
            while (last < samples.size() && samples[last].offset == end && end - samples[first].offset < kMaxRunBytes) {
                end += samples[last].size;
                ++last;
            }
            const std::uint64_t runBytes = end - samples[first].offset;
            // A run overshooting by more than kMaxSampleBytes, or a failed read, falls back to
            // reading each sample alone.
            if (runBytes <= kMaxRunBytes + kMaxSampleBytes
                && file.source()->read(samples[first].offset, static_cast<std::size_t>(runBytes), bytes)) {
                const std::string_view run(bytes);
                for (std::size_t i = first; i < last && !track.truncated(); ++i) {
                    const Mp4Sample& sample = samples[i];
                    if (sample.size >= 4 && sample.size <= kMaxSampleBytes)
                        ParseSample(run.substr(sample.offset - samples[first].offset, sample.size), sample.seconds,
                                    file.creationUtcMs(), track);
                }
            } else {
                // A run the file does not hold whole: each sample on its own.
                for (std::size_t i = first; i < last && !track.truncated(); ++i) {
                    const Mp4Sample& sample = samples[i];
                    if (sample.size >= 4 && sample.size <= kMaxSampleBytes
                        && file.source()->read(sample.offset, sample.size, bytes))
                        ParseSample(bytes, sample.seconds, file.creationUtcMs(), track);
                }
            }
            first = last;
        }
    }
    // The source is set and the track sorted even when no packet was kept; several camm tracks are
    // added one after another, hence the sort.
    if (any) {
        track.source = TelemetrySource::Camm;
        track.sortByTime();
    }
    return any;
}
