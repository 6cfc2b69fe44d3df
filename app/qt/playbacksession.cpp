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
// Half a frame at 100 fps: where the last frame lies when its length is unknown.
constexpr double kLastFrameFallbackSeconds = 0.005;

// The middle of the last frame, from the length of the frame on screen: the
// end itself is past every frame and would end the recording instead.
double LastFrameSeconds(CDXGraph& lead, double durationSeconds)
{
    double start = 0.0;
    double length = 0.0;
    const double half = lead.GetShownFrame(start, length) && length > 0.0 ? length / 2 : kLastFrameFallbackSeconds;
    return std::max(0.0, durationSeconds - half);
}
}  // namespace

PlaybackSession::PlaybackSession(QObject* parent) : QObject(parent)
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
    m_handOver.Disarm();
    m_handOver.RetireNow();
    if (m_engines.empty())
        return;
    emit engineReleasing();
    m_channels.End();
    for (const auto& engine : m_engines)
        engine->Stop();
    m_engines.clear();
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
    const bool opened = !prepared.empty();
    Release();
    m_drive.Begin(m_path);
    const RecordCapture capture = m_drive.CaptureOf(m_path);
    const std::vector<CaptureChannel>& channels = capture.channels;
    const std::vector<ChannelOffset>& offsets = m_drive.OffsetsOf(capture);
    m_engines.push_back(opened ? std::move(prepared.front()) : std::make_unique<CDXGraph>());
    CDXGraph& lead = *m_engines.front();
    // The capture's camera that leads, and the first one that may follow it.
    std::size_t leadChannel = 0;
    std::size_t firstOther = 1;
    if (!opened) {
        if (!lead.Create()) {
            qCWarning(lcSession) << "no engine for" << m_path << "- the start stops here, as designed";
            return false;
        }
        // Every engine of a drive keeps the common clock: the next recording
        // is started on it, and it outlives the engine that ends.
        lead.UseCommonClock();
        // A front that does not render leaves the lead's place to the first
        // camera that does, so that what is whole of the capture plays.
        bool rendered = !frontFailed && lead.RenderFile(m_path);
        while (!rendered && ++leadChannel < channels.size())
            rendered = lead.RenderFile(channels[leadChannel].file);
        firstOther = leadChannel + 1;
        if (!rendered) {
            // Nothing renders: a duration of 0, and the first display tick
            // ends it, as the design has it; a drive goes on past it.
            leadChannel = 0;
            qCInfo(lcSession) << "could not render" << m_path << "- it ends at the first display tick";
            if (m_continuousPlay.IsOn())
                emit noteRequested(SkippedNote(m_path), false);
        }
    }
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
        const double seconds = m_startAtLastFrame ? LastFrameSeconds(lead, duration)
                                                  : std::clamp(*m_startSeconds, 0.0, std::max(*m_startSeconds, duration));
        m_startAtLastFrame = false;
        lead.SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
        lead.WaitUntilSettled(kSettleMs);
        m_startShown = SliderPositionFor(seconds, duration);
        m_startShownSeconds = seconds;
        m_startSeconds.reset();
        m_startPosition = 0;
    }

    // The row's other cameras follow the lead, their offsets counted from
    // its start; one that does not open is left out, the others play on.
    const double leadOffset = leadChannel < offsets.size() ? offsets[leadChannel].seconds : 0.0;
    auto offsetOf = [&](std::size_t i) {
        ChannelOffset offset = i < offsets.size() ? offsets[i] : ChannelOffset{};
        offset.seconds -= leadOffset;
        return offset;
    };
    std::vector<CaptureChannel> playing{channels[leadChannel]};
    std::vector<ChannelOffset> playingOffsets{offsetOf(leadChannel)};
    for (std::size_t i = firstOther; i < channels.size(); ++i) {
        std::unique_ptr<CDXGraph> camera = i < prepared.size() ? std::move(prepared[i]) : nullptr;
        if (!camera) {
            camera = std::make_unique<CDXGraph>();
            camera->SetAudioEnabled(false);
            if (camera->Create())
                camera->UseCommonClock();
            if (!camera->RenderFile(channels[i].file)) {
                qCInfo(lcSession) << "the camera" << channels[i].file << "does not play; the others do";
                continue;
            }
        }
        m_engines.push_back(std::move(camera));
        playing.push_back(channels[i]);
        playingOffsets.push_back(offsetOf(i));
    }
    std::vector<CDXGraph*> engines;
    for (const auto& engine : m_engines)
        engines.push_back(engine.get());
    m_channels.Begin(playing, playingOffsets, engines, display);
    if (!m_channels.IsActive())
        lead.SetDisplayWindow(display);
    // A drive watched full screen goes on full screen: the new engine's
    // surface takes the place of the one that went with the ended recording.
    if (m_fullScreen)
        SetFullScreen(true);
    for (const auto& engine : m_engines) {
        if (engine->PlaybackRate() != m_playbackRate)
            engine->SetPlaybackRate(m_playbackRate);
    }
    lead.SetAudioVolume(m_volumeHundredthsDb);
    lead.SetEndNotifier([this] { LeadEnded(); });
    if (m_holdPaused)
        m_channels.PauseAll();
    m_channels.Align(!m_holdPaused);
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
    m_channels.PauseAll();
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
    m_channels.Align(run);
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
            if (!m_channels.IsActive()) {
                lead->SetCurrentPosition(m_dragTargetSeconds,
                                         dragging ? CDXGraph::SeekMode::KeyFrame : CDXGraph::SeekMode::Accurate);
            } else if (dragging) {
                lead->SetCurrentPosition(m_dragTargetSeconds, CDXGraph::SeekMode::KeyFrame);
                m_channels.FollowKeyFrames(m_dragTargetSeconds);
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
    m_channels.UpdateStates();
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
        m_channels.RunInStep();
        return true;
    case kStop:
        Release();
        m_handOver.Discard();
        emit playLooksChanged(false, false);
        return true;
    case kPause:
        m_channels.PauseAll();
        break;
    case kFrameForward:
        if (lead->IsRunning())
            m_channels.PauseAll();
        // From the last frame the step goes on into the next recording of
        // the drive, paused on its first frame.
        if (ShowsLastFrame() && StepIntoNextRecording())
            break;
        lead->StepOneFrame();
        if (m_channels.IsActive())
            m_channels.Align(false);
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
            target = m_continuousPlay.IsOn() ? LastFrameSeconds(*lead, position) : position;
            break;
        default: return false;
        }
        // Frame back shows exactly the frame before; the skips land exactly
        // three seconds away, not on the key frame before. Paused first, so
        // that a running picture does not go on past the frame it lands on.
        m_channels.PauseAll();
        if (id != kFrameBack || !lead->StepBackOneFrame())
            lead->SetCurrentPosition(target, CDXGraph::SeekMode::Accurate);
        lead->Pause();
        if (m_channels.IsActive())
            m_channels.Align(false);
        break;
    }
    }
    emit playLooksChanged(false, true);
    return true;
}

void PlaybackSession::SeekAll(double seconds, bool exact)
{
    SettleHandOver();
    CDXGraph* lead = Engine();
    if (!lead)
        return;
    const CDXGraph::SeekMode mode = exact ? CDXGraph::SeekMode::Accurate : CDXGraph::SeekMode::KeyFrame;
    if (!m_channels.IsActive()) {
        lead->SetCurrentPosition(seconds, mode);
        return;
    }
    // The cameras are stopped together, moved together and started together.
    const bool running = lead->IsRunning();
    m_channels.PauseAll();
    lead->SetCurrentPosition(seconds, mode);
    m_channels.Align(running);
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
    if (const auto next = m_drive.UpNext(m_continuousPlay))
        m_handOver.Prepare(*next, PlayingEngines(), m_playbackRate, m_volumeHundredthsDb);
}

std::vector<CDXGraph*> PlaybackSession::PlayingEngines() const
{
    std::vector<CDXGraph*> engines;
    for (const auto& engine : m_engines)
        engines.push_back(engine.get());
    return engines;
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
    if (state != HandOver::State::Ready || !m_handOver.Arm(PlayingEngines(), m_durationSeconds))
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

bool PlaybackSession::ShowsLastFrame() const
{
    CDXGraph* lead = Engine();
    double start = 0.0;
    double length = 0.0;
    double position = 0.0;
    if (!lead || !(m_durationSeconds > 0.0))
        return false;
    if (lead->GetCurrentPosition(position) && position >= m_durationSeconds)
        return true;
    // Within a millisecond: the file's duration rounds the last frame's end.
    return lead->GetShownFrame(start, length) && start + length >= m_durationSeconds - 0.001;
}

bool PlaybackSession::ShowsFirstFrame() const
{
    double start = 0.0;
    double length = 0.0;
    CDXGraph* lead = Engine();
    // Within a millisecond, or before the middle of the first frame.
    return lead && lead->GetShownFrame(start, length) && (start <= 0.001 || start < length / 2);
}

bool PlaybackSession::StepIntoNextRecording()
{
    const auto next = m_drive.UpNext(m_continuousPlay);
    if (!next)
        return false;
    m_handOver.Disarm();
    m_handOver.Prepare(*next, PlayingEngines(), m_playbackRate, m_volumeHundredthsDb);
    if (m_handOver.Path() != next->path || m_handOver.Channels().size() != std::size_t(std::max(1, m_channels.Count())))
        return false;
    return CompleteHandOver();
}

bool PlaybackSession::CompleteHandOver()
{
    const bool armed = m_handOver.CurrentState() == HandOver::State::Armed;
    const QString path = m_handOver.Path();
    const std::vector<CaptureChannel> channels = m_handOver.Channels();
    const auto next = m_drive.IsUpNext(m_continuousPlay, path) ? m_drive.UpNext(m_continuousPlay) : std::nullopt;
    if (m_engines.empty() || !next || channels.size() != m_engines.size()) {
        m_handOver.Disarm();
        return false;
    }
    std::vector<std::unique_ptr<CDXGraph>> engines = m_handOver.Take(path);
    if (engines.empty())
        return false;
    if (engines.size() != m_engines.size()
        || std::any_of(engines.begin(), engines.end(), [](const auto& engine) { return !engine; })) {
        // A camera that did not open: the recording starts afresh instead.
        return false;
    }
    // Each camera's picture stays where it is; only the engine behind it changes.
    std::vector<CDXGraph*> raw;
    for (std::size_t i = 0; i < engines.size(); ++i) {
        engines[i]->TakeSurfaceOf(*m_engines[i]);
        raw.push_back(engines[i].get());
    }
    // The ended engines go a moment later, not while the next one's first
    // frames are due.
    m_handOver.Retire(std::move(m_engines));
    m_engines = std::move(engines);
    m_channels.HandOver(channels, m_drive.OffsetsOf(next->capture), raw);
    CDXGraph& now = *m_engines.front();
    now.KeepOwnTime();
    now.SetEndNotifier([this] { LeadEnded(); });
    if (!armed && m_channels.IsActive())
        m_channels.Align(false);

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
    return {RouteJump::OpenRow, at.row};
}

PlaybackSession::RouteJump PlaybackSession::StepBackAcross()
{
    if (!m_continuousPlay.IsOn() || DriveIndex() <= 0 || !ShowsFirstFrame())
        return {};
    const DrivePlayback::Landing previous = m_drive.Previous();
    if (previous.row < 0)
        return {};
    SettleHandOver();
    m_channels.PauseAll();
    m_startSeconds.reset();
    m_startPosition = 0;
    m_startAtLastFrame = true;
    m_startPausedPath = previous.path;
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
    m_channels.PauseAll();
    const double seconds = LastFrameSeconds(*lead, m_durationSeconds);
    lead->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
    lead->WaitUntilSettled(kSettleMs);
    m_channels.Align(false);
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
    // The cameras change speed together: stopped, each at its new rate, and
    // started again in step.
    const bool running = IsRunning();
    if (m_channels.IsActive())
        m_channels.PauseAll();
    for (const auto& engine : m_engines) {
        if (engine->PlaybackRate() != m_playbackRate)
            engine->SetPlaybackRate(m_playbackRate);
    }
    if (m_channels.IsActive())
        m_channels.Align(running);
    m_handOver.SetPlaybackRate(m_playbackRate);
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
    if (m_channels.Deck())
        m_channels.SetFullScreen(on);
    else if (CDXGraph* lead = Engine())
        lead->SetFullScreen(on);
}

QWidget* PlaybackSession::FullScreenPicture() const
{
    if (ChannelDeck* deck = m_channels.Deck())
        return deck;
    return Engine() ? Engine()->SurfaceWidget() : nullptr;
}

CDXGraph* PlaybackSession::ChannelEngine(int channel) const
{
    return channel >= 0 && channel < int(m_engines.size()) ? m_engines[std::size_t(channel)].get() : nullptr;
}

bool PlaybackSession::ClickOnPicture(QPointF areaPoint, QSize areaSize)
{
    return m_channels.ClickAt(areaPoint, areaSize);
}

void PlaybackSession::SetAudioVolume(long hundredthsDb)
{
    m_volumeHundredthsDb = hundredthsDb;
    // Only the lead sounds; the next recording's lead sounds as loud.
    for (const auto& engine : m_engines)
        engine->SetAudioVolume(hundredthsDb);
    m_handOver.SetAudioVolume(hundredthsDb);
}

bool PlaybackSession::HoldStill(bool always)
{
    const bool running = IsRunning();
    if (running && (always || m_channels.IsActive()))
        m_channels.PauseAll();
    return running && (always || m_channels.IsActive());
}

void PlaybackSession::ResumeAfterStill(bool wasRunning)
{
    if (wasRunning)
        m_channels.RunInStep();
}

std::vector<std::pair<QString, QImage>> PlaybackSession::CameraFrames() const
{
    std::vector<std::pair<QString, QImage>> frames;
    if (m_channels.IsActive()) {
        for (const ChannelGroup::NamedFrame& camera : m_channels.NativeFrames())
            frames.emplace_back(camera.word, camera.frame);
    } else if (QImage frame; Engine() && Engine()->GetCurrentImage(frame)) {
        frames.emplace_back(ChannelRoleWord(ChannelRole::Front), frame);
    }
    return frames;
}

bool PlaybackSession::GrabFrame(QImage& frame) const
{
    if (m_channels.IsActive()) {
        const QImage composed = m_channels.Composed();
        if (!composed.isNull()) {
            frame = composed;
            return true;
        }
    }
    return Engine() && Engine()->GetShownImage(frame);
}
