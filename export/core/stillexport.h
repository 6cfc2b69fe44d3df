#pragma once
// kestrelexport's --still: the frames around a moment of a recording decoded (SpanFrames), a
// still of one region made from them (MultiFrameStill), and three files written beside each
// other: NAME_SECONDS-frame.png (the moment's frame, the region enlarged the plain way),
// NAME_SECONDS-still.png (the combined still, region size times the scale) and
// NAME_SECONDS-still.txt (every step, to reproduce it). The recording is only read. The player
// makes the still on a worker (MakeStill) and writes it when the user saves (WriteStill); the
// command line does both at once. Caller's thread.

#include "multiframestill.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct StillRequest {
    std::string recording;   // bytes, as named
    double seconds = 0;
    QRect region;            // in the recording's pixels
    int frames = 9;          // in all, the moment's own among them, as many either side as there are
    int scale = 4;
    std::string outFolder;   // empty: DefaultClipsFolder()
    std::string programVersion;
};

struct StillExportResult {
    int exitCode = 0;               // kClipExport* (0, 1 bad request, 2 missing, 3 failed, 4 cancelled)
    std::string error;              // one sentence when exitCode != 0
    std::vector<std::string> files; // written, in the order above
    StillResult still;
    QSize pictureSize;              // the recording's picture
    double decodeSeconds = 0;       // finding and decoding the frames
    double combineSeconds = 0;      // registering and combining them
};

// The name the files share: "REC0003_12.3" (seconds with one decimal).
std::string StillName(const std::string& recording, double seconds);

// The still and the plain enlargement, nothing written; exit code 4 when cancelled (asked between
// frames and once more at the end).
StillExportResult MakeStill(const StillRequest& request, const std::function<bool()>& cancelled = {});
// The three files of a still made by MakeStill, into request.outFolder (never onto the card,
// never over a file); files says what was written.
StillExportResult WriteStill(const StillRequest& request, const StillExportResult& made);
// A still saved by WriteStill, read back for a clip's report: its steps file (NAME-still.txt)
// and the two pictures beside it, each with its SHA-256.
struct SavedStill {
    std::string stepsPath, framePath, stillPath;  // bytes
    QImage plain, still;
    std::string source;    // the recording it was made from, as the steps name it
    double seconds = 0;
    QRect region;
    int asked = 0, used = 0;
};
std::optional<SavedStill> ReadSavedStill(const std::string& stepsPath, std::string* why);

// Both, as kestrelexport --still does.
StillExportResult RunStillExport(const StillRequest& request);

// The steps file's text.
std::string StillStepsText(const StillRequest& request, const StillResult& still, const std::string& sourceSha256,
                           QSize pictureSize, const std::vector<std::pair<std::string, std::string>>& outputs);
