#include "startpoint.h"

#include "qstringprinter.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDuration = 60.0;
const QString kNext = QStringLiteral("/card/B.asf");

// Each start tick's seek: seconds (or none), whether the lead only moves when
// short of it, the slider values, and whether it runs.
struct Expected {
    std::optional<double> seconds;
    bool onlyWhenShort;
    int lastSlider;
    int shown;
    bool run;
};

void ExpectRestore(const StartPoint::Restore& got, const Expected& want)
{
    EXPECT_EQ(got.seconds, want.seconds);
    EXPECT_EQ(got.onlyWhenShort, want.onlyWhenShort);
    EXPECT_EQ(got.lastSliderPosition, want.lastSlider);
    EXPECT_EQ(got.shown, want.shown);
    EXPECT_EQ(got.run, want.run);
}

}  // namespace

TEST(StartPoint, RoutePlaceIsUsedByOneStartTickAndTheSavedPositionByEvery)
{
    StartPoint start;
    start.SetSaved(250);
    start.AtSliderPosition(500);
    EXPECT_FALSE(start.Begin(kNext));
    EXPECT_FALSE(start.LandsAtMoment());
    ExpectRestore(start.TakeRestore(kDuration), {30.0, false, 500, 500, true});
    // The next start goes back to the saved position, shown by the slider's follow.
    EXPECT_FALSE(start.Begin(kNext));
    ExpectRestore(start.TakeRestore(kDuration), {15.0, false, 250, -1, true});
}

TEST(StartPoint, MomentOfTheDriveLandsAtTheStartAndTheTickOnlyMakesSureOfIt)
{
    StartPoint start;
    start.AtSliderPosition(900);  // a route's place before: the moment wins
    start.AtSeconds(12.5);
    start.JumpTo(kNext, false);
    EXPECT_TRUE(start.TakeJumped());
    EXPECT_FALSE(start.TakeJumped());
    EXPECT_FALSE(start.Begin(kNext));
    ASSERT_TRUE(start.LandsAtMoment());
    EXPECT_EQ(start.Moment(), 12.5);
    start.Landed(12.5, kDuration);
    EXPECT_FALSE(start.LandsAtMoment());
    ExpectRestore(start.TakeRestore(kDuration), {12.5, true, 208, 208, true});
    ExpectRestore(start.TakeRestore(kDuration), {std::nullopt, false, 0, -1, true});
}

TEST(StartPoint, LastFrameStartStaysPausedOnlyForTheRecordingJumpedTo)
{
    StartPoint start;
    start.AtLastFrame();
    start.JumpTo(kNext, true);
    // Another recording opened meanwhile (the list's OPEN) runs, and the pause is used up.
    EXPECT_FALSE(start.Begin(QStringLiteral("/card/C.asf")));
    start.JumpTo(kNext, true);
    EXPECT_TRUE(start.Begin(kNext));
    EXPECT_TRUE(start.LandsAtMoment());
    EXPECT_EQ(start.Moment(), std::nullopt);
    start.Landed(59.98, kDuration);
    const StartPoint::Restore tick = start.TakeRestore(kDuration);
    EXPECT_FALSE(tick.run);
    EXPECT_EQ(tick.shown, 999);
    EXPECT_TRUE(start.TakeRestore(kDuration).run);
}

TEST(StartPoint, HandOverForgetsTheEndedRecordingsPlaces)
{
    StartPoint start;
    start.SetSaved(400);
    start.AtSliderPosition(700);
    start.HandedOver();
    EXPECT_EQ(start.Saved(), 0);
    ExpectRestore(start.TakeRestore(kDuration), {std::nullopt, false, 0, -1, true});
}
