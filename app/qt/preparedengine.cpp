#include "preparedengine.h"

#include "cdxgraph.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPrepared, "kestrel.app.prepared")

namespace {
// How long a seek of a waiting camera may take to land.
constexpr int kSettleMs = 3000;
}  // namespace

PreparedEngine::PreparedEngine(EngineFactory factory) : m_factory(factory ? std::move(factory) : MakePlainEngine) {}

PreparedEngine::~PreparedEngine()
{
    Discard();
}

void PreparedEngine::Prepare(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
                             double rate, long volumeHundredthsDb, const std::vector<CDXGraph*>& follow)
{
    if (channels.empty() || channels.front().file.isEmpty() || channels.front().file == m_path)
        return;
    Discard();
    m_path = channels.front().file;
    m_channels = channels;
    m_following = follow.size() == channels.size()
        && std::all_of(follow.begin(), follow.end(), [](CDXGraph* engine) { return engine && engine->SurfaceWidget(); });
    // Every engine of a drive keeps the common clock, so that the next one
    // can be started on it and the clock outlives the engine that ends.
    auto open = [&](std::size_t i, bool sound) {
        std::unique_ptr<CDXGraph> engine = m_factory();
        engine->SetAudioEnabled(sound);
        if (!engine->Create())
            return std::unique_ptr<CDXGraph>();
        engine->UseCommonClock();
        engine->SetPlaybackRate(rate);
        if (m_following)
            engine->ShareSurfaceOf(*follow[i]);
        // The preroll runs on GStreamer's threads; the engine then waits
        // paused with its first frame decoded.
        if (!engine->OpenFile(channels[i].file))
            return std::unique_ptr<CDXGraph>();
        return engine;
    };
    m_engine = open(0, true);
    if (!m_engine)
        return;
    m_engine->SetAudioVolume(volumeHundredthsDb);
    for (std::size_t i = 1; i < channels.size(); ++i)
        m_otherCameras.push_back(open(i, false));
    m_offsets = offsets;
}

bool PreparedEngine::finishOpening(int timeoutMs) const
{
    if (m_opened)
        return true;
    if (!m_engine)
        return false;
    auto finish = [timeoutMs](std::unique_ptr<CDXGraph>& engine) {
        if (!engine)
            return true;
        const CDXGraph::Opening opening = engine->FinishOpening(timeoutMs);
        if (opening == CDXGraph::Opening::Failed)
            engine.reset();
        return opening != CDXGraph::Opening::Pending;
    };
    bool done = finish(m_engine);
    for (auto& camera : m_otherCameras)
        done = finish(camera) && done;
    if (!m_engine)
        return false;
    if (!done)
        return false;
    m_opened = true;
    // A camera that began before the lead waits on its frame of the lead's start.
    for (std::size_t i = 1; i <= m_otherCameras.size(); ++i) {
        if (CDXGraph* engine = camera(i); engine && startSeconds(i) > 0.0)
            engine->SetCurrentPosition(startSeconds(i), CDXGraph::SeekMode::Accurate);
    }
    return true;
}

bool PreparedEngine::IsReady() const
{
    return finishOpening(0);
}

std::unique_ptr<CDXGraph> PreparedEngine::Take(const QString& path,
                                               std::vector<std::unique_ptr<CDXGraph>>* otherCameras)
{
    std::unique_ptr<CDXGraph> engine;
    if (m_engine && path == m_path && finishOpening(kSettleMs)) {
        engine = std::move(m_engine);
        if (otherCameras)
            *otherCameras = std::move(m_otherCameras);
    }
    m_armed = false;
    Discard();
    return engine;
}

void PreparedEngine::Discard()
{
    m_armed = false;
    m_opened = false;
    m_following = false;
    for (auto& camera : m_otherCameras) {
        if (camera)
            camera->Stop();
    }
    m_otherCameras.clear();
    if (m_engine) {
        m_engine->Stop();
        m_engine.reset();
    }
    m_channels.clear();
    m_offsets.clear();
    m_path.clear();
}

CDXGraph* PreparedEngine::camera(std::size_t i) const
{
    if (i == 0)
        return m_engine.get();
    return i - 1 < m_otherCameras.size() ? m_otherCameras[i - 1].get() : nullptr;
}

double PreparedEngine::startSeconds(std::size_t camera) const
{
    return camera < m_offsets.size() ? std::max(0.0, -m_offsets[camera].seconds) : 0.0;
}

bool PreparedEngine::Arm(const std::vector<CDXGraph*>& playing, double leadEndSeconds)
{
    if (m_armed)
        return true;
    if (!m_following || !IsReady() || playing.size() != 1 + m_otherCameras.size() || !playing.front()
        || !(leadEndSeconds > 0.0))
        return false;
    CDXGraph& lead = *playing.front();
    if (!lead.IsRunning())
        return false;
    // Each camera on its first frame, at the size of the picture it follows.
    for (std::size_t i = 0; i < playing.size(); ++i) {
        if (!camera(i) || !playing[i] || !camera(i)->WaitUntilSettled(0))
            return false;
    }
    // The next lead's first frame, wherever its file's times begin, is due
    // the moment the playing lead's stream ends; every other camera keeps
    // its offset from it.
    double firstFrame = 0.0;
    double length = 0.0;
    if (!m_engine->GetShownFrame(firstFrame, length))
        return false;
    m_armed = true;
    for (std::size_t i = 0; i < playing.size(); ++i) {
        const double offset = i < m_offsets.size() ? m_offsets[i].seconds : 0.0;
        if (!camera(i)->RunInStepWith(lead, leadEndSeconds - firstFrame + offset)) {
            qCInfo(lcPrepared) << "camera" << i << "of" << m_path << "could not be started on the lead's clock";
            Disarm();
            return false;
        }
    }
    return true;
}

void PreparedEngine::Disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    for (std::size_t i = 0; i <= m_otherCameras.size(); ++i) {
        CDXGraph* engine = camera(i);
        if (!engine)
            continue;
        engine->Pause();
        // Back on its first frame, prerolled anew, whatever ran meanwhile.
        engine->SetCurrentPosition(startSeconds(i), CDXGraph::SeekMode::Accurate);
    }
}

void PreparedEngine::SetPlaybackRate(double rate)
{
    Disarm();
    for (std::size_t i = 0; i <= m_otherCameras.size(); ++i) {
        if (CDXGraph* engine = camera(i); engine && engine->PlaybackRate() != rate) {
            // Opened already: it seeks again at that rate; still opening: the
            // end of its preroll takes the rate along.
            engine->SetPlaybackRate(rate);
        }
    }
}

void PreparedEngine::SetAudioVolume(long hundredthsDb)
{
    if (m_engine)
        m_engine->SetAudioVolume(hundredthsDb);
}
