#pragma once
// The cameras of one drive in the video area: a pane per camera at the place
// its layout gives (channellayout.h), the insets in a light frame, a camera
// that has not yet begun black with its name, one that has ended on its last
// frame dimmed. Each camera's engine draws into its pane's target. Full
// screen, the deck is a frameless window over the screen that passes the
// input on to the video area. Made by the playback session as a child of the
// video area, and laid over it; it only paints, clicks go through to the
// area. UI thread only.
#include "channellayout.h"
#include "channelpainting.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <vector>

class FullScreenHost;
class ChannelPane;

class ChannelDeck : public QWidget {
    Q_OBJECT
public:
    using ChannelState = ::ChannelState;

    explicit ChannelDeck(QWidget* videoArea);
    ~ChannelDeck() override;

    // The cameras, by their names (what a camera still black shows) and
    // picture sizes (for their proportions); all start Showing.
    void SetChannels(const QStringList& names, const std::vector<QSize>& pictureSizes);
    int ChannelCount() const { return int(m_panes.size()); }
    QString ChannelName(int channel) const;
    // Where a camera's engine draws; null for a camera out of range.
    QWidget* PaneTarget(int channel) const;

    void SetChannelLayout(ChannelLayout layout);
    ChannelLayout Layout() const { return m_layout; }
    const std::vector<ChannelTile>& Tiles() const { return m_tiles; }
    // The camera at a point of the video area (areaSize: its size), also
    // while the deck covers the screen; -1 outside every picture.
    int ChannelAt(QPointF areaPoint, QSize areaSize) const;
    // Whether a camera's picture is an inset now.
    bool IsInset(int channel) const;
    // Where a camera's name shows on its picture, in the deck's pixels; empty
    // while it shows none (one camera alone, or one still black that says it
    // in the middle).
    QRect NameRect(int channel) const;

    void SetChannelState(int channel, ChannelState state);
    ChannelState State(int channel) const;
    // Whether a camera's picture is shown mirrored (the composed picture
    // follows it; the engines mirror their own pictures).
    void SetMirrored(int channel, bool on);
    bool IsMirrored(int channel) const;

    void EnterFullScreen();
    void LeaveFullScreen();
    bool IsFullScreen() const;

    // The picture as the deck shows it, at `size` (the area's proportions
    // scaled): every camera's frame at its place, frames, names and dimming
    // as on screen. frames: each camera's current frame at its native size
    // (a null one paints black).
    QImage Compose(const std::vector<QImage>& frames, QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    FullScreenHost* m_host = nullptr;
    std::vector<ChannelPane*> m_panes;  // children
    std::vector<QSize> m_pictureSizes;
    ChannelLayout m_layout;
    std::vector<ChannelTile> m_tiles;
};
