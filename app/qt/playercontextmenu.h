#pragma once
// The main window's right-click menu. The window has no frame and so no
// system menu: its about item lives here, with the player's own switches
// below it (continuous play, an added GPS track) and the items of the marks,
// the clip export and the still. Built afresh at each right click; what is
// chosen goes out as a command or a note. UI thread; child of the window.
#include <QObject>

class ClipExportController;
class MarksController;
class PlaybackSession;
class QPoint;
class QWidget;
class StillFromFrames;
class TimedTelemetryView;

class PlayerContextMenu : public QObject {
    Q_OBJECT
public:
    PlayerContextMenu(QWidget* window, const PlaybackSession& session, TimedTelemetryView& timed,
                      MarksController& marks, ClipExportController& clipExport, StillFromFrames& stills);

    // Shows the menu at globalPos; returns once it has closed and its choice ran.
    void Exec(const QPoint& globalPos);

signals:
    void commandRequested(int id);
    void noteRequested(const QString& text);

private:
    QWidget* m_window;
    const PlaybackSession& m_session;
    TimedTelemetryView& m_timed;
    MarksController& m_marks;
    ClipExportController& m_clipExport;
    StillFromFrames& m_stills;
};
