/*
 * Decodes Vantrue FMAS records, one per sample of a "gpmd" track. Read fetches each sample's
 * bytes. DecodeRecord checks the FMAS and SAMM tags and takes out the accelerometer, position and
 * speed. Read then times each sample by its track time.
 */
#include "fmasreader.h"

#include "littleendian.h"

#include <cmath>

namespace {

constexpr double kKmhPerMph = 1.609344;
constexpr std::size_t kRecordBytes = 160;
constexpr std::uint32_t kMaxSampleBytes = 1u << 16;

// Degrees, whole minutes and the minutes' fraction in 1/6000 (the unit
// exiftool reads, so both agree on the same bytes).
double degrees(std::uint8_t whole, std::uint8_t minutes, std::uint16_t fraction)
{
    // Example: 52, 30 and 3000 give 52 + (30 + 0.5) / 60 = 52.508333 degrees.
    return whole + (minutes + fraction / 6000.0) / 60.0;
}

}  // namespace

bool FmasReader::DecodeRecord(std::string_view b, TimedSample& s)
{
    // Every offset read below lies within the first 160 bytes checked here.
    if (b.size() < kRecordBytes || b.substr(0, 8) != std::string_view("FMAS\0\0\0\0", 8) || b.substr(80, 4) != "SAMM")
        return false;
    s = TimedSample();
    // Floats at 0x6c: vertical first, then along and across the car.
    const double z = ReadLeFloat(b, 0x6c), x = ReadLeFloat(b, 0x70), y = ReadLeFloat(b, 0x74);
    // An all-zero triple counts as no reading.
    if (x != 0 || y != 0 || z != 0) {
        s.accelX = x;
        s.accelY = y;
        s.accelZ = z;
        s.fields |= TimedSample::Accel;
    }
    const char status = b[120], ew = b[121], ns = b[122];
    // Without an active fix or valid hemisphere letters, the record still counts but carries only
    // accelerometer data.
    if (status != 'A' || (ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return true;
    const double lon = degrees(std::uint8_t(b[123]), std::uint8_t(b[124]), ReadLe16(b, 126));
    const double lat = degrees(std::uint8_t(b[128]), std::uint8_t(b[129]), ReadLe16(b, 130));
    if (lat > 90 || lon > 180)
        return true;
    s.latitude = ns == 'S' ? -lat : lat;
    s.longitude = ew == 'W' ? -lon : lon;
    // For example, 30 mph becomes 48.28 km/h.
    s.speed = ReadLe16(b, 132) * kKmhPerMph;
    s.fields |= TimedSample::Position | TimedSample::Speed;
    return true;
}

bool FmasReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    bool any = false;
    for (const Mp4Track& t : file.tracks()) {
        if (t.sampleEntry != FourCC("gpmd"))
            continue;
        for (const Mp4Sample& sample : t.samples) {
            // Samples under 160 bytes, over 64 KiB or unreadable are passed over. They play no
            // part in deciding whether the data is FMAS.
            if (sample.size < kRecordBytes || sample.size > kMaxSampleBytes
                || !file.source()->read(sample.offset, sample.size, bytes))
                continue;
            TimedSample s;
            if (!DecodeRecord(bytes, s)) {
                // Another camera's gpmd data: not ours once the first sample says so.
                if (!any)
                    break;
                ++track.skippedBlocks;
                continue;
            }
            any = true;
            s.seconds = sample.seconds;
            // A valid record with neither accelerometer data nor a fix still marks the file as
            // FMAS, but it adds no sample.
            if (s.fields != 0)
                track.add(s);
        }
    }
    if (any) {
        track.source = TelemetrySource::Vantrue;
        track.sortByTime();
    }
    return any;
}
