/*
 * Tests the pure slider arithmetic of slidergeometry.h against two fixed geometries: a position
 * slider with a 29-pixel thumb and a volume slider with side margins. Parameterised tables cover
 * value-to-pixel mapping, the full press path, key steps with their clamp, and the fixed split.
 * Single tests cover the truncation of the inverse mapping, a non-zero minimum, degenerate
 * geometries and the int limits. The PrintTo overloads and the case-name lambdas make each failing
 * row show its inputs and its expected result.
 */
#include "casename.h"
#include "slidergeometry.h"

#include <gtest/gtest.h>

#include <climits>

// A slider's geometry in a case's printout.
inline void PrintTo(const SliderGeometry& g, std::ostream* out)
{
    *out << "range " << g.minimum << ".." << g.maximum << ", channel " << g.channelWidth << " px, thumb "
         << g.thumbWidth << " px, margins " << g.leftMargin << " and " << g.rightMargin << " px";
}

namespace {

// The two sliders of the main window.
SliderGeometry positionSlider()
{
    SliderGeometry g;
    g.minimum = 0;
    g.maximum = 1000;
    g.channelWidth = 597;
    g.thumbWidth = 29;
    return g;
}

SliderGeometry volumeSlider()
{
    // No thumb width is set here; the expected values below treat it as 0, since the leftmost
    // centre equals the 28-pixel left margin.
    SliderGeometry g;
    g.minimum = 0;
    g.maximum = 1000;
    g.channelWidth = 157;
    g.leftMargin = 28;
    g.rightMargin = 23;
    return g;
}

TEST(SliderGeometry, TrackAndThumbCentreRangeFollowMarginsAndThumb)
{
    const SliderGeometry p = positionSlider();
    // The expected track is the channel less both margins and the thumb: 597 - 29 = 568 and 157 -
    // 28 - 23 = 106. The centre's upper limit is the channel width less the right margin and half
    // the thumb, 597 - 14 = 583. That is one more than 14 + 568 because halving the odd 29-pixel
    // thumb truncates.
    EXPECT_EQ(p.trackLength(), 568);
    EXPECT_EQ(p.thumbCentreMin(), 14);
    EXPECT_EQ(p.thumbCentreMax(), 583);

    const SliderGeometry v = volumeSlider();
    EXPECT_EQ(v.trackLength(), 106);
    EXPECT_EQ(v.thumbCentreMin(), 28);
    EXPECT_EQ(v.thumbCentreMax(), 134);
}

struct PixelCase { int position; int centre; };

void PrintTo(const PixelCase& c, std::ostream* out) { *out << "position " << c.position << ", centre " << c.centre; }

class PositionSliderPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PositionSliderPixels, PlacesThumbCentre)
{
    EXPECT_EQ(PosToPixel(positionSlider(), GetParam().position), GetParam().centre);
}

// The centre is the track start plus value / range times the track, truncated: 500 gives 14 + 284
// = 298, and 1000 gives 14 + 568 = 582.
INSTANTIATE_TEST_SUITE_P(Table, PositionSliderPixels, ::testing::Values(
    PixelCase{0, 14}, PixelCase{500, 298}, PixelCase{1000, 582},
    PixelCase{327, 199},   // trunc(185.736) + 14
    PixelCase{1, 14},      // 0.568 truncates to 0
    PixelCase{2, 15}),
    [](const auto& info) { return TestSupport::CaseNameOf("position", info.param.position); });

struct PressCase {
    const char* name;
    SliderGeometry geometry;
    int startPosition;
    int pressX;
    int grab;
    int newPosition;
};

void PrintTo(const PressCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", geometry " << testing::PrintToString(c.geometry)
         << ", start position " << testing::PrintToString(c.startPosition)
         << ", press x " << testing::PrintToString(c.pressX)
         << ", grab " << testing::PrintToString(c.grab)
         << ", new position " << testing::PrintToString(c.newPosition);
}

class SliderPress : public ::testing::TestWithParam<PressCase> {};

// A press runs: grab offset, pointer minus offset, clamp, pixel to position,
// then the position limit of SetPos.
TEST_P(SliderPress, GrabsAndMapsThePointer)
{
    const PressCase& c = GetParam();
    const SliderGeometry& g = c.geometry;
    // The expected grabs are non-zero only for presses inside the thumb. There the offset from the
    // thumb centre is kept, so pressing does not make the thumb jump.
    const int grab = GrabOffset(g, c.pressX, c.startPosition);
    EXPECT_EQ(grab, c.grab);
    const int p = ClampThumbCentre(g, c.pressX - grab);
    EXPECT_EQ(ClampSliderPos(PixelToPos(g, p), g.minimum, g.maximum), c.newPosition);
}

// Traces: a press at 200 is off the thumb (0..28), so the centre moves to 200, and (200 - 14) /
// 568 * 1000 = 327.46 truncates to 327. A press at 29 gives 15 / 568 * 1000 = 26.4, hence 26. A
// press at 596 clamps to 583, which maps to 1001, and the position limit lowers that to 1000. On
// the volume slider the thumb is 0 pixels wide, so even a press on the current centre (28 + 53 =
// 81) has no grab.
INSTANTIATE_TEST_SUITE_P(Table, SliderPress, ::testing::Values(
    PressCase{"OffThumbMovesCentreToPointer", positionSlider(), 0, 200, 0, 327},
    PressCase{"OnThumbRightEdgeKeepsHold", positionSlider(), 0, 28, 14, 0},
    PressCase{"OnThumbLeftOfCentreKeepsHold", positionSlider(), 500, 290, -8, 500},
    PressCase{"JustPastThumbEdgeJumps", positionSlider(), 0, 29, 0, 26},
    PressCase{"PositionPastEndClampsToMaximum", positionSlider(), 0, 596, 0, 1000},
    PressCase{"VolumeAtCentre", volumeSlider(), 0, 81, 0, 500},
    PressCase{"VolumeLeftOfTrack", volumeSlider(), 500, 5, 0, 0},
    PressCase{"VolumeRightOfTrack", volumeSlider(), 500, 150, 0, 1000},
    PressCase{"VolumeOnCurrentPixelHasNoHold", volumeSlider(), 500, 81, 0, 500}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(SliderGeometry, PixelToPosIsNotAnExactInverse)
{
    const SliderGeometry g = positionSlider();
    // 327 -> 199 -> trunc(185 / 568 * 1000) = 325.
    EXPECT_EQ(PixelToPos(g, PosToPixel(g, 327)), 325);
    // With an odd thumb the clamp allows one pixel past the maximum's centre.
    EXPECT_EQ(PixelToPos(g, g.thumbCentreMax()), 1001);
}

TEST(SliderGeometry, NonZeroMinimumShiftsBothMappings)
{
    SliderGeometry g = positionSlider();
    g.minimum = -500;
    g.maximum = 500;
    EXPECT_EQ(PosToPixel(g, -500), 14);
    EXPECT_EQ(PosToPixel(g, 0), 298);
    EXPECT_EQ(PixelToPos(g, 298), 0);
    EXPECT_EQ(PixelToPos(g, 14), -500);
    // Truncation goes toward zero, not down: -498.24 gives -498.
    EXPECT_EQ(PixelToPos(g, 15), -498);
}

TEST(SliderGeometry, DegenerateGeometryGivesFiniteResults)
{
    SliderGeometry flat = positionSlider();
    flat.maximum = flat.minimum;            // no range
    // With an empty range, every value maps to the leftmost centre, 14.
    EXPECT_EQ(PosToPixel(flat, 12345), 14);
    EXPECT_EQ(PixelToPos(flat, 300), 0);

    SliderGeometry noTrack = positionSlider();
    noTrack.channelWidth = 20;              // narrower than the thumb
    // The track is 20 - 29 = -9 pixels, yet PixelToPos must still return the minimum rather than
    // divide by a non-positive length.
    EXPECT_LE(noTrack.trackLength(), 0);
    EXPECT_EQ(PixelToPos(noTrack, 10), 0);
    // Clamping raises first, then lowers: the maximum side wins.
    EXPECT_EQ(ClampThumbCentre(noTrack, 0), noTrack.thumbCentreMax());

    SliderGeometry wide;
    wide.minimum = INT_MIN;
    wide.maximum = INT_MAX;
    wide.channelWidth = 597;
    wide.thumbWidth = 29;
    EXPECT_EQ(PosToPixel(wide, INT_MIN), 14);
    EXPECT_EQ(PosToPixel(wide, INT_MAX), 582);
    EXPECT_EQ(PixelToPos(wide, 14), INT_MIN);
    EXPECT_EQ(PixelToPos(wide, 100000), INT_MAX);  // far past the track end saturates
}

// The value is a long long so that a row can lie beyond int, as INT_MAX + 20 does.
struct ClampCase { long long value; int expected; };

void PrintTo(const ClampCase& c, std::ostream* out) { *out << "value " << c.value << ", expected " << c.expected; }

class SliderSetPos : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SliderSetPos, LimitsToRange)
{
    EXPECT_EQ(ClampSliderPos(GetParam().value, 0, 1000), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SliderSetPos, ::testing::Values(
    ClampCase{1500, 1000}, ClampCase{-3, 0}, ClampCase{0, 0}, ClampCase{1000, 1000},
    ClampCase{437, 437}, ClampCase{static_cast<long long>(INT_MAX) + 20, 1000}),
    [](const auto& info) { return TestSupport::CaseNameOf("value", info.param.value); });

TEST(SliderGeometry, InvertedRangeSettlesOnTheMinimum)
{
    // Lowered to the maximum first, then raised to the minimum.
    EXPECT_EQ(ClampSliderPos(50, 100, 0), 100);
}

struct KeyCase { SliderKey key; int position; int expected; };

const char* keyName(SliderKey key)
{
    // The names are indexed from PageUp, so the array must follow the enum's order, which the
    // virtual-key test below pins to the codes 33 through 40.
    static const char* const names[] = {"PageUp", "PageDown", "End", "Home", "Left", "Up", "Right", "Down"};
    return names[static_cast<int>(key) - static_cast<int>(SliderKey::PageUp)];
}

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << keyName(c.key) << " at " << c.position << ", expected " << c.expected;
}

class SliderKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SliderKeys, StepsAndClamps)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(ClampSliderPos(SliderKeyTarget(c.key, c.position, 0, 1000), 0, 1000), c.expected);
}

// The expected values show page keys moving by 20 and arrows by 1, with Left and Up lowering and
// Right and Down raising. Home and End go to the ends, and steps past an end are clamped: PageUp
// from 7 gives -13, which becomes 0.
INSTANTIATE_TEST_SUITE_P(Table, SliderKeys, ::testing::Values(
    KeyCase{SliderKey::PageDown, 995, 1000}, KeyCase{SliderKey::PageDown, 500, 520},
    KeyCase{SliderKey::PageUp, 500, 480}, KeyCase{SliderKey::PageUp, 7, 0},
    KeyCase{SliderKey::End, 3, 1000}, KeyCase{SliderKey::Home, 0, 0},
    KeyCase{SliderKey::Home, 640, 0},
    KeyCase{SliderKey::Left, 10, 9}, KeyCase{SliderKey::Up, 10, 9},
    KeyCase{SliderKey::Right, 10, 11}, KeyCase{SliderKey::Down, 10, 11},
    KeyCase{SliderKey::Left, 0, 0}, KeyCase{SliderKey::Right, 1000, 1000}),
    [](const auto& info) { return TestSupport::CaseNameOf(keyName(info.param.key), "from", info.param.position); });

TEST(SliderGeometry, KeyStepsDoNotOverflowAtIntLimits)
{
    // INT_MAX + 20 and INT_MIN - 1 do not fit in an int. These checks require SliderKeyTarget to
    // produce a target that the clamp brings back to the limit, without wrapping around.
    EXPECT_EQ(ClampSliderPos(SliderKeyTarget(SliderKey::PageDown, INT_MAX, INT_MIN, INT_MAX), INT_MIN, INT_MAX),
              INT_MAX);
    EXPECT_EQ(ClampSliderPos(SliderKeyTarget(SliderKey::Left, INT_MIN, INT_MIN, INT_MAX), INT_MIN, INT_MAX),
              INT_MIN);
}

TEST(SliderGeometry, OnlyNavigationVirtualKeysAreSliderKeys)
{
    // 32 and 41 sit on either side of the accepted block of 33..40, and 9 lies well outside it.
    EXPECT_FALSE(SliderKeyFromVirtualKey(32).has_value());   // space
    EXPECT_FALSE(SliderKeyFromVirtualKey(41).has_value());
    EXPECT_FALSE(SliderKeyFromVirtualKey(9).has_value());    // tab
    for (int vk = 33; vk <= 40; ++vk)
        EXPECT_EQ(static_cast<int>(*SliderKeyFromVirtualKey(vk)), vk);
}

struct SplitCase { int width; double ratio; int expected; };

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << "width " << c.width << ", ratio " << c.ratio << ", expected " << c.expected;
}

class FixedSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FixedSplit, TruncatesWidthTimesRatio)
{
    EXPECT_EQ(FixedSplitPixel(GetParam().width, GetParam().ratio), GetParam().expected);
}

// Truncation goes toward zero: 597 * 0.99 = 591.03 gives 591, 157 * 0.5 = 78.5 gives 78, and 100 *
// -0.015 = -1.5 gives -1. A product beyond int, as with 1e300, saturates to INT_MAX.
INSTANTIATE_TEST_SUITE_P(Table, FixedSplit, ::testing::Values(
    SplitCase{597, 0.99, 591}, SplitCase{597, 0.0, 0}, SplitCase{597, 1.0, 597},
    SplitCase{157, 0.5, 78}, SplitCase{100, -0.015, -1}, SplitCase{100, 1e300, INT_MAX}),
    [](const auto& info) { return TestSupport::CaseNameOf("width", info.param.width, "times", info.param.ratio); });

}  // namespace
