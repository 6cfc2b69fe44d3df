/*
 * Reads drone-style SRT subtitles. Parse splits the text into lines and treats a line holding
 * "-->" with a valid start time as a new cue. It then hands the previous cue's body to readCue,
 * which looks for a position in any dialect and adds at most one sample. A body runs from after
 * its timing line to before the next cue's number line, and the last cue takes the rest of the
 * text. ReadSidecar tries NAME.SRT, then NAME.srt.
 */
#include "srtreader.h"

#include "sidecarfile.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// H.S is in metres a second, so 5 m/s becomes 18 km/h.
constexpr double kKmhPerMetrePerSecond = 3.6;

std::optional<double> numberAt(std::string_view text, std::size_t at)
{
    // Skips the spaces, colons and tabs between a key and its value, and a leading plus sign,
    // which from_chars does not accept for a double.
    while (at < text.size() && (text[at] == ' ' || text[at] == ':' || text[at] == '\t'))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    double v = 0;
    const auto r = std::from_chars(text.data() + at, text.data() + text.size(), v);
    // Infinity and NaN count as no number.
    if (r.ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The number after the first of the keys found in text.
std::optional<double> keyed(std::string_view text, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        // Keys are tried in order, and only the first key present is read, even when its number
        // fails to parse.
        const std::size_t at = text.find(key);
        if (at != std::string_view::npos)
            return numberAt(text, at + key.size());
    }
    return std::nullopt;
}

// "hh:mm:ss,mmm" at the start of a timing line.
std::optional<double> cueStart(std::string_view line)
{
    int h = 0, m = 0, s = 0, ms = 0;
    const char* p = line.data();
    const char* end = line.data() + line.size();
    // The first three fields must each be followed by ':', ',' or '.'. For example "00:01:02,500"
    // gives 62.5 s.
    for (int* field : {&h, &m, &s, &ms}) {
        while (p < end && *p == ' ')
            ++p;
        const auto r = std::from_chars(p, end, *field);
        if (r.ec != std::errc())
            return std::nullopt;
        p = r.ptr;
        if (field != &ms) {
            if (p >= end || (*p != ':' && *p != ',' && *p != '.'))
                return std::nullopt;
            ++p;
        }
    }
    // A negative hour, which from_chars accepts, and minutes, seconds or milliseconds out of range
    // are refused; hours have no upper bound.
    if (m > 59 || s > 59 || ms > 999 || h < 0)
        return std::nullopt;
    return h * 3600.0 + m * 60.0 + s + ms / 1000.0;
}

struct Cue {
    double start = 0;
    std::string_view body;
};

void readCue(const Cue& cue, TimedTrack& track, bool& positioned)
{
    TimedSample s;
    s.seconds = cue.start;
    std::optional<double> lat = keyed(cue.body, {"[latitude", "latitude :", "latitude:"});
    std::optional<double> lon = keyed(cue.body, {"[longitude", "[longtitude", "longitude:", "longtitude:"});
    // The GPS(...) form is tried only when either bracketed coordinate is missing; in that form
    // longitude comes first.
    if (!lat || !lon) {
        // GPS (longitude, latitude, altitude)
        std::size_t at = cue.body.find("GPS (");
        at = at == std::string_view::npos ? cue.body.find("GPS(") : at;
        if (at != std::string_view::npos) {
            // The '(' is always found, because both keys searched for end in it.
            at = cue.body.find('(', at) + 1;
            lon = numberAt(cue.body, at);
            const std::size_t comma = cue.body.find(',', at);
            if (comma != std::string_view::npos)
                lat = numberAt(cue.body, comma + 1);
        }
    }
    // Exactly 0, 0 is no fix. Without a position the cue adds no sample, because speed is taken
    // only alongside one.
    if (lat && lon && (*lat != 0 || *lon != 0) && std::fabs(*lat) <= 90 && std::fabs(*lon) <= 180) {
        s.latitude = *lat;
        s.longitude = *lon;
        s.fields |= TimedSample::Position;
        positioned = true;
    }
    if (const auto hs = keyed(cue.body, {"H.S "}); hs && s.has(TimedSample::Position)) {
        // A signed H.S keeps only its size.
        s.speed = std::fabs(*hs) * kKmhPerMetrePerSecond;
        s.fields |= TimedSample::Speed;
    }
    if (s.fields != 0)
        track.add(s);
}

}  // namespace

bool SrtReader::Parse(std::string_view text, TimedTrack& track)
{
    bool positioned = false;
    std::optional<Cue> cue;
    std::size_t bodyStart = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t arrow = line.find("-->");
        if (arrow != std::string_view::npos) {
            if (const auto start = cueStart(line.substr(0, arrow))) {
                // The previous cue's body ends where this cue's number began.
                if (cue) {
                    std::size_t bodyEnd = at;
                    // at is the start of the timing line, and at - 1 is the break that ends the
                    // number line. Searching back from at - 2 finds the break before the number
                    // line, so the number line stays out of the body. If that break lies before
                    // bodyStart, there is no number line and the body runs up to the timing line.
                    const std::size_t lastBreak = text.rfind('\n', at >= 2 ? at - 2 : 0);
                    if (lastBreak != std::string_view::npos && lastBreak >= bodyStart)
                        bodyEnd = lastBreak;
                    cue->body = text.substr(bodyStart, bodyEnd - bodyStart);
                    readCue(*cue, track, positioned);
                }
                cue = Cue{*start, {}};
                // bodyStart is clamped to the text size when the timing line is the last line.
                bodyStart = end + 1 < text.size() ? end + 1 : text.size();
            }
        }
        // The last line has no break after it, so the loop stops once that line has been handled.
        if (end >= text.size())
            break;
        at = end + 1;
    }
    if (cue) {
        // The last cue's body runs to the end of the text.
        cue->body = text.substr(std::min(bodyStart, text.size()));
        readCue(*cue, track, positioned);
    }
    track.sortByTime();
    return positioned;
}

bool SrtReader::ReadSidecar(const std::string& videoPath, TimedTrack& track)
{
    const std::size_t slash = videoPath.rfind('/');
    const std::size_t dot = videoPath.rfind('.');
    // A dot counts as the extension only after the last slash, so "dir.v/file" is refused.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string stem = videoPath.substr(0, dot);
    std::string text;
    for (const char* extension : {".SRT", ".srt"}) {
        // Cleared before each try, so a failed parse of NAME.SRT leaves nothing mixed into
        // NAME.srt's samples. It is cleared again when neither file gives positions.
        track.clear();
        if (ReadSidecarFile(stem + extension, text) && Parse(text, track)) {
            track.source = TelemetrySource::Srt;
            return true;
        }
    }
    track.clear();
    return false;
}
