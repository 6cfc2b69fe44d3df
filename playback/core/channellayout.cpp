#include "channellayout.h"

#include "videofit.h"

#include <algorithm>
#include <cmath>

namespace {

QSize proportionsOf(QSize picture)
{
    return picture.isEmpty() ? QSize(16, 9) : picture;
}

// The width of each of `count` insets: a third of the area's for one or
// two, a quarter for three, a fifth for four, ...; so that together they
// never cover more than a fifth or so of the large picture, however many
// cameras the car has.
int insetWidth(QSize area, int count)
{
    return count <= 2 ? area.width() / 3 : area.width() / (count + 1);
}

// Insets stacked downwards from the top-right corner; a column that is full
// goes on in a new one to its left.
void placeInsets(QSize area, const std::vector<QSize>& sizes, const std::vector<int>& channels,
                 std::vector<ChannelTile>& tiles)
{
    const int width = insetWidth(area, int(channels.size()));
    const int innerWidth = width - 2 * kInsetFrame;
    if (innerWidth <= 0)
        return;
    int x = area.width() - kInsetMargin - width;
    int y = kInsetMargin;
    for (int channel : channels) {
        const QSize picture = proportionsOf(sizes[std::size_t(channel)]);
        const int innerHeight = int(std::lround(double(innerWidth) * picture.height() / picture.width()));
        const int height = innerHeight + 2 * kInsetFrame;
        if (y > kInsetMargin && y + height > area.height() - kInsetMargin) {
            x -= width + kInsetMargin;
            y = kInsetMargin;
        }
        if (x < 0)
            return;
        tiles.push_back({channel, QRect(x, y, width, height), true});
        y += height + kInsetMargin;
    }
}

// The grid of `count` cameras whose pictures come out largest, in the first
// camera's proportions. The cameras stay side by side (as many columns as
// rows or more) unless stacking them makes each picture half as large again,
// as on a squarish screen.
QSize gridOf(QSize area, int count, QSize picture)
{
    QSize best(count, 1);
    QSize bestWide(count, 1);
    qint64 bestArea = -1;
    qint64 bestWideArea = -1;
    for (int rows = 1; rows <= count; ++rows) {
        const int columns = (count + rows - 1) / rows;
        // A grid with a whole empty row is never the best.
        if ((rows - 1) * columns >= count)
            continue;
        const QRect fitted = FitVideo(QSize(area.width() / columns, area.height() / rows), picture);
        const qint64 pictureArea = qint64(fitted.width()) * fitted.height();
        if (pictureArea > bestArea) {
            bestArea = pictureArea;
            best = QSize(columns, rows);
        }
        if (columns >= rows && pictureArea > bestWideArea) {
            bestWideArea = pictureArea;
            bestWide = QSize(columns, rows);
        }
    }
    return bestArea * 2 >= bestWideArea * 3 ? best : bestWide;
}

}  // namespace

ChannelLayout NextChannelLayout(ChannelLayout layout, int channelCount)
{
    if (channelCount < 2)
        return {};
    switch (layout.mode) {
    case ChannelLayoutMode::PictureInPicture:
        if (layout.large == 0)
            return {ChannelLayoutMode::SideBySide, 0};
        if (layout.large + 1 < channelCount)
            return {ChannelLayoutMode::PictureInPicture, layout.large + 1};
        return {ChannelLayoutMode::FrontOnly, 0};
    case ChannelLayoutMode::SideBySide:
        return {ChannelLayoutMode::PictureInPicture, 1};
    case ChannelLayoutMode::FrontOnly:
        return {};
    }
    return {};
}

ChannelLayout ChannelMadeLarge(int channel, int channelCount)
{
    if (channel <= 0 || channel >= channelCount)
        return {};
    return {ChannelLayoutMode::PictureInPicture, channel};
}

int ChannelLayoutCode(ChannelLayout layout)
{
    switch (layout.mode) {
    case ChannelLayoutMode::PictureInPicture: return layout.large == 0 ? 0 : 2;
    case ChannelLayoutMode::SideBySide: return 1;
    case ChannelLayoutMode::FrontOnly: return 3;
    }
    return 0;
}

ChannelLayout ChannelLayoutFromCode(int code, int channelCount, int large)
{
    if (channelCount < 2)
        return {};
    switch (code) {
    case 1: return {ChannelLayoutMode::SideBySide, 0};
    case 2: return {ChannelLayoutMode::PictureInPicture, large >= 1 && large < channelCount ? large : 1};
    case 3: return {ChannelLayoutMode::FrontOnly, 0};
    default: return {};
    }
}

std::vector<ChannelTile> LayOutChannels(QSize area, const std::vector<QSize>& pictureSizes, ChannelLayout layout)
{
    std::vector<ChannelTile> tiles;
    const int count = int(pictureSizes.size());
    if (count == 0 || area.isEmpty())
        return tiles;
    if (count == 1 || layout.mode == ChannelLayoutMode::FrontOnly) {
        tiles.push_back({0, FitVideo(area, proportionsOf(pictureSizes[0])), false});
        return tiles;
    }
    if (layout.mode == ChannelLayoutMode::SideBySide) {
        // Equal cells, row by row; a last row that is not full is centred.
        const QSize grid = gridOf(area, count, proportionsOf(pictureSizes[0]));
        const int columns = grid.width();
        const int rows = grid.height();
        for (int channel = 0; channel < count; ++channel) {
            const int row = channel / columns;
            const int column = channel % columns;
            const int inRow = std::min(columns, count - row * columns);
            // Cells of a short row start half the missing cells in.
            const int left = area.width() * (columns - inRow) / (2 * columns);
            const QRect cell(QPoint(left + area.width() * column / columns, area.height() * row / rows),
                             QPoint(left + area.width() * (column + 1) / columns - 1,
                                    area.height() * (row + 1) / rows - 1));
            const QRect picture = FitVideo(cell.size(), proportionsOf(pictureSizes[std::size_t(channel)]));
            tiles.push_back({channel, picture.translated(cell.topLeft()), false});
        }
        return tiles;
    }
    const int large = std::clamp(layout.large, 0, count - 1);
    tiles.push_back({large, FitVideo(area, proportionsOf(pictureSizes[std::size_t(large)])), false});
    std::vector<int> insets;
    for (int channel = 0; channel < count; ++channel) {
        if (channel != large)
            insets.push_back(channel);
    }
    placeInsets(area, pictureSizes, insets, tiles);
    return tiles;
}

int ChannelAt(const std::vector<ChannelTile>& tiles, QPoint point)
{
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
        if (it->rect.contains(point))
            return it->channel;
    }
    return -1;
}
