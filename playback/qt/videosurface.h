#pragma once
// VideoSurface: the widget a CDXGraph draws its frames into. Normally a child of
// the target widget, filling it and transparent for the mouse so clicks reach the
// target; in full screen a frameless window of the target's own window, above
// it, that passes mouse presses, double-clicks and keys on to the target. The
// picture keeps its proportions, centred between black bars. On the GL path a
// GlVideoView child draws the picture; otherwise the surface paints it itself.
// Owned by its CDXGraph; UI thread only.
#include "pictureview.h"
#include "videoframe.h"

#include <QImage>
#include <QWidget>

class FullScreenHost;
class GlVideoView;
class ZoomBadge;

class VideoSurface : public QWidget {
    Q_OBJECT
public:
    // gpu: draw through OpenGL (frames are then I420 at their native size).
    explicit VideoSurface(QWidget* target, bool gpu = false);

    // The frame to show; it may wrap decoder memory that it releases when the
    // last copy goes. A null frame paints black. An image of the picture's size
    // (pictureRect) is copied as it is; another is scaled smoothly.
    void setFrame(const VideoFrame& frame);
    // The video's native size and pixel aspect, which give the picture's place.
    void setVideoGeometry(QSize native, int parNumerator, int parDenominator);
    // Shows the picture mirrored left to right.
    void setMirrored(bool on);
    bool isMirrored() const { return m_mirrored; }
    // The enlarged part of the picture shown (the whole by default); kept
    // across every frame, whatever engine draws them.
    void setView(const PictureView& view);
    const PictureView& view() const { return m_view; }
    // Enlarged pixels drawn as blocks (the recorded pixels) instead of smoothed.
    void setPixelsShown(bool on);
    bool pixelsShown() const { return m_pixelsShown; }
    // The part of a frame of the given size that shows, in its pixels
    // (mirroring taken into account).
    QRectF sourceRect(QSizeF frame) const;
    // What the picture shows of a frame at its native size: the shown part
    // scaled to the frame's size, smoothed or in blocks as on screen.
    QImage shownPart(const QImage& nativeFrame) const;
    // Where the picture goes on the surface; the rest is black.
    QRect pictureRect() const;
    const VideoFrame& frame() const { return m_frame; }
    bool drawsThroughGl() const { return m_gl != nullptr; }
    // Number of paint events that drew a frame, and of different frames drawn
    // (for tests and the benchmark).
    quint64 framesPainted() const { return m_framesPainted; }
    quint64 framesShown() const { return m_framesShown; }

    QWidget* target() const;
    void enterFullScreen();
    void leaveFullScreen();
    bool isFullScreenSurface() const;

signals:
    void resized();
    // The view or the pixel drawing changed.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void countPaint();

    FullScreenHost* m_host = nullptr; // child object: full screen and the input it passes on
    GlVideoView* m_gl = nullptr; // child, GL path only
    VideoFrame m_frame;
    QSize m_nativeSize;
    int m_parNumerator = 1;
    int m_parDenominator = 1;
    quint64 m_framesPainted = 0;
    quint64 m_framesShown = 0;
    quint64 m_frameSerial = 0;
    quint64 m_paintedSerial = 0;
    bool m_mirrored = false;
    PictureView m_view;
    bool m_pixelsShown = false;
    ZoomBadge* m_badge = nullptr; // child, above the picture
};
