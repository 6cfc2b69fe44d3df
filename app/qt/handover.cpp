#include "handover.h"

#include "captureplayer.h"
#include "cdxgraph.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHandOver, "kestrel.app.handover")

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

void HandOver::SetPlaybackRate(double rate)
{
    m_rate = rate;
    m_prepared.SetPlaybackRate(rate);
}

void HandOver::SetAudioVolume(long hundredthsDb)
{
    m_volumeHundredthsDb = hundredthsDb;
    m_prepared.SetAudioVolume(hundredthsDb);
}

void HandOver::Serve(DrivePlayback& drive, CapturePlayer& capture, const ContinuousPlay& continuous)
{
    m_drive = &drive;
    m_capture = &capture;
    m_continuous = &continuous;
}

void HandOver::Follow(double seconds, double durationSeconds)
{
    if (m_capture->HasEngine()
        && m_drive->ShouldPrepareNext(*m_continuous, seconds, durationSeconds, m_rate, m_policy.openAheadSeconds)
        // What waits (or failed, and is tried once) and is still next needs no asking.
        && !(CurrentState() != State::Idle && m_drive->IsUpNext(*m_continuous, Path()))) {
        if (const auto next = m_drive->UpNext(*m_continuous))
            Prepare(*next, m_capture->Engines(), m_rate, m_volumeHundredthsDb);
    }
    const State state = CurrentState();
    if (state == State::Idle)
        return;
    if (!m_drive->IsUpNext(*m_continuous, Path())) {
        Discard();
        return;
    }
    // Should the end's message be slow, the session still follows at the
    // next display tick.
    if (state == State::Ready && Arm(m_capture->Engines(), durationSeconds))
        qCDebug(lcHandOver) << "the next recording starts on the lead's clock at its end:" << Path();
}

void HandOver::Settle(double durationSeconds)
{
    if (CurrentState() != State::Armed)
        return;
    double seconds = 0.0;
    CDXGraph* lead = m_capture->Lead();
    if (lead && lead->GetCurrentPosition(seconds) && seconds >= durationSeconds && Complete())
        return;
    Disarm();
}

bool HandOver::Complete()
{
    const bool armed = CurrentState() == State::Armed;
    const QString path = Path();
    const std::vector<CaptureChannel> channels = Channels();
    const std::optional<DrivePlayback::NextCapture> next =
        m_drive->IsUpNext(*m_continuous, path) ? std::optional(m_next) : std::nullopt;
    const std::size_t cameras = m_capture->Engines().size();
    if (cameras == 0 || !next || channels.size() != cameras) {
        Disarm();
        return false;
    }
    std::vector<std::unique_ptr<CDXGraph>> engines = Take(path);
    // A camera that did not open: the recording starts afresh instead.
    if (engines.size() != cameras || std::any_of(engines.begin(), engines.end(), [](const auto& e) { return !e; }))
        return false;
    // The ended engines go a moment later, not while the next one's first
    // frames are due.
    Retire(m_capture->TakeOver(std::move(engines), channels, next->offsets, armed));
    WatchLeadEnd();
    qCDebug(lcHandOver) << "handed over to" << path << (armed ? "on the clock" : "paused");
    emit handedOver(*next);
    return true;
}

bool HandOver::StepInto()
{
    const auto next = m_drive->UpNext(*m_continuous);
    if (!next)
        return false;
    Disarm();
    Prepare(*next, m_capture->Engines(), m_rate, m_volumeHundredthsDb);
    if (Path() != next->path || Channels().size() != std::size_t(std::max(1, m_capture->Channels().Count())))
        return false;
    return Complete();
}

void HandOver::WatchLeadEnd()
{
    if (CDXGraph* lead = m_capture->Lead())
        lead->SetEndNotifier([this] {
            if (CurrentState() == State::Armed)
                Complete();
        });
}

bool HandOver::Continues()
{
    const bool passOver = nextIsUnplayable();
    if (m_drive->NextRow(*m_continuous, passOver ? 1 : 0) >= 0)
        return true;
    if (passOver)
        emit skipped(Path());
    // Nothing follows (the last row, or a list loaded anew meanwhile): an
    // engine opened for a row that will not play now is given back.
    Discard();
    return false;
}

void HandOver::Advance()
{
    const bool passOver = nextIsUnplayable();
    const QString next = Path();
    // Counted from the row on screen, as Next on the information panel is.
    m_drive->MakePlayingRowCurrent();
    if (!passOver)
        return;
    m_drive->PassOverNext(*m_continuous);
    Discard();
    emit skipped(next);
}

bool HandOver::nextIsUnplayable() const
{
    const QString path = Path();
    // A capture whose other cameras are whole plays them.
    return HasFailed(path) && m_drive->IsUpNext(*m_continuous, path) && m_drive->CaptureOf(path).channels.size() <= 1;
}
