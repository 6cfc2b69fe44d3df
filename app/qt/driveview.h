#pragma once
// What the window shows of the playing recording's drive: the drive bar
// (its recordings, events, clip marks and the playing moment), the drive's
// summary and its other recordings' routes on the map (a click there opens
// that recording at the moment), and the drive's events for Page Down /
// Page Up, read in the background once per drive (DriveOverview). It reads
// the session, the
// list's summaries and the clip's marks; a click on the bar asks the
// navigator where to go, which the window applies. UI thread; owned by the
// main window, the bar a child of the window.
#include "driveoverview.h"

#include <QObject>

class CInformation;
class ClipExportController;
class CRecord;
class DriveBar;
class IncidentNavigator;
class PlaybackSession;
class QWidget;

class DriveView : public QObject {
    Q_OBJECT
public:
    DriveView(QWidget* window, const PlaybackSession& session, IncidentNavigator& incidents,
              ClipExportController& clipExport, CRecord* record, CInformation* information);

    DriveBar* Bar() const { return m_bar; }
    const DriveOverview& Overview() const { return m_overview; }

    // A recording has started (or been handed over to): its drive on the
    // bar, the summary and the events, the drive read when it is another.
    void Show();
    // Nothing plays any more.
    void Hide();
    // The display tick: the playing moment.
    void Follow();
    // The summary as the list knows it now (it grows in the background; the
    // unit or the language changed).
    void ShowSummary();
    // The clip's marks changed.
    void ShowClipMarks();

signals:
    void seekRequested(double driveSeconds);

private:
    void driveRead();
    void ShowRoutes();

    const PlaybackSession& m_session;
    IncidentNavigator& m_incidents;
    ClipExportController& m_clipExport;
    CRecord* m_record;
    CInformation* m_information;
    DriveBar* m_bar;
    DriveOverview m_overview;
};
