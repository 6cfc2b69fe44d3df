#include "timedtelemetryview.h"

#include "appstate.h"
#include "cinformation.h"
#include "creadout.h"
#include "playbacksession.h"
#include "playersettings.h"
#include "playertexts.h"
#include "telemetrypanel.h"
#include "telemetrystrip.h"
#include "telemetrytrack.h"
#include "trackoffsetstore.h"
#include "uiseam.h"

#include <QFileInfo>

TimedTelemetryView::TimedTelemetryView(const PlaybackSession& session)
    : m_session(session), m_telemetry(TrackOffsetStore::UserFilePath())
{
}

void TimedTelemetryView::SetParts(TelemetryPanel* strip, CInformation* information, CReadout* speed)
{
    m_strip = strip;
    m_information = information;
    m_speed = speed;
}

void TimedTelemetryView::DrawStrip(QImage& surface, const QString& recordPath, int position, const QFont& font)
{
    surface.fill(Qt::black);
    if (TelemetryReloadPending)
        ReadTelemetryLog(recordPath);
    // Without a log (none, an unreadable one, or one in which nothing
    // converted), what the loader found in or beside the recording shows.
    const TelemetryTrack& track = TheTelemetryTrack();
    if (!track.holdsTelemetry) {
        Draw(surface, recordPath, position, font);
        return;
    }
    m_strip->ShowAbsence(TelemetryPanel::Absence::None);
    m_information->ShowNoPosition(false);
    const int b = m_painter.Paint(surface, track, position, font);
    if (b < 0) {
        m_speed->setText(QString());
        FeedPosition(recordPath, position);
        return;
    }
    const int recordAsMile = ReadRecordAsMile();
    m_speed->setText(QString::asprintf("%.1f", DisplayedSpeed(track.speed[b], recordAsMile, ShowKMHMode)));
    // A track the user added stands in for the log's positions.
    if (m_telemetry.Path() == recordPath && m_telemetry.HasAddedTrack()) {
        FeedPosition(recordPath, position);
        return;
    }
    m_information->UpdateRouteMarker(b, recordAsMile, ShowKMHMode);
    if (m_session.IsRunning()) {
        const int m = MapSampleIndex(b, track.sampleCount);
        m_information->UpdateMapPosition(track.latitude[m], track.longitude[m]);
    }
}

void TimedTelemetryView::Draw(QImage& surface, const QString& recordPath, int position, const QFont& font)
{
    // Only the telemetry the loader read for this very recording; a speed
    // left from the recording before would be wrong here.
    if (m_telemetry.Path() != recordPath) {
        m_speed->setText(QString());
        m_strip->ShowAbsence(TelemetryPanel::Absence::Telemetry);
        m_information->ShowNoPosition(true);
        return;
    }
    // Said once the loader has its last word, in the strip's place; with
    // nothing the map could place, the map says so too.
    const PlayingTelemetry::Lack lack = m_telemetry.Missing();
    m_strip->ShowAbsence(lack == PlayingTelemetry::Lack::Telemetry          ? TelemetryPanel::Absence::Telemetry
                         : lack == PlayingTelemetry::Lack::GSensor          ? TelemetryPanel::Absence::GSensor
                         : lack == PlayingTelemetry::Lack::ExiftoolTimedOut ? TelemetryPanel::Absence::ExiftoolTimedOut
                                                                            : TelemetryPanel::Absence::None);
    m_information->ShowNoPosition(m_telemetry.IsFinal() && !m_telemetry.PositionTrack());
    if (const TimedTrack* camera = m_telemetry.TimedCameraTrack(); camera && !m_telemetry.StripSamples().empty())
        m_painter.Paint(surface, *camera, m_telemetry.StripSamples(), position, font);
    // Speeds inside are km/h: the log's unit setting is the log's alone.
    const TimedSample* speed = m_telemetry.SampleAt(position, TimedSample::Speed);
    m_speed->setText(speed ? QString::asprintf("%.1f", DisplayedSpeed(speed->speed, 0, ShowKMHMode)) : QString());
    FeedPosition(recordPath, position);
}

QString TimedTelemetryView::SensorAxesText() const
{
    const RecordingTelemetry* telemetry = m_telemetry.Telemetry();
    if (!telemetry)
        return {};
    switch (telemetry->axes.basis) {
    case CarAxes::Basis::Found:
        return PlayerText(kPlayerTextAxesFound).arg(qRound(telemetry->axes.sureness * 100));
    case CarAxes::Basis::Unknown:
        return PlayerText(kPlayerTextAxesUnknown);
    case CarAxes::Basis::Stated:
    case CarAxes::Basis::None:
        break;
    }
    return {};
}

void TimedTelemetryView::FeedPosition(const QString& recordPath, int position)
{
    if (m_telemetry.Path() != recordPath)
        return;
    // A timed sample is where the car was at its time: the map shows the
    // playing moment's, without the log's lead of 40 samples.
    const TimedSample* sample = m_telemetry.SampleAt(position, TimedSample::Position);
    if (sample && m_session.IsRunning())
        m_information->UpdateMapPosition(sample->latitude, sample->longitude);
    // The route's marker, as a log's: paused too, and without the tile host.
    if (const int index = m_telemetry.PositionIndexAt(position); index >= 0)
        m_information->UpdateRouteMarker(index, 0, ShowKMHMode);
}

QString TimedTelemetryView::ClockText(double seconds) const
{
    const PlayingClock clock = m_telemetry.ClockAt(seconds);
    return clock.dateTime.isValid() ? clock.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString TimedTelemetryView::LoadTrack(QWidget* parent)
{
    if (!m_session.HasEngine())
        return {};
    OpenFileRequest request;
    request.caption = PlayerText(kPlayerTextLoadGpsTrack);
    request.caption.remove(QChar(0x2026));
    request.directory = QFileInfo(m_session.Path()).absolutePath();
    // Read by content: a logger's file may carry any extension.
    request.filter = PlayerText(kPlayerTextGpsTrackFiles)
                     + QStringLiteral(" (*.gpx *.GPX *.nmea *.NMEA *.nma *.txt *.log);;* (*)");
    const QStringList chosen = UiSeam::OpenFiles(parent, request);
    if (chosen.isEmpty())
        return {};
    switch (m_telemetry.AddTrack(chosen.first())) {
    case AddedTrackResult::Placed:
        return PlayerText(kPlayerTextGpsTrack) + QStringLiteral(u" \u00B7 ") + QFileInfo(chosen.first()).fileName();
    case AddedTrackResult::Unreadable:
        UiSeam::Warn(parent, QStringLiteral("Kestrelview"), PlayerText(kPlayerTextGpsTrackUnreadable));
        break;
    case AddedTrackResult::NoStart:
        UiSeam::Warn(parent, QStringLiteral("Kestrelview"), PlayerText(kPlayerTextGpsTrackNoStart));
        break;
    case AddedTrackResult::TooLarge:
        UiSeam::Warn(parent, QStringLiteral("Kestrelview"), PlayerText(kPlayerTextGpsTrackTooLarge));
        break;
    case AddedTrackResult::TooManyPoints:
        UiSeam::Warn(parent, QStringLiteral("Kestrelview"), PlayerText(kPlayerTextGpsTrackTooManyPoints));
        break;
    }
    return {};
}

QString TimedTelemetryView::OffsetText() const
{
    // "+1.5 s": a true minus sign below zero, one decimal.
    QString value = QString::asprintf("%+.1f", m_telemetry.TrackOffsetSeconds());
    value.replace(QLatin1Char('-'), QChar(0x2212));
    return value + QStringLiteral(" s");
}

QString TimedTelemetryView::NudgeTrack(double deltaSeconds)
{
    if (!m_telemetry.NudgeTrackOffset(deltaSeconds))
        return {};
    return PlayerText(kPlayerTextGpsTrackOffset) + QLatin1Char(' ') + OffsetText();
}

QString TimedTelemetryView::RestoredTrackNote()
{
    if (!m_telemetry.TakeRestoredTrack())
        return {};
    return PlayerText(kPlayerTextGpsTrackInUse)
        .arg(QFileInfo(m_telemetry.AddedTrackPath()).fileName(), OffsetText());
}
