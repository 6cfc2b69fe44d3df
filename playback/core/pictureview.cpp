/*
 * Holds a picture view as a zoom factor and a centre in normalised picture coordinates, and maps
 * screen points inside a picture rectangle to picture points, frame pixels and pixel boxes.
 * Zooming and panning change only m_zoom and m_centre. Each of them that changes the view then
 * calls clampCentre, so the visible square, of side 1/zoom, stays inside 0..1. Reset sets both
 * fields directly.
 */
#include "pictureview.h"

#include <algorithm>
#include <cmath>

QRectF PictureView::Visible() const
{
    // Side is 1/zoom. At zoom 2 with centre (0.5, 0.5), the visible rect is (0.25, 0.25, 0.5,
    // 0.5).
    const double side = 1.0 / m_zoom;
    return {m_centre.x() - side / 2, m_centre.y() - side / 2, side, side};
}

QRectF PictureView::VisibleIn(QSizeF frame) const
{
    const QRectF v = Visible();
    return {v.x() * frame.width(), v.y() * frame.height(), v.width() * frame.width(), v.height() * frame.height()};
}

QPointF PictureView::ToPicture(QPointF screen, const QRectF& pictureRect) const
{
    // An empty rectangle would divide by a zero width or height.
    if (pictureRect.isEmpty())
        return m_centre;
    const QRectF v = Visible();
    // A linear map: the rectangle's left edge goes to v.x() and its right edge to v.x() +
    // v.width().
    return {v.x() + (screen.x() - pictureRect.x()) / pictureRect.width() * v.width(),
            v.y() + (screen.y() - pictureRect.y()) / pictureRect.height() * v.height()};
}

QPointF PictureView::ToFramePixel(QPointF screen, const QRectF& pictureRect, QSizeF frame) const
{
    const QPointF p = ToPicture(screen, pictureRect);
    return {p.x() * frame.width(), p.y() * frame.height()};
}

QRect PictureView::FrameRegion(QPointF screenA, QPointF screenB, const QRectF& pictureRect, QSize frame,
                               bool mirrored) const
{
    if (pictureRect.isEmpty() || frame.isEmpty())
        return {};
    QPointF a = ToFramePixel(screenA, pictureRect, QSizeF(frame));
    QPointF b = ToFramePixel(screenB, pictureRect, QSizeF(frame));
    if (mirrored) {
        // Frame pixels are mirrored against the displayed picture, so x flips across the frame's
        // width.
        a.setX(frame.width() - a.x());
        b.setX(frame.width() - b.x());
    }
    // Every pixel the box touches, however little.
    const int left = int(std::floor(std::min(a.x(), b.x())));
    const int top = int(std::floor(std::min(a.y(), b.y())));
    const int right = int(std::ceil(std::max(a.x(), b.x())));
    const int bottom = int(std::ceil(std::max(a.y(), b.y())));
    // QRect corners are inclusive, hence the minus one. For x from 3.2 to 5.7, left is 3 and right
    // is 6, giving pixels 3..5. The intersection cuts the box to the frame.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), frame);
}

void PictureView::ZoomAbout(double zoom, QPointF anchor, const QRectF& pictureRect)
{
    if (!std::isfinite(zoom))
        return;
    // Non-finite input is rejected above, so no NaN reaches the clamp.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (pictureRect.isEmpty()) {
        m_zoom = zoom;
        clampCentre();
        return;
    }
    // The anchor's fraction of the picture rectangle stays on the same
    // picture point: solve the new centre from it.
    const QPointF held = ToPicture(anchor, pictureRect);
    // Example: zooming 1 to 2 with the anchor at the right edge gives fx 1 and held x 1. The
    // centre becomes 0.75, and the picture's right edge stays under the anchor.
    const double fx = (anchor.x() - pictureRect.x()) / pictureRect.width();
    const double fy = (anchor.y() - pictureRect.y()) / pictureRect.height();
    m_zoom = zoom;
    const double side = 1.0 / m_zoom;
    m_centre = {held.x() - (fx - 0.5) * side, held.y() - (fy - 0.5) * side};
    clampCentre();
}

void PictureView::ZoomBySteps(double notches, QPointF anchor, const QRectF& pictureRect)
{
    // Negative notches zoom out. Four notches from 1x reach 2x.
    double zoom = m_zoom * std::pow(kZoomStep, notches);
    // Close to 1x is 1x, so that zooming out always comes back to the whole.
    if (zoom < kMinZoom * 1.01)
        zoom = kMinZoom;
    ZoomAbout(zoom, anchor, pictureRect);
}

void PictureView::PanBy(QPointF screenDelta, const QRectF& pictureRect)
{
    if (pictureRect.isEmpty() || !std::isfinite(screenDelta.x()) || !std::isfinite(screenDelta.y()))
        return;
    const double side = 1.0 / m_zoom;
    // Content follows the pointer, so the centre moves against the drag, scaled to the visible
    // side.
    m_centre -= QPointF(screenDelta.x() / pictureRect.width() * side, screenDelta.y() / pictureRect.height() * side);
    clampCentre();
}

void PictureView::Reset()
{
    m_zoom = kMinZoom;
    m_centre = {0.5, 0.5};
}

void PictureView::clampCentre()
{
    // At zoom 1, half is 0.5, which pins the centre at 0.5.
    const double half = 0.5 / m_zoom;
    m_centre.setX(std::clamp(m_centre.x(), half, 1.0 - half));
    m_centre.setY(std::clamp(m_centre.y(), half, 1.0 - half));
}
