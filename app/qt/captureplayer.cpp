#include "captureplayer.h"

#include "channeldeck.h"
#include "channelname.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCapture, "kestrel.app.capture")

namespace {
// Half a frame at 100 fps: where the last frame lies when its length is unknown.
constexpr double kLastFrameFallbackSeconds = 0.005;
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

QWidget* CapturePlayer::FullScreenPicture() const
{
    if (ChannelDeck* deck = m_channels.Deck())
        return deck;
    return Lead() ? Lead()->SurfaceWidget() : nullptr;
}

bool CapturePlayer::HoldStill(bool always)
{
    const bool running = IsRunning();
    if (running && (always || m_channels.IsActive()))
        m_channels.PauseAll();
    return running && (always || m_channels.IsActive());
}

void CapturePlayer::ResumeAfterStill(bool wasRunning)
{
    if (wasRunning)
        m_channels.RunInStep();
}

std::vector<std::pair<QString, QImage>> CapturePlayer::CameraFrames() const
{
    std::vector<std::pair<QString, QImage>> frames;
    if (m_channels.IsActive()) {
        for (const ChannelGroup::NamedFrame& camera : m_channels.NativeFrames())
            frames.emplace_back(camera.word, camera.frame);
    } else if (QImage frame; Lead() && Lead()->GetCurrentImage(frame)) {
        frames.emplace_back(ChannelRoleWord(ChannelRole::Front), frame);
    }
    return frames;
}

bool CapturePlayer::GrabFrame(QImage& frame) const
{
    if (m_channels.IsActive()) {
        const QImage composed = m_channels.Composed();
        if (!composed.isNull()) {
            frame = composed;
            return true;
        }
    }
    return Lead() && Lead()->GetShownImage(frame);
}
