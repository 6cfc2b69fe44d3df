// The strip's arithmetic: positions to samples, pixels and the speed box.

#include "casename.h"
#include "telemetrystrip.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// One row of the sample-index table: slider position k, track size n in samples, and the sample
// index SampleIndex is expected to return.
struct IndexCase {
    int k;
    int n;
    int index;
};

// Googletest finds this overload when it prints a failing parameter, so a failure names the row's
// fields instead of dumping raw bytes.
void PrintTo(const IndexCase& c, std::ostream* out)
{
    *out << "k " << testing::PrintToString(c.k)
         << ", n " << testing::PrintToString(c.n)
         << ", index " << testing::PrintToString(c.index);
}

// The expected indices fit k * n / 1000 - 1, raised to 0 and then lowered to n - 2. For k 999 of
// 3001, 2997 - 1 gives 2996; for k 1000 of 3001, 3000 is lowered to 2999. Because the lowering
// comes last, tracks of fewer than two samples give negative indices.
const IndexCase kIndexCases[] = {
    {0, 101, 0},        // -1 raised to 0
    {1000, 101, 99},    // N - 2: the trailing pass never shows
    {500, 3001, 1499},
    {1, 3001, 2},       // 3001 / 1000 - 1
    {999, 3001, 2996},
    {1000, 3001, 2999},
    {1000, 3000, 2998}, // 2999 lowered to N - 2
    {1000, 2, 0},
    {500, 2, 0},
    {1000, 10000, 9998},
    {1000, 1, -1},      // not drawable: N - 2
    {0, 0, -2},
};

class StripSampleIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(StripSampleIndex, MapsPositionToSample)
{
    const IndexCase& c = GetParam();
    EXPECT_EQ(SampleIndex(c.k, c.n), c.index);
    // The range check runs only for drawable tracks, because for n of 0 or 1 the upper bound n - 2
    // is below zero.
    if (HasDrawableTrack(c.n)) {
        EXPECT_GE(SampleIndex(c.k, c.n), 0);
        EXPECT_LE(SampleIndex(c.k, c.n), c.n - 2);
    }
}

// Each row gets a readable test name built from its own fields.
INSTANTIATE_TEST_SUITE_P(Table, StripSampleIndex, testing::ValuesIn(kIndexCases), [](const auto& info) {
    return TestSupport::CaseNameOf("position", info.param.k, "of", info.param.n, "samples");
});

// Sweeps every slider position from 0 to 1000 over track sizes on both sides of 1000 samples, so
// both the sparse and the dense mapping are exercised.
TEST(StripSampleIndex, StaysInsideTheShownSamplesForEveryPosition)
{
    for (const int n : {2, 3, 7, 999, 1000, 1001, 3001, 10000}) {
        for (int k = 0; k <= 1000; ++k) {
            const int b = SampleIndex(k, n);
            ASSERT_GE(b, 0) << k << " " << n;
            ASSERT_LE(b, n - 2) << k << " " << n;
            // The map index must never fall behind the strip index, and must never run past the
            // last shown sample.
            const int m = MapSampleIndex(b, n);
            ASSERT_GE(m, b);
            ASSERT_LE(m, n - 2);
        }
    }
}

// Two samples are the minimum, since one of them is the trailing pass.
TEST(StripSampleIndex, OnlyTracksOfTwoOrMoreSamplesAreDrawn)
{
    EXPECT_FALSE(HasDrawableTrack(0));
    EXPECT_FALSE(HasDrawableTrack(1));  // the empty log's single pass
    EXPECT_TRUE(HasDrawableTrack(2));
}

// One row of the pixel table: slider position, strip width in pixels, and the expected strip x and
// cursor x.
struct PixelCase {
    int position;
    int width;
    int stripX;
    int cursorX;
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << "position " << testing::PrintToString(c.position)
         << ", width " << testing::PrintToString(c.width)
         << ", strip x " << testing::PrintToString(c.stripX)
         << ", cursor x " << testing::PrintToString(c.cursorX);
}

// Expected strip x fits 2 + position * (width - 4) / 1000, truncated: position 500 at width 600
// gives 2 + 298 = 300. The cursor follows the strip x but is pulled to width - 5 once it reaches
// width - 4, so at width 4 it lands on -1.
const PixelCase kPixelCases[] = {
    {0, 600, 2, 2},
    {1000, 600, 598, 595},  // W - 2 would be on the edge: W - 5
    {999, 600, 597, 595},   // 597.404 truncates to 597 >= W - 4
    {998, 600, 596, 595},
    {997, 600, 596, 595},
    {996, 600, 595, 595},
    {500, 600, 300, 300},
    {1, 600, 2, 2},         // 2.596 truncates
    {500, 100, 50, 50},
    {1000, 4, 2, -1},
};

class StripPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(StripPixels, PlacesPositionsAndTheCursor)
{
    const PixelCase& c = GetParam();
    EXPECT_EQ(StripX(c.position, c.width), c.stripX);
    EXPECT_EQ(CursorX(c.position, c.width), c.cursorX);
}

INSTANTIATE_TEST_SUITE_P(Table, StripPixels, testing::ValuesIn(kPixelCases), [](const auto& info) {
    return TestSupport::CaseNameOf("position", info.param.position, "width", info.param.width);
});

// One curve row: baseline y, the plotted value and the expected pixel y.
struct CurveCase {
    int baseline;
    double value;
    int y;
};

void PrintTo(const CurveCase& c, std::ostream* out)
{
    *out << "baseline " << testing::PrintToString(c.baseline)
         << ", value " << testing::PrintToString(c.value)
         << ", y " << testing::PrintToString(c.y);
}

// Expected y fits baseline + 5 * value, truncated toward zero: 50 + 5 * 2.0 gives 60, and 50 + 5 *
// -0.19 gives 49.05, kept as 49. NaN keeps the baseline, and values beyond range are held at plus
// or minus 1000000.
const CurveCase kCurveCases[] = {
    {50, 2.0, 60},
    {50, -2.0, 40},
    {50, 0.0, 50},
    {50, 0.19, 50},    // 50.95 truncates
    {50, -0.19, 49},   // 49.05 truncates toward zero
    {60, -13.0, -5},   // above the strip
    {50, -10.19, -0}, // -0.95 truncates toward zero
    {50, std::nan(""), 50},
    {50, std::numeric_limits<double>::infinity(), 1000000},
    {50, -1e300, -1000000},
};

class StripCurve : public testing::TestWithParam<CurveCase> {};

TEST_P(StripCurve, ScalesFivePixelsPerUnitBelowTheBaseline)
{
    EXPECT_EQ(CurveY(GetParam().baseline, GetParam().value), GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Table, StripCurve, testing::ValuesIn(kCurveCases), [](const auto& info) {
    return TestSupport::CaseNameOf("baseline", info.param.baseline, "value", info.param.value);
});

// recordAsMile and showKmh are ints read as flags, so the table can check that any nonzero value
// counts as set.
struct SpeedCase {
    double speed;
    int recordAsMile;
    int showKmh;
    const char* shown;
};

void PrintTo(const SpeedCase& c, std::ostream* out)
{
    *out << "speed " << testing::PrintToString(c.speed)
         << ", record as mile " << testing::PrintToString(c.recordAsMile)
         << ", show kmh " << testing::PrintToString(c.showKmh)
         << ", shown " << testing::PrintToString(c.shown);
}

// Mile logs shown in km/h are multiplied by 1.609344, km logs shown in mph by 0.62137, and
// matching units pass through unchanged. For example, a 100 mph log shows as 160.9 km/h and a 100
// km/h log as 62.1 mph.
const SpeedCase kSpeedCases[] = {
    {10, 1, 1, "16.1"},
    {100, 0, 0, "62.1"},
    {10, 1, 0, "10.0"},
    {57.25, 0, 1, "57.2"},     // shown as logged (57.25 rounds to even)
    {100, 2, 5, "160.9"},      // any nonzero value counts as set
    {100, -1, 0, "100.0"},
    {1000, 0, 0, "621.4"},     // 0.62137, not 1 / 1.609344 (621.371...)
};

class StripSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(StripSpeed, ConvertsBetweenTheLogUnitAndTheShownUnit)
{
    const SpeedCase& c = GetParam();
    char text[32];
    // Formatting with one decimal makes the rows compare rounded text rather than exact doubles.
    std::snprintf(text, sizeof text, "%.1f", DisplayedSpeed(c.speed, c.recordAsMile, c.showKmh));
    EXPECT_EQ(std::string(text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, StripSpeed, testing::ValuesIn(kSpeedCases), [](const auto& info) {
    const SpeedCase& c = info.param;
    return TestSupport::CaseNameOf(c.speed, "mile", c.recordAsMile, "kmh", c.showKmh);
});

TEST(StripSpeed, UsesTheFactorsAsWritten)
{
    // Exact equality pins the factors themselves, so a computed 1 / 1.609344 in place of 0.62137
    // would fail here.
    EXPECT_EQ(DisplayedSpeed(1, 1, 1), 1.609344);
    EXPECT_EQ(DisplayedSpeed(1, 0, 0), 0.62137);
}

struct MapCase {
    int b;
    int n;
    int m;
};

void PrintTo(const MapCase& c, std::ostream* out)
{
    *out << "b " << testing::PrintToString(c.b)
         << ", n " << testing::PrintToString(c.n)
         << ", m " << testing::PrintToString(c.m);
}

// The expected map index is b + 40, lowered to n - 2. Sample 2958 of 3001 maps to 2998, sample
// 2999 stays at 2999, and on a two-sample track 40 drops to 0.
const MapCase kMapCases[] = {
    {0, 3001, 40},
    {2958, 3001, 2998},
    {2959, 3001, 2999},  // lowered to N - 2
    {2999, 3001, 2999},
    {0, 2, 0},
};

class StripMap : public testing::TestWithParam<MapCase> {};

TEST_P(StripMap, FeedsTheSampleFortyAhead)
{
    EXPECT_EQ(MapSampleIndex(GetParam().b, GetParam().n), GetParam().m);
}

INSTANTIATE_TEST_SUITE_P(Table, StripMap, testing::ValuesIn(kMapCases), [](const auto& info) {
    return TestSupport::CaseNameOf("sample", info.param.b, "of", info.param.n);
});

}  // namespace

struct StripClickCase {
    int x;
    int width;
    int position;
};

void PrintTo(const StripClickCase& c, std::ostream* out)
{
    *out << "x " << testing::PrintToString(c.x)
         << ", width " << testing::PrintToString(c.width)
         << ", position " << testing::PrintToString(c.position);
}

// Expected positions fit (x - 2) / ((width - 4) / 1000), held to 0 through 1000: x 300 at width
// 600 is 298 / 0.596 = 500. Widths of 4 or less leave no room and give 0.
const StripClickCase kStripClickCases[] = {
    {2, 600, 0},
    {0, 600, 0},       // the frame left of the first position
    {-40, 600, 0},
    {300, 600, 500},   // 298 / 0.596
    {598, 600, 1000},
    {599, 600, 1000},  // right of the last position
    {5000, 600, 1000},
    {3, 100, 10},      // one pixel is ten positions on a narrow strip
    {50, 4, 0},        // no room for positions
    {50, 0, 0},
};

class StripClicks : public testing::TestWithParam<StripClickCase> {};

TEST_P(StripClicks, NamePositionUnderThePointer)
{
    const StripClickCase& c = GetParam();
    EXPECT_EQ(StripPositionAt(c.x, c.width), c.position);
}

INSTANTIATE_TEST_SUITE_P(Table, StripClicks, testing::ValuesIn(kStripClickCases), [](const auto& info) {
    return TestSupport::CaseNameOf("x", info.param.x, "width", info.param.width);
});

TEST(StripClicks, LandOnTheClickedPixelAcrossTheWholeStrip)
{
    for (int width : {600, 100, 1500}) {
        // Turning a pixel into a position and back must land within one pixel, for every pixel
        // between the frame edges.
        for (int x = 2; x <= width - 2; ++x)
            ASSERT_NEAR(StripX(StripPositionAt(x, width), width), x, 1) << "width " << width << " x " << x;
    }
}

// For tracks of every size: the slider shows the sample from that position
// on, or the first one it can reach after it, and no smaller position already
// reaches it; where the slider has a position for every sample, exactly that one.
class StripFirstPosition : public testing::TestWithParam<int> {};

// Checks each sample's first position against the position just before it, so a result one too
// high and a result one too low both fail.
TEST_P(StripFirstPosition, IsTheFirstPositionThatShowsTheSampleOrTheOneAfterIt)
{
    const int n = GetParam();
    for (int sample = 0; sample <= n - 2; ++sample) {
        const int k = FirstPositionShowing(sample, n);
        ASSERT_GE(k, 0) << "sample " << sample;
        ASSERT_LE(k, 1000) << "sample " << sample;
        ASSERT_GE(SampleIndex(k, n), sample) << "position " << k << " shows an earlier sample than " << sample;
        if (k > 0) {
            ASSERT_LT(SampleIndex(k - 1, n), sample) << "position " << k - 1 << " already shows sample " << sample;
        }
        // The exact-hit check runs only up to 1001 samples. Above that, only the bounds and the
        // neighbour check must hold.
        if (n <= 1001) {
            ASSERT_EQ(SampleIndex(k, n), sample) << "position " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StripFirstPosition,
                         testing::Values(2, 3, 7, 101, 250, 251, 999, 1000, 1001, 2500, 3001, 10000),
                         [](const auto& info) { return TestSupport::CaseNameOf(info.param, "samples"); });

// One hand-worked row: sample index, track size and the first slider position expected to show
// that sample.
struct FirstPositionCase {
    int sample;
    int n;
    int position;
};

void PrintTo(const FirstPositionCase& c, std::ostream* out)
{
    *out << "sample " << c.sample << " of " << c.n;
}

// Expected positions fit the ceiling of (sample + 1) * 1000 / n: sample 249 of 251 needs 250000 /
// 251 = 996.01, so 997. Samples at or past the trailing pass give 1000, and negative samples or
// empty tracks give 0.
const FirstPositionCase kFirstPositionCases[] = {
    {249, 251, 997},   // ceil(250000 / 251)
    {250, 251, 1000},  // the trailing pass: never shown, the end
    {9999, 250, 1000}, // past the end
    {0, 250, 0},
    {-3, 251, 0},
    {5, 0, 0},
};

class StripFirstPositionOf : public testing::TestWithParam<FirstPositionCase> {};

TEST_P(StripFirstPositionOf, IsTheHandWorkedPosition)
{
    EXPECT_EQ(FirstPositionShowing(GetParam().sample, GetParam().n), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Table, StripFirstPositionOf, testing::ValuesIn(kFirstPositionCases), [](const auto& info) {
    return TestSupport::CaseNameOf("sample", info.param.sample, "of", info.param.n);
});

// Ties SampleSeconds to the slider: each sample's time must lie within one position's worth of
// duration of the time at its first showing position.
TEST(SampleSeconds, IsWhereTheStripFirstShowsTheSample)
{
    for (const int n : {2, 3, 101, 251, 3001, 10000}) {
        for (const double duration : {0.7, 25.0, 180.0}) {
            for (int sample = 0; sample <= n - 2; ++sample) {
                const double seconds = SampleSeconds(sample, n, duration);
                // Within one slider position of the first position that shows it.
                ASSERT_NEAR(seconds, FirstPositionShowing(sample, n) * duration / 1000.0, duration / 1000.0)
                    << "n " << n << " sample " << sample;
            }
        }
    }
    // Peak sample 95 of a 25 s recording with 250 records and the trailing pass: 96 * 25 / 251.
    EXPECT_DOUBLE_EQ(SampleSeconds(95, 251, 25.0), 2400.0 / 251.0);
    // Sample 0 is expected at exactly 0 seconds, and negative samples, empty tracks and zero
    // durations also give 0.
    EXPECT_DOUBLE_EQ(SampleSeconds(0, 251, 25.0), 0.0);
    EXPECT_DOUBLE_EQ(SampleSeconds(-4, 251, 25.0), 0.0);
    EXPECT_DOUBLE_EQ(SampleSeconds(5, 0, 25.0), 0.0);
    EXPECT_DOUBLE_EQ(SampleSeconds(5, 251, 0.0), 0.0);
}
