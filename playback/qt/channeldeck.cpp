/*
 * Lays several camera pictures out inside a video area, one ChannelPane per camera name. Each pane
 * holds a black target widget that an engine draws into, a curtain painted over it for any state
 * other than Showing, and a name plate. SetChannels rebuilds the panes, and layOut re-tiles them
 * after channel, layout and size changes. The other methods map area points, channels and name
 * rects onto those tiles, and Compose paints the same arrangement into one image from per-channel
 * frames. Every overlay widget lets mouse input through, and full screen is handed to a
 * FullScreenHost.
 */
#include "channeldeck.h"

#include "channelpainting.h"
#include "fullscreenhost.h"
#include "videofit.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// Over a camera's picture: paints the curtain of its state, lets all input through.
class ChannelCurtain : public QWidget {
public:
    explicit ChannelCurtain(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    void set(ChannelDeck::ChannelState state, const QString& name)
    {
        m_state = state;
        m_name = name;
        // Only states other than Showing are visible. Raising puts the curtain above the name
        // plate too, so callers raise the plate again afterwards, as SetChannelState does through
        // showName.
        setVisible(state != ChannelDeck::ChannelState::Showing);
        raise();
        update();
    }
    ChannelDeck::ChannelState state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PaintChannelCurtain(painter, rect(), m_state, m_name);
    }

private:
    ChannelDeck::ChannelState m_state = ChannelDeck::ChannelState::Showing;
    QString m_name;
};

// A camera's name on its picture while several show; lets all input through.
class ChannelNamePlate : public QWidget {
public:
    ChannelNamePlate(QWidget* parent, const QString& name) : QWidget(parent), m_name(name)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    // picture: the camera's picture in the parent's coordinates; areaHeight:
    // the deck's.
    void place(const QRect& picture, int areaHeight)
    {
        m_picture = picture;
        m_areaHeight = areaHeight;
        // The plate is only as big as the name rect. Its paintEvent moves the picture by -pos()
        // into the plate's own coordinates, so PaintChannelName draws as if on the whole picture.
        setGeometry(ChannelNameRect(picture, areaHeight, m_name));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PaintChannelName(painter, m_picture.translated(-pos()), m_areaHeight, m_name);
    }

private:
    QString m_name;
    QRect m_picture;
    int m_areaHeight = 0;
};

// One camera's place: its frame when it is an inset, the target its engine
// draws into inside it, the curtain over that and its name over both.
class ChannelPane : public QWidget {
public:
    ChannelPane(QWidget* deck, const QString& name) : QWidget(deck), m_name(name)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        m_target = new QWidget(this);
        m_target->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Fills the picture area black until an engine draws into it.
        m_target->setAutoFillBackground(true);
        QPalette black = m_target->palette();
        black.setColor(QPalette::Window, Qt::black);
        m_target->setPalette(black);
        m_curtain = new ChannelCurtain(this);
        m_plate = new ChannelNamePlate(this, name);
    }
    void place(const ChannelTile& tile, int areaHeight)
    {
        m_inset = tile.inset;
        setGeometry(tile.rect);
        // The picture rect comes in deck coordinates and the pane is placed at tile.rect, so it is
        // shifted into pane coordinates. Example: tile at (100, 50) and picture at (110, 60) gives
        // (10, 10).
        const QRect picture = tile.PictureRect().translated(-tile.rect.topLeft());
        m_target->setGeometry(picture);
        m_curtain->setGeometry(picture);
        m_plate->place(picture, areaHeight);
        update();
    }
    // The name shows while several cameras do, unless the curtain says it.
    void showName(bool several)
    {
        // The plate stays hidden under a Waiting curtain and whenever a single tile shows.
        m_plate->setVisible(several && m_curtain->state() != ChannelState::Waiting);
        m_plate->raise();
    }
    QWidget* namePlate() const { return m_plate; }
    QWidget* target() const { return m_target; }
    ChannelCurtain* curtain() const { return m_curtain; }
    const QString& name() const { return m_name; }
    // An inset pane that is hidden does not count.
    bool inset() const { return m_inset && isVisible(); }
    bool mirrored = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_inset)
            PaintInsetFrame(painter, rect());
        else
            painter.fillRect(rect(), Qt::black);
    }

private:
    QString m_name;
    QWidget* m_target = nullptr;
    ChannelCurtain* m_curtain = nullptr;
    ChannelNamePlate* m_plate = nullptr;
    bool m_inset = false;
};

ChannelDeck::ChannelDeck(QWidget* videoArea) : QWidget(videoArea)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_host = new FullScreenHost(this, videoArea);
    hide();
}

ChannelDeck::~ChannelDeck() = default;

void ChannelDeck::SetChannels(const QStringList& names, const std::vector<QSize>& pictureSizes)
{
    // Deleting a pane also deletes its target, curtain and plate, which are its children.
    for (ChannelPane* pane : m_panes)
        delete pane;
    m_panes.clear();
    m_pictureSizes = pictureSizes;
    // The sizes are padded with null sizes or cut to one per name, so index i always matches
    // channel i.
    m_pictureSizes.resize(std::size_t(names.size()));
    for (const QString& name : names)
        m_panes.push_back(new ChannelPane(this, name));
    layOut();
}

QString ChannelDeck::ChannelName(int channel) const
{
    return channel >= 0 && channel < ChannelCount() ? m_panes[std::size_t(channel)]->name() : QString();
}

QWidget* ChannelDeck::PaneTarget(int channel) const
{
    return channel >= 0 && channel < ChannelCount() ? m_panes[std::size_t(channel)]->target() : nullptr;
}

void ChannelDeck::SetChannelLayout(ChannelLayout layout)
{
    m_layout = layout;
    layOut();
}

void ChannelDeck::layOut()
{
    // Every pane is hidden first, so a channel the layout leaves without a tile stays hidden.
    m_tiles = LayOutChannels(size(), m_pictureSizes, m_layout);
    for (ChannelPane* pane : m_panes)
        pane->hide();
    // In painting order: the insets come last and lie on top.
    for (const ChannelTile& tile : m_tiles) {
        // tile.channel indexes m_panes directly, so every tile must name a channel below
        // ChannelCount().
        ChannelPane* pane = m_panes[std::size_t(tile.channel)];
        pane->place(tile, height());
        pane->showName(m_tiles.size() > 1);
        pane->raise();
        pane->show();
    }
    update();
}

int ChannelDeck::ChannelAt(QPointF areaPoint, QSize areaSize) const
{
    if (areaSize.isEmpty())
        return -1;
    // areaPoint is measured in an area of areaSize, which may differ from the deck's size, so it
    // is scaled. Example: a 1920x1080 area, a 960x540 deck and a point at (960, 540) give (480,
    // 270).
    const QPoint point(int(areaPoint.x() * width() / areaSize.width()), int(areaPoint.y() * height() / areaSize.height()));
    return ::ChannelAt(m_tiles, point);
}

bool ChannelDeck::IsInset(int channel) const
{
    return std::any_of(m_tiles.begin(), m_tiles.end(),
                       [channel](const ChannelTile& tile) { return tile.channel == channel && tile.inset; });
}

QRect ChannelDeck::NameRect(int channel) const
{
    if (channel < 0 || channel >= ChannelCount())
        return {};
    const ChannelPane* pane = m_panes[std::size_t(channel)];
    const QWidget* plate = pane->namePlate();
    // Gives an empty rect when no name shows, such as with one tile, a Waiting curtain or a hidden
    // pane.
    if (pane->isHidden() || plate->isHidden() || plate->geometry().isEmpty())
        return {};
    // The plate geometry is relative to the pane; adding the pane's position gives deck
    // coordinates.
    return plate->geometry().translated(pane->pos());
}

void ChannelDeck::SetChannelState(int channel, ChannelState state)
{
    if (channel < 0 || channel >= ChannelCount())
        return;
    ChannelPane* pane = m_panes[std::size_t(channel)];
    // The curtain is also set again when its visibility disagrees with the state. isVisible is
    // false while the pane itself is hidden, so a hidden pane with a curtain state is set again on
    // each call.
    if (pane->curtain()->state() != state || (state != ChannelState::Showing) != pane->curtain()->isVisible()) {
        pane->curtain()->set(state, pane->name());
        pane->showName(m_tiles.size() > 1);
    }
}

ChannelDeck::ChannelState ChannelDeck::State(int channel) const
{
    // A channel out of range reports Showing.
    return channel >= 0 && channel < ChannelCount() ? m_panes[std::size_t(channel)]->curtain()->state()
                                                    : ChannelState::Showing;
}

void ChannelDeck::SetMirrored(int channel, bool on)
{
    if (channel >= 0 && channel < ChannelCount())
        m_panes[std::size_t(channel)]->mirrored = on;
}

bool ChannelDeck::IsMirrored(int channel) const
{
    return channel >= 0 && channel < ChannelCount() && m_panes[std::size_t(channel)]->mirrored;
}

void ChannelDeck::EnterFullScreen()
{
    m_host->Enter();
}

void ChannelDeck::LeaveFullScreen()
{
    m_host->Leave();
}

bool ChannelDeck::IsFullScreen() const
{
    return m_host->IsActive();
}

QImage ChannelDeck::Compose(const std::vector<QImage>& frames, QSize size) const
{
    // Starts black, so anything outside the tiles stays black.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    std::vector<ChannelPicture> pictures;
    for (int channel = 0; channel < ChannelCount(); ++channel)
        pictures.push_back({std::size_t(channel) < frames.size() ? frames[std::size_t(channel)] : QImage(),
                            State(channel), ChannelName(channel), IsMirrored(channel)});
    QPainter painter(&picture);
    // Uses the same picture sizes and layout as the panes, so the image follows the deck's
    // arrangement at any requested size.
    PaintChannels(painter, size, m_pictureSizes, m_layout, pictures);
    return picture;
}

void ChannelDeck::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Fills only the exposed rect with black; the panes cover their tiles.
    painter.fillRect(event->rect(), Qt::black);
}

void ChannelDeck::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tiles depend on the deck's size, so every resize lays the panes out again.
    layOut();
}
