#pragma once
// A still of one region made from several frames around a moment: each frame registered on the
// region (FrameRegistration) outward from the moment's frame, frames that do not register well
// left out with the reason, the rest resampled bicubically onto the enlarged grid at their
// shifts and combined per pixel robustly (the mean without each pixel's highest and lowest
// value), then refined by iterative back-projection against what each frame recorded. Beside it the moment's frame enlarged the plain way (bicubic),
// for comparison. Pure computation; OpenCV stays inside; any thread.

#include <QImage>
#include <QPointF>
#include <QRect>

#include <string>
#include <vector>

struct StillFrameInput {
    QImage image;          // a part of the frame, cut at the same place in every frame
    double seconds = 0;    // the frame's time in the recording
};

struct StillFrameStep {
    double seconds = 0;
    bool reference = false;   // the moment's own frame
    bool used = false;
    QPointF shift;            // of the region's content against the moment's frame, pixels
    double correlation = 0;
    std::string leftOutBecause;  // empty when used
};

struct StillOptions {
    QRect region;          // in the parts' pixels
    int scale = 4;         // 1..4
    int margin = 0;        // search distance in pixels; 0: from the region's size
    double minCorrelation = 0.7;
    // Rounds of iterative back-projection after the mean, and the step of each; chosen on clips
    // of their own (make-plate-clip seeds 1 and 2), apart from the benchmark's.
    int backProjections = 20;
    double backProjectionStep = 2.0;
    double sharpenAmount = 0;      // an unsharp mask after all; none by default
};

struct StillResult {
    QImage plain;    // the moment's frame's region, enlarged bicubically
    QImage still;    // the combined still, region.size() * scale
    std::vector<StillFrameStep> steps;  // in time order
    int used = 0;
    std::string method;  // one paragraph saying how, with its parameters
    std::string error;   // why nothing was made (empty when both images are there)
};

class MultiFrameStill {
public:
    // frames in time order, reference the index of the moment's frame.
    static StillResult Make(const std::vector<StillFrameInput>& frames, int reference, const StillOptions& options);
    // The search distance used for a region when none is given.
    static int MarginFor(QRect region);
};
