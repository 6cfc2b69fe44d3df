#pragma once
// What the shared copy blurs: for each camera of a span, its frames' times and the tracks of
// faces and number plates, each a box per frame in the camera's picture pixels, padded to cover
// the whole face or plate while it moves. Made by ScanForPrivacy, corrected by hand in the
// player's review (a wrong track removed, a missed one drawn and followed), then read frame by
// frame by the phone copy. A plain value: no OpenCV, no GStreamer; any thread.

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
    QSize pictureSize;
    double workingScale = 1;           // the scan's frames: picture pixels times this
    std::vector<double> frameSeconds;  // each frame's time on the camera's own time line, increasing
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
    // The front first, then the other cameras in the export request's order.
    std::vector<PrivacyCamera> cameras;

    // The frame shown at seconds of the camera's time line: the nearest one within half a frame
    // interval, else -1.
    int FrameAt(int camera, double seconds) const;
    // The boxes of a frame, of every track still in the plan.
    std::vector<PrivacyBox> BoxesAt(int camera, int frame) const;
    std::vector<PrivacyBox> BoxesAtSeconds(int camera, double seconds) const;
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
    int m_removed = 0;
};
