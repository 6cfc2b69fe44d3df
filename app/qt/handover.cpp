#include "handover.h"

#include "cdxgraph.h"

HandOver::HandOver(QObject* parent) : HandOver(Policy(), {}, parent) {}

HandOver::HandOver(Policy policy, EngineFactory factory, QObject* parent)
    : QObject(parent), m_policy(policy), m_prepared(std::move(factory))
{
    m_retireTimer.setSingleShot(true);
    m_retireTimer.setInterval(m_policy.retireMs);
    connect(&m_retireTimer, &QTimer::timeout, this, &HandOver::RetireNow);
}

HandOver::~HandOver()
{
    RetireNow();
    m_prepared.Discard();
}

HandOver::State HandOver::CurrentState() const
{
    if (m_handing)
        return State::Handing;
    if (m_prepared.Path().isEmpty())
        return State::Idle;
    if (m_prepared.IsArmed())
        return State::Armed;
    if (m_prepared.IsReady())
        return State::Ready;
    // The lead did not open (a vanished file fails at once, a damaged one
    // when its preroll ends); still there, it is opening.
    return m_prepared.Engine() ? State::Opening : State::Failed;
}

bool HandOver::HasFailed(const QString& path) const
{
    return !path.isEmpty() && path == m_prepared.Path() && CurrentState() == State::Failed;
}

void HandOver::Prepare(const DrivePlayback::NextCapture& next, const std::vector<CDXGraph*>& playing, double rate,
                       long volumeHundredthsDb)
{
    // A capture of as many cameras follows on in their pictures.
    const std::vector<CDXGraph*> follow =
        next.capture.channels.size() == playing.size() ? playing : std::vector<CDXGraph*>();
    m_prepared.Prepare(next.capture.channels, next.offsets, rate, volumeHundredthsDb, follow);
    if (m_prepared.Path() == next.path)
        m_next = next;
}

bool HandOver::Arm(const std::vector<CDXGraph*>& playing, double leadEndSeconds)
{
    // Only a capture of the same cameras carries on in their places.
    if (m_prepared.Channels().size() != std::max<std::size_t>(1, playing.size()))
        return false;
    return m_prepared.Arm(playing, leadEndSeconds);
}

void HandOver::Disarm()
{
    m_prepared.Disarm();
}

void HandOver::Discard()
{
    m_prepared.Discard();
    m_next = {};
}

std::vector<std::unique_ptr<CDXGraph>> HandOver::Take(const QString& path)
{
    m_handing = true;
    std::vector<std::unique_ptr<CDXGraph>> engines;
    std::vector<std::unique_ptr<CDXGraph>> others;
    if (std::unique_ptr<CDXGraph> lead = m_prepared.Take(path, &others)) {
        engines.push_back(std::move(lead));
        for (auto& camera : others)
            engines.push_back(std::move(camera));
    }
    m_handing = false;
    m_next = {};
    return engines;
}

void HandOver::Retire(std::vector<std::unique_ptr<CDXGraph>> engines)
{
    for (auto& engine : engines)
        m_retired.push_back(std::move(engine));
    m_retireTimer.start();
}

void HandOver::RetireNow()
{
    m_retireTimer.stop();
    for (const auto& engine : m_retired)
        engine->Stop();
    m_retired.clear();
}
