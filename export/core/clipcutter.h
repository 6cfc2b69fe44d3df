#pragma once
// Cuts a span out of a recording without re-encoding: demuxer to muxer, the same container
// (ASF, MP4, MOV, Matroska or MPEG-TS), starting at the key frame at or before the span's
// start so the clip decodes from its first frame. Runs GStreamer on its own streaming
// threads and waits for them on the caller's thread; one instance per job.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CutScan {
    double durationSeconds = 0;  // of the whole source, as its container says
    double keyFrameSeconds = 0;  // presentation time of the key frame at or before the span's start
    bool hasVideo = false;
    int videoFrames = 0;         // video frames read
    double videoEndSeconds = 0;  // where the last video frame read ends
    bool endOfData = false;      // the source's data ended before the scan reached `until`
    bool reordered = false;      // frames come in another order than they are shown (B-frames)
    // Each stream's media type ("video/x-h264"), as the scan met them: the cut takes its
    // muxer's pads from these instead of reading the source once more.
    std::vector<std::string> streamTypes;
};

class ClipCutter {
public:
    // progress(fraction of this step) returning false cancels the step.
    using Progress = std::function<bool(double)>;

    // Whether the source's container is one the cutter can write again.
    static bool SupportsContainer(const std::string& path);

    // The source's duration, the key frame at or before fromSeconds, and how far its video
    // really reaches: reads the source from its start until a key frame after fromSeconds and
    // a little past untilSeconds, or to its end (untilSeconds of 1e9 or more: the whole file).
    // Nothing, with one sentence in *error, when the source cannot be demuxed.
    static std::optional<CutScan> Scan(const std::string& source, double fromSeconds, double untilSeconds,
                                       const Progress& progress, std::string* error);

    // Writes [scan.keyFrameSeconds, toSeconds] of source into outPath, timestamps moved so the
    // clip starts at 0; scan is Scan's answer for the same source. False, with one sentence in *error (or cancelled set), on failure.
    static bool Cut(const std::string& source, const CutScan& scan, double toSeconds, const std::string& outPath,
                    const Progress& progress, std::string* error, bool* cancelled = nullptr);
};
