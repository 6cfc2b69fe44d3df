#include "channelpainting.h"

#include "videofit.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kInsetFrameColour(200, 208, 218);
const QColor kNameColour(216, 221, 227);
// The dimming of a camera that has ended, over its last frame.
constexpr int kEndedDimAlpha = 140;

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

void PaintChannels(QPainter& painter, QSize area, const std::vector<QSize>& pictureSizes, ChannelLayout layout,
                   const std::vector<ChannelPicture>& pictures)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ChannelTile& tile : LayOutChannels(area, pictureSizes, layout)) {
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
        if (tile.inset)
            PaintInsetFrame(painter, tile.rect);
    }
    painter.restore();
}
