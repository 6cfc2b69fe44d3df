#include "channellayout.h"

#include "casename.h"

#include <gtest/gtest.h>

// A size in a case's printout.
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

inline void PrintTo(const ChannelLayout& layout, std::ostream* out)
{
    *out << "mode " << static_cast<int>(layout.mode) << ", large " << layout.large;
}

inline void PrintTo(const ChannelTile& tile, std::ostream* out)
{
    *out << "camera " << tile.channel << (tile.inset ? " inset at " : " at ");
    PrintTo(tile.rect, out);
}

namespace {

const QSize kArea(605, 382);      // the video area at its design place
const QSize kScreen(1920, 1080);  // full screen
const QSize kHd(1920, 1080);
const QSize kVga(640, 480);

using Tiles = std::vector<ChannelTile>;

struct LayoutCase {
    const char* what;
    QSize area;
    std::vector<QSize> pictures;
    ChannelLayout layout;
    Tiles tiles;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << "what " << testing::PrintToString(c.what)
         << ", area " << testing::PrintToString(c.area)
         << ", pictures " << testing::PrintToString(c.pictures)
         << ", layout " << testing::PrintToString(c.layout)
         << ", tiles " << testing::PrintToString(c.tiles);
}

const LayoutCase kLayouts[] = {
    {"one camera fills the area", kArea, {kHd}, {}, {{0, {0, 21, 605, 340}, false}}},
    {"front large, rear a third of the width in the top right corner", kArea, {kHd, kHd}, {},
     {{0, {0, 21, 605, 340}, false}, {1, {398, 6, 201, 114}, true}}},
    {"insets stack downwards, each in its own proportions", kArea, {kHd, kHd, kVga}, {},
     {{0, {0, 21, 605, 340}, false}, {1, {398, 6, 201, 114}, true}, {2, {398, 126, 201, 151}, true}}},
    {"a full column goes on to its left", kArea, {kHd, kHd, kHd, kHd, kHd}, {},
     {{0, {0, 21, 605, 340}, false},
      {1, {398, 6, 201, 114}, true},
      {2, {398, 126, 201, 114}, true},
      {3, {398, 246, 201, 114}, true},
      {4, {191, 6, 201, 114}, true}}},
    {"full screen: insets of a third of the screen", kScreen, {kHd, kHd}, {},
     {{0, {0, 0, 1920, 1080}, false}, {1, {1274, 6, 640, 361}, true}}},
    {"side by side in equal columns", kArea, {kHd, kHd}, {ChannelLayoutMode::SideBySide, 0},
     {{0, {0, 106, 302, 170}, false}, {1, {302, 106, 303, 170}, false}}},
    {"three side by side", kArea, {kHd, kHd, kHd}, {ChannelLayoutMode::SideBySide, 0},
     {{0, {0, 134, 201, 113}, false}, {1, {201, 134, 202, 114}, false}, {2, {403, 134, 202, 114}, false}}},
    {"four side by side take two rows", kArea, {kHd, kHd, kHd, kHd}, {ChannelLayoutMode::SideBySide, 0},
     {{0, {0, 10, 302, 170}, false},
      {1, {302, 10, 303, 170}, false},
      {2, {0, 201, 302, 170}, false},
      {3, {302, 201, 303, 170}, false}}},
    {"the rear large, the front its inset", kArea, {kHd, kVga}, {ChannelLayoutMode::PictureInPicture, 1},
     {{1, {48, 0, 509, 382}, false}, {0, {398, 6, 201, 114}, true}}},
    {"the front alone", kArea, {kHd, kHd, kHd}, {ChannelLayoutMode::FrontOnly, 0}, {{0, {0, 21, 605, 340}, false}}},
    {"a picture of unknown size counts as 16:9", kArea, {QSize(), QSize()}, {},
     {{0, {0, 21, 605, 340}, false}, {1, {398, 6, 201, 114}, true}}},
};

class ChannelLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(ChannelLayouts, PlaceEveryCameraInProportion)
{
    const LayoutCase& c = GetParam();
    const Tiles tiles = LayOutChannels(c.area, c.pictures, c.layout);
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const QRect& r = tiles[i].rect;
        EXPECT_EQ(tiles[i].channel, c.tiles[i].channel) << i;
        EXPECT_EQ(r, c.tiles[i].rect) << i << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_EQ(tiles[i].inset, c.tiles[i].inset) << i;
        EXPECT_TRUE(QRect(QPoint(), c.area).contains(r)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, ChannelLayouts, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return TestSupport::CaseName(info.param.what);
                         });

TEST(ChannelLayoutCycle, GoesThroughEveryLayoutAndBack)
{
    using M = ChannelLayoutMode;
    const std::vector<ChannelLayout> two{{M::PictureInPicture, 0}, {M::SideBySide, 0}, {M::PictureInPicture, 1},
                                         {M::FrontOnly, 0}, {M::PictureInPicture, 0}};
    const std::vector<ChannelLayout> three{{M::PictureInPicture, 0}, {M::SideBySide, 0}, {M::PictureInPicture, 1},
                                           {M::PictureInPicture, 2}, {M::FrontOnly, 0}, {M::PictureInPicture, 0}};
    for (const auto& [count, cycle] : {std::pair{2, two}, std::pair{3, three}}) {
        for (std::size_t i = 0; i + 1 < cycle.size(); ++i) {
            EXPECT_EQ(NextChannelLayout(cycle[i], count), cycle[i + 1]) << count << " cameras, step " << i;
            EXPECT_EQ(ChannelLayoutFromCode(ChannelLayoutCode(cycle[i]), count).mode, cycle[i].mode);
        }
    }
    EXPECT_EQ(NextChannelLayout({}, 1), ChannelLayout{});
    EXPECT_EQ(ChannelLayoutFromCode(2, 1), ChannelLayout{});
    EXPECT_EQ(ChannelLayoutFromCode(7, 3), ChannelLayout{});
    EXPECT_EQ(ChannelLayoutFromCode(-1, 3), ChannelLayout{});
}

TEST(ChannelLayoutCycle, AClickOnAnInsetMakesItLarge)
{
    const Tiles tiles = LayOutChannels(kArea, {kHd, kHd, kHd}, {});
    EXPECT_EQ(ChannelAt(tiles, QPoint(500, 60)), 1);
    EXPECT_EQ(ChannelAt(tiles, QPoint(500, 180)), 2);
    EXPECT_EQ(ChannelAt(tiles, QPoint(100, 200)), 0);
    EXPECT_EQ(ChannelAt(tiles, QPoint(100, 5)), -1);  // the bar above the picture
    EXPECT_EQ(ChannelMadeLarge(2, 3), (ChannelLayout{ChannelLayoutMode::PictureInPicture, 2}));
    EXPECT_EQ(ChannelMadeLarge(0, 3), ChannelLayout{});
    EXPECT_EQ(ChannelMadeLarge(3, 3), ChannelLayout{});
}

}  // namespace
