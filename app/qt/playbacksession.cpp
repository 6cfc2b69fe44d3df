#include "playbacksession.h"

#include "appstate.h"
#include "cdxgraph.h"
#include "missingplugin.h"
#include "playbackrate.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "positionmath.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "kestrel.app.session")

using namespace PlayerId;

namespace {
QString skippedNote(const QString& path)
{
    return PlayerText(kPlayerTextSkippedRecording).arg(QFileInfo(path).fileName());
}
}  // namespace

PlaybackSession::PlaybackSession(QObject* parent) : PlaybackSession(EngineFactory(), parent) {}

PlaybackSession::PlaybackSession(EngineFactory factory, QObject* parent)
    : QObject(parent), m_capture(factory), m_pictures(m_capture), m_handOver(HandOver::Policy(), factory)
{
    m_drive.SetChangedCallback([this](bool driveChanged) { emit nowPlayingChanged(driveChanged); });
    m_handOver.Serve(m_drive, m_capture, m_continuousPlay);
    connect(&m_handOver, &HandOver::handedOver, this, &PlaybackSession::adoptHandedOver);
    connect(&m_handOver, &HandOver::skipped, this,
            [this](const QString& path) { emit noteRequested(skippedNote(path), false); });
}

PlaybackSession::~PlaybackSession()
{
    Release();
    m_handOver.Discard();
}

double PlaybackSession::DurationSeconds() const
{
    return m_durationSeconds > 0.0 ? m_durationSeconds : m_capture.DurationSeconds();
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
    m_drive.Begin(m_path, m_start.TakeJumped());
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
            emit noteRequested(skippedNote(m_path), false);
    }
    reportMissingDecoder();
    const bool paused = m_start.Begin(m_path);
    // Opened at a moment of the drive: that frame is the first one shown;
    // the start tick only puts the slider there.
    if (m_start.LandsAtMoment())
        m_start.Landed(m_capture.LandLead(m_start.Moment()), m_capture.DurationSeconds());
    m_capture.OpenOthers(capture, m_drive.OffsetsOf(capture), prepared, display, m_playbackRate);
    m_handOver.WatchLeadEnd();
    if (paused)
        m_capture.Pause();
    m_capture.Channels().Align(!paused);
    emit playLooksChanged(!paused, paused);
    m_durationSeconds = m_capture.DurationSeconds();
    return true;
}

void PlaybackSession::reportMissingDecoder()
{
    // Told once per missing part, with the package that brings it.
    const CDXGraph::MissingPlugin missing = m_capture.Lead()->MissingDecoder();
    if (missing.IsEmpty() || !FirstReportOfMissingPlugin(missing.detail))
        return;
    emit decoderMissing(PlayerText(kPlayerTextMissingDecoder)
                            .arg(missing.description, DebianPackageForMissingPlugin(missing.detail)));
}

int PlaybackSession::RestorePosition()
{
    if (!HasEngine())
        return -1;
    m_capture.Pause();
    const StartPoint::Restore at = m_start.TakeRestore(m_durationSeconds);
    if (at.seconds) {
        // A start that landed at its moment already (and may have played on)
        // moves only when its seek came before the preroll.
        LastSliderPosition = at.lastSliderPosition;
        m_capture.SeekLead(*at.seconds, at.onlyWhenShort);
    }
    // Running again (the looks say playing, as the play command's do),
    // unless it was opened from a paused recording.
    m_capture.Channels().Align(at.run);
    emit playLooksChanged(at.run, !at.run);
    return at.shown;
}

PlaybackSession::Tick PlaybackSession::FollowSlider(int v, bool dragging)
{
    Tick tick;
    tick.durationSeconds = m_durationSeconds;
    // A drag that ended where its last key-frame seek left the picture: land
    // exactly where the thumb was let go.
    if (m_capture.DragEndedInexact(dragging) && v == LastSliderPosition) {
        m_handOver.Settle(m_durationSeconds);
        m_capture.LandDrag();
    }
    if (v != LastSliderPosition) {
        tick.seeked = true;
        LastSliderPosition = v;
        m_handOver.Settle(m_durationSeconds);
        m_capture.SeekFromSlider(SecondsForSliderPosition(v, m_durationSeconds), dragging);
        if (IsRunning())
            emit playLooksChanged(true, false);
        return tick;
    }
    tick.currentSeconds = CurrentSeconds();
    if (HasEngine() && m_durationSeconds == tick.currentSeconds) {
        // The next recording has started on the lead's clock already: the
        // session only follows it.
        if (m_handOver.CurrentState() == HandOver::State::Armed && m_handOver.Complete()) {
            tick.currentSeconds = CurrentSeconds();
            tick.durationSeconds = m_durationSeconds;
            return tick;
        }
        tick.ended = true;
        return tick;
    }
    m_capture.Channels().UpdateStates();
    m_handOver.Follow(tick.currentSeconds, m_durationSeconds);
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
        m_handOver.Settle(m_durationSeconds);
    if (!HasEngine())
        return false;
    switch (id) {
    case kPlay:
        emit playLooksChanged(true, false);
        m_capture.Run();
        return true;
    case kStop:
        Release();
        m_handOver.Discard();
        emit playLooksChanged(false, false);
        return true;
    case kPause: m_capture.Pause(); break;
    case kFrameForward:
        if (IsRunning())
            m_capture.Pause();
        // From the last frame the step goes on into the next recording of
        // the drive, paused on its first frame.
        if (!m_capture.ShowsLastFrame(m_durationSeconds) || !m_handOver.StepInto())
            m_capture.StepForward();
        break;
    default:
        if (!m_capture.SeekCommand(id, m_continuousPlay.IsOn()))
            return false;
    }
    emit playLooksChanged(false, true);
    return true;
}

void PlaybackSession::seekAll(double seconds, bool exact)
{
    m_handOver.Settle(m_durationSeconds);
    m_capture.SeekAll(seconds, exact);
}

void PlaybackSession::SeekTo(double seconds, int sliderPosition)
{
    seekAll(seconds, true);
    // The display tick then follows the engine instead of taking the slider's
    // new place for a seek of the user's.
    LastSliderPosition = sliderPosition;
}

PlaybackSession::RouteJump PlaybackSession::SeekToRoute(const QString& recordPath, int sliderPosition)
{
    m_handOver.Settle(m_durationSeconds);
    if (recordPath == m_path) {
        if (!HasEngine()) {
            // The recording has ended: it starts again at the place.
            m_start.AtSliderPosition(sliderPosition);
            return {RouteJump::StartAgain};
        }
        // As a move of the slider, but at once; the play state stays.
        seekAll(SecondsForSliderPosition(sliderPosition, m_durationSeconds), false);
        LastSliderPosition = sliderPosition;
        return {RouteJump::Seeked};
    }
    const int row = m_drive.RowOf(recordPath);
    if (row < 0)
        return {};
    m_start.AtSliderPosition(sliderPosition);
    // A recording opened elsewhere in the drive starts as the playing one
    // stood: paused stays paused.
    m_start.JumpTo(recordPath, HasEngine() && !IsRunning());
    return {RouteJump::OpenRow, row};
}

void PlaybackSession::EndRecording()
{
    // Nothing plays any more: neither Play nor Pause looks pushed.
    emit playLooksChanged(false, false);
    m_start.SetSaved(0);
    Release();
    m_ended = true;
}

// ---- continuous play --------------------------------------------------------

void PlaybackSession::ToggleContinuousPlay()
{
    const bool on = !m_continuousPlay.IsOn();
    m_handOver.Settle(m_durationSeconds);
    m_continuousPlay.SetOn(on);
    WriteContinuousPlay(on);
    if (!on)
        m_handOver.Discard();
    emit noteRequested(PlayerText(kPlayerTextContinuousPlay) + (on ? QStringLiteral(" \u2713") : QStringLiteral(" \u2717")),
                       false);
}

bool PlaybackSession::DriveContinues()
{
    return m_handOver.Continues();
}

void PlaybackSession::AdvanceDrive()
{
    m_start.SetSaved(0);
    LastSliderPosition = 0;
    Release();
    m_handOver.Advance();
}

void PlaybackSession::adoptHandedOver(const DrivePlayback::NextCapture& next)
{
    m_path = next.path;
    m_drive.HandOver(next);
    m_start.HandedOver();
    LastSliderPosition = 0;
    m_durationSeconds = m_capture.DurationSeconds();
    emit recordingHandedOver();
}

// ---- the drive -----------------------------------------------------------------

double PlaybackSession::DriveSeconds() const
{
    return m_drive.DriveSeconds(m_ended ? DurationSeconds() : CurrentSeconds());
}

PlaybackSession::RouteJump PlaybackSession::SeekDrive(double driveSeconds)
{
    m_handOver.Settle(m_durationSeconds);
    const DrivePlayback::Landing at = m_drive.LandAt(driveSeconds);
    if (at.index < 0)
        return {};
    if (at.playing) {
        if (!HasEngine()) {
            m_start.AtSeconds(at.seconds);
            return {RouteJump::StartAgain};
        }
        seekAll(at.seconds, true);
        LastSliderPosition = SliderPositionFor(at.seconds, m_durationSeconds);
        return {RouteJump::Seeked};
    }
    // Another recording of the drive starts there, every camera with it.
    if (at.row < 0)
        return {};
    m_start.AtSeconds(at.seconds);
    m_start.JumpTo(at.path, HasEngine() && !IsRunning());
    return {RouteJump::OpenRow, at.row};
}

PlaybackSession::RouteJump PlaybackSession::StepBackAcross()
{
    if (!m_continuousPlay.IsOn() || DriveIndex() <= 0 || !m_capture.ShowsFirstFrame())
        return {};
    const DrivePlayback::Landing previous = m_drive.Previous();
    if (previous.row < 0)
        return {};
    m_handOver.Settle(m_durationSeconds);
    m_capture.Pause();
    m_start.AtLastFrame();
    m_start.JumpTo(previous.path, true);
    return {RouteJump::OpenRow, previous.row};
}

int PlaybackSession::HoldLastFrame()
{
    if (!HasEngine() || !(m_durationSeconds > 0.0))
        return -1;
    m_handOver.Disarm();
    const std::optional<double> seconds = m_capture.HoldLastFrame(m_durationSeconds);
    emit playLooksChanged(false, true);
    LastSliderPosition = SliderPositionFor(seconds.value_or(0.0), m_durationSeconds);
    return LastSliderPosition;
}

// ---- rate, full screen, volume, frame ---------------------------------------

void PlaybackSession::ChangePlaybackRate(int command)
{
    m_handOver.Settle(m_durationSeconds);
    m_playbackRate = PlaybackRateAfter(command, m_playbackRate);
    m_capture.SetPlaybackRate(m_playbackRate);
    m_handOver.SetPlaybackRate(m_playbackRate);
    // Any speed but normal stays on screen; the return to normal shows briefly.
    emit noteRequested(PlaybackRateNote(m_playbackRate), m_playbackRate != kNormalPlaybackRate);
}

void PlaybackSession::SetAudioVolume(long hundredthsDb)
{
    // Only the lead sounds; the next recording's lead sounds as loud.
    m_capture.SetAudioVolume(hundredthsDb);
    m_handOver.SetAudioVolume(hundredthsDb);
}
