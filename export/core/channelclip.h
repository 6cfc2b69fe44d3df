#pragma once
// The clip of another camera of a capture (rear, interior, ...) over the front's span: the span
// moved onto the camera's own time line by its start offset, held to what the camera recorded,
// stream-copied by ClipCutter like the front's and read back. A camera that recorded none of the
// span, or whose file cannot be read or cut, is left out with one sentence: the front's evidence
// never depends on another camera. Caller's thread.

#include "clipexport.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

class StagingFolder;

struct ChannelClipResult {
    bool written = false;     // the clip is sealed in the working folder under its name
    double from = 0, to = 0;  // the part of the span it covers, on the front's clock
    double cutStart = 0;      // where its cut starts, on its own time line (key frame)
    double duration = 0;      // of the camera's whole recording, seconds; 0 when unknown
    std::string note;         // why it is shorter than the span, starts early or is left out; empty otherwise
    bool nothingRecorded = false;  // left out because the camera recorded nothing of the span
    bool cancelled = false;   // progress returned false; nothing of it is kept
};

// Cuts the camera's part of [from, to] (seconds of the front's clock) into staging as name.
ChannelClipResult CutChannelClip(const ClipExportChannel& channel, double from, double to, const QByteArray& name,
                                 StagingFolder& staging, const std::function<bool(double)>& progress);

// A camera's share of a span that runs through several recordings of a drive.
struct ChannelPiece {
    const ClipExportChannel* channel = nullptr;  // the camera in this recording's capture; null: none there
    double from = 0, to = 0;  // the front's share, seconds of the front's recording
    double start = 0;         // the front's recording's start on the span's time line
    double frontEnd = 0;      // the front's recording's duration
};

// The camera's clip over the span's recordings as one, its files' shares joined as the front's
// are (ClipCutter::Join): from its share of the first recording to its own file's end, through
// each of its files, to its share of the last. Its from/to are on the span's time line. Not
// written, with one sentence in note, where a recording has no such camera, its files cannot be
// joined or one cannot be read: the caller then cuts the camera's clip of each recording.
ChannelClipResult CutJoinedChannelClip(const std::vector<ChannelPiece>& pieces, const QByteArray& name,
                                       StagingFolder& staging, const std::function<bool(double)>& progress);

// The file name of a camera's clip beside the front's: "NAME_FROM-TO-rear.mp4". The word keeps
// only letters, digits and dashes, so no request can name a path.
QByteArray ChannelClipName(const QByteArray& clipName, const ClipExportChannel& channel);
