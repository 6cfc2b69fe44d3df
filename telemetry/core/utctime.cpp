/*
 * Converts between civil UTC dates and milliseconds since 1970 with integer day arithmetic.
 * UtcMsFromCivil builds on daysFromCivil and FormatUtcIso on civilFromDays. ParseUtcIso reads the
 * text's fields with number(), passes them to UtcMsFromCivil and subtracts the zone offset.
 */
#include "utctime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Days from 1970-01-01 to a civil date, counted in 400-year eras of the
// proleptic Gregorian calendar (each 146,097 days), so any year works.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so February and its leap day end the year: January and
    // February belong to the year before, and the month index runs from March 0 to February 11.
    y -= m <= 2;
    // Floor division for negative years keeps yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February move back to the next civil year of the March-based count.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool number(std::string_view text, std::size_t& at, std::size_t digits, int& value)
{
    // Reads exactly digits digits; at moves only on success.
    if (text.size() < at + digits)
        return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += digits;
    return true;
}

}  // namespace

std::optional<std::int64_t> UtcMsFromCivil(int year, int month, int day, int hour, int minute, double seconds)
{
    // Seconds up to just below 61 admit a leap second 60, which counts as the next minute's first
    // second.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || !(seconds >= 0 && seconds < 61))
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Seconds round to the nearest millisecond: 7.25 gives 7250.
    return (days * 86400 + hour * 3600 + minute * 60) * 1000 + static_cast<std::int64_t>(std::llround(seconds * 1000));
}

std::string FormatUtcIso(std::int64_t utcMs)
{
    std::int64_t days = utcMs / 86400000;
    std::int64_t rest = utcMs % 86400000;
    // Division truncates toward zero, so before 1970 the remainder is negative. For -1 ms, days 0
    // and rest -1 become day -1 and 86399999, which prints as 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    const int ms = static_cast<int>(rest % 1000);
    const int s = static_cast<int>(rest / 1000 % 60);
    const int mi = static_cast<int>(rest / 60000 % 60);
    const int h = static_cast<int>(rest / 3600000);
    char text[48];
    if (ms != 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", y, m, d, h, mi, s, ms);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, h, mi, s);
    return text;
}

std::optional<std::int64_t> ParseUtcIso(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::size_t at = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Consumes one character listed in allowed. Date parts take '-' or ':', and date and time are
    // split by 'T' or a space.
    auto separator = [&](const char* allowed) {
        if (at < text.size() && std::string_view(allowed).find(text[at]) != std::string_view::npos) {
            ++at;
            return true;
        }
        return false;
    };
    if (!number(text, at, 4, y) || !separator("-:") || !number(text, at, 2, mo) || !separator("-:")
        || !number(text, at, 2, d) || !separator("T ") || !number(text, at, 2, h) || !separator(":")
        || !number(text, at, 2, mi) || !separator(":") || !number(text, at, 2, s))
        return std::nullopt;
    double fraction = 0;
    // The fraction is read with its dot, so ".5" gives 0.5; a dot with no digits is rejected.
    if (at < text.size() && text[at] == '.') {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == at + 1)
            return std::nullopt;
        std::from_chars(text.data() + at, text.data() + end, fraction);
        at = end;
    }
    std::int64_t zoneMs = 0;
    if (at < text.size()) {
        if (text[at] == 'Z' || text[at] == 'z') {
            ++at;
        } else if (text[at] == '+' || text[at] == '-') {
            const int sign = text[at] == '-' ? -1 : 1;
            ++at;
            int zh = 0, zm = 0;
            if (!number(text, at, 2, zh))
                return std::nullopt;
            // The colon is optional and the minutes may be left out, so "+02", "+0200" and
            // "+02:00" all give two hours.
            separator(":");
            if (at < text.size() && !number(text, at, 2, zm))
                return std::nullopt;
            zoneMs = sign * (zh * 3600000LL + zm * 60000LL);
        }
        // Any text after the zone, or a character that starts no zone, rejects the whole text.
        if (at != text.size())
            return std::nullopt;
    }
    const auto ms = UtcMsFromCivil(y, mo, d, h, mi, s + fraction);
    if (!ms)
        return std::nullopt;
    // Local time minus its offset gives UTC: 12:00:07+02:00 yields 10:00:07Z.
    return *ms - zoneMs;
}
