#include "incidentnavigator.h"

#include "uitexttable.h"

#include <gtest/gtest.h>

#include <memory>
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

    // A log that is not exactly ten records a second: the peak lies where the strip first
    // shows its sample, the moment the export and its report give it (sample 95 of 251 passes
    // over 25 s: 96 / 251 of the recording, not 9.5 s).
    GSensorEvent turn;
    turn.startSample = 93;
    turn.peakSample = 95;
    turn.endSample = 97;
    navigator.Reset({turn}, 251);
    ASSERT_EQ(navigator.EventMoments(25.0).size(), 1u);
    EXPECT_DOUBLE_EQ(navigator.EventMoments(25.0)[0], 96.0 * 25.0 / 251.0);

    // A log that could not be read leaves no events of the one before.
    const auto unread = std::make_unique<TelemetryTrack>();
    navigator.LoadLog(QStringLiteral("/nonexistent/REC0001.asf"), *unread, TelemetryParseReport{});
    EXPECT_TRUE(navigator.IsEmpty());
    EXPECT_TRUE(navigator.MarkPositions().empty());
    EXPECT_FALSE(navigator.Step(+1, 0.0, kDuration));
}

}  // namespace

namespace {

// A drive of three 10-s recordings, read as its track: ten samples a second,
// still but for a hard brake in the second recording (12.0 to 12.3 s of the
// drive) and one in the third (25.0 to 25.2 s).
Drive threeRecordings()
{
    std::vector<DriveRecording> recordings(3);
    for (int i = 0; i < 3; ++i) {
        recordings[std::size_t(i)].capture.channels = {{QStringLiteral("/card/%1F.MP4").arg(i), ChannelRole::Front}};
        recordings[std::size_t(i)].timing.durationSeconds = 10.0;
    }
    return Drive(recordings);
}

DriveTrack brakesAt12And25()
{
    DriveTrack track;
    for (int tenth = 0; tenth < 300; ++tenth) {
        TimedSample sample;
        sample.seconds = tenth / 10.0;
        sample.fields = TimedSample::Accel;
        sample.accelZ = 1.0;
        if ((tenth >= 120 && tenth <= 123) || (tenth >= 250 && tenth <= 252))
            sample.accelX = -1.5;
        track.track.add(sample);
        track.recordingOf.push_back(tenth / 100);
    }
    return track;
}

}  // namespace

TEST(DriveEvents, AreFoundOnTheDrivesClockEachInItsRecordingAndCountedThere)
{
    const std::vector<DriveEvent> events =
        DriveOverview::FindEvents(threeRecordings(), brakesAt12And25(), GSensorLimits{});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].recording, 1);
    EXPECT_NEAR(events[0].startSeconds, 2.0, 1e-9);
    EXPECT_NEAR(events[0].driveSeconds, 12.0, 1e-9);
    EXPECT_EQ(events[1].recording, 2);
    EXPECT_NEAR(events[1].startSeconds, 5.0, 1e-9);
    for (const DriveEvent& event : events) {
        EXPECT_EQ(event.number, 1);
        EXPECT_EQ(event.count, 1);
        EXPECT_EQ(event.event.axis, GSensorAxis::X);
    }
}

struct AcrossCase {
    const char* name;
    int playing;
    int direction;
    int recording;  // -1: no jump
    double target;
};

// Events: none in recording 0, one at 3 s of recording 1, two (1 s and 5 s) in 3.
const AcrossCase kAcross[] = {
    {"DownFromAnEventlessRecordingReachesTheNextWithOne", 0, +1, 1, 1.0},
    {"DownSkipsARecordingWithoutEventsToTheFirstOfTheNext", 2, +1, 3, 0.0},
    {"UpReachesTheLastEventOfAnEarlierRecording", 3, -1, 1, 1.0},
    {"UpFromTheFirstRecordingWithEventsGoesNowhere", 1, -1, -1, 0.0},
    {"DownFromTheLastRecordingGoesNowhere", 3, +1, -1, 0.0},
};

std::ostream& operator<<(std::ostream& out, const AcrossCase& c)
{
    return out << c.name;
}

class DriveSteps : public testing::TestWithParam<AcrossCase> {};

TEST_P(DriveSteps, GoOnToTheNearestEventInAnotherRecording)
{
    const AcrossCase& c = GetParam();
    CurrentLanguage = 0;
    const auto event = [](int recording, double seconds, int number, int count) {
        DriveEvent placed;
        placed.recording = recording;
        placed.startSeconds = seconds;
        placed.driveSeconds = recording * 10.0 + seconds;
        placed.number = number;
        placed.count = count;
        placed.event.axis = GSensorAxis::Y;
        placed.event.peakG = 0.75;
        return placed;
    };
    IncidentNavigator navigator;
    navigator.SetDriveEvents({event(1, 3.0, 1, 1), event(3, 1.0, 1, 2), event(3, 5.0, 2, 2)});
    const auto jump = navigator.StepAcross(c.direction, c.playing);
    ASSERT_EQ(jump.has_value(), c.recording >= 0);
    if (!jump)
        return;
    EXPECT_EQ(jump->recording, c.recording);
    EXPECT_NEAR(jump->targetSeconds, c.target, 1e-9);
    // Counted among the events of the recording it lies in.
    const std::string expected = c.recording == 1 ? "Event 1/1" : c.direction > 0 ? "Event 1/2" : "Event 2/2";
    EXPECT_EQ(jump->note.toStdString().substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DriveSteps, testing::ValuesIn(kAcross),
                         [](const testing::TestParamInfo<AcrossCase>& info) { return std::string(info.param.name); });
