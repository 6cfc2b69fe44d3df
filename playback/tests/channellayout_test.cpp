/*
 * Checks LayOutChannels against a table of exact tiles, then checks general rules for two to six
 * cameras over several area sizes. Insets must stay small and off the front's middle, and
 * side-by-side panes must be large and must not overlap. Further tests step through
 * NextChannelLayout and the code round trip, and check ChannelAt and ChannelMadeLarge on a
 * three-camera layout. The PrintTo overloads let gtest print sizes, rects, layouts and tiles
 * readably when a case fails.
 */
#include "channellayout.h"

#include "casename.h"

#include <gtest/gtest.h>

// A size in a case's printout.
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

// Printed as width x height + x + y, so a tile reads like a geometry string.
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

// The mode is printed as its underlying integer because the enum has no printer here.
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

// 605x382 is neither 16:9 nor 4:3, so every table case has to fit its picture with bars.
const QSize kArea(605, 382);      // the video area at its design place
const QSize kScreen(1920, 1080);  // full screen
const QSize kHd(1920, 1080);
const QSize kVga(640, 480);

using Tiles = std::vector<ChannelTile>;

// One row of the table: the area, each camera's picture size, the chosen layout, and the tiles
// expected in order.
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

// The first row works like this. 605 wide at 16:9 gives 340 high, centred at (382-340)/2 = 21. An
// inset is a third of the width, 201, set 6 px from the right (605-6-201 = 398) and from the top.
// Further insets go 6 px below the one before (126 = 6+114+6), and a 4:3 one is 151 high. With
// four insets each is a fifth, 121. In 1200x300 only one 170-high inset fits per column, so the
// next column starts 6+300 px to the left. Side by side, 605 splits into 302 and 303.
const LayoutCase kLayouts[] = {
    {"one camera fills the area", kArea, {kHd}, {}, {{0, {0, 21, 605, 340}, false}}},
    {"front large, rear a third of the width in the top right corner", kArea, {kHd, kHd}, {},
     {{0, {0, 21, 605, 340}, false}, {1, {398, 6, 201, 114}, true}}},
    {"insets stack downwards, each in its own proportions", kArea, {kHd, kHd, kVga}, {},
     {{0, {0, 21, 605, 340}, false}, {1, {398, 6, 201, 114}, true}, {2, {398, 126, 201, 151}, true}}},
    {"four insets are a fifth of the width each, in one column", kArea, {kHd, kHd, kHd, kHd, kHd}, {},
     {{0, {0, 21, 605, 340}, false},
      {1, {478, 6, 121, 69}, true},
      {2, {478, 81, 121, 69}, true},
      {3, {478, 156, 121, 69}, true},
      {4, {478, 231, 121, 69}, true}}},
    {"a full column goes on to its left", QSize(1200, 300), {kHd, kHd, kHd, kHd}, {},
     {{0, {333, 0, 533, 300}, false},
      {1, {894, 6, 300, 170}, true},
      {2, {588, 6, 300, 170}, true},
      {3, {282, 6, 300, 170}, true}}},
    {"full screen: insets of a third of the screen", kScreen, {kHd, kHd}, {},
     {{0, {0, 0, 1920, 1080}, false}, {1, {1274, 6, 640, 361}, true}}},
    {"side by side in equal columns", kArea, {kHd, kHd}, {ChannelLayoutMode::SideBySide, 0},
     {{0, {0, 106, 302, 170}, false}, {1, {302, 106, 303, 170}, false}}},
    {"three take two rows, the last one in the middle", kArea, {kHd, kHd, kHd}, {ChannelLayoutMode::SideBySide, 0},
     {{0, {0, 10, 302, 170}, false}, {1, {302, 10, 303, 170}, false}, {2, {151, 201, 302, 170}, false}}},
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
    // Tiles are compared in order, so the order of cameras in the result is part of what is
    // checked, not only their rects.
    const Tiles tiles = LayOutChannels(c.area, c.pictures, c.layout);
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const QRect& r = tiles[i].rect;
        EXPECT_EQ(tiles[i].channel, c.tiles[i].channel) << i;
        EXPECT_EQ(r, c.tiles[i].rect) << i << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_EQ(tiles[i].inset, c.tiles[i].inset) << i;
        // Every tile must also lie within the area, which a wrong expectation alone would not
        // catch.
        EXPECT_TRUE(QRect(QPoint(), c.area).contains(r)) << i;
    }
}

// Each instance is named by passing its description through CaseName.
INSTANTIATE_TEST_SUITE_P(Areas, ChannelLayouts, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             return TestSupport::CaseName(info.param.what);
                         });

// Multiplies in 64 bits so that products of screen sizes, and sums of them, cannot overflow int.
qint64 areaOf(const QRect& rect)
{
    return qint64(rect.width()) * rect.height();
}

// Two to six cameras (front, rear, interior, the side repeaters, the pillars), in
// the window's video area, on screens and at the sizes the phone copy is made at:
// insets hide at most a third of the front, and never its middle, where the road
// ahead is; side by side every camera gets a pane of its own, and together they
// use the area well.
TEST(ChannelLayoutSizes, SuitEveryNumberOfCameras)
{
    const QSize areas[] = {kArea, kScreen, QSize(1920, 1200), QSize(1280, 1024), QSize(854, 480), QSize(640, 480),
                           QSize(1280, 720)};
    for (const QSize area : areas) {
        for (int count = 2; count <= 6; ++count) {
            std::vector<QSize> pictures(std::size_t(count), kHd);
            // From three cameras on, the third picture is 4:3, so insets of mixed proportions are
            // stacked.
            if (count > 2)
                pictures[2] = kVga;  // an interior camera in 4:3
            const std::string where = std::to_string(count) + " cameras in " + std::to_string(area.width()) + "x"
                                      + std::to_string(area.height());

            const Tiles insets = LayOutChannels(area, pictures, {});
            ASSERT_EQ(insets.size(), std::size_t(count)) << where;
            const QRect front = insets.front().rect;
            // The central fifth of the front in each direction. For a 605x340 front at y 21 that
            // is 121x68 at (242, 157).
            const QRect middle(front.left() + front.width() * 2 / 5, front.top() + front.height() * 2 / 5,
                               front.width() / 5, front.height() / 5);
            qint64 covered = 0;
            for (std::size_t i = 1; i < insets.size(); ++i) {
                const QRect inset = insets[i].rect;
                EXPECT_TRUE(insets[i].inset) << where;
                EXPECT_TRUE(QRect(QPoint(), area).contains(inset)) << where;
                EXPECT_FALSE(inset.intersects(middle)) << where << ", inset " << i;
                // Still a picture one can make out.
                EXPECT_GE(inset.width(), area.width() / 8) << where;
                covered += areaOf(inset.intersected(front));
                for (std::size_t j = i + 1; j < insets.size(); ++j)
                    EXPECT_FALSE(inset.intersects(insets[j].rect)) << where << ", insets " << i << " and " << j;
            }
            // Only the part of each inset that overlaps the front counts, and together these parts
            // must be at most a third of the front's area.
            EXPECT_LE(covered * 3, areaOf(front)) << where << ": insets cover " << covered << " of " << areaOf(front);

            const Tiles grid = LayOutChannels(area, pictures, {ChannelLayoutMode::SideBySide, 0});
            ASSERT_EQ(grid.size(), std::size_t(count)) << where;
            qint64 shown = 0;
            for (std::size_t i = 0; i < grid.size(); ++i) {
                EXPECT_FALSE(grid[i].inset) << where;
                EXPECT_EQ(grid[i].channel, int(i)) << where;
                EXPECT_TRUE(QRect(QPoint(), area).contains(grid[i].rect)) << where;
                // Each pane at least a twelfth of the area.
                EXPECT_GE(areaOf(grid[i].rect) * 12, areaOf(QRect(QPoint(), area))) << where << ", camera " << i;
                shown += areaOf(grid[i].rect);
                for (std::size_t j = i + 1; j < grid.size(); ++j)
                    EXPECT_FALSE(grid[i].rect.intersects(grid[j].rect)) << where << ", panes " << i << " and " << j;
            }
            // Together the panes must fill at least 40% of the area.
            EXPECT_GE(shown * 10, areaOf(QRect(QPoint(), area)) * 4) << where << ": the panes show " << shown;
        }
    }
}

TEST(ChannelLayoutCycle, GoesThroughEveryLayoutAndBack)
{
    using M = ChannelLayoutMode;
    // Two cameras cycle through PiP, side by side, PiP with the rear large and front only, then
    // back to the start. Three cameras add a step with the third camera large.
    const std::vector<ChannelLayout> two{{M::PictureInPicture, 0}, {M::SideBySide, 0}, {M::PictureInPicture, 1},
                                         {M::FrontOnly, 0}, {M::PictureInPicture, 0}};
    const std::vector<ChannelLayout> three{{M::PictureInPicture, 0}, {M::SideBySide, 0}, {M::PictureInPicture, 1},
                                           {M::PictureInPicture, 2}, {M::FrontOnly, 0}, {M::PictureInPicture, 0}};
    for (const auto& [count, cycle] : {std::pair{2, two}, std::pair{3, three}}) {
        for (std::size_t i = 0; i + 1 < cycle.size(); ++i) {
            EXPECT_EQ(NextChannelLayout(cycle[i], count), cycle[i + 1]) << count << " cameras, step " << i;
            // Only the mode has to survive the code round trip here. The large camera is checked
            // separately below.
            EXPECT_EQ(ChannelLayoutFromCode(ChannelLayoutCode(cycle[i]), count).mode, cycle[i].mode);
        }
    }
    // With a single camera there is nothing to cycle, and the default layout is kept.
    EXPECT_EQ(NextChannelLayout({}, 1), ChannelLayout{});
    EXPECT_EQ(ChannelLayoutFromCode(2, 1), ChannelLayout{});
    // Codes outside the valid range, such as 7 or -1, or a code that does not fit the camera
    // count, fall back to the default layout.
    EXPECT_EQ(ChannelLayoutFromCode(7, 3), ChannelLayout{});
    EXPECT_EQ(ChannelLayoutFromCode(-1, 3), ChannelLayout{});
    // The large camera kept apart comes back; one the capture lacks is the first after the front.
    using M = ChannelLayoutMode;
    // The third argument is the large camera to restore. If that camera is past the count (3 of 2)
    // or is the front (0), camera 1 is used instead. A mode without a large camera, such as side
    // by side, ignores it.
    EXPECT_EQ(ChannelLayoutFromCode(2, 4, 3), (ChannelLayout{M::PictureInPicture, 3}));
    EXPECT_EQ(ChannelLayoutFromCode(2, 2, 3), (ChannelLayout{M::PictureInPicture, 1}));
    EXPECT_EQ(ChannelLayoutFromCode(2, 4, 0), (ChannelLayout{M::PictureInPicture, 1}));
    EXPECT_EQ(ChannelLayoutFromCode(1, 4, 3), (ChannelLayout{M::SideBySide, 0}));
}

TEST(ChannelLayoutCycle, AClickOnAnInsetMakesItLarge)
{
    const Tiles tiles = LayOutChannels(kArea, {kHd, kHd, kHd}, {});
    // These points follow the table's three-camera tiles: insets at x 398–599, with y 6–120 and
    // 126–240. The front runs from y 21 to 361.
    EXPECT_EQ(ChannelAt(tiles, QPoint(500, 60)), 1);
    EXPECT_EQ(ChannelAt(tiles, QPoint(500, 180)), 2);
    EXPECT_EQ(ChannelAt(tiles, QPoint(100, 200)), 0);
    // y 5 lies in the bar above the front, where no tile is, so no channel is found.
    EXPECT_EQ(ChannelAt(tiles, QPoint(100, 5)), -1);  // the bar above the picture
    EXPECT_EQ(ChannelMadeLarge(2, 3), (ChannelLayout{ChannelLayoutMode::PictureInPicture, 2}));
    // Making the front large, or naming a camera past the count, gives the default layout.
    EXPECT_EQ(ChannelMadeLarge(0, 3), ChannelLayout{});
    EXPECT_EQ(ChannelMadeLarge(3, 3), ChannelLayout{});
}

}  // namespace
