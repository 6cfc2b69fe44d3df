#pragma once
// The recordings the blur's review scans for an export's span: the request's recording and, as far
// as the span reaches, those that follow it in its drive, each with its share and its cameras, on
// the span's time line as the export puts them (back to back by their containers' durations,
// SpanTimeLine). A camera of a later recording is the one of the same role as in the request's
// list. Caller's thread (it probes the files).

#include "clipexport.h"
#include "privacyscan.h"

#include <optional>
#include <string>
#include <vector>

// The parts of the request's span [from, to]; nothing, with one sentence in *error, when the
// request gives no span or a recording it reaches cannot be read.
std::optional<std::vector<PrivacyScanPart>> PrivacySpanParts(const ClipExportRequest& request, std::string* error);
