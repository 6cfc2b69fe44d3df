/*
 * Tests two steps of clip export. PlaceClipMarks picks the marks inside an exported span and gives
 * each one its time on the clip, the camera clock and a place. AddMarksToSamplesCsv then writes
 * those placed marks, as ClipMarkText renders them, into a new last column of a clip's samples
 * CSV. Each test builds its inputs inline and compares whole results.
 */
#include "clipmarks.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Builds a sample at seconds with the given clock text; by default it sits at 0, 0 without a fix,
// as the first two samples below do.
ClipSample sample(double seconds, const char* clock, double latitude = 0, double longitude = 0, bool fix = false)
{
    ClipSample s;
    s.seconds = seconds;
    s.clock = clock;
    s.latitude = latitude;
    s.longitude = longitude;
    s.hasFix = fix;
    return s;
}

}  // namespace

TEST(ClipMarks, TakesTheMarksOfTheSpanOnTheClipsTimeLine)
{
    const std::vector<ClipExportMark> marks = {
        {30.0, "after the span", {}, {}},
        {12.0, "in the span", 48.87, 2.30},
        {9.9, "before the span", {}, {}},
        {20.0, "at the end", {}, {}},
        {std::numeric_limits<double>::quiet_NaN(), "no time", {}, {}},
    };
    const std::vector<ClipSample> samples = {sample(9.0, "2024-05-01T12:00:09"), sample(11.0, "2024-05-01T12:00:11"),
                                             sample(13.0, "2024-05-01T12:00:13", 48.9, 2.4, true),
                                             sample(19.5, "2024-05-01T12:00:19", 48.91, 2.41, true)};
    // The clip starts at the key frame 0.5 s before the span.
    const std::vector<ClipMarkLine> placed = PlaceClipMarks(marks, 10.0, 20.0, 9.5, samples);
    // Of the five marks, 9.9 is before the span's start at 10, 30 is past its end at 20, and NaN
    // has no time, so only 12 and 20 remain; the end is inclusive.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].note, "in the span");
    // Clip time counts from the clip's start, not the span's: 12.0 - 9.5 = 2.5.
    EXPECT_DOUBLE_EQ(placed[0].clipSeconds, 2.5);
    // The camera's clock of the sample shown at the mark, the mark's own place.
    EXPECT_EQ(placed[0].clock, "2024-05-01T12:00:11");
    EXPECT_TRUE(placed[0].hasPlace);
    EXPECT_DOUBLE_EQ(placed[0].latitude, 48.87);
    // A mark without a place takes the sample's.
    EXPECT_EQ(placed[1].note, "at the end");
    EXPECT_DOUBLE_EQ(placed[1].clipSeconds, 10.5);
    // At 20 s the latest sample at or before the mark is the one at 19.5.
    EXPECT_EQ(placed[1].clock, "2024-05-01T12:00:19");
    EXPECT_DOUBLE_EQ(placed[1].latitude, 48.91);
    // The text is the clip time with one decimal, then the clock, then the note, one space apart.
    EXPECT_EQ(ClipMarkText(placed[1]), "10.5 s 2024-05-01T12:00:19 at the end");
}

TEST(ClipMarks, WritesAMarkColumnIntoTheSamplesCsv)
{
    ClipMarkLine first;
    first.clipSeconds = 1.2;
    first.clock = "2024-05-01T12:00:01";
    first.note = "Truck, cutting in";
    ClipMarkLine second = first;
    second.clipSeconds = 1.9;
    second.note = "He said \"stop\"";
    ClipMarkLine early;
    early.clipSeconds = 0.0;
    early.note = "start";

    const std::string timed = "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n"
                              "0.500,48.1,2.1,50.00,0,0,1,,gpmf\n"
                              "1.000,48.1,2.1,50.00,0,0,1,,gpmf\n"
                              "2.000,48.1,2.1,50.00,0,0,1,,gpmf\n";
    // Each mark lands on the last row whose time_s is at or before it, and 0.0, which comes before
    // every row, falls to the first row. Both 1.2 and 1.9 fall to the 1.000 row even though 1.9 is
    // nearer 2.000, and they are joined with " | ". That cell holds a comma and quotes, so it is
    // quoted with its quotes doubled. An empty clock leaves "0.0 s start" without a gap.
    EXPECT_EQ(AddMarksToSamplesCsv(timed, {early, first, second}, 3.0),
              "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source,mark\n"
              "0.500,48.1,2.1,50.00,0,0,1,,gpmf,0.0 s start\n"
              "1.000,48.1,2.1,50.00,0,0,1,,gpmf,\"1.2 s 2024-05-01T12:00:01 Truck, cutting in | "
              "1.9 s 2024-05-01T12:00:01 He said \"\"stop\"\"\"\n"
              "2.000,48.1,2.1,50.00,0,0,1,,gpmf,\n");

    // A camera log's records spread over the clip: record i at (i + 1) / N of it.
    const std::string log = "index,accel_x,accel_y,accel_z,latitude,longitude,speed\n"
                            "0,0,0,1,48,2,30\n1,0,0,1,48,2,30\n2,0,0,1,48,2,30\n3,0,0,1,48,2,30\n";
    ClipMarkLine third;
    third.clipSeconds = 2.1;  // records at 1, 2, 3 and 4 s
    third.note = "third";
    // Without a time_s column, rows are timed by position: 4 records over 4.0 s sit at 1, 2, 3 and
    // 4 s, so 2.1 s goes to the record at 2 s, index 1.
    EXPECT_EQ(AddMarksToSamplesCsv(log, {third}, 4.0),
              "index,accel_x,accel_y,accel_z,latitude,longitude,speed,mark\n"
              "0,0,0,1,48,2,30,\n1,0,0,1,48,2,30,2.1 s third\n2,0,0,1,48,2,30,\n3,0,0,1,48,2,30,\n");

    // Nothing to add: the file stays byte for byte.
    EXPECT_EQ(AddMarksToSamplesCsv(timed, {}, 3.0), timed);
    const std::string header = "time_s,latitude\n";
    // A header without data rows has no row to carry the mark, so even a mark leaves it unchanged.
    EXPECT_EQ(AddMarksToSamplesCsv(header, {first}, 3.0), header);
}
