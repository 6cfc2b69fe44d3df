#pragma once
// Cuts a span out of a recording without re-encoding: demuxer to muxer, the same container
// (ASF, MP4, MOV, Matroska or MPEG-TS), starting at the key frame at or before the span's
// start so the clip decodes from its first frame. A span across the files of a drive is
// joined into one clip from the parts of each file, when their streams can be joined without
// re-encoding. Runs GStreamer on its own streaming threads and waits for them on the caller's
// thread; one instance per job.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CutScan {
    double durationSeconds = 0;  // of the whole source, as its container says
    double keyFrameSeconds = 0;  // presentation time of the key frame at or before the span's start (or the
                                 // video's first key frame, where that comes later)
    bool hasVideo = false;
    int videoFrames = 0;         // video frames read
    double videoEndSeconds = 0;  // where the last video frame read ends
    bool endOfData = false;      // the source's data ended before the scan reached `until`
    bool reordered = false;      // frames come in another order than they are shown (B-frames)
    // Each stream's media type ("video/x-h264"), as the scan met them: a cut of the same source
    // takes its muxer's pads from these instead of reading the source once more (empty: it does).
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

    // A source opened and prerolled, kept for the scan of its span, so the file is opened, typefound
    // and its index read once for both. Owned by the caller; GStreamer's inside.
    struct HeldSource;

    // The source's duration, streams and whether it has video, from a preroll. With held, a source
    // whose span the index finds (MP4, MOV, ASF, Matroska with video) is kept there for Scan.
    static std::optional<CutScan> Probe(const std::string& source, std::string* error,
                                        std::shared_ptr<HeldSource>* held = nullptr);

    // Scan, going on from the held source when it is of this source and the span lies far enough
    // in to be sought (it serves once); else as Scan above.
    static std::optional<CutScan> Scan(const std::shared_ptr<HeldSource>& held, const std::string& source,
                                       double fromSeconds, double untilSeconds, const Progress& progress,
                                       std::string* error);

    // Writes [scan.keyFrameSeconds, toSeconds] of source into outPath, timestamps moved so the
    // clip starts at 0. False, with one sentence in *error (or cancelled set), on failure.
    static bool Cut(const std::string& source, const CutScan& scan, double toSeconds, const std::string& outPath,
                    const Progress& progress, std::string* error, bool* cancelled = nullptr);

    // One file's part of a clip that crosses files: [scan.keyFrameSeconds, toSeconds] of source.
    struct Part {
        std::string source;
        CutScan scan;
        double toSeconds = 0;
    };

    // Why the sources' streams cannot follow one another in one file without re-encoding (another
    // container, codec, picture size, sound format or encoder setting), as a clause naming the
    // first difference; empty when they can. A source that cannot be read is named too.
    static std::string WhyNotJoinable(const std::vector<std::string>& sources);

    // Writes the parts one after the other into outPath: each part's first frame follows the
    // last frame of the one before (at the part before's toSeconds less its key frame), so the
    // clip's time line has no gap or overlap at a boundary. Sources must be joinable
    // (WhyNotJoinable). One part is Cut.
    static bool Join(const std::vector<Part>& parts, const std::string& outPath, const Progress& progress,
                     std::string* error, bool* cancelled = nullptr);
};
