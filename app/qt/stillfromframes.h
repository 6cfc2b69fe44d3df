#pragma once
// The still from several frames in the player: its key and menu item pause the pictures and let
// the user drag a box on one camera's picture (zoomed or not); the box, in the recording's pixels
// at the moment shown, goes to a StillDialog that makes the still and compares it with the frame.
// Beside the session, watching the video area after the window's other input; UI thread only.
#include "stilldialog.h"
#include "stillexport.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRubberBand>

#include <optional>

class PictureZoom;
class PlaybackSession;
class QMenu;
class QWidget;
class VideoSurface;

class StillFromFrames : public QObject {
    Q_OBJECT
public:
    StillFromFrames(QWidget* videoArea, PlaybackSession& session, PictureZoom& zoom);

    // kStillFromFrames: pauses and waits for a box (again, or Esc, leaves); false for another.
    bool Command(int id);
    bool Picking() const { return m_picking; }
    // The menu's item for the command, enabled while a recording is open.
    void AddMenuItem(QMenu& menu);
    // The still a box between two points of a picture's surface asks for: that camera's file at
    // the moment it shows, the box in its pixels; none when the box misses the picture.
    std::optional<StillRequest> RequestFor(VideoSurface* surface, QPointF from, QPointF to) const;
    // Makes the still of a request in its dialog (shown, deleted on close).
    StillDialog* Open(const StillRequest& request);
    StillDialog* Dialog() const { return m_dialog; }

signals:
    void noteRequested(const QString& text);
    // A still of recording was saved; stepsPath is its steps file.
    void stillSaved(const QString& recording, const QString& stepsPath);
    // A command of the window's (the pause before a box is drawn).
    void commandRequested(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();
    void finishBox(QPointF areaPoint);

    QWidget* m_videoArea;
    PlaybackSession& m_session;
    PictureZoom& m_zoom;
    bool m_picking = false;
    QPointer<VideoSurface> m_surface;  // the picture the box is drawn on
    QPointF m_from;                    // where the drag began, surface pixels
    QPointer<QRubberBand> m_band;
    QPointer<StillDialog> m_dialog;
};
