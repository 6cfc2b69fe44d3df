/*
 * Builds the JavaScript call texts that the program runs in the map page. Numbers are written with
 * a '.' decimal point whatever the process locale: SetLocation's go through printf-style
 * formatting under a thread-local "C" locale, and the route and unit calls go through to_chars.
 * Routes become nested arrays of [lat,lon,speed,sample], and neighbour routes are wrapped with
 * their ids. Free text goes through one escaping helper, so quotes and backslashes cannot end the
 * string literal.
 */
#include "mapscript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// "%f" in the "C" locale, whatever locale the process runs in.
QString fixedSixDecimals(double value)
{
    // Created once and kept for the process; if newlocale fails, the number is formatted in
    // whatever locale is current.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // uselocale switches only the calling thread, so other threads keep their locale while this
    // runs.
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(nullptr);
    // A null buffer makes snprintf return only the length that is needed, which sizes the vector
    // plus its terminator.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    std::vector<char> text(std::size_t(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", value);
    if (previous)
        uselocale(previous);
    return QString::fromLatin1(text.data());
}

// A number for JavaScript: to_chars never looks at the locale. Values that
// are no finite number become 0, which the page reads as nothing special.
void appendNumber(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // If the 64 bytes are too few (for example 1e300 at six decimals), nothing is appended.
    out.append(text, result.ec == std::errc() ? result.ptr : text);
}

void appendInteger(std::string& out, long long value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendRoute(std::string& out, const std::vector<RoutePoint>& route)
{
    out += '[';
    bool first = true;
    for (const RoutePoint& p : route) {
        if (!first)
            out += ',';
        first = false;
        out += '[';
        appendNumber(out, p.latitude, 6);
        out += ',';
        appendNumber(out, p.longitude, 6);
        out += ',';
        appendNumber(out, p.speed, 1);
        out += ',';
        appendInteger(out, p.sampleIndex);
        out += ']';
    }
    out += ']';
}

}  // namespace

QString SetLocationScript(double latitude, double longitude)
{
    return QStringLiteral("SetLocation(\"%1\",\"%2\")").arg(fixedSixDecimals(latitude), fixedSixDecimals(longitude));
}

QString SetRouteScript(int routeId, const std::vector<RoutePoint>& route)
{
    std::string out = "SetRoute(";
    appendInteger(out, routeId);
    out += ',';
    // Reserves about 36 characters per point, a guess for four numbers and their separators.
    out.reserve(out.size() + route.size() * 36 + 2);
    appendRoute(out, route);
    out += ')';
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString AddNeighbourRoutesScript(const std::vector<NeighbourRoute>& routes, bool fitAll)
{
    std::string out = "AddNeighbourRoutes([";
    bool first = true;
    for (const NeighbourRoute& r : routes) {
        // Entries with a null route pointer are skipped, so their ids are not sent either.
        if (!r.second)
            continue;
        if (!first)
            out += ',';
        first = false;
        out += '[';
        appendInteger(out, r.first);
        out += ',';
        appendRoute(out, *r.second);
        out += ']';
    }
    // With fitAll, a second argument of 1 follows the array.
    out += fitAll ? "],1)" : "])";
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString SetRouteSampleScript(int sampleIndex)
{
    return QStringLiteral("SetRouteSample(%1)").arg(sampleIndex);
}

QString SetRouteUnitScript(const char* unit, double factor)
{
    std::string out = "SetRouteUnit(\"";
    // Only the program's own unit names pass; they need no escaping.
    for (const char* c = unit; c && *c; ++c)
        if ((*c >= 'a' && *c <= 'z') || *c == '/')
            out += *c;
    out += "\",";
    appendNumber(out, factor, 6);
    out += ')';
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {

// name("text") with every character but letters, digits and spaces escaped.
QString StringCallScript(const char* name, const QString& text)
{
    QString out = QString::fromLatin1(name) + QStringLiteral("(\"");
    for (const QChar c : text) {
        // Works on UTF-16 code units, so a character outside the BMP becomes two escapes that a
        // JavaScript string literal joins again.
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
    }
    out += QStringLiteral("\")");
    return out;
}

}  // namespace

QString SetNoteScript(const QString& text)
{
    return StringCallScript("SetNote", text);
}

QString SetDriveNoteScript(const QString& text)
{
    // The page's one note function, on the drive's element.
    QString script = StringCallScript("SetNote", text);
    // Inserts before the closing ')', so SetNote("x") becomes SetNote("x","dv").
    script.insert(script.size() - 1, QStringLiteral(",\"dv\""));
    return script;
}

QString SetOfflineTextScript(const QString& text)
{
    return StringCallScript("SetOfflineText", text);
}
