#pragma once
// Writes a span of a recording as an H.264 + AAC MP4 with the player's readouts drawn on every
// frame. Runs on the caller's thread; GStreamer stays inside the implementation file.

#include "channellayout.h"
#include "privacyplan.h"

#include <functional>
#include <string>
#include <vector>

class QImage;

struct BurnInSample {
    double seconds;                   // media time of the sample in the source
    double x, y, z;                   // G values as the strip shows them
    double latitude, longitude;       // decimal degrees
    double speed;                     // km/h
    bool hasFix;
    std::string clock;                // the recording's date and time ("2024-05-01T12:00:07"), or empty
    bool clockIsUtc = false;          // clock is UTC (a GPS time), not the camera's own clock
};

// Another camera of the capture, composed into the copy.
struct BurnInCamera {
    std::string recording;
    std::string name;          // shown on black while it has no picture
    double offsetSeconds = 0;  // its start after the front's (negative: before)
};

// The faces and plates to blur on a camera's picture before it is laid out: camera 0 is the front,
// then the others in order; seconds is the frame's own time on that camera's time line. Boxes, not
// a function over the picture, so the front is blurred in the decoder's own format.
using BurnInBlurBoxes = std::function<std::vector<PrivacyBox>(int camera, double seconds)>;

// Decodes [from, to] of source, draws the speed, the G values, the position and the date and time
// on every frame as the player's readouts look, encodes H.264 + AAC into outPath (MP4): its first
// frame is the first one at or after from, at time 0, and its frames follow at the source's frame
// rate. progress(fraction) returning false cancels. On failure returns false with one sentence in
// *error and leaves nothing at outPath.
bool WriteBurnedInMp4(const std::string& source, double from, double to,
                      const std::vector<BurnInSample>& samples, bool miles, const std::string& outPath,
                      const std::function<bool(double)>& progress, std::string* error);

// One recording's share of a copy that runs through several recordings of a drive.
struct BurnInPiece {
    std::string source;
    double from = 0, to = 0;           // seconds of its own
    double samplesStart = 0;           // where its 0 lies on the samples' time line (the span's)
    std::vector<BurnInCamera> others;  // its capture's other cameras
    ChannelLayout layout;
    BurnInBlurBoxes blur;              // when given, blurs each camera's boxes first (its own times)
    // When momentFrame is given, the front's frame shown at momentSeconds (of its own), as decoded,
    // before any blur or readout, is kept there: the report shows it without decoding it again.
    double momentSeconds = -1;
    QImage* momentFrame = nullptr;
};

// The pieces one after the other as one copy: each piece's first frame follows the last frame of
// the one before on the one frame grid (no gap, no frame twice), its sound after the sound
// before (silence where it has none); a piece whose picture has another size is fitted into the
// first one's. The readouts show the samples at the span's time.
bool WriteBurnedInMp4(const std::vector<BurnInPiece>& pieces, const std::vector<BurnInSample>& samples, bool miles,
                      const std::string& outPath, const std::function<bool(double)>& progress, std::string* error);

// The same with the capture's other cameras in the picture as the player lays them out in
// layout, each at its own start offset on the front's clock, black with its name where it has
// no picture and dimmed after its end; the picture keeps the front's size. A camera that cannot
// be read stays black with its name. blur, when given, blurs each camera's boxes first.
bool WriteBurnedInMp4(const std::string& source, const std::vector<BurnInCamera>& others, ChannelLayout layout,
                      double from, double to, const std::vector<BurnInSample>& samples, bool miles,
                      const std::string& outPath, const std::function<bool(double)>& progress, std::string* error,
                      const BurnInBlurBoxes& blur = {});
