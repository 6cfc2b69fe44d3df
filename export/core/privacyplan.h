#pragma once
// What the shared copy blurs: for each camera of a span, its frames' times and the tracks of
// faces and number plates, each a box per frame in the camera's picture pixels, padded to cover
// the whole face or plate while it moves. A span that runs through several recordings of a drive
// is one run of frames per camera (a face crossing a boundary is one track), each frame knowing
// its recording. Made by ScanForPrivacy, corrected by hand in the player's review (a wrong track
// removed, a missed one drawn and followed), then read frame by frame by the phone copy, share by
// share. A plain value: no OpenCV, no GStreamer; any thread.

#include <QRectF>
#include <QSize>

#include <map>
#include <set>
#include <vector>

enum class PrivacyKind { Face, Plate };

struct PrivacyBox {
    int track = 0;
    PrivacyKind kind = PrivacyKind::Face;
    QRectF rect;          // picture pixels
    bool drawn = false;   // drawn by hand
    bool unsure = false;  // covered where the finder did not see it: followed or held past its finds
};

struct PrivacyTrack {
    int id = 0;
    PrivacyKind kind = PrivacyKind::Face;
    bool drawn = false;
    std::map<int, QRectF> boxes;  // frame index -> box, picture pixels
    // Frames whose box was kept without the finder seeing it there: after it was lost, before it
    // was first found, across a find that missed it. Covered all the same, as a guess.
    std::set<int> unsure;
};

struct PrivacyCamera {
    QSize pictureSize;                 // of its first recording in the span
    double workingScale = 1;           // the scan's frames: picture pixels times this
    // Each frame's time on the camera's own time line, placed on the span's by its recording's
    // start (PrivacyPlan::recordingStarts); increasing within a recording.
    std::vector<double> frameSeconds;
    // The recording each frame comes from, by its place on the span's line (0: the one the span is
    // named by), in step with frameSeconds and in order; empty: every frame is of recording 0.
    std::vector<int> frameRecordings;
    // A later recording whose picture has another size than pictureSize: that size. Its frames
    // were followed stretched to the first one's, so its boxes are stretched back when read.
    std::map<int, QSize> recordingSizes;
    std::vector<PrivacyTrack> tracks;
};

// What a plan blurs, for the report and kestrelexport: tracks are the faces and plates found
// (one person or car followed through the span counts once), frames those with any box.
struct PrivacyCounts {
    int faces = 0;
    int plates = 0;
    int framesWithBoxes = 0;
    int frames = 0;
    int drawn = 0;    // tracks drawn by hand
    int removed = 0;  // tracks taken out by hand
    int unsureBoxes = 0;  // boxes covered where the finder did not see them (PrivacyBox::unsure)
};

class PrivacyPlan {
public:
    // The front first, then the other cameras in the export request's order (in a later recording
    // of the span, the camera of the same role).
    std::vector<PrivacyCamera> cameras;
    // Where each recording of the span starts on the plan's time line, by its place on the span's
    // line; empty: recording 0 alone, at 0.
    std::vector<double> recordingStarts;

    // The frame shown at seconds of the camera's time line: the nearest one within half a frame
    // interval, else -1.
    int FrameAt(int camera, double seconds) const;
    // The boxes of a frame, of every track still in the plan.
    std::vector<PrivacyBox> BoxesAt(int camera, int frame) const;
    std::vector<PrivacyBox> BoxesAtSeconds(int camera, double seconds) const;
    // Whether the camera has frames of that recording of the span.
    bool Covers(int camera, int recording) const;
    // The boxes of the frame of recording shown at seconds of its own time line (as the copy asks
    // share by share), in that recording's picture pixels; none when no frame of it lies within
    // half a frame.
    std::vector<PrivacyBox> BoxesInRecording(int camera, int recording, double seconds) const;
    // The recording a frame comes from.
    int RecordingOf(int camera, int frame) const;
    // The track under point (picture pixels) on that frame, the smallest when boxes overlap; 0
    // for none.
    int TrackAt(int camera, int frame, QPointF point) const;

    // Takes a track out (a wrong find); false when there is none with that id.
    bool RemoveTrack(int camera, int id);
    // Adds a track (one drawn by hand and followed); returns its new id.
    int AddTrack(int camera, PrivacyTrack track);

    PrivacyCounts Counts() const;
    // The camera's first frame with a box kept where the finder had lost sight (unsure), or -1.
    int FirstUnsureFrame(int camera) const;

private:
    // The nearest frame within half an interval among frames [first, last) of the camera.
    int frameBetween(int camera, std::size_t first, std::size_t last, double seconds) const;
    int m_removed = 0;
};
