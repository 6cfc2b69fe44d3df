#include "playbacksession.h"

#include "appstate.h"
#include "cdxgraph.h"
#include "keytable.h"
#include "missingplugin.h"
#include "playbackrate.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "positionmath.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"

#include <QImage>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSession, "kestrel.app.session")

using namespace PlayerId;

namespace {
// Seconds used when a position or duration cannot be read in a command.
constexpr double kFallbackSeconds = 1.0;
constexpr double kFrameStepBackSeconds = 0.05;
constexpr double kSkipSeconds = 3.0;
constexpr double kLongSkipSeconds = 30.0;
}  // namespace

PlaybackSession::PlaybackSession(QObject* parent) : QObject(parent) {}

PlaybackSession::~PlaybackSession()
{
    Release();
    m_preparedEngine.Discard();
}

double PlaybackSession::KnownDurationSeconds() const
{
    double duration = m_durationSeconds;
    if (duration <= 0.0 && Engine())
        Engine()->GetDuration(duration);
    return duration;
}

double PlaybackSession::CurrentSeconds() const
{
    double seconds = 0.0;
    if (Engine())
        Engine()->GetCurrentPosition(seconds);
    return seconds;
}

bool PlaybackSession::IsRunning() const
{
    return Engine() && Engine()->IsRunning();
}

void PlaybackSession::Release()
{
    if (m_engines.empty())
        return;
    emit engineReleasing();
    for (const auto& engine : m_engines)
        engine->Stop();
    m_engines.clear();
}

bool PlaybackSession::Start(QWidget* display)
{
    // In a continuous drive the recording may wait opened and paused already.
    std::unique_ptr<CDXGraph> prepared = m_preparedEngine.Take(m_path);
    const bool opened = prepared != nullptr;
    Release();
    m_engines.push_back(opened ? std::move(prepared) : std::make_unique<CDXGraph>());
    CDXGraph& lead = *m_engines.front();
    if (!opened) {
        if (!lead.Create()) {
            qCWarning(lcSession) << "no engine for" << m_path << "- the start stops here, as designed";
            return false;
        }
        // A file that does not render reads a duration of 0: the first display
        // tick then ends it, as the design has it.
        if (!lead.RenderFile(m_path))
            qCInfo(lcSession) << "could not render" << m_path << "- it ends at the first display tick";
    }
    ReportMissingDecoder();
    lead.SetDisplayWindow(display);
    // A drive watched full screen goes on full screen: the new engine's
    // surface takes the place of the one that went with the ended recording.
    if (m_fullScreen)
        lead.SetFullScreen(true);
    if (lead.PlaybackRate() != m_playbackRate)
        lead.SetPlaybackRate(m_playbackRate);
    lead.Run();
    emit playLooksChanged(true, false);

    CurrentRecordName = m_path;
    m_playingRow = FindPlayingRow();
    long width = 0;
    long height = 0;
    lead.GetVideoSize(width, height);
    m_videoSize = QSize(static_cast<int>(width), static_cast<int>(height));
    m_durationSeconds = 0.0;
    lead.GetDuration(m_durationSeconds);
    return true;
}

void PlaybackSession::ReportMissingDecoder()
{
    // Told once per missing part, with the package that brings it.
    const CDXGraph::MissingPlugin missing = Engine()->MissingDecoder();
    if (missing.IsEmpty() || !FirstReportOfMissingPlugin(missing.detail))
        return;
    emit decoderMissing(PlayerText(kPlayerTextMissingDecoder)
                            .arg(missing.description, DebianPackageForMissingPlugin(missing.detail)));
}

int PlaybackSession::RestorePosition()
{
    CDXGraph* lead = Engine();
    if (!lead)
        return -1;
    lead->Pause();
    int shown = -1;
    if (m_startPosition > 0) {
        LastSliderPosition = m_startPosition;
        shown = m_startPosition;
        lead->SetCurrentPosition(SecondsForSliderPosition(m_startPosition, m_durationSeconds),
                                 CDXGraph::SeekMode::Accurate);
        m_startPosition = 0;
    } else if (m_savedPosition > 0) {
        LastSliderPosition = m_savedPosition;
        lead->SetCurrentPosition(m_savedPosition * m_durationSeconds / 1000.0, CDXGraph::SeekMode::Accurate);
    }
    lead->Run();
    // Running again: the looks say playing, as the play command's do.
    emit playLooksChanged(true, false);
    return shown;
}

PlaybackSession::Tick PlaybackSession::FollowSlider(int v, bool dragging)
{
    CDXGraph* lead = Engine();
    Tick tick;
    tick.durationSeconds = m_durationSeconds;
    // A drag that ended where its last key-frame seek left the picture: land
    // exactly where the thumb was let go.
    if (m_dragSeekInexact && !dragging) {
        m_dragSeekInexact = false;
        if (lead && v == LastSliderPosition)
            lead->SetCurrentPosition(m_dragTargetSeconds, CDXGraph::SeekMode::Accurate);
    }
    if (v != LastSliderPosition) {
        tick.seeked = true;
        LastSliderPosition = v;
        if (lead) {
            // Key frames keep a drag quick; a click, a key or the drag's end
            // lands exactly. A seek keeps a running engine running.
            m_dragTargetSeconds = SecondsForSliderPosition(v, m_durationSeconds);
            lead->SetCurrentPosition(m_dragTargetSeconds,
                                     dragging ? CDXGraph::SeekMode::KeyFrame : CDXGraph::SeekMode::Accurate);
            m_dragSeekInexact = dragging;
            if (lead->IsRunning())
                emit playLooksChanged(true, false);
        }
        return tick;
    }
    tick.currentSeconds = CurrentSeconds();
    if (lead && m_durationSeconds == tick.currentSeconds) {
        tick.ended = true;
        return tick;
    }
    PrepareNextRecording(tick.currentSeconds);
    const int p = SliderPositionFor(tick.currentSeconds, m_durationSeconds);
    if (p != v) {
        tick.sliderPosition = p;
        LastSliderPosition = p;
    }
    return tick;
}

bool PlaybackSession::Transport(int id)
{
    CDXGraph* lead = Engine();
    if (!lead)
        return false;
    switch (id) {
    case kPlay:
        emit playLooksChanged(true, false);
        lead->Run();
        return true;
    case kStop:
        Release();
        m_preparedEngine.Discard();
        emit playLooksChanged(false, false);
        return true;
    case kPause:
        lead->Pause();
        break;
    case kFrameForward:
        if (lead->IsRunning())
            lead->Pause();
        lead->StepOneFrame();
        break;
    default: {
        // The seeking commands: a target, then the paused look. A read that
        // fails leaves its one second in place.
        double position = kFallbackSeconds;
        double target = 0.0;
        switch (id) {
        case kToStart: target = 0.0; break;
        case kFrameBack: lead->GetCurrentPosition(position); target = position - kFrameStepBackSeconds; break;
        case kSkipBack: lead->GetCurrentPosition(position); target = position - kSkipSeconds; break;
        case kSkipForward: lead->GetCurrentPosition(position); target = position + kSkipSeconds; break;
        case PlayerKeyCommand::kLongSkipBack:
            lead->GetCurrentPosition(position);
            target = std::max(0.0, position - kLongSkipSeconds);
            break;
        case PlayerKeyCommand::kLongSkipForward: {
            lead->GetCurrentPosition(position);
            double duration = position + kLongSkipSeconds;
            lead->GetDuration(duration);
            target = std::min(duration, position + kLongSkipSeconds);
            break;
        }
        case kToEnd: lead->GetDuration(position); target = position; break;
        default: return false;
        }
        // Frame back shows exactly the frame before; the skips land exactly
        // three seconds away, not on the key frame before.
        if (id != kFrameBack || !lead->StepBackOneFrame())
            lead->SetCurrentPosition(target, CDXGraph::SeekMode::Accurate);
        lead->Pause();
        break;
    }
    }
    emit playLooksChanged(false, true);
    return true;
}

void PlaybackSession::SeekTo(double seconds, int sliderPosition)
{
    if (CDXGraph* lead = Engine())
        lead->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
    // The display tick then follows the engine instead of taking the slider's
    // new place for a seek of the user's.
    LastSliderPosition = sliderPosition;
}

PlaybackSession::RouteJump PlaybackSession::SeekToRoute(const QString& recordPath, int sliderPosition)
{
    if (recordPath == m_path) {
        if (!Engine()) {
            // The recording has ended: it starts again at the place.
            m_startPosition = sliderPosition;
            return {RouteJump::StartAgain};
        }
        // As a move of the slider, but at once; the play state stays.
        Engine()->SetCurrentPosition(SecondsForSliderPosition(sliderPosition, m_durationSeconds));
        LastSliderPosition = sliderPosition;
        return {RouteJump::Seeked};
    }
    const RecordRowStore& rows = ActiveRecordRowStore();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (RecordFolder + rows.cell(row, RecordRowStore::kFileNameColumn) == recordPath) {
            m_startPosition = sliderPosition;
            return {RouteJump::OpenRow, row};
        }
    }
    return {};
}

void PlaybackSession::EndRecording()
{
    // Nothing plays any more: neither Play nor Pause looks pushed.
    emit playLooksChanged(false, false);
    m_savedPosition = 0;
    Release();
}

// ---- continuous play --------------------------------------------------------

void PlaybackSession::ToggleContinuousPlay()
{
    const bool on = !m_continuousPlay.IsOn();
    m_continuousPlay.SetOn(on);
    WriteContinuousPlay(on);
    if (!on)
        m_preparedEngine.Discard();
    emit noteRequested(PlayerText(kPlayerTextContinuousPlay) + (on ? QStringLiteral(" \u2713") : QStringLiteral(" \u2717")),
                       false);
}

bool PlaybackSession::RowPlays(int row) const
{
    const RecordRowStore& rows = ActiveRecordRowStore();
    return row >= 0 && row < rows.rowCount()
        && RecordFolder + rows.cell(row, RecordRowStore::kFileNameColumn) == CurrentRecordName;
}

int PlaybackSession::FindPlayingRow() const
{
    if (RowPlays(CurrentRecordIndex))
        return CurrentRecordIndex;
    for (int row = 0; row < ActiveRecordRowStore().rowCount(); ++row) {
        if (RowPlays(row))
            return row;
    }
    return -1;
}

int PlaybackSession::PlayingRow() const
{
    // The drive follows the recording on screen, also after the user has
    // selected another row to preview it; a list loaded anew since the start
    // no longer holds it.
    for (int row : {CurrentRecordIndex, m_playingRow}) {
        if (RowPlays(row))
            return row;
    }
    return -1;
}

void PlaybackSession::PrepareNextRecording(double currentSeconds)
{
    if (!Engine() || !m_continuousPlay.IsOn())
        return;
    const int playing = PlayingRow();
    const RecordRowStore& rows = ActiveRecordRowStore();
    if (!m_continuousPlay.ShouldPrepare(playing, rows.rowCount(), currentSeconds, m_durationSeconds, m_playbackRate))
        return;
    const int next = m_continuousPlay.NextRow(playing, rows.rowCount());
    m_preparedEngine.Prepare(RecordFolder + rows.cell(next, RecordRowStore::kFileNameColumn));
}

bool PlaybackSession::DriveContinues()
{
    if (m_continuousPlay.NextRow(PlayingRow(), ActiveRecordRowStore().rowCount()) >= 0)
        return true;
    // Nothing follows (the last row, or a list loaded anew meanwhile): an
    // engine opened for a row that will not play now is given back.
    m_preparedEngine.Discard();
    return false;
}

void PlaybackSession::AdvanceDrive()
{
    const int playing = PlayingRow();
    m_savedPosition = 0;
    LastSliderPosition = 0;
    Release();
    // Counted from the row on screen, as Next on the information panel is.
    CurrentRecordIndex = playing;
}

// ---- rate, full screen, volume, frame ---------------------------------------

void PlaybackSession::ChangePlaybackRate(int command)
{
    switch (command) {
    case PlayerKeyCommand::kFasterRate: m_playbackRate = FasterPlaybackRate(m_playbackRate); break;
    case PlayerKeyCommand::kSlowerRate: m_playbackRate = SlowerPlaybackRate(m_playbackRate); break;
    default: m_playbackRate = kNormalPlaybackRate; break;
    }
    for (const auto& engine : m_engines) {
        if (engine->PlaybackRate() != m_playbackRate)
            engine->SetPlaybackRate(m_playbackRate);
    }
    // Any speed but normal stays on screen; the return to normal shows briefly.
    emit noteRequested(PlaybackRateNote(), m_playbackRate != kNormalPlaybackRate);
}

QString PlaybackSession::PlaybackRateNote() const
{
    return PlayerText(kPlayerTextSpeed) + QLatin1Char(' ') + PlaybackRateText(m_playbackRate);
}

void PlaybackSession::SetFullScreen(bool on)
{
    m_fullScreen = on;
    if (CDXGraph* lead = Engine())
        lead->SetFullScreen(on);
}

void PlaybackSession::SetAudioVolume(long hundredthsDb)
{
    for (const auto& engine : m_engines)
        engine->SetAudioVolume(hundredthsDb);
}

bool PlaybackSession::GrabFrame(QImage& frame) const
{
    return Engine() && Engine()->GetCurrentImage(frame);
}
