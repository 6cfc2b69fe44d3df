#include "clipexportcontroller.h"

#include "captureclock.h"
#include "capturepictures.h"
#include "channelname.h"
#include "clipexportdialog.h"
#include "drivemarks.h"
#include "filenamecodec.h"
#include "formatclock.h"
#include "incidentnavigator.h"
#include "keytable.h"
#include "maplanguage.h"
#include "playbacksession.h"
#include "playersettings.h"
#include "playingtelemetry.h"
#include "playertexts.h"
#include "positionmath.h"
#include "recordlistmodel.h"
#include "uitexttable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {
QString ClockText(double seconds)
{
    return FormatClock(static_cast<long long>(std::floor(std::max(0.0, seconds))));
}
}  // namespace

ClipExportController::ClipExportController(const PlaybackSession& session, const IncidentNavigator& incidents,
                                           const PlayingTelemetry& telemetry, QObject* parent)
    : QObject(parent), m_session(session), m_incidents(incidents), m_telemetry(telemetry)
{
}

void ClipExportController::RecordingStarted()
{
    ResetSpan();
}

double ClipExportController::DriveDurationSeconds() const
{
    const Drive& drive = m_session.CurrentDrive();
    if (drive.count() > 1 && drive.durationSeconds() > 0.0)
        return drive.durationSeconds();
    return m_session.DurationSeconds();
}

double ClipExportController::PlayingStartSeconds() const
{
    const Drive& drive = m_session.CurrentDrive();
    const int index = m_session.DriveIndex();
    return index >= 0 && index < drive.count() ? drive.recording(index).driveStartSeconds : 0.0;
}

void ClipExportController::ResetSpan()
{
    // Marks belong to a drive, known by its first recording (a recording of no drive by itself).
    const Drive& drive = m_session.CurrentDrive();
    const QString key = drive.empty() ? m_session.Path() : drive.recording(0).file();
    const double duration = DriveDurationSeconds();
    if (key != m_spanDrive) {
        m_span.Reset(duration);
        m_spanDrive = key;
    } else if (duration > 0.0) {
        // The same drive again: its marks, held to the duration read now.
        const auto in = m_span.In();
        const auto out = m_span.Out();
        m_span.Reset(duration);
        if (in)
            m_span.SetIn(*in);
        if (out)
            m_span.SetOut(*out);
    }
    ShowMarks();
}

void ClipExportController::ShowMarks()
{
    // The slider shows the playing recording: a mark in another one of the drive has no place on it.
    const double duration = m_session.DurationSeconds();
    const double start = PlayingStartSeconds();
    const auto value = [&](const std::optional<double>& mark) {
        if (!mark || duration <= 0.0)
            return -1;
        const double seconds = *mark - start;
        return seconds < -1e-6 || seconds > duration + 1e-6 ? -1 : SliderPositionFor(std::clamp(seconds, 0.0, duration), duration);
    };
    emit marksChanged(value(m_span.In()), value(m_span.Out()));
}

QString ClipExportController::SetMark(bool in)
{
    if (!m_session.HasEngine() || m_session.Path().isEmpty())
        return {};
    const Drive& drive = m_session.CurrentDrive();
    if (m_spanDrive != (drive.empty() ? m_session.Path() : drive.recording(0).file()))
        ResetSpan();
    const double position = m_session.DriveIndex() >= 0 ? m_session.DriveSeconds() : m_session.CurrentSeconds();
    if (in)
        m_span.SetIn(position);
    else
        m_span.SetOut(position);
    ShowMarks();
    const std::optional<double>& mark = in ? m_span.In() : m_span.Out();
    return PlayerText(in ? kPlayerTextClipIn : kPlayerTextClipOut) + QStringLiteral(u" \u00B7 ")
           + ClockText(mark.value_or(position));
}

ClipSpan::Choice ClipExportController::Choice() const
{
    // On the drive's clock: the playing moment, and the playing recording's events there.
    const double start = PlayingStartSeconds();
    std::vector<double> events = m_incidents.EventMoments(m_session.DurationSeconds());
    for (double& moment : events)
        moment += start;
    const double position = m_session.DriveIndex() >= 0 ? m_session.DriveSeconds() : m_session.CurrentSeconds();
    return m_span.Choose(position, events);
}

void ClipExportController::Export(QWidget* parent)
{
    const QString path = m_session.Path();
    if (path.isEmpty() || m_dialog)
        return;
    const Drive& drive = m_session.CurrentDrive();
    if (m_spanDrive != (drive.empty() ? path : drive.recording(0).file()))
        ResetSpan();
    const ClipSpan::Choice choice = Choice();

    // The recording the span starts in names the clip; the span runs on into the ones after it.
    // An event is the playing recording's own.
    const int playing = m_session.DriveIndex();
    int named = playing;
    if (playing >= 0 && choice.basis != ClipSpan::Basis::Event)
        named = drive.at(choice.fromSeconds).recording;
    const bool inDrive = named >= 0 && named < drive.count();
    const QString recording = inDrive ? drive.recording(named).file() : path;
    const double start = inDrive ? drive.recording(named).driveStartSeconds : 0.0;

    ClipExportRequest request;
    request.recording = EncodeFileName(recording).toStdString();
    if (choice.basis == ClipSpan::Basis::Event) {
        // The export finds the event in the log itself and names it in the report.
        request.event = choice.event;
        request.before = ClipSpan::kBeforeSeconds;
        request.after = ClipSpan::kAfterSeconds;
    }
    // With an event, the span is what the blur's review scans (the export takes the event's own).
    request.from = choice.fromSeconds - start;
    request.to = choice.toSeconds - start;
    request.miles = ShowKMHMode == 0;
    request.recordAsMile = ReadRecordAsMile();
    request.language = MapLanguageCode(CurrentLanguage);
    request.programVersion = QCoreApplication::applicationVersion().toStdString();
    // The clip shows the places the player shows: the track the user added to the playing
    // recording, at its offset. It is placed by its clock, so it holds for a clip of the drive
    // that starts in an earlier recording too.
    if (m_telemetry.Path() == path && m_telemetry.HasAddedTrack()) {
        request.addedTrack = EncodeFileName(m_telemetry.AddedTrackPath()).toStdString();
        request.addedTrackOffsetSeconds = m_telemetry.TrackOffsetSeconds();
    }
    // Every camera of the capture goes with the front, over the same span of the front's clock;
    // the drive's value says which cameras each recording has.
    const auto others = [](const std::vector<CaptureChannel>& channels) {
        std::vector<ClipExportChannel> cameras;
        const std::vector<ChannelOffset> offsets = CaptureStartOffsets(channels);
        for (std::size_t i = 1; i < channels.size(); ++i)
            cameras.push_back({EncodeFileName(channels[i].file).toStdString(),
                               ChannelRoleWord(channels[i].role).toStdString(), offsets[i].seconds});
        return cameras;
    };
    request.channels =
        others(inDrive ? drive.recording(named).capture.channels : CaptureOfRecording(path).channels);
    if (inDrive) {
        for (int i = named + 1; i < drive.count(); ++i)
            request.following.push_back({EncodeFileName(drive.recording(i).file()).toStdString(),
                                         others(drive.recording(i).capture.channels),
                                         drive.recording(i).gapBeforeSeconds});
    }
    // The drive's marks on the request's time line; the export keeps those of its span.
    if (inDrive && m_marks && m_marks->CurrentDrive().indexOf(recording) == named)
        for (const DriveMark& mark : m_marks->Marks())
            request.marks.push_back({mark.driveSeconds - start, mark.note.toStdString(),
                                     mark.hasPlace ? std::optional(mark.latitude) : std::nullopt,
                                     mark.hasPlace ? std::optional(mark.longitude) : std::nullopt});
    if (drive.count() > 1 && m_driveSummary) {
        const DriveSummary& summary = *m_driveSummary;
        request.drive.recordings = summary.recordings;
        request.drive.durationSeconds = summary.durationSeconds;
        if (summary.startSeconds)
            request.drive.start = QDateTime::fromMSecsSinceEpoch(qint64(*summary.startSeconds * 1000), Qt::UTC)
                                      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                      .toStdString();
        if (summary.distanceMetres)
            request.drive.distanceKm = *summary.distanceMetres / 1000.0;
        if (summary.topSpeedKmh)
            request.drive.topSpeedKmh = *summary.topSpeedKmh;
        request.drive.events = summary.eventCount;
    }
    // The copy shows the cameras as the screen does, the large one found by its role.
    if (const auto shown = m_session.Pictures().ShownLayout()) {
        request.channelLayout = ChannelLayoutCode(shown->layout);
        const std::string word = ChannelRoleWord(shown->largeRole).toStdString();
        for (std::size_t i = 0; i < request.channels.size(); ++i)
            if (request.channels[i].word == word)
                request.channelLarge = int(i) + 1;
    } else {
        request.channelLayout = ReadChannelLayout(int(request.channels.size()) + 1);
        request.channelLarge = ReadLargeChannel(int(request.channels.size()) + 1);
    }

    QString basis;
    switch (choice.basis) {
    case ClipSpan::Basis::Marks: basis = PlayerText(kPlayerTextMarkedSpan); break;
    case ClipSpan::Basis::Event: basis = UiText(kTextEvent) + QLatin1Char(' ') + QString::number(choice.event); break;
    case ClipSpan::Basis::Position: basis = PlayerText(kPlayerTextAroundPosition); break;
    }
    // The span as the drive bar shows it; across recordings, the ones it runs through.
    QString where = QFileInfo(recording).fileName();
    if (inDrive) {
        const int last = drive.at(std::max(choice.fromSeconds, choice.toSeconds - 1e-3)).recording;
        if (last > named)
            where += QStringLiteral(u" \u2013 ") + QFileInfo(drive.recording(last).file()).fileName();
    }
    const QString spanText = where + QStringLiteral(u"  \u00B7  ") + ClockText(choice.fromSeconds)
                             + QStringLiteral(u" \u2013 ") + ClockText(choice.toSeconds) + QStringLiteral(u"  \u00B7  ")
                             + basis;
    // The folder's name as the export will give it: the same span, by the same sample-to-time
    // mapping (SampleSeconds) for an event.
    const QString clipName = DecodeFileName(QByteArray::fromStdString(
        ClipName(request.recording, choice.fromSeconds - start, choice.toSeconds - start)));
    // The stills saved from the recordings the clip is cut from, in the order they were saved.
    for (const auto& [stillRecording, steps] : m_stills) {
        const std::string bytes = EncodeFileName(stillRecording).toStdString();
        bool ours = bytes == request.recording;
        for (const ClipExportChannel& channel : request.channels)
            ours = ours || bytes == channel.recording;
        for (const ClipExportFollowing& following : request.following)
            ours = ours || bytes == following.recording;
        if (ours)
            request.stills.push_back(EncodeFileName(steps).toStdString());
    }
    auto* dialog = new ClipExportDialog(request, spanText, parent, clipName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
}

void ClipExportController::AddStill(const QString& recording, const QString& stepsPath)
{
    m_stills.emplace_back(recording, stepsPath);
}

ClipExportDialog* ClipExportController::Dialog() const
{
    return m_dialog.data();
}

void ClipExportController::AddMenuItems(QMenu& menu)
{
    QAction* item = menu.addAction(PlayerText(kPlayerTextExportClipMenu));
    // Shown beside the item only; the window's own shortcut from the key table does the work.
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    item->setShortcutContext(Qt::WidgetShortcut);
    item->setEnabled(!m_session.Path().isEmpty() && !m_dialog);
    connect(item, &QAction::triggered, this, [this] { emit commandRequested(PlayerKeyCommand::kExportClip); });
}
