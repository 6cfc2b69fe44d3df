#pragma once
// How the cameras of a drive look when they share one picture: each camera's
// frame whole at its tile (channellayout.h), a camera that has not yet begun
// black with its name, one that has ended on its last frame dimmed, insets in
// a light frame. The player's deck and the exported phone copy paint with
// these, so both look alike. QPainter only; any thread.
#include "channellayout.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

enum class ChannelState {
    Waiting,  // the camera begins later: black with its name
    Showing,
    Ended,    // its last frame, dimmed
};

struct ChannelPicture {
    QImage frame;  // at its native size; a null one paints black
    ChannelState state = ChannelState::Showing;
    QString name;
    bool mirrored = false;
};

// What lies over a camera's picture in its state: nothing while it shows.
void PaintChannelCurtain(QPainter& painter, const QRect& picture, ChannelState state, const QString& name);
// The light frame of an inset, along the inside of its tile.
void PaintInsetFrame(QPainter& painter, const QRect& tile);
// Where a camera's name lies on its picture while several cameras show: a
// small plate at the picture's bottom centre (the cameras' own date and
// speed stamps sit in the bottom corners, the phone copy's readouts top
// left), its letters in proportion to the whole area (areaHeight) and no
// larger than the picture allows. Empty for an empty name.
QRect ChannelNameRect(const QRect& picture, int areaHeight, const QString& name);
// The name on its plate, at ChannelNameRect.
void PaintChannelName(QPainter& painter, const QRect& picture, int areaHeight, const QString& name);
// Every camera at its place in an area of painter's device at (0, 0): frames,
// curtains, inset frames and, where more than one camera shows, each one's
// name. pictureSizes give the proportions the layout
// uses (see LayOutChannels); the area's background is left as it is.
void PaintChannels(QPainter& painter, QSize area, const std::vector<QSize>& pictureSizes, ChannelLayout layout,
                   const std::vector<ChannelPicture>& pictures);
