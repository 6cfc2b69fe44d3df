/*
 * Tests the playback-rate steps: faster doubles and slower halves within 0.25× to 4×, with the
 * limits holding and non-rates starting from normal speed. It also tests which rate each key
 * command leads to, and the text shown for each step.
 */
#include "playbackrate.h"

#include "casename.h"
#include "keytable.h"
#include "qstringprinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One table row: the rate before a key press, then the rate expected after the faster key and
// after the slower key.
struct RateStep {
    double from;
    double faster;
    double slower;
};

void PrintTo(const RateStep& c, std::ostream* out)
{
    *out << "from " << testing::PrintToString(c.from)
         << ", faster " << testing::PrintToString(c.faster)
         << ", slower " << testing::PrintToString(c.slower);
}

// A finite rate outside the range moves to the nearest limit in both directions. Zero, negative,
// NaN and infinite rates are treated as 1× before stepping, so they give 2 and 0.5.
const RateStep kSteps[] = {
    {1.0, 2.0, 0.5},
    {2.0, 4.0, 1.0},
    {4.0, 4.0, 2.0},     // fastest: ] stays
    {0.5, 1.0, 0.25},
    {0.25, 0.5, 0.25},   // slowest: [ stays
    {8.0, 4.0, 4.0},     // out of range comes back inside
    {0.1, 0.25, 0.25},
    {0.0, 2.0, 0.5},     // not a rate: normal speed first
    {-2.0, 2.0, 0.5},
    {std::numeric_limits<double>::quiet_NaN(), 2.0, 0.5},
    {std::numeric_limits<double>::infinity(), 2.0, 0.5},
};

class RateSteps : public testing::TestWithParam<RateStep> {};

TEST_P(RateSteps, DoubleAndHalveWithinAQuarterAndFourTimes)
{
    const RateStep& c = GetParam();
    EXPECT_EQ(FasterPlaybackRate(c.from), c.faster);
    EXPECT_EQ(SlowerPlaybackRate(c.from), c.slower);
}

// Each generated test is named after its row's starting rate.
INSTANTIATE_TEST_SUITE_P(Table, RateSteps, testing::ValuesIn(kSteps), [](const testing::TestParamInfo<RateStep>& info) {
    return TestSupport::CaseNameOf("from", info.param.from);
});

// EXPECT_EQ compares doubles exactly. That holds because every step is a power of two. From 0.25,
// two faster presses give 0.5 and then 1.0, with no rounding drift.
TEST(RateSteps, RepeatedKeysStopAtTheLimitsAndReturnExactly)
{
    double rate = 1.0;
    for (int i = 0; i < 10; ++i)
        rate = FasterPlaybackRate(rate);
    EXPECT_EQ(rate, 4.0);
    for (int i = 0; i < 10; ++i)
        rate = SlowerPlaybackRate(rate);
    EXPECT_EQ(rate, 0.25);
    rate = FasterPlaybackRate(FasterPlaybackRate(rate));
    EXPECT_EQ(rate, 1.0);
}

TEST(RateSteps, CommandsStepFromTheRateAndAnyOtherReturnsToNormal)
{
    EXPECT_EQ(PlaybackRateAfter(PlayerKeyCommand::kFasterRate, 2.0), 4.0);
    EXPECT_EQ(PlaybackRateAfter(PlayerKeyCommand::kSlowerRate, 2.0), 1.0);
    EXPECT_EQ(PlaybackRateAfter(PlayerKeyCommand::kNormalRate, 0.25), 1.0);
}

TEST(RateText, ShowsEveryStepExactly)
{
    EXPECT_EQ(PlaybackRateText(0.25), QStringLiteral("0.25×"));
    EXPECT_EQ(PlaybackRateText(0.5), QStringLiteral("0.5×"));
    EXPECT_EQ(PlaybackRateText(1.0), QStringLiteral("1×"));
    EXPECT_EQ(PlaybackRateText(2.0), QStringLiteral("2×"));
    EXPECT_EQ(PlaybackRateText(4.0), QStringLiteral("4×"));
}

}  // namespace
