/*
 * Checks FitVideo, which places a picture in an area at its displayed proportions and centres it,
 * leaving bars on the two sides it does not fill. Each FitCase gives the area, the coded size and
 * the pixel aspect as numerator and denominator, and the expected rectangle. The PrintTo overloads
 * make gtest print sizes and rectangles readably when a case fails. Degenerate input is expected
 * to give an empty rectangle.
 */
#include "casename.h"
#include "videofit.h"

#include <gtest/gtest.h>

// A size in a case's printout.
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}
// Prints as width x height + x + y.
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

struct FitCase {
    const char* what;
    QSize area;
    QSize video;
    int parN;
    int parD;
    QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << "what " << testing::PrintToString(c.what)
         << ", area " << testing::PrintToString(c.area)
         << ", video " << testing::PrintToString(c.video)
         << ", par n " << testing::PrintToString(c.parN)
         << ", par d " << testing::PrintToString(c.parD)
         << ", expected " << testing::PrintToString(c.expected);
}

class FitVideoPlace : public ::testing::TestWithParam<FitCase> {};

// One run per FitCase; the failure message repeats the rectangle so it can be compared with the
// case.
TEST_P(FitVideoPlace, KeepsTheProportionsCentredWithBars)
{
    const FitCase& c = GetParam();
    // Worked example, first case: 605 wide gives 605*1080/1920 = 340.3, so the height is 340 and
    // the top is (382-340)/2 = 21. In the tall case, 300*720/1280 = 168.75 is expected as 169, and
    // (900-169)/2 = 365.5 as 365. With 64:45 pixels, 720*64/45 = 1024, which fills the 1024 x 576
    // area. The sliver's 0.06-pixel height is expected to be kept at 1.
    const QRect r = FitVideo(c.area, c.video, c.parN, c.parD);
    EXPECT_EQ(r, c.expected) << c.what << ": got " << r.x() << "," << r.y() << " " << r.width() << "x"
                             << r.height();
}

// The main window's video area is 605 x 382 (about 1.58:1).
INSTANTIATE_TEST_SUITE_P(
    Areas, FitVideoPlace,
    ::testing::Values(
        FitCase{"16:9 in the video area: bars above and below", {605, 382}, {1920, 1080}, 1, 1, {0, 21, 605, 340}},
        FitCase{"4:3 in the video area: bars left and right", {605, 382}, {640, 480}, 1, 1, {48, 0, 509, 382}},
        FitCase{"16:9 on a 16:9 screen fills it", {1920, 1080}, {1280, 720}, 1, 1, {0, 0, 1920, 1080}},
        FitCase{"4:3 on a 16:9 screen", {1920, 1080}, {640, 480}, 1, 1, {240, 0, 1440, 1080}},
        FitCase{"same size", {605, 382}, {605, 382}, 1, 1, {0, 0, 605, 382}},
        FitCase{"wide pixels make 720x576 16:9", {1024, 576}, {720, 576}, 64, 45, {0, 0, 1024, 576}},
        FitCase{"tall area", {300, 900}, {1280, 720}, 1, 1, {0, 365, 300, 169}},
        FitCase{"a sliver never vanishes", {605, 382}, {10000, 1}, 1, 1, {0, 190, 605, 1}},
        FitCase{"empty area", {0, 382}, {640, 480}, 1, 1, {}},
        FitCase{"unknown picture", {605, 382}, {0, 0}, 1, 1, {}},
        FitCase{"bad pixel aspect", {605, 382}, {640, 480}, 0, 1, {}}),
    [](const auto& info) { return TestSupport::CaseName(info.param.what); });

} // namespace
