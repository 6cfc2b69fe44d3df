#pragma once
// PictureView: how far a camera's picture is enlarged and which part of it
// shows. Kept in the picture's own normalised coordinates (0..1 across the
// picture as displayed, after any mirroring), so it holds unchanged across
// frames of any size, seeks, steps and the next recording of a drive. Pure
// arithmetic, no display; each VideoSurface keeps one.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

class PictureView {
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 8.0;
    // One notch of the wheel, or one key press: eight notches from 1x to 2x
    // would be slow, four feel smooth (2^(1/4) a step).
    static constexpr double kZoomStep = 1.189207115002721;

    double Zoom() const { return m_zoom; }
    bool IsZoomed() const { return m_zoom > kMinZoom; }
    // The shown part of the picture, normalised: width and height 1/zoom,
    // always inside 0..1.
    QRectF Visible() const;
    // The same part of a frame of the given size, in its pixels.
    QRectF VisibleIn(QSizeF frame) const;

    // Sets the factor (clamped to 1..8) keeping the point of the picture under
    // pictureRect's anchor (a point of the screen) where it is; the view
    // then stays inside the picture.
    void ZoomAbout(double zoom, QPointF anchor, const QRectF& pictureRect);
    // Multiplies the factor by step^notches about the anchor.
    void ZoomBySteps(double notches, QPointF anchor, const QRectF& pictureRect);
    // Moves the content with the pointer by a distance on the screen, held at
    // the picture's edges.
    void PanBy(QPointF screenDelta, const QRectF& pictureRect);
    // Back to the whole picture.
    void Reset();

    // The normalised point of the picture under a point of the screen.
    QPointF ToPicture(QPointF screen, const QRectF& pictureRect) const;
    // The pixel of a frame of the given size under a point of the screen,
    // sub-pixel (0,0 is the top left corner of the first pixel).
    QPointF ToFramePixel(QPointF screen, const QRectF& pictureRect, QSizeF frame) const;
    // The whole pixels of a frame a box between two points of the screen
    // covers, cut to the frame; mirrored: the picture shows the frame mirrored
    // left to right. Empty when the box misses the frame.
    QRect FrameRegion(QPointF screenA, QPointF screenB, const QRectF& pictureRect, QSize frame, bool mirrored) const;

    bool operator==(const PictureView&) const = default;

private:
    void clampCentre();

    double m_zoom = 1.0;
    QPointF m_centre{0.5, 0.5};  // normalised middle of the shown part
};
