// The shared copy's blur: the plan's arithmetic, the blur itself, and the finder and tracker on
// made recordings with faces and plates at known places and sizes, moving across the picture.
#include "privacyblur.h"
#include "privacyfinder.h"
#include "privacyplan.h"
#include "privacyscan.h"
#include "privacyscene.h"
#include "privacytracker.h"

#include "casename.h"
#include "skiporfail.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

PrivacyCamera CameraOfFrames(int frames, double fps)
{
    PrivacyCamera camera;
    camera.pictureSize = QSize(640, 360);
    for (int i = 0; i < frames; ++i)
        camera.frameSeconds.push_back(10.0 + i / fps);
    return camera;
}

PrivacyTrack TrackOver(PrivacyKind kind, int first, int last, QRectF box)
{
    PrivacyTrack track;
    track.kind = kind;
    for (int i = first; i <= last; ++i)
        track.boxes[i] = box;
    return track;
}

// The edges' strength in area: the mean absolute difference between neighbouring pixels.
double EdgeStrength(const QImage& image, const QRect& area)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double total = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x, ++count)
            total += std::abs(int(gray.constScanLine(y)[x + 1]) - int(gray.constScanLine(y)[x]));
    return count ? total / count : 0;
}

#define SKIP_WITHOUT_SCENE()                                                                    \
    do {                                                                                        \
        if (const QString why = PrivacyScene::Missing(); !why.isEmpty())                        \
            KESTREL_GTEST_SKIP_OR_FAIL(why);                                                    \
        if (!PrivacyFinder().Ready())                                                           \
            KESTREL_GTEST_SKIP_OR_FAIL(PrivacyFinder().Error());                                \
        if (!TestSupport::OnPath("ffmpeg"))                                                     \
            KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg is missing (install ffmpeg).");                  \
    } while (false)

}  // namespace

TEST(PrivacyPlan, FindsTheFrameShownAtAMomentWithinHalfAFrame)
{
    PrivacyPlan plan;
    plan.cameras.push_back(CameraOfFrames(5, 25));  // 10.00, 10.04, ... 10.16
    const struct {
        double seconds;
        int frame;
    } cases[] = {{10.0, 0}, {10.019, 0}, {10.021, 1}, {10.16, 4}, {10.179, 4}, {10.25, -1}, {9.95, -1}, {9.99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(plan.FrameAt(0, c.seconds), c.frame) << c.seconds;
    EXPECT_EQ(plan.FrameAt(1, 10.0), -1);
}

TEST(PrivacyPlan, RemovesAndAddsTracksAndCountsWhatItBlurs)
{
    PrivacyPlan plan;
    plan.cameras.push_back(CameraOfFrames(10, 25));
    plan.cameras.push_back(CameraOfFrames(4, 25));
    const int face = plan.AddTrack(0, TrackOver(PrivacyKind::Face, 0, 3, QRectF(10, 10, 40, 40)));
    const int plate = plan.AddTrack(0, TrackOver(PrivacyKind::Plate, 2, 5, QRectF(100, 200, 90, 20)));
    const int wrong = plan.AddTrack(0, TrackOver(PrivacyKind::Face, 8, 9, QRectF(300, 10, 30, 30)));
    plan.AddTrack(1, TrackOver(PrivacyKind::Plate, 0, 1, QRectF(0, 0, 50, 12)));
    EXPECT_EQ(face, 1);
    EXPECT_EQ(plate, 2);
    EXPECT_EQ(plan.BoxesAt(0, 2).size(), 2u);
    EXPECT_EQ(plan.TrackAt(0, 2, QPointF(120, 210)), plate);
    EXPECT_EQ(plan.TrackAt(0, 2, QPointF(600, 300)), 0);

    PrivacyCounts counts = plan.Counts();
    EXPECT_EQ(counts.faces, 2);
    EXPECT_EQ(counts.plates, 2);
    EXPECT_EQ(counts.framesWithBoxes, 8 + 2);
    EXPECT_EQ(counts.frames, 14);

    EXPECT_TRUE(plan.RemoveTrack(0, wrong));
    EXPECT_FALSE(plan.RemoveTrack(0, wrong));
    PrivacyTrack drawn = TrackOver(PrivacyKind::Plate, 7, 7, QRectF(5, 5, 20, 10));
    drawn.drawn = true;
    EXPECT_EQ(plan.AddTrack(0, drawn), 3);
    counts = plan.Counts();
    EXPECT_EQ(counts.faces, 1);
    EXPECT_EQ(counts.plates, 3);
    EXPECT_EQ(counts.framesWithBoxes, 6 + 1 + 2);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.drawn, 1);
    EXPECT_TRUE(plan.BoxesAt(0, 8).empty());
}
