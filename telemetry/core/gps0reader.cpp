/*
 * Reads the top-level gps0 and gsen boxes into a TimedTrack. Read walks the file's top-level
 * boxes, loads each payload up to kMaxBoxBytes, sends gps0 payloads to ParseGps and gsen payloads
 * to ParseSensor, then sorts the merged samples by time. ParseGps walks fixed 32-byte records and
 * times each one from the first record's clock. ParseSensor spreads 3-byte accelerometer records
 * evenly from zero.
 */
#include "gps0reader.h"

#include "utctime.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// An hour of records at 1 Hz is 115 KB, of the sensor 54 KB; a box claiming
// more than a day's is damage.
constexpr std::uint64_t kMaxBoxBytes = 4u << 20;

// Builds the 64-bit pattern from byte 7 down to byte 0, so the lowest address ends up least
// significant, then reinterprets it as a double; the caller must supply 8 readable bytes at `at`.
double leDouble(std::string_view b, std::size_t at)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | std::uint8_t(b[at + static_cast<std::size_t>(i)]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// Signed DDmm.mmmm as degrees; false when it is none.
bool degrees(double raw, double limit, double& out)
{
    if (!std::isfinite(raw))
        return false;
    const double magnitude = std::fabs(raw);
    // For raw -3745.5, whole is 37 and minutes 45.5, so out is -(37 + 45.5/60) = -37.7583; a
    // minutes part of 60 or more is rejected.
    const double whole = std::floor(magnitude / 100);
    const double minutes = magnitude - whole * 100;
    if (minutes >= 60)
        return false;
    out = std::copysign(whole + minutes / 60, raw);
    return std::fabs(out) <= limit;
}

// Compares the six bytes after the first two with a fixed marker; a payload shorter than 8 bytes
// never matches.
bool isLamax(std::string_view payload)
{
    return payload.size() >= 8 && payload.substr(2, 6) == std::string_view("\xf2\xe1\xf0\xeeTT", 6);
}

}  // namespace

bool Gps0Reader::ParseGps(std::string_view payload, TimedTrack& track)
{
    if (isLamax(payload))
        return false;
    std::int64_t firstMs = 0;
    bool haveFirst = false;
    double previous = -1;
    // Trailing bytes too few for a whole record are ignored.
    for (std::size_t at = 0; at + kGpsRecordBytes <= payload.size(); at += kGpsRecordBytes) {
        const std::string_view r = payload.substr(at, kGpsRecordBytes);
        TimedSample s;
        // Without a usable clock a record lands one second after the previous one; previous starts
        // at -1, so a clockless first record sits at 0.
        s.seconds = previous + 1;
        const auto byte = [&](std::size_t i) { return static_cast<int>(std::uint8_t(r[22 + i])); };
        if (const auto ms = UtcMsFromCivil(2000 + byte(0), byte(1), byte(2), byte(3), byte(4), byte(5));
            ms && byte(1) >= 1) {
            if (!haveFirst) {
                firstMs = *ms;
                haveFirst = true;
            }
            const double seconds = static_cast<double>(*ms - firstMs) / 1000.0;
            // Only strictly later clocks less than a day ahead are used; for previous 4 and a
            // clock giving 3, the record stays at 5 without UTC.
            if (seconds > previous && seconds - previous < 86400) {
                s.seconds = seconds;
                s.utcMs = *ms;
                s.fields |= TimedSample::Utc;
            }
        }
        double lat = 0, lon = 0;
        const double rawLat = leDouble(r, 0), rawLon = leDouble(r, 8);
        if (rawLat == 0 && rawLon == 0) {
            // No fix yet: the clock alone.
        } else if (degrees(rawLat, 90, lat) && degrees(rawLon, 180, lon)) {
            s.latitude = lat;
            s.longitude = lon;
            s.speed = le16(r, 20);
            s.fields |= TimedSample::Position | TimedSample::Speed;
        } else {
            ++track.damagedSamples;
        }
        // Previous advances even for records that are not added, which keeps later clockless
        // records spaced by one second.
        previous = s.seconds;
        if (s.fields != 0 && !track.add(s))
            break;
    }
    return true;
}

void Gps0Reader::ParseSensor(std::string_view payload, double durationSeconds, TimedTrack& track)
{
    const std::size_t count = payload.size() / kSensorRecordBytes;
    if (count == 0)
        return;
    // For 300 records over 60 s the step is 0.2 s; with an unknown length it is 1/5 s as well.
    const double step = durationSeconds > 0 ? durationSeconds / static_cast<double>(count) : 1.0 / kSensorRateHz;
    for (std::size_t i = 0; i < count; ++i) {
        TimedSample s;
        s.seconds = static_cast<double>(i) * step;
        s.accelX = static_cast<std::int8_t>(payload[3 * i]) / kSensorCountsPerG;
        s.accelY = static_cast<std::int8_t>(payload[3 * i + 1]) / kSensorCountsPerG;
        s.accelZ = static_cast<std::int8_t>(payload[3 * i + 2]) / kSensorCountsPerG;
        s.fields = TimedSample::Accel;
        if (!track.add(s))
            break;
    }
}

bool Gps0Reader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string payload;
    bool any = false;
    for (const Mp4Box& box : file.topLevel()) {
        const bool gps = box.type == FourCC("gps0");
        if (!gps && box.type != FourCC("gsen"))
            continue;
        // Set as soon as either box type is seen, so a file whose boxes all fail to read still
        // returns true and gets the Gps0 source.
        any = true;
        if (box.payloadSize() > kMaxBoxBytes
            || !file.source()->read(box.payloadOffset(), static_cast<std::size_t>(box.payloadSize()), payload)) {
            ++track.skippedBlocks;
            continue;
        }
        if (!gps)
            ParseSensor(payload, file.durationSeconds(), track);
        else if (!ParseGps(payload, track))
            ++track.skippedBlocks;
    }
    if (any) {
        track.source = TelemetrySource::Gps0;
        // Merges the gsen samples, which start at zero, with the gps0 samples by time.
        track.sortByTime();
    }
    return any;
}
