#pragma once
// The user's marks (a moment with a note) that an exported span holds: which
// fall in the span, where they lie on the clip, what the camera's clock and
// the position said there, and the samples CSV with a column that carries
// them. Plain arithmetic on values; the export's job uses it for the report
// and the CSV. Any thread.
#include "cliptelemetry.h"

#include <optional>
#include <string>
#include <vector>

// A mark as the request carries it: seconds on the request's time line (from
// the start of the named recording, running on into those after it, as from
// and to do), the note, and its place when the player knew one.
struct ClipExportMark {
    double seconds = 0;
    std::string note;
    std::optional<double> latitude, longitude;
};

// A mark of the span, placed on the clip.
struct ClipMarkLine {
    double spanSeconds = 0;  // on the request's time line
    double clipSeconds = 0;  // from the clip's first frame
    std::string clock;       // the camera's clock there ("2024-05-01T12:00:07"), or empty
    bool clockIsUtc = false;
    bool hasPlace = false;
    double latitude = 0, longitude = 0;
    std::string note;
};

// The marks within [from, to], in time order, on a clip whose first frame lies at
// cutStart; each with the clock and, where the mark has none, the place of the
// sample the player shows at it (the last one at or before it).
std::vector<ClipMarkLine> PlaceClipMarks(const std::vector<ClipExportMark>& marks, double from, double to,
                                         double cutStart, const std::vector<ClipSample>& samples);

// The samples CSV (kestreltrack's columns, timed from the clip's first frame,
// or a camera log's indexed records spread over clipSeconds) with a last
// column "mark": each mark's clip time, camera clock and note in the row of
// the sample shown at its moment. Unchanged without marks or rows.
std::string AddMarksToSamplesCsv(const std::string& csv, const std::vector<ClipMarkLine>& marks, double clipSeconds);

// "12.4 s 2024-05-01T12:00:07 Truck cuts in": one mark as the CSV and the CLI say it.
std::string ClipMarkText(const ClipMarkLine& mark);
