/*
 * Reads Garmin telemetry from binary PNDM records in timed-text tracks. When no such record is
 * found, it reads the DriveAssist uuid box in the movie box instead. Both paths use fix to turn
 * big-endian fields into degrees and km/h. Both end by setting the source and sorting by time.
 */
#include "garminreader.h"

#include <cmath>
#include <string>

namespace {

constexpr double kKmhPerMph = 1.609344;
// Example: a raw value of 0x20000000 (536870912) times 180 / 2^31 is 45 degrees.
constexpr double kDegreesPerUnit = 180.0 / 2147483648.0;
constexpr std::uint32_t kNoFix = 0x80000000u;
constexpr std::size_t kUuidRecordsAt = 33;
constexpr std::size_t kUuidRecordBytes = 20;
constexpr std::uint32_t kMaxSampleBytes = 1u << 16;
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// The speed at speedAt, latitude and longitude from latAt.
bool fix(std::string_view b, std::size_t speedAt, std::size_t latAt, TimedSample& s)
{
    const std::uint32_t lat = ReadBe32(b, latAt), lon = ReadBe32(b, latAt + 4);
    // When both coordinates equal kNoFix the sample gets no position or speed.
    if (lat == kNoFix && lon == kNoFix)
        return false;
    s.latitude = static_cast<std::int32_t>(lat) * kDegreesPerUnit;
    s.longitude = static_cast<std::int32_t>(lon) * kDegreesPerUnit;
    s.speed = ReadBe16(b, speedAt) * kKmhPerMph;
    s.fields |= TimedSample::Position | TimedSample::Speed;
    return true;
}

}  // namespace

std::optional<TimedSample> GarminReader::ParseSample(std::string_view bytes, double seconds)
{
    // The record itself, or after a 16-bit length (tx3g) or a 32-bit size.
    std::size_t at = std::string_view::npos;
    for (const std::size_t skip : {std::size_t(0), std::size_t(2), std::size_t(4)}) {
        // Each offset needs 20 bytes from the tag onward, covering speed at +8 and coordinates at
        // +12 and +16.
        if (bytes.size() >= skip + 20 && bytes.substr(skip, 4) == "PNDM") {
            at = skip;
            break;
        }
    }
    if (at == std::string_view::npos)
        return std::nullopt;
    TimedSample s;
    s.seconds = seconds;
    // A record without a fix still yields a sample, just with no fields set.
    fix(bytes, at + 8, at + 12, s);
    return s;
}

int GarminReader::ParseUuid(std::string_view payload, TimedTrack& track)
{
    int kept = 0;
    std::int64_t first = 0;
    for (std::size_t at = kUuidRecordsAt; at + kUuidRecordBytes <= payload.size(); at += kUuidRecordBytes) {
        const std::int64_t utc = static_cast<std::int64_t>(ReadBe32(payload, at)) - kSeconds1904To1970;
        // The time origin follows each record until one is kept into an empty track, so the first
        // kept record sits at 0 s. Records earlier than the origin, or more than a day after it,
        // count as damaged. Example: origin 1000 s and a record at 1030 s give 30 s.
        if (kept == 0 && track.empty())
            first = utc;
        if (utc < first || utc - first > 86400) {
            ++track.damagedSamples;
            continue;
        }
        TimedSample s;
        s.seconds = static_cast<double>(utc - first);
        s.utcMs = utc * 1000;
        s.fields = TimedSample::Utc;
        fix(payload, at + 4, at + 12, s);
        // Once the track refuses a sample, the rest of the payload is left.
        if (!track.add(s))
            break;
        ++kept;
    }
    return kept;
}

bool GarminReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    bool any = false;
    for (const Mp4Track& t : file.tracks()) {
        if (!t.carriesTimedText())
            continue;
        for (const Mp4Sample& sample : t.samples) {
            if (sample.size < 20 || sample.size > kMaxSampleBytes || !file.source()->read(sample.offset, sample.size, bytes))
                continue;
            const std::optional<TimedSample> s = ParseSample(bytes, sample.seconds);
            // Only this track is abandoned; samples it already added stay.
            if (!s)
                break;  // a text track of another kind
            any = true;
            if (s->fields != 0 && !track.add(*s))
                break;
        }
    }
    // The uuid box is read only when no track held a PNDM record.
    if (!any) {
        const std::string_view uuid(kUuid, 16);
        for (const Mp4Child& c : file.movieChildren()) {
            if (c.type == FourCC("uuid") && c.payload.substr(0, 16) == uuid) {
                any = true;
                ParseUuid(c.payload, track);
            }
        }
    }
    if (any) {
        track.source = TelemetrySource::Garmin;
        track.sortByTime();
    }
    return any;
}
