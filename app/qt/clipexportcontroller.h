#pragma once
// The clip export beside the main window: the span I and O mark on the clock
// of the playing recording's drive (I and O may lie in different recordings),
// the export dialog that takes the span (or the event or moment around the
// playing position) with every recording and camera it runs through, and the
// window menu's item. It reads the session, the events and the added GPS track,
// is handed the drive's summary, tells the window through signals which marks
// to draw and which command a menu click gives, and never calls into the
// window. UI thread; owned by the main window.
#include "clipspan.h"
#include "drivesummary.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class ClipExportDialog;
class DriveMarks;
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

    // A recording has taken over the engine: one of another drive starts
    // without marks, one of the marks' drive (the same one again, or the next
    // one of a continuous drive) keeps them.
    void RecordingStarted();
    // The playing drive summed up as the list has read it so far, or none; the
    // report of a clip of that drive names it.
    void SetDriveSummary(const std::optional<DriveSummary>& summary) { m_driveSummary = summary; }
    // The user's marks of the playing drive, which go with a clip that holds them.
    void SetMarks(const DriveMarks* marks) { m_marks = marks; }
    // I (in) or O at the playing position. The note for the picture, or empty
    // when nothing plays.
    QString SetMark(bool in);
    // The span an export would take now.
    ClipSpan::Choice Choice() const;
    // Opens the export dialog over parent, unless one is open or nothing was opened.
    void Export(QWidget* parent);
    // "Export clip…" in the window's menu; its click asks for the export command.
    void AddMenuItems(QMenu& menu);

    // A still from several frames saved from `recording` (its steps file): the report of an export
    // of that recording (or of a span running through it) shows it.
    void AddStill(const QString& recording, const QString& stepsPath);

    // The marks, in seconds of the drive's clock.
    const ClipSpan& Marks() const { return m_span; }
    // The open export dialog, or null.
    ClipExportDialog* Dialog() const;

signals:
    // Slider values of the in and out marks in the playing recording, -1 for
    // none or one in another recording of the drive.
    void marksChanged(int inPosition, int outPosition);
    void commandRequested(int id);

private:
    void ResetSpan();
    void ShowMarks();

    const PlaybackSession& m_session;
    const IncidentNavigator& m_incidents;
    const PlayingTelemetry& m_telemetry;
    // The drive's clock's length: the drive's, or the recording's alone.
    double DriveDurationSeconds() const;
    // The playing recording's start on the drive's clock.
    double PlayingStartSeconds() const;

    ClipSpan m_span;
    QString m_spanDrive;  // the first recording of the drive the marks belong to
    std::optional<DriveSummary> m_driveSummary;
    QPointer<ClipExportDialog> m_dialog;
    std::vector<std::pair<QString, QString>> m_stills;  // recording, steps file
    const DriveMarks* m_marks = nullptr;
};
