#pragma once
// Where each camera of a drive goes in the video area. The front (channel 0)
// fills the area with the others as pictures-in-picture in its top-right
// corner; V cycles to the cameras side by side (in as many rows as make their
// pictures largest: three or four in two rows), then each other camera large
// with the rest as pictures-in-picture, then the front alone. Pixels of the
// area; plain arithmetic, the widgets only paint its rectangles.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

enum class ChannelLayoutMode {
    PictureInPicture,  // `large` fills the area, the others are insets
    SideBySide,
    FrontOnly,
};

struct ChannelLayout {
    ChannelLayoutMode mode = ChannelLayoutMode::PictureInPicture;
    int large = 0;  // the channel that fills the area in PictureInPicture
    bool operator==(const ChannelLayout&) const = default;
};

// Insets: a third of the area's width each for one or two of them, narrower
// with more (a quarter for three, a fifth for four, ...), this far from the
// area's edges and from each other, inside a frame of one pixel.
inline constexpr int kInsetMargin = 6;
inline constexpr int kInsetFrame = 1;

struct ChannelTile {
    int channel = 0;
    QRect rect;          // the tile, its frame included
    bool inset = false;  // a picture-in-picture, framed
    // Where the picture lies in the tile's rectangle (inside the frame).
    QRect PictureRect() const { return inset ? rect.adjusted(kInsetFrame, kInsetFrame, -kInsetFrame, -kInsetFrame) : rect; }
};

// The layout after a press of V: front large with insets -> side by side ->
// the next camera large, then the one after ... -> the front alone -> front
// large again. With one camera it stays.
ChannelLayout NextChannelLayout(ChannelLayout layout, int channelCount);
// A click on an inset: that camera becomes the large one.
ChannelLayout ChannelMadeLarge(int channel, int channelCount);
// A layout as settings keep it (0 insets, 1 side by side, 2 another camera
// large, 3 front alone) and back; a stored value out of range is the default.
// With 2 the camera that is large is kept apart (large, 1 the first after the
// front; one out of range is the first).
int ChannelLayoutCode(ChannelLayout layout);
ChannelLayout ChannelLayoutFromCode(int code, int channelCount, int large = 1);

// The tiles of the cameras that show, in the order they are painted (insets
// last, over the large picture). pictureSizes: each camera's picture size
// (square pixels); an empty one counts as 16:9.
std::vector<ChannelTile> LayOutChannels(QSize area, const std::vector<QSize>& pictureSizes, ChannelLayout layout);

// The camera shown at a point of the area (the topmost tile), or -1.
int ChannelAt(const std::vector<ChannelTile>& tiles, QPoint point);
