#pragma once
// The clip export beside the main window: the span I and O mark on the
// playing recording and the recording it belongs to, the export dialog that
// takes the span (or the event or moment around the playing position), and
// the window menu's item. It reads the session, the events and the added GPS track, tells the
// window through signals which marks to draw and which command a menu click
// gives, and never calls into the window. UI thread; owned by the main window.
#include "clipspan.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ClipExportDialog;
class IncidentNavigator;
class PlaybackSession;
class PlayingTelemetry;
class QMenu;
class QWidget;

class ClipExportController : public QObject {
    Q_OBJECT
public:
    // telemetry: the playing recording's, whose added GPS track goes with its clips.
    ClipExportController(const PlaybackSession& session, const IncidentNavigator& incidents,
                         const PlayingTelemetry& telemetry, QObject* parent = nullptr);

    // A recording has taken over the engine: a new one starts without marks,
    // the same one started again keeps them.
    void RecordingStarted();
    // I (in) or O at the playing position. The note for the picture, or empty
    // when nothing plays.
    QString SetMark(bool in);
    // The span an export would take now.
    ClipSpan::Choice Choice() const;
    // Opens the export dialog over parent, unless one is open or nothing was opened.
    void Export(QWidget* parent);
    // "Export clip…" in the window's menu; its click asks for the export command.
    void AddMenuItems(QMenu& menu);

    const ClipSpan& Marks() const { return m_span; }
    // The open export dialog, or null.
    ClipExportDialog* Dialog() const;

signals:
    // Slider values of the in and out marks, -1 for none.
    void marksChanged(int inPosition, int outPosition);
    void commandRequested(int id);

private:
    void ResetSpan();
    void ShowMarks();

    const PlaybackSession& m_session;
    const IncidentNavigator& m_incidents;
    const PlayingTelemetry& m_telemetry;
    ClipSpan m_span;
    QString m_spanPath;  // the recording the marks belong to
    QPointer<ClipExportDialog> m_dialog;
};
