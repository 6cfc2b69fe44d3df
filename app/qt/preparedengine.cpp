#include "preparedengine.h"

#include "cdxgraph.h"

PreparedEngine::PreparedEngine() = default;

PreparedEngine::~PreparedEngine()
{
    Discard();
}

void PreparedEngine::Prepare(const QString& path, const QStringList& otherCameras)
{
    if (path.isEmpty() || path == m_path)
        return;
    Discard();
    m_path = path;
    auto engine = std::make_unique<CDXGraph>();
    // RenderFile prerolls: the engine waits paused with its first frame decoded.
    if (!engine->Create() || !engine->RenderFile(path))
        return;
    m_engine = std::move(engine);
    for (const QString& file : otherCameras) {
        auto camera = std::make_unique<CDXGraph>();
        camera->SetAudioEnabled(false);
        if (!camera->Create() || !camera->RenderFile(file))
            camera.reset();
        m_otherCameras.push_back(std::move(camera));
    }
}

std::unique_ptr<CDXGraph> PreparedEngine::Take(const QString& path,
                                               std::vector<std::unique_ptr<CDXGraph>>* otherCameras)
{
    std::unique_ptr<CDXGraph> engine;
    if (m_engine && path == m_path) {
        engine = std::move(m_engine);
        if (otherCameras)
            *otherCameras = std::move(m_otherCameras);
    }
    Discard();
    return engine;
}

void PreparedEngine::Discard()
{
    for (auto& camera : m_otherCameras) {
        if (camera)
            camera->Stop();
    }
    m_otherCameras.clear();
    if (m_engine) {
        m_engine->Stop();
        m_engine.reset();
    }
    m_path.clear();
}
