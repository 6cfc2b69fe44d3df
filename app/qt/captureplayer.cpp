#include "captureplayer.h"

#include "keytable.h"
#include "playerids.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCapture, "kestrel.app.capture")

namespace {
// Half a frame at 100 fps: where the last frame lies when its length is unknown.
constexpr double kLastFrameFallbackSeconds = 0.005;
// Seconds used when a position or duration cannot be read in a command.
constexpr double kFallbackSeconds = 1.0;
constexpr double kFrameStepBackSeconds = 0.05;
constexpr double kSkipSeconds = 3.0;
constexpr double kLongSkipSeconds = 30.0;
// How long a seek at a start may take to land.
constexpr int kSettleMs = 3000;
}  // namespace

CapturePlayer::CapturePlayer(EngineFactory factory) : m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = MakePlainEngine;
}

std::unique_ptr<CDXGraph> MakePlainEngine()
{
    return std::make_unique<CDXGraph>();
}

CapturePlayer::~CapturePlayer()
{
    Release();
}

std::unique_ptr<CDXGraph> CapturePlayer::makeEngine(bool sound) const
{
    std::unique_ptr<CDXGraph> engine = m_factory();
    engine->SetAudioEnabled(sound);
    // Every engine of a drive keeps the common clock: the next recording
    // is started on it, and it outlives the engine that ends.
    if (engine->Create())
        engine->UseCommonClock();
    return engine;
}

bool CapturePlayer::OpenLead(const RecordCapture& capture, std::vector<std::unique_ptr<CDXGraph>>& prepared,
                             bool skipFront, bool& rendered)
{
    Release();
    m_leadChannel = 0;
    m_firstOther = 1;
    rendered = true;
    if (!prepared.empty() && prepared.front()) {
        m_engines.push_back(std::move(prepared.front()));
        return true;
    }
    prepared.clear();
    m_engines.push_back(m_factory());
    CDXGraph& lead = *m_engines.front();
    if (!lead.Create())
        return false;
    lead.UseCommonClock();
    // A front that does not render leaves the lead's place to the first
    // camera that does, so that what is whole of the capture plays.
    const std::vector<CaptureChannel>& channels = capture.channels;
    rendered = !skipFront && !channels.empty() && lead.RenderFile(channels.front().file);
    while (!rendered && ++m_leadChannel < channels.size())
        rendered = lead.RenderFile(channels[m_leadChannel].file);
    m_firstOther = rendered ? m_leadChannel + 1 : channels.size();
    if (!rendered)
        m_leadChannel = 0;
    return true;
}

void CapturePlayer::OpenOthers(const RecordCapture& capture, const std::vector<ChannelOffset>& offsets,
                               std::vector<std::unique_ptr<CDXGraph>>& prepared, QWidget* display, double rate)
{
    const std::vector<CaptureChannel>& channels = capture.channels;
    CDXGraph& lead = *m_engines.front();
    const double leadOffset = m_leadChannel < offsets.size() ? offsets[m_leadChannel].seconds : 0.0;
    auto offsetOf = [&](std::size_t i) {
        ChannelOffset offset = i < offsets.size() ? offsets[i] : ChannelOffset{};
        offset.seconds -= leadOffset;
        return offset;
    };
    std::vector<CaptureChannel> playing;
    std::vector<ChannelOffset> playingOffsets;
    if (!channels.empty()) {
        playing.push_back(channels[m_leadChannel]);
        playingOffsets.push_back(offsetOf(m_leadChannel));
    }
    for (std::size_t i = m_firstOther; i < channels.size(); ++i) {
        std::unique_ptr<CDXGraph> camera = i < prepared.size() ? std::move(prepared[i]) : nullptr;
        if (!camera) {
            camera = makeEngine(false);
            if (!camera->RenderFile(channels[i].file)) {
                qCInfo(lcCapture) << "the camera" << channels[i].file << "does not play; the others do";
                continue;
            }
        }
        m_engines.push_back(std::move(camera));
        playing.push_back(channels[i]);
        playingOffsets.push_back(offsetOf(i));
    }
    m_channels.Begin(playing, playingOffsets, Engines(), display);
    if (!m_channels.IsActive())
        lead.SetDisplayWindow(display);
    // A drive watched full screen goes on full screen: the new engine's
    // surface takes the place of the one that went with the ended recording.
    if (m_fullScreen)
        SetFullScreen(true);
    for (const auto& engine : m_engines) {
        if (engine->PlaybackRate() != rate)
            engine->SetPlaybackRate(rate);
    }
    lead.SetAudioVolume(m_volumeHundredthsDb);
}

std::vector<std::unique_ptr<CDXGraph>> CapturePlayer::TakeOver(std::vector<std::unique_ptr<CDXGraph>> engines,
                                                               const std::vector<CaptureChannel>& channels,
                                                               const std::vector<ChannelOffset>& offsets,
                                                               bool aligned)
{
    // Each camera's picture stays where it is; only the engine behind it changes.
    std::vector<CDXGraph*> raw;
    for (std::size_t i = 0; i < engines.size(); ++i) {
        engines[i]->TakeSurfaceOf(*m_engines[i]);
        raw.push_back(engines[i].get());
    }
    std::swap(engines, m_engines);
    m_leadChannel = 0;
    m_firstOther = 1;
    m_channels.HandOver(channels, offsets, raw);
    m_engines.front()->KeepOwnTime();
    if (!aligned && m_channels.IsActive())
        m_channels.Align(false);
    return engines;
}

void CapturePlayer::Release()
{
    if (m_engines.empty())
        return;
    m_channels.End();
    for (const auto& engine : m_engines)
        engine->Stop();
    m_engines.clear();
}

CDXGraph* CapturePlayer::Engine(int channel) const
{
    return channel >= 0 && channel < int(m_engines.size()) ? m_engines[std::size_t(channel)].get() : nullptr;
}

std::vector<CDXGraph*> CapturePlayer::Engines() const
{
    std::vector<CDXGraph*> engines;
    for (const auto& engine : m_engines)
        engines.push_back(engine.get());
    return engines;
}

double CapturePlayer::CurrentSeconds() const
{
    double seconds = 0.0;
    if (Lead())
        Lead()->GetCurrentPosition(seconds);
    return seconds;
}

void CapturePlayer::SeekAll(double seconds, bool exact)
{
    CDXGraph* lead = Lead();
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

void CapturePlayer::SetPlaybackRate(double rate)
{
    // The cameras change speed together: stopped, each at its new rate, and
    // started again in step.
    const bool running = IsRunning();
    if (m_channels.IsActive())
        m_channels.PauseAll();
    for (const auto& engine : m_engines) {
        if (engine->PlaybackRate() != rate)
            engine->SetPlaybackRate(rate);
    }
    if (m_channels.IsActive())
        m_channels.Align(running);
}

void CapturePlayer::SetAudioVolume(long hundredthsDb)
{
    m_volumeHundredthsDb = hundredthsDb;
    for (const auto& engine : m_engines)
        engine->SetAudioVolume(hundredthsDb);
}

double CapturePlayer::LastFrameSeconds(double durationSeconds) const
{
    // The middle of the last frame, from the length of the frame on screen.
    double start = 0.0;
    double length = 0.0;
    const double half =
        Lead() && Lead()->GetShownFrame(start, length) && length > 0.0 ? length / 2 : kLastFrameFallbackSeconds;
    return std::max(0.0, durationSeconds - half);
}

bool CapturePlayer::ShowsLastFrame(double durationSeconds) const
{
    CDXGraph* lead = Lead();
    double start = 0.0;
    double length = 0.0;
    double position = 0.0;
    if (!lead || !(durationSeconds > 0.0))
        return false;
    if (lead->GetCurrentPosition(position) && position >= durationSeconds)
        return true;
    // Within a millisecond: the file's duration rounds the last frame's end.
    return lead->GetShownFrame(start, length) && start + length >= durationSeconds - 0.001;
}

bool CapturePlayer::ShowsFirstFrame() const
{
    double start = 0.0;
    double length = 0.0;
    CDXGraph* lead = Lead();
    // Within a millisecond, or before the middle of the first frame.
    return lead && lead->GetShownFrame(start, length) && (start <= 0.001 || start < length / 2);
}

void CapturePlayer::SetFullScreen(bool on)
{
    m_fullScreen = on;
    if (m_channels.Deck())
        m_channels.SetFullScreen(on);
    else if (CDXGraph* lead = Lead())
        lead->SetFullScreen(on);
}

QSize CapturePlayer::VideoSize() const
{
    long width = 0;
    long height = 0;
    if (Lead())
        Lead()->GetVideoSize(width, height);
    return QSize(int(width), int(height));
}

double CapturePlayer::DurationSeconds() const
{
    double seconds = 0.0;
    if (Lead())
        Lead()->GetDuration(seconds);
    return seconds;
}

void CapturePlayer::SeekFromSlider(double seconds, bool dragging)
{
    CDXGraph* lead = Lead();
    if (!lead)
        return;
    m_dragTargetSeconds = seconds;
    m_dragSeekInexact = dragging;
    if (!m_channels.IsActive()) {
        lead->SetCurrentPosition(seconds, dragging ? CDXGraph::SeekMode::KeyFrame : CDXGraph::SeekMode::Accurate);
    } else if (dragging) {
        lead->SetCurrentPosition(seconds, CDXGraph::SeekMode::KeyFrame);
        m_channels.FollowKeyFrames(seconds);
    } else {
        SeekAll(seconds, true);
    }
}

bool CapturePlayer::DragEndedInexact(bool dragging)
{
    if (!m_dragSeekInexact || dragging)
        return false;
    m_dragSeekInexact = false;
    return Lead() != nullptr;
}

bool CapturePlayer::SeekCommand(int id, bool continuous)
{
    using namespace PlayerId;
    CDXGraph* lead = Lead();
    if (!lead)
        return false;
    // A read that fails leaves its one second in place.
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
        target = continuous ? LastFrameSeconds(position) : position;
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
    return true;
}

void CapturePlayer::StepForward()
{
    if (!Lead())
        return;
    Lead()->StepOneFrame();
    if (m_channels.IsActive())
        m_channels.Align(false);
}

double CapturePlayer::LandLead(std::optional<double> seconds)
{
    CDXGraph& lead = *Lead();
    // Prerolled first: before it the duration may read 0, which held the moment at the start.
    lead.WaitUntilSettled(kSettleMs);
    double duration = 0.0;
    lead.GetDuration(duration);
    const double at = seconds ? std::clamp(*seconds, 0.0, std::max(*seconds, duration)) : LastFrameSeconds(duration);
    lead.SetCurrentPosition(at, CDXGraph::SeekMode::Accurate);
    lead.WaitUntilSettled(kSettleMs);
    return at;
}

void CapturePlayer::SeekLead(double seconds, bool onlyWhenShort)
{
    CDXGraph* lead = Lead();
    if (!lead)
        return;
    if (onlyWhenShort) {
        if (double at = 0.0; !lead->GetCurrentPosition(at) || at + 0.1 >= seconds)
            return;
    }
    lead->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
    if (onlyWhenShort)
        lead->WaitUntilSettled(kSettleMs);
}

std::optional<double> CapturePlayer::HoldLastFrame(double durationSeconds)
{
    CDXGraph* lead = Lead();
    if (!lead || !(durationSeconds > 0.0))
        return std::nullopt;
    m_channels.PauseAll();
    const double seconds = LastFrameSeconds(durationSeconds);
    lead->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
    lead->WaitUntilSettled(kSettleMs);
    m_channels.Align(false);
    return seconds;
}
