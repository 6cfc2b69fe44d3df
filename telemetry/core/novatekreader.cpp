#include "novatekreader.h"

#include "freegpsvariants.h"
#include "utctime.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kKmhPerKnot = 1.852;
constexpr double kKmhPerMetrePerSecond = 3.6;
// Blocks are 32 KiB, their records in the first few hundred bytes.
constexpr std::uint32_t kMaxBlockBytes = 4096;
constexpr std::uint64_t kGrid = 0x8000;
constexpr std::uint64_t kGridProbeBytes = 2u << 20;  // the first block lies this near the media data's start

std::uint32_t le32(std::string_view b, std::size_t at)
{
    if (b.size() < at + 4)
        return 0;
    return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8)
        | (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}

float leFloat(std::string_view b, std::size_t at)
{
    const std::uint32_t bits = le32(b, at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool isBlock(std::string_view bytes)
{
    return bytes.size() >= 12 && bytes.substr(4, 8) == "freeGPS ";
}

// Degrees from the cameras' DDDmm.mmmm with its hemisphere letter.
bool degreesMinutes(double raw, char hemisphere, double& out)
{
    if (!std::isfinite(raw) || raw < 0)
        return false;
    const double whole = std::floor(raw / 100);
    const double minutes = raw - whole * 100;
    if (minutes >= 60)
        return false;
    out = whole + minutes / 60;
    if (hemisphere == 'S' || hemisphere == 'W')
        out = -out;
    return std::fabs(out) <= ((hemisphere == 'N' || hemisphere == 'S') ? 90 : 180);
}

void setClock(TimedSample& s, std::uint32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h, std::uint32_t mi,
              double sec)
{
    // Years count from 2000; a camera that writes the whole year writes its
    // local clock (so no UTC is claimed for it).
    if (y >= 100)
        return;
    if (const auto ms = UtcMsFromCivil(static_cast<int>(y) + 2000, static_cast<int>(mo), static_cast<int>(d),
                                       static_cast<int>(h), static_cast<int>(mi), sec)) {
        s.utcMs = *ms;
        s.fields |= TimedSample::Utc;
    }
}

// The common record and the A119S one share their shape, at base 0x10 or 0x30:
// six u32 (hour, minute, second, year - 2000, month, day), status letter,
// hemispheres, a pad byte, then f32 latitude, longitude (DDDmm.mmmm), speed (knots).
TimedSample decodeRecord(std::string_view b, std::size_t base)
{
    TimedSample s;
    setClock(s, le32(b, base + 12), le32(b, base + 16), le32(b, base + 20), le32(b, base), le32(b, base + 4),
             le32(b, base + 8));
    const std::size_t letters = base + 24;
    double lat = 0, lon = 0;
    if (b[letters] == 'A' && degreesMinutes(leFloat(b, letters + 4), b[letters + 1], lat)
        && degreesMinutes(leFloat(b, letters + 8), b[letters + 2], lon)) {
        s.latitude = lat;
        s.longitude = lon;
        s.fields |= TimedSample::Position;
        const double knots = leFloat(b, letters + 12);
        if (std::isfinite(knots) && knots >= 0) {
            s.speed = knots * kKmhPerKnot;
            s.fields |= TimedSample::Speed;
        }
    }
    return s;
}

bool letters(std::string_view b, std::size_t at)
{
    const char status = b[at], ns = b[at + 1], ew = b[at + 2];
    if (status == 'V')
        return true;
    return status == 'A' && (ns == 'N' || ns == 'S') && (ew == 'E' || ew == 'W');
}

void decodeBigEndianRecords(std::string_view b, std::vector<TimedSample>& samples)
{
    for (std::size_t at = 0x30; at + 0x20 <= b.size() && b.substr(at, 2) == "$S"; at += 0x20) {
        const std::uint32_t year = ReadBe16(b, at + 6);
        const std::uint32_t mo = std::uint8_t(b[at + 8]), d = std::uint8_t(b[at + 9]);
        const std::uint32_t h = std::uint8_t(b[at + 10]), mi = std::uint8_t(b[at + 11]);
        const std::uint32_t tenths = ReadBe16(b, at + 12);
        if (year < 2000 || year > 2200 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || tenths >= 600)
            break;
        TimedSample s;
        setClock(s, year - 2000, mo, d, h, mi, tenths / 10.0);
        const auto lat = static_cast<std::int32_t>(ReadBe32(b, at + 15));
        const auto lon = static_cast<std::int32_t>(ReadBe32(b, at + 19));
        if (lat != 0 || lon != 0) {
            s.latitude = lat / 1e7;
            s.longitude = lon / 1e7;
            if (std::fabs(s.latitude) <= 90 && std::fabs(s.longitude) <= 180)
                s.fields |= TimedSample::Position;
        }
        s.speed = ReadBe16(b, at + 2) / 100.0 * kKmhPerMetrePerSecond;
        s.fields |= TimedSample::Speed;
        samples.push_back(s);
    }
}

}  // namespace

NovatekReader::Block NovatekReader::DecodeBlock(std::string_view b, std::vector<TimedSample>& samples, int* damaged)
{
    if (!isBlock(b) || b.size() < 0x5c)
        return Block::Unknown;
    // Common record: the day's high bytes are zero right before the letters.
    if (b[0x25] == 0 && b[0x26] == 0 && b[0x27] == 0 && letters(b, 0x28)) {
        TimedSample s = decodeRecord(b, 0x10);
        const std::string_view accel = b.substr(0x3c, 12);
        // All zero, or the count 1..6 some firmware leaves there, means no sensor.
        static const char kCounter[12] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
        if (accel != std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0", 12) && accel != std::string_view(kCounter, 12)) {
            s.accelX = static_cast<std::int32_t>(le32(b, 0x3c)) / 256.0;
            s.accelY = static_cast<std::int32_t>(le32(b, 0x40)) / 256.0;
            s.accelZ = static_cast<std::int32_t>(le32(b, 0x44)) / 256.0;
            s.fields |= TimedSample::Accel;
        }
        samples.push_back(s);
        return Block::Decoded;
    }
    if (b.substr(0x30, 2) == "$S") {
        const std::size_t before = samples.size();
        decodeBigEndianRecords(b, samples);
        return samples.size() > before ? Block::Decoded : Block::Unknown;
    }
    // Before the A119S test: an accelerometer word of these layouts can look like its letters.
    if (FreeGpsVariants::DecodeBlock(b, samples, damaged))
        return Block::Decoded;
    // A119S record: its letters at 0x48, the day's high bytes zero before them.
    if (b[0x45] == 0 && b[0x46] == 0 && b[0x47] == 0 && letters(b, 0x48)) {
        samples.push_back(decodeRecord(b, 0x30));
        return Block::Decoded;
    }
    return Block::Unknown;
}

bool NovatekReader::Read(const Mp4File& file, TimedTrack& track)
{
    const ByteSource& source = *file.source();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks;  // offset, size

    for (const Mp4Child& c : file.movieChildren()) {
        if (c.type != FourCC("gps "))
            continue;
        const std::size_t count = ReadBe32(c.payload, 4);
        for (std::size_t i = 0; i < count && 8 + 8 * i + 8 <= c.payload.size(); ++i)
            blocks.emplace_back(ReadBe32(c.payload, 8 + 8 * i), ReadBe32(c.payload, 12 + 8 * i));
    }
    std::string bytes;
    if (blocks.empty()) {
        for (const Mp4Box& box : file.topLevel()) {
            if (box.type == FourCC("free") && box.size >= 12 && source.read(box.offset, 12, bytes) && isBlock(bytes))
                blocks.emplace_back(box.offset, box.size);
        }
    }
    if (blocks.empty()) {
        // Inside the media data, on the grid; keep going only once one is found there.
        for (const Mp4Box& box : file.topLevel()) {
            if (box.type != FourCC("mdat"))
                continue;
            const std::uint64_t end = box.offset + box.size;
            bool found = false;
            for (std::uint64_t at = (box.payloadOffset() + kGrid - 1) / kGrid * kGrid; at + 12 <= end; at += kGrid) {
                if (!found && at - box.payloadOffset() > kGridProbeBytes)
                    break;
                if (source.read(at, 12, bytes) && isBlock(bytes)) {
                    blocks.emplace_back(at, ReadBe32(bytes, 0));
                    found = true;
                }
            }
        }
    }
    if (blocks.empty())
        return false;

    track.source = TelemetrySource::Novatek;
    std::vector<TimedSample> decoded;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::uint64_t size = std::min<std::uint64_t>(blocks[i].second, kMaxBlockBytes);
        decoded.clear();
        if (size < 12 || !source.read(blocks[i].first, static_cast<std::size_t>(size), bytes)
            || DecodeBlock(bytes, decoded, &track.damagedSamples) != Block::Decoded) {
            ++track.skippedBlocks;
            continue;
        }
        for (std::size_t k = 0; k < decoded.size(); ++k) {
            decoded[k].seconds = static_cast<double>(i) + static_cast<double>(k) / static_cast<double>(decoded.size());
            track.add(decoded[k]);
        }
    }
    return true;
}
