/*
 * Reads the telemetry that Kenwood cameras store in a top-level udta box. Read picks candidate
 * boxes by size and leading magic text and hands each payload to Parse. Parse splits the payload
 * at the 0xfe markers and decodes each record's text with a Cursor into a position fix and
 * accelerometer readings. It then places every sample by its clock's offset from the first record.
 * Records that cannot be decoded or placed are counted in the track's damagedSamples rather than
 * stopping the read.
 */
#include "kenwoodreader.h"

#include "utctime.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kMagic = "VIDEOUUUUUUUUUUUUUUUUUUUUUU";
constexpr std::uint64_t kMaxBoxBytes = 16u << 20;

// A read position over one record's text. A failed fixed leaves the position where it was, and
// skip never moves past the end.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    bool done() const { return m_at >= m_text.size(); }
    char peek() const { return done() ? '\0' : m_text[m_at]; }
    void skip(std::size_t n = 1) { m_at = std::min(m_text.size(), m_at + n); }

    // Exactly n digits.
    std::optional<long long> fixed(std::size_t n)
    {
        long long v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_at + i >= m_text.size() || !std::isdigit(static_cast<unsigned char>(m_text[m_at + i])))
                return std::nullopt;
            v = v * 10 + (m_text[m_at + i] - '0');
        }
        m_at += n;
        return v;
    }
    // One or more digits (at most 18).
    std::optional<long long> run()
    {
        std::size_t n = 0;
        while (m_at + n < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at + n])))
            ++n;
        // More than 18 digits is refused, so the value always fits a long long.
        if (n == 0 || n > 18)
            return std::nullopt;
        return fixed(n);
    }
    // A sign and one or more digits.
    std::optional<long long> signedRun()
    {
        const char sign = peek();
        if (sign != '+' && sign != '-')
            return std::nullopt;
        // The sign is consumed even when no digit follows, so a failed triple leaves the cursor
        // past its sign.
        skip();
        const auto v = run();
        if (!v)
            return std::nullopt;
        return sign == '-' ? -*v : *v;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::optional<std::int64_t> stamp(Cursor& c)
{
    const auto y = c.fixed(4), mo = c.fixed(2), d = c.fixed(2), h = c.fixed(2), mi = c.fixed(2), s = c.fixed(2);
    if (!y || !mo || !d || !h || !mi || !s)
        return std::nullopt;
    c.skip();
    return UtcMsFromCivil(int(*y), int(*mo), int(*d), int(*h), int(*mi), double(*s));
}

// DDDmm.mmmm written as an integer of ten-thousandths of a minute.
bool degrees(long long raw, double limit, double& out)
{
    // For raw 35413250: ddmm is 3541.325, whole is 35, minutes is 41.325, and out is 35.68875.
    // Minutes of 60 or more, or a result past the limit, make it false.
    const double ddmm = raw / 1e4;
    const double whole = std::floor(ddmm / 100);
    const double minutes = ddmm - whole * 100;
    out = whole + minutes / 60;
    return minutes < 60 && out <= limit;
}

struct Record {
    std::int64_t clockMs = 0;
    TimedSample fix;
    std::vector<TimedSample> accel;
};

bool record(std::string_view text, Record& r)
{
    Cursor c(text);
    const auto clock = stamp(c);
    // The second stamp must parse, but its value is not kept.
    if (!clock || !stamp(c))
        return false;
    r.clockMs = *clock;
    const char ns = c.peek();
    c.skip();
    const auto lat = c.run();
    const char ew = c.peek();
    c.skip();
    const auto lon = c.run();
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || !lat || !lon)
        return false;
    double la = 0, lo = 0;
    // All zeros: the camera had no fix yet.
    if ((*lat != 0 || *lon != 0) && degrees(*lat, 90, la) && degrees(*lon, 180, lo)) {
        r.fix.latitude = ns == 'S' ? -la : la;
        r.fix.longitude = ew == 'W' ? -lo : lo;
        r.fix.fields |= TimedSample::Position;
    }
    // The altitude has exactly four digits; the speed's digits run on after them.
    if (c.peek() != '+' && c.peek() != '-')
        return true;
    c.skip();
    if (!c.fixed(4))
        return true;
    // A speed is kept only with a position fix, so a record without a fix carries no speed.
    if (const auto speed = c.run(); speed && r.fix.has(TimedSample::Position)) {
        r.fix.speed = double(*speed);
        r.fix.fields |= TimedSample::Speed;
    }
    for (;;) {
        const auto x = c.signedRun(), y = c.signedRun(), z = c.signedRun();
        // Triples are read until the first one that lacks a part; "+12-980+34" gives 0.012, -0.98
        // and 0.034 g.
        if (!x || !y || !z)
            break;
        TimedSample a;
        a.accelX = *x / 1000.0;
        a.accelY = *y / 1000.0;
        a.accelZ = *z / 1000.0;
        a.fields = TimedSample::Accel;
        r.accel.push_back(a);
    }
    return true;
}

}  // namespace

bool KenwoodReader::Parse(std::string_view payload, TimedTrack& track)
{
    std::vector<Record> records;
    for (std::size_t at = payload.find("\xfe\xfe"); at != std::string_view::npos;) {
        at += 2;
        const std::size_t end = payload.find('\xfe', at);
        Record r;
        // A record runs to the next 0xfe byte or to the end of the payload. When the byte right
        // after the two markers is another 0xfe, the empty record is skipped without counting as
        // damage.
        if (record(payload.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), r))
            records.push_back(std::move(r));
        else if (end != at)
            ++track.damagedSamples;
        if (end == std::string_view::npos)
            break;
        at = payload.find("\xfe\xfe", end);
    }
    if (records.empty())
        return false;
    const std::int64_t first = records.front().clockMs;
    for (const Record& r : records) {
        const double seconds = static_cast<double>(r.clockMs - first) / 1000.0;
        // A clock that goes back is damage: its record cannot be placed.
        if (seconds < 0 || seconds > 86400) {
            ++track.damagedSamples;
            continue;
        }
        if (r.fix.fields != 0) {
            TimedSample s = r.fix;
            s.seconds = seconds;
            track.add(s);
        }
        for (std::size_t k = 0; k < r.accel.size(); ++k) {
            TimedSample a = r.accel[k];
            // The triples share the second after the record's clock evenly: ten triples at 5 s
            // land at 5.0, 5.1 … 5.9 s.
            a.seconds = seconds + static_cast<double>(k) / static_cast<double>(r.accel.size());
            track.add(a);
        }
    }
    // Records are placed by clock, which file order need not follow, so the samples are sorted
    // once at the end.
    track.sortByTime();
    return true;
}

bool KenwoodReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    for (const Mp4Box& box : file.topLevel()) {
        if (box.type != FourCC("udta") || box.payloadSize() < kMagic.size() || box.payloadSize() > kMaxBoxBytes)
            continue;
        // The first udta box that parses wins. Damage counts added by a failed Parse stay on track
        // when the next box is tried.
        if (!file.source()->read(box.payloadOffset(), static_cast<std::size_t>(box.payloadSize()), bytes)
            || std::string_view(bytes).substr(0, kMagic.size()) != kMagic)
            continue;
        if (Parse(bytes, track)) {
            track.source = TelemetrySource::Kenwood;
            return true;
        }
    }
    return false;
}
