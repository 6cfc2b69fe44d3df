#pragma once
// Follows the faces and plates of one camera through a span: the finder looks every few frames,
// and in between (and back over the frames before a new find) each box moves with the picture's
// optical flow inside it, so a plate does not flicker in and out between finds. A find is taken
// as the same face or plate as a followed box it overlaps. At the end each box is padded to cover
// the whole face (hair, chin) or plate, and to the boxes of its neighbouring frames, so it stays
// covered while it moves. Caller's thread; OpenCV stays inside the implementation file.

#include "privacyfinder.h"
#include "privacyplan.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>

class PrivacyTracker {
public:
    struct Options {
        int findEvery = 8;   // frames between finds
        int keepUnseen = 2;  // finds a followed box may go unseen before it ends
    };

    // Frames are fed scaled by scale (working pixels per picture pixel); finder may be shared by
    // trackers run one after the other, never at once.
    PrivacyTracker(PrivacyFinder& finder, double scale, Options options);
    PrivacyTracker(PrivacyFinder& finder, double scale);
    ~PrivacyTracker();
    PrivacyTracker(const PrivacyTracker&) = delete;
    PrivacyTracker& operator=(const PrivacyTracker&) = delete;

    // The camera's next frame, at the working size.
    void Feed(const QImage& frame);
    // The tracks found, padded, in picture pixels clipped to pictureSize.
    std::vector<PrivacyTrack> Finish(QSize pictureSize);

    // While it runs, for a look at the search: the boxes followed on the last frame fed (padded, in
    // picture pixels), and the faces and plates met so far with the frames that had a box (before
    // the tracks lost and found again are joined, so a face may count twice until Finish).
    std::vector<PrivacyBox> Following(QSize pictureSize) const;
    PrivacyCounts SoFar() const;

    // A box drawn by hand on frame start (picture pixels), followed forward and back over the
    // frames frameAt gives (at the working size, scale as above) until it leaves the picture; where
    // the picture gives no grip it stays where it was. Boxes in picture pixels, padded for motion.
    static std::map<int, QRectF> Follow(const std::function<QImage(int)>& frameAt, int frameCount, int start,
                                        const QRectF& box, double scale, QSize pictureSize);

    // picture scaled by scale (area average), as frames are fed; RGB888.
    static QImage Scaled(const QImage& picture, double scale);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A found box grown to cover the whole face or plate.
QRectF PadPrivacyBox(const QRectF& found, PrivacyKind kind);
