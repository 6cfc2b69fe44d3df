#include "playbacksession.h"

#include "appstate.h"
#include "captureclock.h"
#include "cdxgraph.h"
#include "channeldeck.h"
#include "channelname.h"
#include "keytable.h"
#include "missingplugin.h"
#include "playbackrate.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "positionmath.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"

#include <QFileInfo>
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
// How long a seek at a start may take to land.
constexpr int kSettleMs = 3000;

}  // namespace

PlaybackSession::PlaybackSession(QObject* parent) : PlaybackSession(EngineFactory(), parent) {}

PlaybackSession::PlaybackSession(EngineFactory factory, QObject* parent)
    : QObject(parent), m_capture(factory), m_handOver(HandOver::Policy(), factory)
{
    m_drive.SetChangedCallback([this](bool driveChanged) { emit nowPlayingChanged(driveChanged); });
}

PlaybackSession::~PlaybackSession()
{
    Release();
    m_handOver.Discard();
}

double PlaybackSession::KnownDurationSeconds() const
{
    double duration = m_durationSeconds;
    if (duration <= 0.0 && Engine())
        Engine()->GetDuration(duration);
    return duration;
}

void PlaybackSession::Release()
{
    m_handOver.Disarm();
    m_handOver.RetireNow();
    if (!m_capture.HasEngine())
        return;
    emit engineReleasing();
    m_capture.Release();
}

bool PlaybackSession::Start(QWidget* display)
{
    m_ended = false;
    // A front that could not be opened ahead is not tried again: a damaged
    // file would hold the picture for the whole of its preroll time.
    const bool frontFailed = m_handOver.HasFailed(m_path);
    // In a continuous drive the recording may wait opened and paused already,
    // with its other cameras.
    std::vector<std::unique_ptr<CDXGraph>> prepared = m_handOver.Take(m_path);
    Release();
    m_drive.Begin(m_path, std::exchange(m_jumpedTo, false));
    const RecordCapture capture = m_drive.CaptureOf(m_path);
    bool rendered = true;
    if (!m_capture.OpenLead(capture, prepared, frontFailed, rendered)) {
        qCWarning(lcSession) << "no engine for" << m_path << "- the start stops here, as designed";
        return false;
    }
    if (!rendered) {
        // Nothing renders: a duration of 0, and the first display tick ends
        // it, as the design has it; a drive goes on past it.
        qCInfo(lcSession) << "could not render" << m_path << "- it ends at the first display tick";
        if (m_continuousPlay.IsOn())
            emit noteRequested(SkippedNote(m_path), false);
    }
    CDXGraph& lead = *m_capture.Lead();
    ReportMissingDecoder();
    // Opened at a moment of the drive: that frame is the first one shown;
    // the start tick only puts the slider there.
    m_startShown = -1;
    m_holdPaused = !m_startPausedPath.isEmpty() && m_startPausedPath == m_path;
    m_startPausedPath.clear();
    if (m_startSeconds || m_startAtLastFrame) {
        // Prerolled first: before it the duration may read 0, which held the moment at the start.
        lead.WaitUntilSettled(kSettleMs);
        double duration = 0.0;
        lead.GetDuration(duration);
        const double seconds = m_startAtLastFrame ? m_capture.LastFrameSeconds(duration)
                                                  : std::clamp(*m_startSeconds, 0.0, std::max(*m_startSeconds, duration));
        m_startAtLastFrame = false;
        lead.SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
        lead.WaitUntilSettled(kSettleMs);
        m_startShown = SliderPositionFor(seconds, duration);
        m_startShownSeconds = seconds;
        m_startSeconds.reset();
        m_startPosition = 0;
    }
    m_capture.OpenOthers(capture, m_drive.OffsetsOf(capture), prepared, display, m_playbackRate);
    lead.SetEndNotifier([this] { LeadEnded(); });
    if (m_holdPaused)
        m_capture.Channels().PauseAll();
    m_capture.Channels().Align(!m_holdPaused);
    emit playLooksChanged(!m_holdPaused, m_holdPaused);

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
    m_capture.Channels().PauseAll();
    int shown = -1;
    if (m_startShown >= 0) {
        // The start has landed there already (and may have played on), unless its seek came
        // before the preroll and it still stands before the moment.
        if (double at = 0.0; lead->GetCurrentPosition(at) && at + 0.1 < m_startShownSeconds) {
            lead->SetCurrentPosition(m_startShownSeconds, CDXGraph::SeekMode::Accurate);
            lead->WaitUntilSettled(kSettleMs);
        }
        shown = m_startShown;
        LastSliderPosition = shown;
        m_startShown = -1;
    } else if (m_startPosition > 0) {
        LastSliderPosition = m_startPosition;
        shown = m_startPosition;
        lead->SetCurrentPosition(SecondsForSliderPosition(m_startPosition, m_durationSeconds),
                                 CDXGraph::SeekMode::Accurate);
        m_startPosition = 0;
    } else if (m_savedPosition > 0) {
        LastSliderPosition = m_savedPosition;
        lead->SetCurrentPosition(m_savedPosition * m_durationSeconds / 1000.0, CDXGraph::SeekMode::Accurate);
    }
    // Running again (the looks say playing, as the play command's do),
    // unless it was opened from a paused recording.
    const bool run = !std::exchange(m_holdPaused, false);
    m_capture.Channels().Align(run);
    emit playLooksChanged(run, !run);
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
            SeekAll(m_dragTargetSeconds, true);
    }
    if (v != LastSliderPosition) {
        tick.seeked = true;
        LastSliderPosition = v;
        SettleHandOver();
        lead = Engine();
        if (lead) {
            // Key frames keep a drag quick; a click, a key or the drag's end
            // lands exactly. A seek keeps a running engine running.
            m_dragTargetSeconds = SecondsForSliderPosition(v, m_durationSeconds);
            if (!m_capture.Channels().IsActive()) {
                lead->SetCurrentPosition(m_dragTargetSeconds,
                                         dragging ? CDXGraph::SeekMode::KeyFrame : CDXGraph::SeekMode::Accurate);
            } else if (dragging) {
                lead->SetCurrentPosition(m_dragTargetSeconds, CDXGraph::SeekMode::KeyFrame);
                m_capture.Channels().FollowKeyFrames(m_dragTargetSeconds);
            } else {
                SeekAll(m_dragTargetSeconds, true);
            }
            m_dragSeekInexact = dragging;
            if (lead->IsRunning())
                emit playLooksChanged(true, false);
        }
        return tick;
    }
    tick.currentSeconds = CurrentSeconds();
    if (lead && m_durationSeconds == tick.currentSeconds) {
        // The next recording has started on the lead's clock already: the
        // session only follows it.
        if (m_handOver.CurrentState() == HandOver::State::Armed && CompleteHandOver()) {
            tick.currentSeconds = CurrentSeconds();
            tick.durationSeconds = m_durationSeconds;
            return tick;
        }
        tick.ended = true;
        return tick;
    }
    m_capture.Channels().UpdateStates();
    PrepareNextRecording(tick.currentSeconds);
    ArmHandOver();
    const int p = SliderPositionFor(tick.currentSeconds, m_durationSeconds);
    if (p != v) {
        tick.sliderPosition = p;
        LastSliderPosition = p;
    }
    return tick;
}

bool PlaybackSession::Transport(int id)
{
    if (id != kPlay)
        SettleHandOver();
    CDXGraph* lead = Engine();
    if (!lead)
        return false;
    switch (id) {
    case kPlay:
        emit playLooksChanged(true, false);
        m_capture.Channels().RunInStep();
        return true;
    case kStop:
        Release();
        m_handOver.Discard();
        emit playLooksChanged(false, false);
        return true;
    case kPause:
        m_capture.Channels().PauseAll();
        break;
    case kFrameForward:
        if (lead->IsRunning())
            m_capture.Channels().PauseAll();
        // From the last frame the step goes on into the next recording of
        // the drive, paused on its first frame.
        if (m_capture.ShowsLastFrame(m_durationSeconds) && StepIntoNextRecording())
            break;
        lead->StepOneFrame();
        if (m_capture.Channels().IsActive())
            m_capture.Channels().Align(false);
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
        case kToEnd:
            lead->GetDuration(position);
            // In a continuous drive the end would go on into the next
            // recording: End stays on this one's last frame.
            target = m_continuousPlay.IsOn() ? m_capture.LastFrameSeconds(position) : position;
            break;
        default: return false;
        }
        // Frame back shows exactly the frame before; the skips land exactly
        // three seconds away, not on the key frame before. Paused first, so
        // that a running picture does not go on past the frame it lands on.
        m_capture.Channels().PauseAll();
        if (id != kFrameBack || !lead->StepBackOneFrame())
            lead->SetCurrentPosition(target, CDXGraph::SeekMode::Accurate);
        lead->Pause();
        if (m_capture.Channels().IsActive())
            m_capture.Channels().Align(false);
        break;
    }
    }
    emit playLooksChanged(false, true);
    return true;
}

void PlaybackSession::SeekAll(double seconds, bool exact)
{
    SettleHandOver();
    m_capture.SeekAll(seconds, exact);
}

void PlaybackSession::SeekTo(double seconds, int sliderPosition)
{
    SeekAll(seconds, true);
    // The display tick then follows the engine instead of taking the slider's
    // new place for a seek of the user's.
    LastSliderPosition = sliderPosition;
}

PlaybackSession::RouteJump PlaybackSession::SeekToRoute(const QString& recordPath, int sliderPosition)
{
    SettleHandOver();
    if (recordPath == m_path) {
        if (!Engine()) {
            // The recording has ended: it starts again at the place.
            m_startPosition = sliderPosition;
            m_startSeconds.reset();
            return {RouteJump::StartAgain};
        }
        // As a move of the slider, but at once; the play state stays.
        SeekAll(SecondsForSliderPosition(sliderPosition, m_durationSeconds), false);
        LastSliderPosition = sliderPosition;
        return {RouteJump::Seeked};
    }
    const int row = m_drive.RowOf(recordPath);
    if (row < 0)
        return {};
    m_startPosition = sliderPosition;
    m_startSeconds.reset();
    KeepPlayState(recordPath);
    m_jumpedTo = true;
    return {RouteJump::OpenRow, row};
}

void PlaybackSession::EndRecording()
{
    // Nothing plays any more: neither Play nor Pause looks pushed.
    emit playLooksChanged(false, false);
    m_savedPosition = 0;
    Release();
    m_ended = true;
}

// ---- continuous play --------------------------------------------------------

void PlaybackSession::ToggleContinuousPlay()
{
    const bool on = !m_continuousPlay.IsOn();
    SettleHandOver();
    m_continuousPlay.SetOn(on);
    WriteContinuousPlay(on);
    if (!on)
        m_handOver.Discard();
    emit noteRequested(PlayerText(kPlayerTextContinuousPlay) + (on ? QStringLiteral(" \u2713") : QStringLiteral(" \u2717")),
                       false);
}

int PlaybackSession::PlayingRow() const
{
    return m_drive.Row();
}

void PlaybackSession::PrepareNextRecording(double currentSeconds)
{
    if (!Engine()
        || !m_drive.ShouldPrepareNext(m_continuousPlay, currentSeconds, m_durationSeconds, m_playbackRate,
                                      m_handOver.HandOverPolicy().openAheadSeconds))
        return;
    // What waits (or failed, and is tried once) is still next: nothing to ask.
    if (m_handOver.CurrentState() != HandOver::State::Idle && m_drive.IsUpNext(m_continuousPlay, m_handOver.Path()))
        return;
    if (const auto next = m_drive.UpNext(m_continuousPlay))
        m_handOver.Prepare(*next, m_capture.Engines(), m_playbackRate, m_volumeHundredthsDb);
}

bool PlaybackSession::DriveContinues()
{
    // A next recording that cannot play is passed over; when nothing
    // follows it the drive ends here.
    const bool passOver = NextIsUnplayable();
    if (m_drive.NextRow(m_continuousPlay, passOver ? 1 : 0) >= 0)
        return true;
    if (passOver)
        emit noteRequested(SkippedNote(m_handOver.Path()), false);
    // Nothing follows (the last row, or a list loaded anew meanwhile): an
    // engine opened for a row that will not play now is given back.
    m_handOver.Discard();
    return false;
}

void PlaybackSession::AdvanceDrive()
{
    m_savedPosition = 0;
    LastSliderPosition = 0;
    const bool passOver = NextIsUnplayable();
    const QString next = m_handOver.Path();
    Release();
    // Counted from the row on screen, as Next on the information panel is.
    m_drive.MakePlayingRowCurrent();
    if (!passOver)
        return;
    // Its file vanished or did not open ahead, and no other camera of it
    // plays: it is passed at once, with a word, instead of opened again.
    m_drive.PassOverNext(m_continuousPlay);
    m_handOver.Discard();
    emit noteRequested(SkippedNote(next), false);
}

bool PlaybackSession::NextIsUnplayable() const
{
    const QString path = m_handOver.Path();
    // A capture whose other cameras are whole plays them (Start).
    return m_handOver.HasFailed(path) && m_drive.IsUpNext(m_continuousPlay, path)
        && m_drive.CaptureOf(path).channels.size() <= 1;
}

QString PlaybackSession::SkippedNote(const QString& path)
{
    return PlayerText(kPlayerTextSkippedRecording).arg(QFileInfo(path).fileName());
}

// ---- the hand-over without a seam -------------------------------------------

void PlaybackSession::ArmHandOver()
{
    const HandOver::State state = m_handOver.CurrentState();
    if (state == HandOver::State::Idle)
        return;
    // A list loaded anew since, or a drive switched off: what waits is not next.
    if (!m_drive.IsUpNext(m_continuousPlay, m_handOver.Path())) {
        m_handOver.Discard();
        return;
    }
    if (state != HandOver::State::Ready || !m_handOver.Arm(m_capture.Engines(), m_durationSeconds))
        return;
    // Should the end's message be slow, the session still follows at the
    // next display tick.
    qCDebug(lcSession) << "the next recording starts on the lead's clock at its end:" << m_handOver.Path();
}

void PlaybackSession::SettleHandOver()
{
    if (m_handOver.CurrentState() != HandOver::State::Armed)
        return;
    // A start already under way is gone through with; one still ahead is
    // called off, and armed again by a display tick once the lead runs.
    double seconds = 0.0;
    CDXGraph* lead = Engine();
    if (lead && lead->GetCurrentPosition(seconds) && seconds >= m_durationSeconds && CompleteHandOver())
        return;
    m_handOver.Disarm();
}

void PlaybackSession::LeadEnded()
{
    if (m_handOver.CurrentState() == HandOver::State::Armed)
        CompleteHandOver();
}

bool PlaybackSession::StepIntoNextRecording()
{
    const auto next = m_drive.UpNext(m_continuousPlay);
    if (!next)
        return false;
    m_handOver.Disarm();
    m_handOver.Prepare(*next, m_capture.Engines(), m_playbackRate, m_volumeHundredthsDb);
    if (m_handOver.Path() != next->path || m_handOver.Channels().size() != std::size_t(std::max(1, m_capture.Channels().Count())))
        return false;
    return CompleteHandOver();
}

bool PlaybackSession::CompleteHandOver()
{
    const bool armed = m_handOver.CurrentState() == HandOver::State::Armed;
    const QString path = m_handOver.Path();
    const std::vector<CaptureChannel> channels = m_handOver.Channels();
    const auto next = m_drive.IsUpNext(m_continuousPlay, path)
                          ? std::optional<DrivePlayback::NextCapture>(m_handOver.Next())
                          : std::nullopt;
    const std::size_t cameras = m_capture.Engines().size();
    if (cameras == 0 || !next || channels.size() != cameras) {
        m_handOver.Disarm();
        return false;
    }
    std::vector<std::unique_ptr<CDXGraph>> engines = m_handOver.Take(path);
    if (engines.empty())
        return false;
    if (engines.size() != cameras
        || std::any_of(engines.begin(), engines.end(), [](const auto& engine) { return !engine; })) {
        // A camera that did not open: the recording starts afresh instead.
        return false;
    }
    // The ended engines go a moment later, not while the next one's first
    // frames are due.
    m_handOver.Retire(m_capture.TakeOver(std::move(engines), channels, next->offsets, armed));
    CDXGraph& now = *m_capture.Lead();
    now.SetEndNotifier([this] { LeadEnded(); });

    m_path = path;
    m_drive.HandOver(*next);
    m_savedPosition = 0;
    m_startPosition = 0;
    LastSliderPosition = 0;
    long width = 0;
    long height = 0;
    now.GetVideoSize(width, height);
    m_videoSize = QSize(int(width), int(height));
    m_durationSeconds = 0.0;
    now.GetDuration(m_durationSeconds);
    qCDebug(lcSession) << "handed over to" << path << (armed ? "on the clock" : "paused");
    emit recordingHandedOver();
    return true;
}

// ---- the drive -----------------------------------------------------------------

RecordCapture PlaybackSession::CaptureOf(const QString& path) const
{
    return m_drive.CaptureOf(path);
}

int PlaybackSession::DriveIndex() const
{
    return m_path.isEmpty() ? -1 : m_drive.Index();
}

double PlaybackSession::DriveSeconds() const
{
    return m_drive.DriveSeconds(m_ended ? KnownDurationSeconds() : CurrentSeconds());
}

PlaybackSession::RouteJump PlaybackSession::SeekDrive(double driveSeconds)
{
    SettleHandOver();
    const DrivePlayback::Landing at = m_drive.LandAt(driveSeconds);
    if (at.index < 0)
        return {};
    if (at.playing) {
        if (!Engine()) {
            m_startSeconds = at.seconds;
            return {RouteJump::StartAgain};
        }
        SeekAll(at.seconds, true);
        LastSliderPosition = SliderPositionFor(at.seconds, m_durationSeconds);
        return {RouteJump::Seeked};
    }
    // Another recording of the drive starts there, every camera with it.
    if (at.row < 0)
        return {};
    m_startSeconds = at.seconds;
    KeepPlayState(at.path);
    m_jumpedTo = true;
    return {RouteJump::OpenRow, at.row};
}

PlaybackSession::RouteJump PlaybackSession::StepBackAcross()
{
    if (!m_continuousPlay.IsOn() || DriveIndex() <= 0 || !m_capture.ShowsFirstFrame())
        return {};
    const DrivePlayback::Landing previous = m_drive.Previous();
    if (previous.row < 0)
        return {};
    SettleHandOver();
    m_capture.Channels().PauseAll();
    m_startSeconds.reset();
    m_startPosition = 0;
    m_startAtLastFrame = true;
    m_startPausedPath = previous.path;
    m_jumpedTo = true;
    return {RouteJump::OpenRow, previous.row};
}

void PlaybackSession::KeepPlayState(const QString& path)
{
    if (Engine() && !IsRunning())
        m_startPausedPath = path;
    else
        m_startPausedPath.clear();
}

int PlaybackSession::HoldLastFrame()
{
    CDXGraph* lead = Engine();
    if (!lead || !(m_durationSeconds > 0.0))
        return -1;
    m_handOver.Disarm();
    m_capture.Channels().PauseAll();
    const double seconds = m_capture.LastFrameSeconds(m_durationSeconds);
    lead->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
    lead->WaitUntilSettled(kSettleMs);
    m_capture.Channels().Align(false);
    emit playLooksChanged(false, true);
    LastSliderPosition = SliderPositionFor(seconds, m_durationSeconds);
    return LastSliderPosition;
}

// ---- rate, full screen, volume, frame ---------------------------------------

void PlaybackSession::ChangePlaybackRate(int command)
{
    SettleHandOver();
    switch (command) {
    case PlayerKeyCommand::kFasterRate: m_playbackRate = FasterPlaybackRate(m_playbackRate); break;
    case PlayerKeyCommand::kSlowerRate: m_playbackRate = SlowerPlaybackRate(m_playbackRate); break;
    default: m_playbackRate = kNormalPlaybackRate; break;
    }
    m_capture.SetPlaybackRate(m_playbackRate);
    m_handOver.SetPlaybackRate(m_playbackRate);
    // Any speed but normal stays on screen; the return to normal shows briefly.
    emit noteRequested(PlaybackRateNote(), m_playbackRate != kNormalPlaybackRate);
}

QString PlaybackSession::PlaybackRateNote() const
{
    return PlayerText(kPlayerTextSpeed) + QLatin1Char(' ') + PlaybackRateText(m_playbackRate);
}

void PlaybackSession::SetAudioVolume(long hundredthsDb)
{
    m_volumeHundredthsDb = hundredthsDb;
    // Only the lead sounds; the next recording's lead sounds as loud.
    m_capture.SetAudioVolume(hundredthsDb);
    m_handOver.SetAudioVolume(hundredthsDb);
}
