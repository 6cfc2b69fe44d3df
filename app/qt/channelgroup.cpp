#include "channelgroup.h"

#include "cdxgraph.h"
#include "channeldeck.h"
#include "playersettings.h"
#include "playertexts.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcChannels, "kestrel.app.channels")

namespace {

// How long a seek of one camera may take to land before it is left as it is.
constexpr int kSettleMs = 3000;
// A camera that has ended is held on its last frame: this far before its end.
constexpr double kLastFrameLead = 0.005;
// A camera that ends this close to the lead ends with it: its picture is not
// dimmed at the lead's end, from which a drive goes on into the next capture.
constexpr double kEndsWithLead = 0.1;

QString cameraName(ChannelRole role)
{
    switch (role) {
    case ChannelRole::Front: return PlayerText(kPlayerTextFrontCamera);
    case ChannelRole::Rear: return PlayerText(kPlayerTextRearCamera);
    case ChannelRole::Interior: return PlayerText(kPlayerTextInteriorCamera);
    case ChannelRole::Telephoto: return PlayerText(kPlayerTextTelephotoCamera);
    case ChannelRole::Other: return PlayerText(kPlayerTextOtherCamera);
    case ChannelRole::LeftRepeater: return PlayerText(kPlayerTextLeftRepeaterCamera);
    case ChannelRole::RightRepeater: return PlayerText(kPlayerTextRightRepeaterCamera);
    case ChannelRole::LeftPillar: return PlayerText(kPlayerTextLeftPillarCamera);
    case ChannelRole::RightPillar: return PlayerText(kPlayerTextRightPillarCamera);
    }
    return {};
}

QSize pictureSizeOf(CDXGraph& engine)
{
    long width = 0;
    long height = 0;
    engine.GetVideoSize(width, height);
    return QSize(int(width), int(height));
}

}  // namespace

ChannelGroup::ChannelGroup(QObject* parent) : QObject(parent)
{
    m_stateTimer.setSingleShot(true);
    connect(&m_stateTimer, &QTimer::timeout, this, &ChannelGroup::UpdateStates);
}

ChannelGroup::~ChannelGroup()
{
    delete m_deck.data();
}

void ChannelGroup::adopt(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
                         const std::vector<CDXGraph*>& engines)
{
    m_engines = engines;
    m_channels = channels;
    m_channels.resize(engines.size());
    m_offsets.assign(engines.size(), 0.0);
    m_durations.assign(engines.size(), 0.0);
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (i > 0 && i < offsets.size())
            m_offsets[i] = offsets[i].seconds;
        engines[i]->GetDuration(m_durations[i]);
    }
}

void ChannelGroup::Begin(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
                         const std::vector<CDXGraph*>& engines, QWidget* display)
{
    End();
    adopt(channels, offsets, engines);
    if (!IsActive())
        return;
    // One clock for all, so that they cannot drift apart while they play.
    for (CDXGraph* engine : m_engines)
        engine->UseCommonClock();
    // Each number of cameras keeps its own layout: a card not arranged yet starts with the front large.
    m_layout = ChannelLayoutFromCode(ReadChannelLayout(Count()), Count(), ReadLargeChannel(Count()));
    m_mirrorRear = ReadMirrorRear();
    if (display) {
        if (!m_deck || m_deck->parentWidget() != display) {
            delete m_deck.data();
            m_deck = new ChannelDeck(display);
            m_deck->installEventFilter(this);
        }
        QStringList names;
        std::vector<QSize> sizes;
        for (std::size_t i = 0; i < m_engines.size(); ++i) {
            names << cameraName(m_channels[i].role);
            sizes.push_back(pictureSizeOf(*m_engines[i]));
        }
        m_deck->SetChannels(names, sizes);
        m_deck->SetChannelLayout(m_layout);
        m_deck->show();
        for (std::size_t i = 0; i < m_engines.size(); ++i)
            m_engines[i]->SetDisplayWindow(m_deck->PaneTarget(int(i)));
    }
    applyMirror();
    for (std::size_t i = 1; i < m_engines.size(); ++i)
        qCInfo(lcChannels) << m_channels[i].file << "starts" << m_offsets[i] << "s after" << m_channels[0].file;
}

void ChannelGroup::HandOver(const std::vector<CaptureChannel>& channels, const std::vector<ChannelOffset>& offsets,
                            const std::vector<CDXGraph*>& engines)
{
    m_stateTimer.stop();
    adopt(channels, offsets, engines);
    if (!IsActive())
        return;
    applyMirror();
    UpdateStates();
}

void ChannelGroup::End()
{
    m_stateTimer.stop();
    m_engines.clear();
    m_channels.clear();
    m_offsets.clear();
    m_durations.clear();
    if (m_deck) {
        m_deck->LeaveFullScreen();
        m_deck->hide();
    }
}

double ChannelGroup::OffsetSeconds(int channel) const
{
    return channel >= 0 && channel < Count() ? m_offsets[std::size_t(channel)] : 0.0;
}

void ChannelGroup::PauseAll()
{
    for (CDXGraph* engine : m_engines)
        engine->Pause();
}

void ChannelGroup::Align(bool run)
{
    if (m_engines.empty())
        return;
    CDXGraph& lead = *m_engines.front();
    if (!IsActive()) {
        if (run)
            lead.Run();
        return;
    }
    PauseAll();
    lead.WaitUntilSettled(kSettleMs);
    // The middle of the lead's frame: each camera shows the frame of that moment.
    double moment = 0.0;
    double start = 0.0;
    double length = 0.0;
    if (lead.GetShownFrame(start, length))
        moment = start + length / 2;
    else
        lead.GetCurrentPosition(moment);
    for (std::size_t i = 1; i < m_engines.size(); ++i) {
        double target = moment - m_offsets[i];
        if (m_durations[i] > 0)
            target = std::min(target, m_durations[i] - kLastFrameLead);
        m_engines[i]->SetCurrentPosition(std::max(0.0, target), CDXGraph::SeekMode::Accurate);
    }
    for (std::size_t i = 1; i < m_engines.size(); ++i)
        m_engines[i]->WaitUntilSettled(kSettleMs);
    if (run)
        RunInStep();
    else
        UpdateStates();
}

void ChannelGroup::RunInStep()
{
    if (m_engines.empty())
        return;
    CDXGraph& lead = *m_engines.front();
    lead.Run();
    if (IsActive()) {
        // The lead's clock must run before the others can be set against it.
        lead.WaitUntilSettled(kSettleMs);
        for (std::size_t i = 1; i < m_engines.size(); ++i) {
            m_engines[i]->WaitUntilSettled(kSettleMs);
            if (!m_engines[i]->RunInStepWith(lead, m_offsets[i]))
                qCInfo(lcChannels) << "camera" << i << "could not follow the lead yet";
        }
    }
    UpdateStates();
}

void ChannelGroup::FollowKeyFrames(double leadTargetSeconds)
{
    for (std::size_t i = 1; i < m_engines.size(); ++i) {
        m_engines[i]->Pause();
        m_engines[i]->SetCurrentPosition(std::max(0.0, leadTargetSeconds - m_offsets[i]), CDXGraph::SeekMode::KeyFrame);
    }
}

void ChannelGroup::UpdateStates()
{
    if (!IsActive())
        return;
    CDXGraph& lead = *m_engines.front();
    // Paused, the frame on screen says the moment, to the frame; running,
    // the position does.
    const bool running = lead.IsRunning();
    double now = 0.0;
    double start = 0.0;
    double length = 0.0;
    if (!running && lead.GetShownFrame(start, length))
        now = start + length / 2;
    else
        lead.GetCurrentPosition(now);
    if (m_deck) {
        for (std::size_t i = 1; i < m_engines.size(); ++i) {
            ChannelDeck::ChannelState state = ChannelDeck::ChannelState::Showing;
            if (now < m_offsets[i])
                state = ChannelDeck::ChannelState::Waiting;
            else if (m_durations[i] > 0 && now >= m_offsets[i] + m_durations[i]
                     && m_offsets[i] + m_durations[i] < m_durations[0] - kEndsWithLead)
                state = ChannelDeck::ChannelState::Ended;
            m_deck->SetChannelState(int(i), state);
        }
    }
    armStateTimer(now, running);
}

void ChannelGroup::armStateTimer(double leadSeconds, bool running)
{
    m_stateTimer.stop();
    if (!running || !m_deck)
        return;
    // The display tick comes every 150 ms; a camera begins or ends on time.
    double next = -1.0;
    for (std::size_t i = 1; i < m_engines.size(); ++i) {
        for (double edge : {m_offsets[i], m_offsets[i] + m_durations[i]}) {
            if (edge > leadSeconds && (next < 0 || edge < next))
                next = edge;
        }
    }
    if (next < 0)
        return;
    const double rate = m_engines.front()->PlaybackRate();
    m_stateTimer.start(int(std::ceil((next - leadSeconds) / rate * 1000.0)));
}

void ChannelGroup::rememberLayout() const
{
    WriteChannelLayout(Count(), ChannelLayoutCode(m_layout));
    if (m_layout.mode == ChannelLayoutMode::PictureInPicture && m_layout.large > 0)
        WriteLargeChannel(Count(), m_layout.large);
}

QString ChannelGroup::CycleLayout()
{
    if (!IsActive())
        return {};
    m_layout = NextChannelLayout(m_layout, Count());
    rememberLayout();
    if (m_deck)
        m_deck->SetChannelLayout(m_layout);
    redrawPausedStills();
    switch (m_layout.mode) {
    case ChannelLayoutMode::PictureInPicture:
        return m_layout.large == 0 ? PlayerText(kPlayerTextPictureInPicture)
                                   : PlayerText(kPlayerTextCameraLarge)
                                         .arg(cameraName(m_channels[std::size_t(m_layout.large)].role));
    case ChannelLayoutMode::SideBySide: return PlayerText(kPlayerTextSideBySide);
    case ChannelLayoutMode::FrontOnly: return PlayerText(kPlayerTextFrontOnly);
    }
    return {};
}

bool ChannelGroup::ClickAt(QPointF areaPoint, QSize areaSize)
{
    if (!IsActive() || !m_deck)
        return false;
    const int channel = m_deck->ChannelAt(areaPoint, areaSize);
    if (channel < 0 || !m_deck->IsInset(channel))
        return false;
    m_layout = ChannelMadeLarge(channel, Count());
    rememberLayout();
    m_deck->SetChannelLayout(m_layout);
    redrawPausedStills();
    return true;
}

QString ChannelGroup::ToggleMirror()
{
    const auto rear = std::find_if(m_channels.begin(), m_channels.end(),
                                   [](const CaptureChannel& c) { return c.role == ChannelRole::Rear; });
    if (!IsActive() || rear == m_channels.end())
        return {};
    m_mirrorRear = !m_mirrorRear;
    WriteMirrorRear(m_mirrorRear);
    applyMirror();
    return PlayerText(m_mirrorRear ? kPlayerTextMirrored : kPlayerTextAsRecorded).arg(cameraName(ChannelRole::Rear));
}

void ChannelGroup::applyMirror()
{
    for (std::size_t i = 0; i < m_engines.size(); ++i) {
        const bool mirrored = m_mirrorRear && m_channels[i].role == ChannelRole::Rear;
        m_engines[i]->SetMirrored(mirrored);
        if (m_deck)
            m_deck->SetMirrored(int(i), mirrored);
    }
}

void ChannelGroup::SetFullScreen(bool on)
{
    if (!m_deck || !IsActive())
        return;
    on ? m_deck->EnterFullScreen() : m_deck->LeaveFullScreen();
    // The full-screen window takes its size from the window manager later; its resize redraws.
}

void ChannelGroup::redrawPausedStills()
{
    if (!IsActive() || !m_engines.front()->IsPaused())
        return;
    // A paused engine keeps the frame it was given at its pane's old size, which scaled up to
    // a larger pane (an inset made large, full screen) is blurred: each camera decodes its frame
    // again at the new size, the lead at the middle of the frame it shows.
    CDXGraph& lead = *m_engines.front();
    double start = 0.0;
    double length = 0.0;
    if (lead.GetShownFrame(start, length))
        lead.SetCurrentPosition(start + length / 2, CDXGraph::SeekMode::Accurate);
    Align(false);
}

bool ChannelGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_deck && event->type() == QEvent::Resize && !m_redrawQueued) {
        // Once for a burst of resizes, after the panes have their new sizes.
        m_redrawQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_redrawQueued = false;
            redrawPausedStills();
        });
    }
    return QObject::eventFilter(watched, event);
}

ChannelDeck* ChannelGroup::Deck() const
{
    return IsActive() ? m_deck.data() : nullptr;
}

std::vector<QImage> ChannelGroup::currentFrames(bool mirrored, bool asShown) const
{
    std::vector<QImage> frames;
    for (std::size_t i = 0; i < m_engines.size(); ++i) {
        QImage frame;
        if (asShown)
            m_engines[i]->GetShownImage(frame);
        else
            m_engines[i]->GetCurrentImage(frame);
        if (mirrored && m_engines[i]->IsMirrored() && !frame.isNull())
            frame = frame.mirrored(true, false);
        frames.push_back(frame);
    }
    return frames;
}

QImage ChannelGroup::Composed() const
{
    if (!IsActive() || !m_deck || m_deck->width() <= 0)
        return {};
    const std::vector<QImage> frames = currentFrames(false, true);
    if (frames.front().isNull())
        return {};
    // At the lead's own width, so that the front keeps its detail.
    const int width = std::max(m_deck->width(), frames.front().width());
    const QSize size(width, int(std::lround(double(width) * m_deck->height() / m_deck->width())));
    return m_deck->Compose(frames, size);
}

std::vector<ChannelGroup::NamedFrame> ChannelGroup::NativeFrames() const
{
    std::vector<NamedFrame> named;
    const std::vector<QImage> frames = currentFrames(true);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].isNull())
            continue;
        QString word = ChannelRoleWord(m_channels[i].role);
        // Two cameras of one role (two "other" ones) get their number.
        const auto sameRole = std::count_if(m_channels.begin(), m_channels.end(),
                                            [&](const CaptureChannel& c) { return c.role == m_channels[i].role; });
        if (sameRole > 1)
            word += QString::number(i + 1);
        named.push_back({word, frames[i]});
    }
    return named;
}
