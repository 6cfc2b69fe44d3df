/*
 * Turns one text line of NMEA into an NmeaSentence. ParseNmeaSentence clears the result, trims the
 * line and checks any "*hh" sum, then splits the body at commas. It sends the fields to the RMC,
 * GGA or GSENSOR parser, chosen by the first field. The helpers check every number fully, so a
 * field with trailing text counts as absent and is never read as zero. NmeaDegrees is shared with
 * callers outside this file.
 */
#include "nmeasentence.h"

#include "utctime.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

constexpr double kKmhPerKnot = 1.852;
// Caps the fields kept per line: split stops after this many, and any text past the 32nd field is
// dropped.
constexpr std::size_t kMaxFields = 32;

// Succeeds only when the whole text is one finite number; a leading '+' is removed first because
// from_chars does not accept it.
bool toDouble(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// hhmmss[.sss] as milliseconds of the day.
bool timeOfDay(std::string_view text, std::int64_t& ms)
{
    // Needs six digits before any fraction; the fraction is parsed from the '.' on, so "hhmmss."
    // alone fails.
    if (text.size() < 6)
        return false;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const char a = text[static_cast<std::size_t>(2 * i)], b = text[static_cast<std::size_t>(2 * i + 1)];
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return false;
        parts[i] = (a - '0') * 10 + (b - '0');
    }
    double fraction = 0;
    if (text.size() > 6) {
        if (text[6] != '.' || !toDouble(text.substr(6), fraction))
            return false;
    }
    // A seconds value of 60 passes, so a leap second is accepted rather than refused.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 60)
        return false;
    // Example: "123456.5" gives (12*3600 + 34*60 + 56)*1000 + 500 = 45296500 ms.
    ms = (parts[0] * 3600LL + parts[1] * 60LL + parts[2]) * 1000 + std::llround(fraction * 1000);
    return true;
}

// Always returns at least one field, because an empty body still yields one empty view; the parser
// relies on this for fields.front().
std::vector<std::string_view> split(std::string_view body)
{
    std::vector<std::string_view> fields;
    while (fields.size() < kMaxFields) {
        const std::size_t comma = body.find(',');
        fields.push_back(body.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        body.remove_prefix(comma + 1);
    }
    return fields;
}

// Field order: 1 time, 2 status, 3-4 latitude and hemisphere, 5-6 longitude and hemisphere, 7
// speed in knots, 9 date as ddmmyy.
bool parseRmc(const std::vector<std::string_view>& f, NmeaSentence& out)
{
    if (f.size() < 10)
        return false;
    out.kind = NmeaSentence::Kind::Rmc;
    out.hasTime = timeOfDay(f[1], out.msOfDay);
    if (f[2] == "A" && NmeaDegrees(f[3], f[4], out.latitude) && NmeaDegrees(f[5], f[6], out.longitude))
        out.hasPosition = true;
    double knots = 0;
    // Speed is kept only with a valid fix; for example, 10 knots becomes 18.52 km/h.
    if (out.hasPosition && toDouble(f[7], knots) && knots >= 0) {
        out.hasSpeed = true;
        out.speedKmh = knots * kKmhPerKnot;
    }
    const std::string_view date = f[9];
    // A date is used only when the time parsed, because utcMs is the date's midnight plus msOfDay;
    // values from 80 up go to the 1900s, lower ones to the 2000s.
    if (out.hasTime && date.size() == 6) {
        int d = 0, m = 0, y = 0;
        bool digits = true;
        for (const char c : date)
            digits = digits && c >= '0' && c <= '9';
        if (digits) {
            d = (date[0] - '0') * 10 + (date[1] - '0');
            m = (date[2] - '0') * 10 + (date[3] - '0');
            y = (date[4] - '0') * 10 + (date[5] - '0');
            // Two-digit years: receivers of this century.
            const auto ms = UtcMsFromCivil(y + (y >= 80 ? 1900 : 2000), m, d, 0, 0, 0);
            if (ms) {
                out.hasDate = true;
                out.utcMs = *ms + out.msOfDay;
            }
        }
    }
    // A sentence with neither a time nor a fix is refused, even when it has a valid shape.
    return out.hasTime || out.hasPosition;
}

bool parseGga(const std::vector<std::string_view>& f, NmeaSentence& out)
{
    if (f.size() < 7)
        return false;
    out.kind = NmeaSentence::Kind::Gga;
    out.hasTime = timeOfDay(f[1], out.msOfDay);
    double quality = 0;
    // A quality field that is missing, not a number, or 0 means no fix, so the coordinates are
    // then ignored.
    if (toDouble(f[6], quality) && quality > 0 && NmeaDegrees(f[2], f[3], out.latitude)
        && NmeaDegrees(f[4], f[5], out.longitude))
        out.hasPosition = true;
    return out.hasTime || out.hasPosition;
}

bool parseGSensor(const std::vector<std::string_view>& f, NmeaSentence& out)
{
    // All three axes must parse; one bad axis refuses the whole line, even though kind has already
    // been set.
    if (f.size() < 4)
        return false;
    out.kind = NmeaSentence::Kind::GSensor;
    for (int i = 0; i < 3; ++i) {
        if (!toDouble(f[static_cast<std::size_t>(i + 1)], out.accel[i]))
            return false;
    }
    return true;
}

}  // namespace

// Example: "4807.038" with 'S' gives whole 48, minutes 7.038, so -(48 + 7.038/60) = -48.1173.
bool NmeaDegrees(std::string_view value, std::string_view hemisphere, double& degrees)
{
    double raw = 0;
    if (!toDouble(value, raw) || raw < 0 || hemisphere.size() != 1)
        return false;
    const double whole = std::floor(raw / 100);
    const double minutes = raw - whole * 100;
    if (minutes >= 60)
        return false;
    degrees = whole + minutes / 60;
    switch (hemisphere[0]) {
    case 'S':
    case 'W':
        degrees = -degrees;
        [[fallthrough]];
    case 'N':
    case 'E':
        break;
    default:
        return false;
    }
    // The letter decides the range: N or S is limited to 90 degrees, E or W to 180.
    const double limit = hemisphere[0] == 'N' || hemisphere[0] == 'S' ? 90 : 180;
    return std::fabs(degrees) <= limit;
}

bool ParseNmeaSentence(std::string_view line, NmeaSentence& out)
{
    // Reset first so that flags such as hasDate or damaged never carry over from an earlier call
    // that reused out.
    out = NmeaSentence();
    // Trailing CR, LF, spaces and NULs are removed before the checksum test, so "*hh\r\n" still
    // counts as ending the line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\0'))
        line.remove_suffix(1);
    if (!line.empty() && line.front() == '$')
        line.remove_prefix(1);
    std::string_view body = line;
    const std::size_t star = line.find('*');
    if (star != std::string_view::npos) {
        body = line.substr(0, star);
        // Two hex digits, then the line's end: "*4ZZ", "*4" or "*4CGARBAGE" is damage, not a sum to skip.
        const std::string_view sum = line.substr(star + 1);
        if (sum.size() != 2 || hexDigit(sum[0]) < 0 || hexDigit(sum[1]) < 0) {
            out.damaged = true;
            return false;
        }
        unsigned char x = 0;
        // The sum is the XOR of every character between the optional '$' and the '*'; the '$' was
        // removed above, so it is not included.
        for (const char c : body)
            x ^= static_cast<unsigned char>(c);
        if (x != hexDigit(sum[0]) * 16 + hexDigit(sum[1])) {
            out.damaged = true;
            return false;
        }
    }
    const std::vector<std::string_view> fields = split(body);
    const std::string_view name = fields.front();
    if (name == "GSENSOR")
        return parseGSensor(fields, out);
    // Only two-letter talker plus three-letter type is accepted, e.g. "GNRMC" becomes type "RMC".
    if (name.size() != 5)
        return false;
    const std::string_view type = name.substr(2);
    if (type == "RMC")
        return parseRmc(fields, out);
    if (type == "GGA")
        return parseGga(fields, out);
    return false;
}
