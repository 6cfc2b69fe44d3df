#include "channelpainting.h"

#include "videofit.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kInsetFrameColour(200, 208, 218);
const QColor kNameColour(216, 221, 227);
// The dimming of a camera that has ended, over its last frame.
constexpr int kEndedDimAlpha = 140;

// The name plate's text: as large on every picture of an area (a 36th of its
// height: 11 pixels in the window, 30 on a phone copy of 1080 lines), smaller
// only on a picture too small for it, never below what stays readable.
QFont plateFont(const QRect& picture, int areaHeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(9, std::min(areaHeight / 36, picture.height() / 10)));
    font.setBold(true);
    return font;
}
const QColor kPlateColour(0, 0, 0, 150);

QFont nameFont(int areaHeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::clamp(areaHeight / 7, 10, 40));
    font.setBold(true);
    return font;
}

}  // namespace

void PaintChannelCurtain(QPainter& painter, const QRect& picture, ChannelState state, const QString& name)
{
    switch (state) {
    case ChannelState::Waiting:
        painter.fillRect(picture, Qt::black);
        painter.setPen(kNameColour);
        painter.setFont(nameFont(picture.height()));
        painter.drawText(picture, Qt::AlignCenter, name);
        break;
    case ChannelState::Ended:
        painter.fillRect(picture, QColor(0, 0, 0, kEndedDimAlpha));
        break;
    case ChannelState::Showing:
        break;
    }
}

void PaintInsetFrame(QPainter& painter, const QRect& tile)
{
    painter.setPen(kInsetFrameColour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(tile.adjusted(0, 0, -1, -1));
}

QRect ChannelNameRect(const QRect& picture, int areaHeight, const QString& name)
{
    if (name.isEmpty() || picture.isEmpty())
        return {};
    const QFont font = plateFont(picture, areaHeight);
    const QFontMetrics metrics(font);
    const int padding = std::max(3, font.pixelSize() / 3);
    const int width = std::min(picture.width(), metrics.horizontalAdvance(name) + 2 * padding);
    const int height = std::min(picture.height(), metrics.height() + padding / 2 * 2);
    const int gap = std::min(picture.height() - height, std::max(2, font.pixelSize() / 3));
    return QRect(picture.left() + (picture.width() - width) / 2, picture.bottom() + 1 - gap - height, width, height);
}

void PaintChannelName(QPainter& painter, const QRect& picture, int areaHeight, const QString& name)
{
    const QRect plate = ChannelNameRect(picture, areaHeight, name);
    if (plate.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPlateColour);
    const qreal corner = plate.height() / 4.0;
    painter.drawRoundedRect(QRectF(plate), corner, corner);
    painter.setPen(kNameColour);
    painter.setFont(plateFont(picture, areaHeight));
    painter.drawText(plate, Qt::AlignCenter, name);
    painter.restore();
}

void PaintChannels(QPainter& painter, QSize area, const std::vector<QSize>& pictureSizes, ChannelLayout layout,
                   const std::vector<ChannelPicture>& pictures)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::vector<ChannelTile> tiles = LayOutChannels(area, pictureSizes, layout);
    for (const ChannelTile& tile : tiles) {
        const auto channel = std::size_t(tile.channel);
        const ChannelPicture shown = channel < pictures.size() ? pictures[channel] : ChannelPicture{};
        const QRect place = tile.PictureRect();
        // An inset lies over the large picture: its place is black under a frame that
        // does not fill it.
        if (tile.inset)
            painter.fillRect(place, Qt::black);
        if (!shown.frame.isNull() && shown.state != ChannelState::Waiting) {
            // Whole and undistorted in its place, as the engine draws it.
            const QRect fitted = FitVideo(place.size(), shown.frame.size()).translated(place.topLeft());
            painter.drawImage(fitted, shown.mirrored ? shown.frame.mirrored(true, false) : shown.frame);
        }
        PaintChannelCurtain(painter, place, shown.state, shown.name);
        // A camera still black says its name already.
        if (tiles.size() > 1 && shown.state != ChannelState::Waiting)
            PaintChannelName(painter, place, area.height(), shown.name);
        if (tile.inset)
            PaintInsetFrame(painter, tile.rect);
    }
    painter.restore();
}
