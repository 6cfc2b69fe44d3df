/*
 * Places the user's marks on an exported clip and writes them into the samples CSV. PlaceClipMarks
 * keeps the marks that fall in the span, allowing kEpsilon either side. It gives each mark its
 * time from the clip's first frame. It takes the camera clock from the last sample at or before
 * the mark, and the place too when the mark has none. ClipMarkText turns one placed mark into a
 * line of text. AddMarksToSamplesCsv puts those lines into a new last column, in the row shown at
 * each mark.
 */
#include "clipmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Tolerance in seconds for every time comparison, so a mark lying exactly on from, on to or on a
// sample's time is not lost to rounding.
constexpr double kEpsilon = 1e-6;

// Quotes a cell only when it holds a comma, a quote or a line break, and doubles any inner quote:
// a"b becomes "a""b".
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// NaN when strtod consumed nothing, so a row without a leading number never counts as at or before
// a mark.
double leadingNumber(const std::string& line)
{
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    return end == line.c_str() ? NAN : value;
}

}  // namespace

std::vector<ClipMarkLine> PlaceClipMarks(const std::vector<ClipExportMark>& marks, double from, double to,
                                         double cutStart, const std::vector<ClipSample>& samples)
{
    std::vector<ClipMarkLine> placed;
    for (const ClipExportMark& mark : marks) {
        // Marks that are not finite, or that lie outside [from, to] widened by kEpsilon, are
        // dropped.
        if (!std::isfinite(mark.seconds) || mark.seconds < from - kEpsilon || mark.seconds > to + kEpsilon)
            continue;
        ClipMarkLine line;
        line.spanSeconds = mark.seconds;
        // A mark within kEpsilon before cutStart would come out slightly negative; it is clamped
        // to 0. Example: cutStart 8.0 and a mark at 12.4 give 4.4 s on the clip.
        line.clipSeconds = std::max(0.0, mark.seconds - cutStart);
        line.note = mark.note;
        if (mark.latitude && mark.longitude) {
            line.hasPlace = true;
            line.latitude = *mark.latitude;
            line.longitude = *mark.longitude;
        }
        // Takes the last sample, in the vector's order, whose time is at or before the mark; with
        // no such sample, clock and place stay empty.
        const ClipSample* shown = nullptr;
        for (const ClipSample& sample : samples)
            if (sample.seconds <= mark.seconds + kEpsilon)
                shown = &sample;
        if (shown) {
            line.clock = shown->clock;
            line.clockIsUtc = shown->clockIsUtc;
            // A place the mark brought with it wins over the sample's fix.
            if (!line.hasPlace && shown->hasFix) {
                line.hasPlace = true;
                line.latitude = shown->latitude;
                line.longitude = shown->longitude;
            }
        }
        placed.push_back(std::move(line));
    }
    // A stable sort keeps marks at the same moment in the order the request gave them.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const ClipMarkLine& a, const ClipMarkLine& b) { return a.spanSeconds < b.spanSeconds; });
    return placed;
}

std::string ClipMarkText(const ClipMarkLine& mark)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", mark.clipSeconds);
    std::string text = seconds;
    if (!mark.clock.empty())
        text += " " + mark.clock + (mark.clockIsUtc ? " UTC" : "");
    if (!mark.note.empty())
        text += " " + mark.note;
    return text;
}

std::string AddMarksToSamplesCsv(const std::string& csv, const std::vector<ClipMarkLine>& marks, double clipSeconds)
{
    std::vector<std::string> rows = lines(csv);
    // With no marks, or with only a header row, the CSV comes back exactly as given.
    if (marks.empty() || rows.size() < 2)
        return csv;
    // A camera log's rows are its records by index, spread over the clip as the player spreads
    // them (record i at (i + 1) / N of it); every other CSV starts with the time from the clip's start.
    const bool indexed = rows.front().rfind("index,", 0) == 0;
    // Example: an indexed log with 4 records over a 20 s clip puts record 0 at 5 s and record 3 at
    // 20 s.
    const std::size_t records = rows.size() - 1;
    std::vector<double> times;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const double first = leadingNumber(rows[r]);
        times.push_back(indexed ? (first + 1) * clipSeconds / double(records) : first);
    }
    std::vector<std::string> cells(records);
    for (const ClipMarkLine& mark : marks) {
        // The row shown at the mark: the last that began at or before it, else the first.
        std::size_t row = 0;
        // Row 0 is the default, so a mark earlier than every row's time lands in the first row.
        for (std::size_t r = 0; r < times.size(); ++r)
            if (std::isfinite(times[r]) && times[r] <= mark.clipSeconds + kEpsilon)
                row = r;
        // Several marks in one row share its cell, joined by " | ".
        cells[row] += (cells[row].empty() ? "" : " | ") + ClipMarkText(mark);
    }
    std::string out = rows.front() + ",mark\n";
    for (std::size_t r = 1; r < rows.size(); ++r)
        out += rows[r] + "," + csvField(cells[r - 1]) + "\n";
    return out;
}
