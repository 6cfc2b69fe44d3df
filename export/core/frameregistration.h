#pragma once
// Finds where the object inside a region of one frame lies in another frame, to a fraction of
// a pixel: a search by normalised cross-correlation over the neighbourhood, then the enhanced
// correlation coefficient (translation) from there. Only the region's own pixels are compared,
// so the object's motion counts, not the background's. Both images are parts of their frames
// cut at the same place (the same pixel coordinates). OpenCV stays inside; any thread.

#include <QImage>
#include <QPointF>
#include <QRect>

struct FrameShift {
    bool found = false;
    QPointF shift;            // where the region's content moved to, in pixels
    double correlation = 0;   // of the region with the frame at that place, -1..1
};

class FrameRegistration {
public:
    // reference holds region; the content is sought in frame within `margin` pixels of
    // region moved by `expected`. Not found when the region is empty, lies outside either image,
    // or the refinement does not converge.
    static FrameShift Find(const QImage& reference, QRect region, const QImage& frame, QPointF expected, int margin);
};
