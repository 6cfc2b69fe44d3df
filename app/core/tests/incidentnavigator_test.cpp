#include "incidentnavigator.h"

#include "uitexttable.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// A log of 100 passes over a recording of 10 s: one pass a tenth of a second.
constexpr int kSamples = 100;
constexpr double kDuration = 10.0;

// Two events: X from sample 40 (peak at 42, -1.62 g), Y at sample 80 (+1.3 g).
std::vector<GSensorEvent> twoEvents()
{
    GSensorEvent brake;
    brake.startSample = 40;
    brake.peakSample = 42;
    brake.endSample = 44;
    brake.axis = GSensorAxis::X;
    brake.peakG = -1.62;
    GSensorEvent bump;
    bump.startSample = 80;
    bump.peakSample = 80;
    bump.endSample = 80;
    bump.axis = GSensorAxis::Y;
    bump.peakG = 1.3;
    return {brake, bump};
}

struct StepCase {
    const char* name;
    double position;
    double duration;
    int direction;
    std::optional<double> target;  // nothing: no jump
    int event = -1;                // 0-based, when there is a jump
};

// The first event's first sample shows at slider 410 (4.1 s), the second's at
// 810 (8.1 s); a jump lands 2 s before.
const StepCase kSteps[] = {
    {"DownFromTheStartReachesTheFirst", 0.0, kDuration, +1, 2.1, 0},
    {"DownJustBeforeTheFirstTargetReachesIt", 2.0, kDuration, +1, 2.1, 0},
    {"DownPastTheFirstTargetReachesTheSecond", 3.0, kDuration, +1, 6.1, 1},
    {"DownPastTheLastTargetGoesNowhere", 6.5, kDuration, +1, std::nullopt},
    {"UpFromTheEndReachesTheLast", 10.0, kDuration, -1, 6.1, 1},
    {"UpLessThanASecondAfterATargetGoesOneFurther", 6.5, kDuration, -1, 2.1, 0},
    {"UpBeforeTheFirstTargetGoesNowhere", 2.5, kDuration, -1, std::nullopt},
    {"UnknownDurationGoesNowhere", 3.0, 0.0, +1, std::nullopt},
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << c.name;
}

class IncidentSteps : public testing::TestWithParam<StepCase> {};

TEST_P(IncidentSteps, LandTwoSecondsBeforeTheEventOrNowhere)
{
    const StepCase& c = GetParam();
    IncidentNavigator navigator;
    navigator.Reset(twoEvents(), kSamples);
    const auto jump = navigator.Step(c.direction, c.position, c.duration);
    ASSERT_EQ(jump.has_value(), c.target.has_value());
    if (!jump)
        return;
    EXPECT_NEAR(jump->targetSeconds, *c.target, 1e-9);
    EXPECT_EQ(jump->index, c.event);
    // The slider shows the target in thousandths of the duration, truncated.
    EXPECT_NEAR(jump->sliderPosition, *c.target * 1000.0 / c.duration, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, IncidentSteps, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(IncidentNavigator, NotesNameTheEventItsAxisAndSignedPeak)
{
    CurrentLanguage = 0;  // English
    IncidentNavigator navigator;
    navigator.Reset(twoEvents(), kSamples);
    const auto jump = navigator.Step(+1, 0.0, kDuration);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->note.toStdString(), "Event 1/2 \u00B7 X \u22121.62 g");
}

TEST(IncidentNavigator, MarksAndMomentsFollowTheEventsAndAnEmptyLogHasNone)
{
    IncidentNavigator navigator;
    navigator.Reset(twoEvents(), kSamples);
    EXPECT_EQ(navigator.MarkPositions(), (std::vector<int>{410, 810}));
    // Moments are the peaks: the mark's time plus the samples to the peak.
    const std::vector<double> moments = navigator.EventMoments(kDuration);
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_NEAR(moments[0], 4.1 + 0.2, 1e-9);
    EXPECT_NEAR(moments[1], 8.1, 1e-9);

    navigator.Load(QStringLiteral("/nonexistent/REC0001.asf"));
    EXPECT_TRUE(navigator.IsEmpty());
    EXPECT_TRUE(navigator.MarkPositions().empty());
    EXPECT_FALSE(navigator.Step(+1, 0.0, kDuration));
}

}  // namespace
