/*
 * Checks the mapping between screen points and frame pixels for a 1920x1080 frame drawn at
 * 960x540, which is two frame pixels per screen pixel at 1x. Zoom is clamped to the range 1x to
 * kMaxZoom, and panning is clamped so the view stays within the frame. Dragged boxes round outward
 * to whole pixels, are cut to the frame, and count from the right when mirrored. A zoom in that is
 * matched by an equal zoom out restores the whole picture. Non-finite input and empty pictures
 * leave the view unchanged.
 */
#include "casename.h"
#include "pictureview.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 1920x1080 frame shown in a 960x540 picture 20 px from the surface's left.
const QRectF kPicture(20, 0, 960, 540);
const QSizeF kFrame(1920, 1080);

struct MapCase {
    const char* what;
    double zoom;
    QPointF zoomAnchor;   // where the wheel turned
    QPointF pan;          // then dragged by this much
    QPointF screen;       // the point asked about
    QPointF framePixel;   // the frame's pixel under it
};

class PictureViewMapping : public testing::TestWithParam<MapCase> {};

TEST_P(PictureViewMapping, PutsTheFramePixelUnderTheScreenPoint)
{
    const MapCase& c = GetParam();
    PictureView view;
    // The order matters: the pan is applied in the zoom that was just set.
    view.ZoomAbout(c.zoom, c.zoomAnchor, kPicture);
    view.PanBy(c.pan, kPicture);
    const QPointF got = view.ToFramePixel(c.screen, kPicture, kFrame);
    EXPECT_NEAR(got.x(), c.framePixel.x(), 1e-6) << c.what;
    EXPECT_NEAR(got.y(), c.framePixel.y(), 1e-6) << c.what;
}

// At 2x about the middle, half the frame shows, so the screen corner (20,0) maps to frame
// (480,270). A zoom of 50 clamps to 8x, which shows 240x135 frame pixels centred on (960,540), so
// the corner maps to (840, 472.5). At 2x a screen pixel is one frame pixel, so dragging 96 px
// right moves the middle to 864.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureViewMapping,
    testing::Values(
        MapCase{"whole picture, corner", 1, {500, 270}, {0, 0}, {20, 0}, {0, 0}},
        MapCase{"whole picture, far corner", 1, {500, 270}, {0, 0}, {980, 540}, {1920, 1080}},
        MapCase{"2x about the middle, middle", 2, {500, 270}, {0, 0}, {500, 270}, {960, 540}},
        MapCase{"2x about the middle, corner", 2, {500, 270}, {0, 0}, {20, 0}, {480, 270}},
        MapCase{"4x about the middle, one screen pixel is half a frame pixel", 4, {500, 270}, {0, 0}, {501, 270},
                {960.5, 540}},
        MapCase{"2x about the top left corner keeps it", 2, {20, 0}, {0, 0}, {20, 0}, {0, 0}},
        MapCase{"8x about a point keeps that point", 8, {260, 135}, {0, 0}, {260, 135}, {480, 270}},
        MapCase{"2x, dragged right by 96 px: content follows", 2, {500, 270}, {96, 0}, {500, 270}, {864, 540}},
        MapCase{"2x, dragged far right: held at the left edge", 2, {500, 270}, {5000, 0}, {20, 0}, {0, 270}},
        MapCase{"2x, dragged far up-left: held at the far corner", 2, {500, 270}, {-5000, -5000}, {980, 540},
                {1920, 1080}},
        MapCase{"beyond 8x is 8x", 50, {500, 270}, {0, 0}, {20, 0}, {840, 472.5}},
        MapCase{"below 1x is 1x", 0.2, {500, 270}, {0, 0}, {980, 540}, {1920, 1080}}),
    [](const testing::TestParamInfo<MapCase>& info) { return TestSupport::CaseName(info.param.what); });

struct RegionCase {
    const char* what;
    double zoom;
    QPointF a, b;      // the box's corners on the screen, either way round
    bool mirrored;
    QRect region;      // the frame's pixels it covers
};

class PictureViewRegion : public testing::TestWithParam<RegionCase> {};

// The still's box: what the user drew over the picture, in the recording's pixels.
TEST_P(PictureViewRegion, CoversTheFramePixelsUnderTheBox)
{
    const RegionCase& c = GetParam();
    PictureView view;
    view.ZoomAbout(c.zoom, {500, 270}, kPicture);
    // At 1x, (120,100)–(220,150) maps to frame x (120-20)*2 = 200 and y 200, giving 200x100. Going
    // outward, 120.25 becomes 200.5, floored to 200, and 220.25 becomes 400.5, raised to 401, so
    // the width is 201. Mirrored, 0–200 is counted from the right, giving 1720. A box past the
    // edge is cut at 1920 and 1080, and one entirely beside the picture gives an empty QRect.
    EXPECT_EQ(view.FrameRegion(c.a, c.b, kPicture, kFrame.toSize(), c.mirrored), c.region) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureViewRegion,
    testing::Values(
        RegionCase{"whole picture: a screen pixel is two", 1, {120, 100}, {220, 150}, false, QRect(200, 200, 200, 100)},
        RegionCase{"drawn from the bottom right", 1, {220, 150}, {120, 100}, false, QRect(200, 200, 200, 100)},
        RegionCase{"a part of a pixel takes it whole", 1, {120.25, 100}, {220.25, 150}, false, QRect(200, 200, 201, 100)},
        RegionCase{"2x about the middle: a screen pixel is one", 2, {500, 270}, {600, 320}, false, QRect(960, 540, 100, 50)},
        RegionCase{"4x: a screen pixel is half", 4, {500, 270}, {600, 320}, false, QRect(960, 540, 50, 25)},
        RegionCase{"mirrored: counted from the right", 1, {20, 0}, {120, 50}, true, QRect(1720, 0, 200, 100)},
        RegionCase{"past the picture's edge: cut", 1, {900, 500}, {1200, 700}, false, QRect(1760, 1000, 160, 80)},
        RegionCase{"beside the picture: nothing", 1, {990, 10}, {1100, 60}, false, QRect()}),
    [](const testing::TestParamInfo<RegionCase>& info) { return TestSupport::CaseName(info.param.what); });

TEST(PictureView, StaysInsideThePictureAtEveryZoom)
{
    PictureView view;
    for (int notch = 0; notch < 20; ++notch) {
        // Zooming in at the picture's far corner pushes the view hardest against the frame's edge.
        // The 1e-12 tolerance allows for floating-point rounding.
        view.ZoomBySteps(1, {980, 540}, kPicture);
        const QRectF v = view.Visible();
        EXPECT_GE(v.left(), -1e-12);
        EXPECT_GE(v.top(), -1e-12);
        EXPECT_LE(v.right(), 1 + 1e-12);
        EXPECT_LE(v.bottom(), 1 + 1e-12);
    }
    // Twenty steps are more than reaching the maximum needs, so the last ones show that zoom stops
    // at kMaxZoom.
    EXPECT_DOUBLE_EQ(view.Zoom(), PictureView::kMaxZoom);
}

TEST(PictureView, ZoomingOutAsFarAsInComesBackToTheWholePicture)
{
    PictureView view;
    view.ZoomBySteps(7, {300, 100}, kPicture);
    view.PanBy({40, -30}, kPicture);
    // The zoom out is about a different point than the zoom in, and it comes after a pan, so only
    // the zoom level brings the view back to the full unit square.
    view.ZoomBySteps(-7, {700, 400}, kPicture);
    EXPECT_FALSE(view.IsZoomed());
    EXPECT_EQ(view.Visible(), QRectF(0, 0, 1, 1));
}

TEST(PictureView, IgnoresNonFiniteInputAndEmptyPictures)
{
    PictureView view;
    view.ZoomAbout(2, {500, 270}, kPicture);
    const PictureView before = view;
    view.ZoomAbout(std::nan(""), {500, 270}, kPicture);
    view.PanBy({std::nan(""), 3}, kPicture);
    view.PanBy({10, 10}, QRectF());
    // Comparing with a copy taken before the bad calls shows that none of them changed any state.
    EXPECT_EQ(view, before);
}

} // namespace
