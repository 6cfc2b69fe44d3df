#pragma once
// The mouse on the video area, which is the window's surface too: a double
// click asks for full screen, a drag (outside full screen) moves the window,
// and a click that is neither, on the picture of a drive's cameras, makes the
// camera under it the large one once a double click's time has passed. The
// video area's keys and wheel are InputRouter's. UI thread only.
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

class PlaybackSession;
class WindowDragger;

class PictureMouse : public QObject {
    Q_OBJECT
public:
    // Watches videoArea; window is the one a drag moves.
    PictureMouse(QWidget* videoArea, QWidget* window, WindowDragger& dragger, PlaybackSession& session);

    // Whether the window shows the picture full screen (no drag then).
    void SetFullScreenQuery(std::function<bool()> fullScreen) { m_fullScreen = std::move(fullScreen); }

signals:
    void fullScreenToggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_videoArea;
    QWidget* m_window;
    WindowDragger& m_dragger;
    PlaybackSession& m_session;
    std::function<bool()> m_fullScreen;
    // A click held back a double click's time: half of a double click is no
    // click on an inset.
    QTimer m_insetClick;
    QPointF m_pressAt;
    QPointF m_clickAt;
};
