/*
 * Keeps the drive bar, the panel's drive summary and the neighbouring routes in step with the
 * session's current drive. Show loads the drive into the overview, lays out the bar and draws what
 * is known so far. The overview's changed callback then reruns driveRead as events and track
 * arrive, and driveRead feeds the bar, the incident navigator and the map. Follow moves the
 * playing moment on each display tick, and ShowSummary reruns whenever the record list's drives
 * change.
 */
#include "driveview.h"

#include "appstate.h"
#include "cinformation.h"
#include "clipexportcontroller.h"
#include "crecord.h"
#include "drivebar.h"
#include "drivesummarytext.h"
#include "incidentnavigator.h"
#include "maproute.h"
#include "playbacksession.h"
#include "playersettings.h"
#include "playertexts.h"

#include <algorithm>
#include <cmath>

DriveView::DriveView(QWidget* window, const PlaybackSession& session, IncidentNavigator& incidents,
                     ClipExportController& clipExport, CRecord* record, CInformation* information)
    : QObject(window), m_session(session), m_incidents(incidents), m_clipExport(clipExport), m_record(record),
      m_information(information), m_bar(new DriveBar(window))
{
    m_bar->hide();
    m_overview.SetChangedCallback([this] { driveRead(); });
    connect(m_bar, &DriveBar::seekRequested, this, &DriveView::seekRequested);
    connect(m_record, &CRecord::drivesChanged, this, &DriveView::ShowSummary);
}

void DriveView::Show()
{
    const Drive& drive = m_session.CurrentDrive();
    m_overview.Load(drive, ReadRecordAsMile());
    ShowSummary();
    m_bar->setToolTip(PlayerText(kPlayerTextDriveBarTip));
    // A recording alone is its own drive: the slider says it all.
    if (drive.count() < 2) {
        // Returning here also skips the events, clip marks and routes, which only a drive of two
        // or more recordings shows.
        m_bar->hide();
        return;
    }
    std::vector<DriveBar::Segment> segments;
    for (const DriveRecording& recording : drive.recordings())
        segments.push_back({recording.driveStartSeconds, recording.durationSeconds});
    // There is one segment per recording, placed by its start on the drive's clock, and the index
    // marks the playing one.
    m_bar->SetDrive(std::move(segments), m_session.DriveIndex());
    m_bar->SetPosition(m_session.DriveSeconds());
    // What the overview already holds goes on the bar now, and the changed callback brings
    // whatever is read later.
    driveRead();
    ShowClipMarks();
    m_bar->show();
}

void DriveView::Hide()
{
    m_bar->hide();
}

void DriveView::Follow()
{
    m_bar->SetPosition(m_session.DriveSeconds());
}

void DriveView::ShowSummary()
{
    // As the list has read it, growing while its background reader goes on.
    const Drive& drive = m_session.CurrentDrive();
    const int index = m_session.DriveIndex();
    const int row = index < 0 ? -1 : drive.recording(index).row;
    // No playing recording (index -1, so row -1), a one-recording drive or an unknown row gives
    // nullopt, which clears both the clip export's summary and the panel's line.
    const auto summary = drive.count() > 1 && row >= 0 ? m_record->DriveSummaryOfRow(row) : std::nullopt;
    m_bar->setToolTip(PlayerText(kPlayerTextDriveBarTip));
    m_clipExport.SetDriveSummary(summary);
    if (!summary) {
        m_information->ShowDriveSummary(QString());
        return;
    }
    m_information->ShowDriveSummary(PlayerCountText(kPlayerTextDriveOfRecordings, {summary->recordings}) + QStringLiteral(": ")
                                    + DriveSummaryLine(*summary, ShowKMHMode != 0));
}

void DriveView::ShowClipMarks()
{
    // The marks are on the drive's clock already.
    m_bar->SetClipMarks(m_clipExport.Marks().In(), m_clipExport.Marks().Out());
}

void DriveView::driveRead()
{
    std::vector<double> moments;
    for (const DriveEvent& event : m_overview.Events())
        moments.push_back(event.driveSeconds);
    m_bar->SetEvents(std::move(moments));
    m_incidents.SetDriveEvents(m_overview.Events());
    ShowRoutes();
}

void DriveView::ShowRoutes()
{
    // The drive's other recordings on the map beside the playing one's own
    // route, once the drive's track is read.
    const DriveTrack* track = m_overview.Track();
    const Drive& drive = m_session.CurrentDrive();
    // The playing path must be in the overview's drive, so that a track read for another drive is
    // never drawn over this one.
    if (!track || drive.count() < 2 || m_overview.CurrentDrive().indexOf(m_session.Path()) < 0)
        return;
    std::vector<LoadedRoute> routes;
    for (int i = 0; i < drive.count(); ++i) {
        if (i == m_session.DriveIndex())
            continue;
        const DriveRecording& recording = drive.recording(i);
        const TimedTrack own = DriveOverview::RecordingTrack(drive, *track, i);
        LoadedRoute route;
        route.recordPath = recording.file();
        // A route's samples are tenths of a second into the recording, so
        // that a click lands at the moment it names.
        route.sampleCount = int(std::lround(recording.durationSeconds * 10.0)) + 1;
        for (RoutePoint point : ExtractTimedRoute(own, recording.durationSeconds)) {
            // Each point's sampleIndex first indexes own's samples and is turned into tenths of a
            // second: a sample at 12.34 s becomes lround(123.4) = 123, clamped to 0..600 for a 60
            // s recording.
            point.sampleIndex = std::clamp(int(std::lround(own.samples()[std::size_t(point.sampleIndex)].seconds * 10.0)),
                                           0, route.sampleCount - 1);
            route.points.push_back(point);
        }
        route.points = ThinRoute(route.points, CInformation::kNeighbourRoutePoints);
        routes.push_back(std::move(route));
    }
    m_information->ShowDriveRoutes(std::move(routes));
}
