/*
 * Checks DriveBarPixel and DriveBarSeconds, which map a drive's seconds onto a bar's pixels and
 * back, clamping to the ends.
 */
#include "drivebarscale.h"

#include <gtest/gtest.h>

TEST(DriveBarScale, PutsTheDrivesStartAndEndOnTheBarsFirstAndLastPixel)
{
    EXPECT_EQ(DriveBarPixel(0.0, 60.0, 584), 0);
    EXPECT_EQ(DriveBarPixel(60.0, 60.0, 584), 583);
    // The drive spans pixels 0 to width-1: 30 of 60 s is 291.5 of 583, which rounds to 292.
    EXPECT_EQ(DriveBarPixel(30.0, 60.0, 584), 292);
    // Outside the drive, or nothing to scale: the nearest end, or the start.
    EXPECT_EQ(DriveBarPixel(-5.0, 60.0, 584), 0);
    EXPECT_EQ(DriveBarPixel(90.0, 60.0, 584), 583);
    EXPECT_EQ(DriveBarPixel(10.0, 0.0, 584), 0);
}

TEST(DriveBarScale, ReadsAPixelBackAsTheMomentItShows)
{
    for (int pixel : {0, 1, 100, 291, 583})
        EXPECT_EQ(DriveBarPixel(DriveBarSeconds(pixel, 3600.0, 584), 3600.0, 584), pixel);
    EXPECT_DOUBLE_EQ(DriveBarSeconds(583, 3600.0, 584), 3600.0);
    EXPECT_DOUBLE_EQ(DriveBarSeconds(900, 3600.0, 584), 3600.0);
    EXPECT_DOUBLE_EQ(DriveBarSeconds(-3, 3600.0, 584), 0.0);
}
