#pragma once
// The blur's scan of a span: every camera's frames decoded in order (SpanFrames), scaled to a
// working size and followed by a PrivacyTracker, into a PrivacyPlan. The player's review keeps the
// working frames it is handed to show and to follow a hand-drawn box; kestrelexport --blur and an
// export without review take the plan as it is. Caller's thread.

#include "privacyfinder.h"
#include "privacyplan.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PrivacyScanCamera {
    std::string recording;      // path as bytes
    double offsetSeconds = 0;   // its start after the front's (negative: before); 0 for the front
};

struct PrivacyScanOptions {
    int workingHeight = 540;  // frames taller than this are scanned scaled down to it
    int findEvery = 8;        // frames between finds
};

// A working frame of camera (0 the front) as it is scanned, with its index and time on its own
// time line.
using PrivacyFrameSink = std::function<void(int camera, int frame, const QImage& working, double seconds)>;

// Scans [from, to] of the front's clock on each camera (the front first); progress(fraction)
// returning false cancels. A camera other than the front whose picture does not decode gets no
// frames. Nothing, with one sentence in *error, when the front does not decode or on a cancel.
std::optional<PrivacyPlan> ScanForPrivacy(const std::vector<PrivacyScanCamera>& cameras, double from, double to,
                                          PrivacyFinder& finder, const std::function<bool(double)>& progress,
                                          const PrivacyFrameSink& sink, std::string* error,
                                          const PrivacyScanOptions& options = {});
