#pragma once
// Zoom and pan of the cameras' pictures: Ctrl+wheel enlarges the picture
// under the pointer about that point, a drag on an enlarged picture pans it,
// a double click on it returns to the whole picture, and the zoom keys act
// on the picture under the pointer (else the largest one). The view lives
// on each picture's surface, so it holds through play, pause, steps, seeks
// and the hand-over to the next recording of a drive. Beside the session,
// watching the video area after the window's other input; UI thread only.
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <vector>

class PlaybackSession;
class QWidget;
class VideoSurface;

class PictureZoom : public QObject {
    Q_OBJECT
public:
    PictureZoom(QWidget* videoArea, PlaybackSession& session);

    // A zoom key's command (kZoomIn ... kTogglePixels); false for another.
    bool Command(int id);
    // The picture at a point of the video area; null outside every picture.
    VideoSurface* SurfaceAt(QPointF areaPoint) const;
    // A point of the video area on a surface (the area is scaled onto the
    // full-screen picture while that shows).
    QPointF onSurface(VideoSurface* surface, QPointF areaPoint) const;
    // Whether enlarged pictures show their pixels as blocks.
    bool PixelsShown() const { return m_pixels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<VideoSurface*> surfaces() const;
    VideoSurface* keyTarget() const;
    void zoomBy(VideoSurface* surface, double notches, QPointF surfacePoint);

    QWidget* m_videoArea;
    PlaybackSession& m_session;
    QPointer<VideoSurface> m_panning;
    QPointF m_panFrom;  // surface pixels
    bool m_pixels = false;
};
