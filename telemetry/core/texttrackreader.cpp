/*
 * Reads telemetry from MP4 timed-text samples. Read walks every text-carrying track, reads each
 * sample's raw bytes, strips the 16-bit length prefix and passes the text to ParseSampleText. That
 * splits the text on ';' and line breaks, takes valid "gsensori" parts as accelerometer readings,
 * hands every other part to an NmeaTrackBuilder, and then folds the builder's fixes and the
 * reading into one TimedSample at the sample's own time. The track is tagged and sorted only when
 * at least one sample added something.
 */
#include "texttrackreader.h"

#include "nmeatrackbuilder.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Samples larger than 64 KiB are skipped rather than read.
constexpr std::uint32_t kMaxSampleBytes = 1u << 16;

bool integer(std::string_view text, double& value)
{
    long long v = 0;
    // from_chars does not accept a leading '+', so it is removed here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole field must convert; "12x" is rejected rather than read as 12.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    value = static_cast<double>(v);
    return true;
}

// "gsensori,RANGE,COUNTS_PER_G,x,y,z": the three counts over the counts per g.
bool gsensor(std::string_view part, TimedSample& s)
{
    std::vector<std::string_view> f;
    // At most eight fields are split off; any further commas stay inside the eighth.
    while (f.size() < 8) {
        const std::size_t comma = part.find(',');
        f.push_back(part.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        part.remove_prefix(comma + 1);
    }
    double perG = 0, x = 0, y = 0, z = 0;
    // The RANGE field is not used; counts per g must be positive to divide by.
    // "gsensori,4,512,-67,-12,100" gives X = -67 / 512, about -0.131 g, and Z = 100 / 512, about
    // 0.195 g.
    if (f.size() < 6 || f[0] != "gsensori" || !integer(f[2], perG) || perG <= 0 || !integer(f[3], x)
        || !integer(f[4], y) || !integer(f[5], z))
        return false;
    s.accelX = x / perG;
    s.accelY = y / perG;
    s.accelZ = z / perG;
    s.fields |= TimedSample::Accel;
    return true;
}

}  // namespace

int TextTrackReader::ParseSampleText(std::string_view text, double seconds, TimedTrack& track)
{
    TimedSample combined;
    combined.seconds = seconds;
    NmeaTrackBuilder builder;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of(";\n");
        std::string_view part = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only leading spaces, carriage returns and NULs are trimmed; trailing ones stay in the
        // part.
        while (!part.empty() && (part.front() == ' ' || part.front() == '\r' || part.front() == '\0'))
            part.remove_prefix(1);
        if (part.empty())
            continue;
        // A part goes to the NMEA builder only when it is not a valid gsensori line.
        if (!gsensor(part, combined))
            builder.addLine(part, seconds);
    }
    TimedTrack fixes;
    builder.finish(fixes);
    // A sample is one moment: its fix and its accelerometer reading together.
    for (const TimedSample& f : fixes.samples()) {
        combined.fields |= f.fields & (TimedSample::Position | TimedSample::Speed | TimedSample::Utc);
        if (f.has(TimedSample::Position)) {
            combined.latitude = f.latitude;
            combined.longitude = f.longitude;
        }
        if (f.has(TimedSample::Speed))
            combined.speed = f.speed;
        if (f.has(TimedSample::Utc))
            combined.utcMs = f.utcMs;
    }
    // Returns 0 both when nothing was recognised and when the track refused the sample.
    if (combined.fields == 0 || !track.add(combined))
        return 0;
    return 1;
}

bool TextTrackReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    bool any = false;
    for (const Mp4Track& t : file.tracks()) {
        if (!t.carriesTimedText())
            continue;
        for (const Mp4Sample& sample : t.samples) {
            // A sample under two bytes cannot even hold the length prefix.
            if (sample.size < 2 || sample.size > kMaxSampleBytes || !file.source()->read(sample.offset, sample.size, bytes))
                continue;
            // The stated length is held to the bytes actually read, so an oversized prefix reads
            // only what is there.
            const std::size_t length = std::min<std::size_t>(ReadBe16(bytes, 0), bytes.size() - 2);
            if (ParseSampleText(std::string_view(bytes).substr(2, length), sample.seconds, track) > 0)
                any = true;
        }
    }
    if (any) {
        track.source = TelemetrySource::TextTrack;
        // Samples from several text tracks may interleave, so the merged track is ordered by time.
        track.sortByTime();
    }
    return any;
}
