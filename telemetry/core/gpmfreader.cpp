#include "gpmfreader.h"

#include "utctime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double kStandardGravity = 9.80665;
constexpr double kKmhPerMetrePerSecond = 3.6;
constexpr int kMaxDepth = 8;
constexpr std::uint32_t kMaxPayloadBytes = 4u << 20;

struct Klv {
    std::uint32_t key = 0;
    char type = 0;
    std::size_t structSize = 0;
    std::size_t repeat = 0;
    std::string_view data;  // structSize * repeat bytes
};

// The next item at `at`, or false when the header or its data does not fit.
bool nextKlv(std::string_view bytes, std::size_t& at, Klv& item)
{
    if (bytes.size() - at < 8)
        return false;
    item.key = ReadBe32(bytes, at);
    item.type = bytes[at + 4];
    item.structSize = std::uint8_t(bytes[at + 5]);
    item.repeat = ReadBe16(bytes, at + 6);
    const std::size_t length = item.structSize * item.repeat;
    const std::size_t padded = (length + 3) & ~std::size_t(3);
    if (bytes.size() - at - 8 < padded)
        return false;
    item.data = bytes.substr(at + 8, length);
    at += 8 + padded;
    return true;
}

bool printableKey(std::uint32_t key)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((key >> shift) & 0xff);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    }
    return true;
}

bool wellFormed(std::string_view bytes, int depth)
{
    if (depth > kMaxDepth)
        return false;
    std::size_t at = 0;
    Klv item;
    while (at < bytes.size()) {
        // Zero padding may end a container.
        if (bytes.size() - at < 8) {
            for (std::size_t i = at; i < bytes.size(); ++i) {
                if (bytes[i] != 0)
                    return false;
            }
            return true;
        }
        if (!nextKlv(bytes, at, item) || !printableKey(item.key))
            return false;
        if (item.type == 0 && !wellFormed(item.data, depth + 1))
            return false;
    }
    return true;
}

std::size_t typeSize(char type)
{
    switch (type) {
    case 'b': case 'B': case 'c':
        return 1;
    case 's': case 'S':
        return 2;
    case 'l': case 'L': case 'f': case 'F': case 'q':
        return 4;
    case 'd': case 'j': case 'J': case 'Q':
        return 8;
    case 'U': case 'G':
        return 16;
    default:
        return 0;
    }
}

// One number of the given type at `at`; NaN for types that are not numbers.
double number(std::string_view b, std::size_t at, char type)
{
    switch (type) {
    case 'b':
        return static_cast<std::int8_t>(b[at]);
    case 'B':
        return std::uint8_t(b[at]);
    case 's':
        return static_cast<std::int16_t>(ReadBe16(b, at));
    case 'S':
        return ReadBe16(b, at);
    case 'l':
        return static_cast<std::int32_t>(ReadBe32(b, at));
    case 'L':
        return ReadBe32(b, at);
    case 'f': {
        const std::uint32_t bits = ReadBe32(b, at);
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case 'd': {
        const std::uint64_t bits = ReadBe64(b, at);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case 'j':
        return static_cast<double>(static_cast<std::int64_t>(ReadBe64(b, at)));
    case 'J':
        return static_cast<double>(ReadBe64(b, at));
    case 'q':
        return static_cast<std::int32_t>(ReadBe32(b, at)) / 65536.0;
    case 'Q':
        return static_cast<double>(static_cast<std::int64_t>(ReadBe64(b, at))) / 4294967296.0;
    default:
        return std::nan("");
    }
}

// A structure's element types: repeated type for simple items, TYPE's letters
// for complex ones; empty when they do not add up to the structure's size.
std::string elementTypes(const Klv& item, std::string_view complexType)
{
    std::string types;
    if (item.type == '?') {
        types = std::string(complexType);
    } else {
        const std::size_t size = typeSize(item.type);
        if (size == 0)
            return {};
        types.assign(item.structSize / size, item.type);
    }
    std::size_t total = 0;
    for (const char t : types) {
        const std::size_t size = typeSize(t);
        if (size == 0)
            return {};
        total += size;
    }
    return total == item.structSize ? types : std::string();
}

// Values of sample `index` of item, each divided by its SCAL divisor.
bool scaledValues(const Klv& item, const std::string& types, std::size_t index, const std::vector<double>& scale,
                  std::vector<double>& values)
{
    values.clear();
    std::size_t at = index * item.structSize;
    for (std::size_t e = 0; e < types.size(); ++e) {
        double v = number(item.data, at, types[e]);
        const double divisor = scale.empty() ? 1.0 : scale[scale.size() == 1 ? 0 : std::min(e, scale.size() - 1)];
        if (divisor != 0)
            v /= divisor;
        values.push_back(v);
        at += typeSize(types[e]);
    }
    return true;
}

// GPSU: "yymmddhhmmss.sss".
bool gpsuTime(std::string_view text, std::int64_t& utcMs)
{
    if (text.size() < 12)
        return false;
    int f[6];
    for (int i = 0; i < 6; ++i) {
        const char a = text[static_cast<std::size_t>(2 * i)], b = text[static_cast<std::size_t>(2 * i + 1)];
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return false;
        f[i] = (a - '0') * 10 + (b - '0');
    }
    double fraction = 0;
    if (text.size() >= 16 && text[12] == '.') {
        for (int i = 13; i < 16; ++i) {
            if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9')
                return false;
        }
        fraction = ((text[13] - '0') * 100 + (text[14] - '0') * 10 + (text[15] - '0')) / 1000.0;
    }
    const auto ms = UtcMsFromCivil(2000 + f[0], f[1], f[2], f[3], f[4], f[5] + fraction);
    if (!ms)
        return false;
    utcMs = *ms;
    return true;
}

// The camera's accelerometer axes, as GoPro names them: X to the camera's right, Y out of the
// lens, Z up (a camera at rest reads +1 g on Z). Which of them each value of an ACCL sample
// is, with its sign: ORIN's letters ("ZXY", "YxZ"; lower case is the negative axis).
struct AxisOrder {
    int axis[3] = {2, 0, 1};  // 0 X, 1 Y, 2 Z
    double sign[3] = {1, 1, 1};
};

std::optional<AxisOrder> axisOrder(std::string_view letters)
{
    if (letters.size() < 3)
        return std::nullopt;
    AxisOrder order;
    bool seen[3] = {false, false, false};
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = letters[i];
        const int axis = (c == 'X' || c == 'x') ? 0 : (c == 'Y' || c == 'y') ? 1 : (c == 'Z' || c == 'z') ? 2 : -1;
        if (axis < 0 || seen[axis])
            return std::nullopt;
        seen[axis] = true;
        order.axis[i] = axis;
        order.sign[i] = (c >= 'a') ? -1.0 : 1.0;
    }
    return order;
}

// The order a camera that does not state ORIN writes, as GoPro documents it per model: the
// Fusion -Y,X,Z; a stream named "(up/down, right/left, forward/back)" Z,X,Y, as the HERO5 (its
// device is called "Camera") and the HERO6's first firmware; every later model Y,-X,Z.
AxisOrder documentedOrder(std::string_view device, std::string_view streamName)
{
    if (device.find("Fusion") != std::string_view::npos)
        return *axisOrder("yXZ");
    if (streamName.find("up/down, right/left, forward/back") != std::string_view::npos || device == "Camera"
        || device.find("HERO5") != std::string_view::npos || device.find("Hero5") != std::string_view::npos)
        return *axisOrder("ZXY");
    return *axisOrder("YxZ");
}

std::string_view text(std::string_view data)
{
    return data.substr(0, data.find('\0'));
}

// What a whole read gathers across payloads: the drone's samples timed by its system clock
// (GLPI), and the clock's pairs of system time and UTC (SYST) that place them.
struct ReadContext {
    TimedTrack& track;
    std::vector<std::pair<double, double>> systemToUtc;  // seconds of the system clock, UTC seconds
    std::vector<std::pair<std::size_t, double>> systemTimed;  // index in track, system seconds
};

// UTC for the samples timed by the system clock: between two SYST pairs by their line, before
// the first and after the last by the nearest two (one pair: its offset).
void placeSystemTimes(ReadContext& context)
{
    auto& pairs = context.systemToUtc;
    if (pairs.empty())
        return;
    std::sort(pairs.begin(), pairs.end());
    std::vector<TimedSample>& samples = context.track.samples();
    for (const auto& [index, system] : context.systemTimed) {
        if (index >= samples.size())
            continue;
        double utc = 0;
        if (pairs.size() == 1) {
            utc = pairs[0].second + (system - pairs[0].first);
        } else {
            auto after = std::upper_bound(pairs.begin(), pairs.end(), std::make_pair(system, -1e300));
            if (after == pairs.begin())
                ++after;
            if (after == pairs.end())
                --after;
            const auto before = after - 1;
            const double span = after->first - before->first;
            utc = span > 0 ? before->second + (after->second - before->second) * (system - before->first) / span
                           : before->second + (system - before->first);
        }
        const double ms = utc * 1000.0;
        if (!std::isfinite(ms) || ms < 946684800000.0 || ms > 1e14)
            continue;
        samples[index].utcMs = static_cast<std::int64_t>(std::llround(ms));
        samples[index].fields |= TimedSample::Utc;
    }
}

struct StreamState {
    std::vector<double> scale;
    std::string complexType;
    std::string name;     // STNM
    std::optional<AxisOrder> orientation;  // ORIN
    bool haveFix = true;  // GPS5 without GPSF: taken as a fix
    bool haveUtc = false;
    std::int64_t utcMs = 0;
};

void readStream(std::string_view stream, std::string_view device, double start, double duration, ReadContext& context)
{
    TimedTrack& track = context.track;
    StreamState state;
    std::vector<Klv> data;
    std::size_t at = 0;
    Klv item;
    while (nextKlv(stream, at, item)) {
        if (item.key == FourCC("SCAL")) {
            state.scale.clear();
            const std::size_t size = typeSize(item.type);
            for (std::size_t i = 0; size != 0 && i + size <= item.data.size(); i += size)
                state.scale.push_back(number(item.data, i, item.type));
        } else if (item.key == FourCC("TYPE")) {
            state.complexType = std::string(text(item.data));
        } else if (item.key == FourCC("STNM")) {
            state.name = std::string(text(item.data));
        } else if (item.key == FourCC("ORIN")) {
            state.orientation = axisOrder(text(item.data));
        } else if (item.key == FourCC("GPSF") && item.data.size() >= 4) {
            state.haveFix = ReadBe32(item.data, 0) >= 2;
        } else if (item.key == FourCC("GPSU")) {
            state.haveUtc = gpsuTime(item.data, state.utcMs);
        } else if (item.key == FourCC("GPS5") || item.key == FourCC("GPS9") || item.key == FourCC("GLPI")
                   || item.key == FourCC("ACCL") || item.key == FourCC("SYST")) {
            data.push_back(item);
        }
    }
    const AxisOrder order = state.orientation ? *state.orientation : documentedOrder(device, state.name);
    std::vector<double> values;
    for (const Klv& d : data) {
        const std::string types = elementTypes(d, state.complexType);
        if (types.empty() || d.repeat == 0)
            continue;
        const double step = duration / static_cast<double>(d.repeat);
        for (std::size_t i = 0; i < d.repeat; ++i) {
            scaledValues(d, types, i, state.scale, values);
            TimedSample s;
            s.seconds = start + step * static_cast<double>(i);
            if (d.key == FourCC("SYST")) {
                // The system clock's seconds beside UTC's (seconds since 1970).
                if (values.size() >= 2 && std::isfinite(values[0]) && std::isfinite(values[1]))
                    context.systemToUtc.emplace_back(values[0], values[1]);
                continue;
            }
            if (d.key == FourCC("ACCL")) {
                if (values.size() < 3)
                    break;
                // The camera's axes, then the car's for a camera looking ahead: X along the
                // drive (forward), Y across (left), Z up.
                double camera[3] = {0, 0, 0};
                for (int v = 0; v < 3; ++v)
                    camera[order.axis[v]] = order.sign[v] * values[static_cast<std::size_t>(v)] / kStandardGravity;
                s.accelX = camera[1];
                s.accelY = -camera[0];
                s.accelZ = camera[2];
                s.fields = TimedSample::Accel;
            } else if (d.key == FourCC("GLPI")) {
                // A drone's position: time, latitude, longitude, altitude,
                // relative altitude, velocity north, east, down (m/s), heading.
                if (values.size() < 8)
                    break;
                if (std::fabs(values[1]) > 90 || std::fabs(values[2]) > 180 || (values[1] == 0 && values[2] == 0))
                    continue;
                s.latitude = values[1];
                s.longitude = values[2];
                s.speed = std::hypot(values[5], values[6]) * kKmhPerMetrePerSecond;
                s.fields = TimedSample::Position | TimedSample::Speed;
                // Its time is the drone's system clock; SYST tells that clock's UTC.
                if (std::isfinite(values[0])) {
                    const std::size_t before = track.size();
                    if (!track.add(s))
                        return;
                    if (track.size() > before)
                        context.systemTimed.emplace_back(before, values[0]);
                    continue;
                }
            } else {
                const bool nine = d.key == FourCC("GPS9");
                if (values.size() < (nine ? 9u : 5u))
                    break;
                const bool fix = nine ? values[8] >= 2 : state.haveFix;
                if (fix && std::fabs(values[0]) <= 90 && std::fabs(values[1]) <= 180) {
                    s.latitude = values[0];
                    s.longitude = values[1];
                    s.speed = values[3] * kKmhPerMetrePerSecond;
                    s.fields = TimedSample::Position | TimedSample::Speed;
                }
                if (nine) {
                    // Days since 2000 and seconds since midnight.
                    const double ms = (values[5] * 86400.0 + values[6]) * 1000.0;
                    if (values[5] > 0 && std::isfinite(ms) && ms < 1e14) {
                        s.utcMs = static_cast<std::int64_t>(std::llround(ms)) + 946684800000LL;
                        s.fields |= TimedSample::Utc;
                    }
                } else if (state.haveUtc) {
                    s.utcMs = state.utcMs + static_cast<std::int64_t>(std::llround(step * 1000.0 * static_cast<double>(i)));
                    s.fields |= TimedSample::Utc;
                }
                if (s.fields == 0)
                    continue;
            }
            // A value no sensor gives (not finite, beyond its range) is dropped and counted there.
            if (!track.add(s))
                return;
        }
    }
}

void readContainer(std::string_view bytes, std::string_view device, double start, double duration,
                   ReadContext& context, int depth)
{
    if (depth > kMaxDepth)
        return;
    std::size_t at = 0;
    Klv item;
    while (nextKlv(bytes, at, item)) {
        // The device's name comes before its streams.
        if (item.key == FourCC("DVNM") && item.type == 'c')
            device = text(item.data);
        if (item.type != 0)
            continue;
        if (item.key == FourCC("STRM"))
            readStream(item.data, device, start, duration, context);
        else
            readContainer(item.data, item.key == FourCC("DEVC") ? std::string_view() : device, start, duration,
                          context, depth + 1);
    }
}

bool parsePayload(std::string_view payload, double startSeconds, double durationSeconds, ReadContext& context)
{
    if (!GpmfReader::IsGpmf(payload))
        return false;
    if (!std::isfinite(durationSeconds) || durationSeconds < 0)
        durationSeconds = 0;
    readContainer(payload, {}, startSeconds, durationSeconds, context, 0);
    return true;
}

}  // namespace

bool GpmfReader::IsGpmf(std::string_view payload)
{
    std::size_t at = 0;
    Klv first;
    return nextKlv(payload, at, first) && first.key == FourCC("DEVC") && first.type == 0 && wellFormed(payload, 0);
}

bool GpmfReader::ParsePayload(std::string_view payload, double startSeconds, double durationSeconds, TimedTrack& track)
{
    ReadContext context{track, {}, {}};
    if (!parsePayload(payload, startSeconds, durationSeconds, context))
        return false;
    placeSystemTimes(context);
    return true;
}

bool GpmfReader::Read(const Mp4File& file, TimedTrack& track)
{
    bool any = false;
    std::string bytes;
    // The drone's clock pairs of every payload place the samples of all of them.
    ReadContext context{track, {}, {}};
    for (const Mp4Track& t : file.tracks()) {
        if (t.sampleEntry != FourCC("gpmd"))
            continue;
        for (const Mp4Sample& sample : t.samples) {
            if (sample.size > kMaxPayloadBytes || !file.source()->read(sample.offset, sample.size, bytes)
                || !parsePayload(bytes, sample.seconds, sample.duration, context)) {
                ++track.skippedBlocks;
                continue;
            }
            any = true;
        }
    }
    placeSystemTimes(context);
    if (any) {
        track.source = TelemetrySource::Gpmf;
        track.sortByTime();
    }
    return any;
}
