#pragma once
// The blur's scan of a span: every camera's frames decoded in order (SpanFrames), scaled to a
// working size and followed by a PrivacyTracker, into a PrivacyPlan. A span across recordings of a
// drive is scanned as one: each camera's shares one after the other through one tracker, so a face
// crossing a boundary stays one track. The player's review keeps the working frames it is handed
// to show and to follow a hand-drawn box, and shows the search as it goes; kestrelexport --blur
// and an export without review take the plan as it is. Caller's thread.

#include "privacyfinder.h"
#include "privacyplan.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PrivacyTracker;

struct PrivacyScanCamera {
    std::string recording;      // path as bytes; empty: the camera is not in this recording
    double offsetSeconds = 0;   // its start after the front's (negative: before); 0 for the front
};

// A recording a span runs through, and its share.
struct PrivacyScanPart {
    int recording = 0;        // its place on the span's line (0: the recording the span is named by)
    double startSeconds = 0;  // where it starts on the span's time line
    double from = 0, to = 0;  // its share, seconds of the front's own clock
    // The front first, then the plan's other cameras in order (each by its role in this recording).
    std::vector<PrivacyScanCamera> cameras;
};

struct PrivacyScanOptions {
    int workingHeight = 540;  // frames taller than this are scanned scaled down to it
    int findEvery = 8;        // frames between finds
};

// A working frame as it is scanned: its camera (0 the front), its index and time in the plan,
// and the tracker that has just been fed it (to ask what it follows there; valid during the call).
struct PrivacyScanFrame {
    int camera = 0;
    int frame = 0;
    const QImage& working;
    double seconds = 0;
    QSize pictureSize;
    const PrivacyTracker& tracker;
};
using PrivacyFrameSink = std::function<void(const PrivacyScanFrame& frame)>;

// Scans the parts in order on each camera (the front first); progress(fraction) returning false
// cancels. A camera other than the front whose picture does not decode in a part gets no frames
// there. Nothing, with one sentence in *error, when the front does not decode or on a cancel.
std::optional<PrivacyPlan> ScanSpanForPrivacy(const std::vector<PrivacyScanPart>& parts, PrivacyFinder& finder,
                                              const std::function<bool(double)>& progress,
                                              const PrivacyFrameSink& sink, std::string* error,
                                              const PrivacyScanOptions& options = {});

// Scans [from, to] of one recording's front clock on each camera.
std::optional<PrivacyPlan> ScanForPrivacy(const std::vector<PrivacyScanCamera>& cameras, double from, double to,
                                          PrivacyFinder& finder, const std::function<bool(double)>& progress,
                                          const PrivacyFrameSink& sink, std::string* error,
                                          const PrivacyScanOptions& options = {});
