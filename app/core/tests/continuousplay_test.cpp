/*
 * Table tests of ContinuousPlay. NextRow gives the following row only when it is on and that row
 * is still in the list. ShouldPrepare says when to open the next recording, from the time left at
 * the playing rate. Each table entry becomes one named test instance.
 */
#include "continuousplay.h"

#include "casename.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct NextRowCase {
    bool on;
    int current;
    int rows;
    int next;
};

// gtest finds this PrintTo by argument lookup and prints a failing case by its fields.
void PrintTo(const NextRowCase& c, std::ostream* out)
{
    *out << "on " << testing::PrintToString(c.on)
         << ", current " << testing::PrintToString(c.current)
         << ", rows " << testing::PrintToString(c.rows)
         << ", next " << testing::PrintToString(c.next);
}

const NextRowCase kNextRows[] = {
    {true, 0, 3, 1},
    {true, 1, 3, 2},
    {true, 2, 3, -1},   // the last row ends as designed
    {true, -1, 3, -1},  // a file opened on its own
    {true, 0, 1, -1},
    {true, 0, 0, -1},
    {true, 5, 3, -1},   // a list reloaded under the playing recording
    {false, 0, 3, -1},
};

class DriveNextRow : public testing::TestWithParam<NextRowCase> {};

TEST_P(DriveNextRow, FollowsOnlyInsideTheListAndOnlyWhenOn)
{
    const NextRowCase& c = GetParam();
    EXPECT_EQ(ContinuousPlay(c.on).NextRow(c.current, c.rows), c.next);
}

INSTANTIATE_TEST_SUITE_P(Table, DriveNextRow, testing::ValuesIn(kNextRows),
                         [](const testing::TestParamInfo<NextRowCase>& info) {
                             const NextRowCase& c = info.param;
                             // Names each instance from its fields, so a failure reads by its
                             // values rather than by its index.
                             return TestSupport::CaseNameOf(c.on ? "on" : "off", "row", c.current, "of", c.rows);
                         });

struct PrepareCase {
    int current;
    int rows;
    double position;
    double duration;
    double rate;
    bool prepare;
};

void PrintTo(const PrepareCase& c, std::ostream* out)
{
    *out << "current " << testing::PrintToString(c.current)
         << ", rows " << testing::PrintToString(c.rows)
         << ", position " << testing::PrintToString(c.position)
         << ", duration " << testing::PrintToString(c.duration)
         << ", rate " << testing::PrintToString(c.rate)
         << ", prepare " << testing::PrintToString(c.prepare);
}

// A NaN position must never prepare, while a NaN rate is treated as normal speed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lead is three seconds of playing time, the seconds left divided by the rate, and exactly
// three still prepares: (25-14)/4 = 2.75 prepares, (25-12)/4 = 3.25 does not, and 21.9 leaves 3.1.
const PrepareCase kPrepares[] = {
    {0, 3, 10.0, 25.0, 1.0, false},
    {0, 3, 21.9, 25.0, 1.0, false},
    {0, 3, 22.0, 25.0, 1.0, true},   // three seconds left
    {0, 3, 25.0, 25.0, 1.0, true},
    {0, 3, 14.0, 25.0, 4.0, true},   // eleven seconds at four times are under three
    {0, 3, 12.0, 25.0, 4.0, false},
    {0, 3, 23.0, 25.0, 0.5, false},  // two seconds at half speed are four
    {0, 3, 0.0, 2.0, 1.0, true},     // a recording shorter than the lead
    {2, 3, 24.0, 25.0, 1.0, false},  // no next row
    {0, 3, 24.0, 0.0, 1.0, false},   // duration unknown
    {0, 3, kNaN, 25.0, 1.0, false},
    {0, 3, 24.0, 25.0, kNaN, true},  // an odd rate counts as normal speed
};

class DrivePrepare : public testing::TestWithParam<PrepareCase> {};

TEST_P(DrivePrepare, OpensTheNextRecordingWithinTheLeadOfTheEnd)
{
    const PrepareCase& c = GetParam();
    EXPECT_EQ(ContinuousPlay(true).ShouldPrepare(c.current, c.rows, c.position, c.duration, c.rate), c.prepare);
    // When it is off, no case prepares, whatever its numbers.
    EXPECT_FALSE(ContinuousPlay(false).ShouldPrepare(c.current, c.rows, c.position, c.duration, c.rate));
}

INSTANTIATE_TEST_SUITE_P(Table, DrivePrepare, testing::ValuesIn(kPrepares),
                         [](const testing::TestParamInfo<PrepareCase>& info) {
                             const PrepareCase& c = info.param;
                             return TestSupport::CaseNameOf("row", c.current, "of", c.rows, "at", c.position, "of",
                                                            c.duration, "rate", c.rate);
                         });

}  // namespace
