#include "clipexportcontroller.h"

#include "captureclock.h"
#include "cdxgraph.h"
#include "clipexportdialog.h"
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
#include <QFileInfo>
#include <QMenu>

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

void ClipExportController::ResetSpan()
{
    const QString path = m_session.Path();
    const double duration = m_session.DurationSeconds();
    if (path != m_spanPath) {
        m_span.Reset(duration);
        m_spanPath = path;
    } else if (duration > 0.0) {
        // The same recording again: its marks, held to the duration read now.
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
    const double duration = m_session.KnownDurationSeconds();
    const auto value = [duration](const std::optional<double>& mark) {
        return mark && duration > 0.0 ? SliderPositionFor(*mark, duration) : -1;
    };
    emit marksChanged(value(m_span.In()), value(m_span.Out()));
}

QString ClipExportController::SetMark(bool in)
{
    if (!m_session.HasEngine() || m_session.Path().isEmpty())
        return {};
    if (m_spanPath != m_session.Path())
        ResetSpan();
    const double position = m_session.CurrentSeconds();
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
    return m_span.Choose(m_session.CurrentSeconds(), m_incidents.EventMoments(m_session.KnownDurationSeconds()));
}

void ClipExportController::Export(QWidget* parent)
{
    const QString path = m_session.Path();
    if (path.isEmpty() || m_dialog)
        return;
    if (m_spanPath != path)
        ResetSpan();
    const ClipSpan::Choice choice = Choice();

    ClipExportRequest request;
    request.recording = EncodeFileName(path).toStdString();
    if (choice.basis == ClipSpan::Basis::Event) {
        // The export finds the event in the log itself and names it in the report.
        request.event = choice.event;
        request.before = ClipSpan::kBeforeSeconds;
        request.after = ClipSpan::kAfterSeconds;
    } else {
        request.from = choice.fromSeconds;
        request.to = choice.toSeconds;
    }
    request.miles = ShowKMHMode == 0;
    request.recordAsMile = ReadRecordAsMile();
    request.language = MapLanguageCode(CurrentLanguage);
    request.programVersion = QCoreApplication::applicationVersion().toStdString();
    // The clip shows the places the player shows: the track the user added, at its offset.
    if (m_telemetry.Path() == path && m_telemetry.HasAddedTrack()) {
        request.addedTrack = EncodeFileName(m_telemetry.AddedTrackPath()).toStdString();
        request.addedTrackOffsetSeconds = m_telemetry.TrackOffsetSeconds();
    }
    // Every camera of the row goes with the front, over the same span of the front's clock.
    const std::vector<CaptureChannel> channels = m_session.CaptureOf(path).channels;
    const std::vector<ChannelOffset> offsets = CaptureStartOffsets(channels);
    for (std::size_t i = 1; i < channels.size(); ++i)
        request.channels.push_back({EncodeFileName(channels[i].file).toStdString(),
                                    ChannelRoleWord(channels[i].role).toStdString(), offsets[i].seconds});
    request.channelLayout = ReadChannelLayout();

    QString basis;
    switch (choice.basis) {
    case ClipSpan::Basis::Marks: basis = PlayerText(kPlayerTextMarkedSpan); break;
    case ClipSpan::Basis::Event: basis = UiText(kTextEvent) + QLatin1Char(' ') + QString::number(choice.event); break;
    case ClipSpan::Basis::Position: basis = PlayerText(kPlayerTextAroundPosition); break;
    }
    const QString spanText = QFileInfo(path).fileName() + QStringLiteral(u"  \u00B7  ")
                             + ClockText(choice.fromSeconds) + QStringLiteral(u" \u2013 ")
                             + ClockText(choice.toSeconds) + QStringLiteral(u"  \u00B7  ") + basis;
    // The folder's name as the export will give it: the same span, by the same sample-to-time
    // mapping (SampleSeconds) for an event.
    const QString clipName = DecodeFileName(
        QByteArray::fromStdString(ClipName(request.recording, choice.fromSeconds, choice.toSeconds)));
    auto* dialog = new ClipExportDialog(request, spanText, parent, clipName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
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
