// One blur review over a span that runs through two recordings of a drive: the plan reads each
// share on its own clock, the scan follows a face and a plate over the boundary as one track each,
// a track removed before the boundary stays removed after it, and the blurred copy of every share
// is blurred as the review says.
#include "burninoverlay.h"
#include "clipexport.h"
#include "privacyfinder.h"
#include "privacyplan.h"
#include "privacyscan.h"
#include "privacyscene.h"
#include "privacyspan.h"

#include "skiporfail.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <utility>

// Two recordings on one time line: the second starts at 10 s; a later one of another picture size.
TEST(PrivacyPlan, ReadsEachRecordingOfASpanOnItsOwnClock)
{
    PrivacyPlan plan;
    plan.recordingStarts = {0.0, 10.0};
    PrivacyCamera camera;
    camera.pictureSize = QSize(640, 360);
    // 9.92 and 9.96 of the first, then 0.00 and 0.04 of the second (10.00 and 10.04 on the span).
    for (double s : {9.92, 9.96})
        camera.frameSeconds.push_back(s), camera.frameRecordings.push_back(0);
    for (double s : {10.0, 10.04})
        camera.frameSeconds.push_back(s), camera.frameRecordings.push_back(1);
    camera.recordingSizes[1] = QSize(1280, 720);
    PrivacyTrack track;
    track.kind = PrivacyKind::Face;
    for (int f = 0; f < 4; ++f)
        track.boxes[f] = QRectF(100 + f, 50, 40, 40);
    plan.cameras.push_back(camera);
    plan.AddTrack(0, track);

    const struct {
        int recording;
        double seconds;
        int frame;  // -1: none
    } cases[] = {{0, 9.92, 0}, {0, 9.97, 1}, {0, 10.0, -1}, {1, 0.0, 2}, {1, 0.05, 3}, {1, 9.96, -1}, {2, 0.0, -1}};
    for (const auto& c : cases) {
        const std::vector<PrivacyBox> boxes = plan.BoxesInRecording(0, c.recording, c.seconds);
        if (c.frame < 0) {
            EXPECT_TRUE(boxes.empty()) << c.recording << " at " << c.seconds;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << c.recording << " at " << c.seconds;
        // The second recording's boxes in its own, larger picture.
        const double k = c.recording == 1 ? 2.0 : 1.0;
        EXPECT_EQ(boxes[0].rect, QRectF((100 + c.frame) * k, 50 * k, 40 * k, 40 * k)) << c.recording << " at " << c.seconds;
    }
    EXPECT_TRUE(plan.Covers(0, 0));
    EXPECT_TRUE(plan.Covers(0, 1));
    EXPECT_FALSE(plan.Covers(0, 2));
    EXPECT_FALSE(plan.Covers(1, 0));
    EXPECT_EQ(plan.RecordingOf(0, 3), 1);

    // A plan of one recording, as made before spans ran across files, is of recording 0.
    PrivacyPlan single;
    PrivacyCamera alone;
    alone.frameSeconds = {0.0, 0.04};
    single.cameras.push_back(alone);
    single.AddTrack(0, track);
    EXPECT_TRUE(single.Covers(0, 0));
    EXPECT_FALSE(single.Covers(0, 1));
    EXPECT_EQ(single.BoxesInRecording(0, 0, 0.04).size(), 1u);
}

TEST(PrivacySpanParts, NeedsASpan)
{
    ClipExportRequest request;
    request.recording = "/nowhere/REC0001.mp4";
    std::string why;
    EXPECT_FALSE(PrivacySpanParts(request, &why));
    EXPECT_FALSE(why.empty());
    request.from = 2;
    request.to = 1;
    EXPECT_FALSE(PrivacySpanParts(request, &why));
    request.to = 3;
    why.clear();
    EXPECT_FALSE(PrivacySpanParts(request, &why));  // the file is not there
    EXPECT_FALSE(why.empty());
}

// A drive of two files with a face and a plate moving across the boundary.
TEST(PrivacySpanReview, AReviewOverABoundaryHoldsForEveryShareOfTheCopy)
{
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    if (!PrivacyFinder().Ready())
        KESTREL_GTEST_SKIP_OR_FAIL(PrivacyFinder().Error());
    if (!TestSupport::OnPath("ffmpeg"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg is missing (install ffmpeg).");
    constexpr int kFrames = 80, kBoundary = 40;
    const std::vector<SceneObject> objects{
        {SceneStyle::Face, 64, {740, 170}, {-30, 0}, 0.0},
        {SceneStyle::PlateEu, 52, {260, 440}, {50, 0}, 0.0},
    };
    const PrivacyScene scene(QSize(960, 540), 25, kFrames / 25.0, objects);
    ASSERT_EQ(scene.FrameCount(), kFrames);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("card"));
    const QString first = dir.filePath("card/REC0001.mp4"), second = dir.filePath("card/REC0002.mp4");
    QString made;
    ASSERT_TRUE(scene.WriteMp4(first, &made, 0, 0, kBoundary)) << made.toStdString();
    ASSERT_TRUE(scene.WriteMp4(second, &made, 0, kBoundary, kFrames - kBoundary)) << made.toStdString();

    ClipExportRequest request;
    request.recording = first.toStdString();
    request.following.push_back({second.toStdString(), {}, 0.0});
    request.from = 0;
    request.to = kFrames / 25.0;
    std::string why;
    const auto parts = PrivacySpanParts(request, &why);
    ASSERT_TRUE(parts) << why;
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_NEAR((*parts)[1].startSeconds, kBoundary / 25.0, 0.02);

    PrivacyFinder finder;
    auto plan = ScanSpanForPrivacy(*parts, finder, {}, {}, &why);
    ASSERT_TRUE(plan) << why;
    ASSERT_EQ(int(plan->cameras[0].frameSeconds.size()), kFrames);
    EXPECT_EQ(plan->RecordingOf(0, kBoundary - 1), 0);
    EXPECT_EQ(plan->RecordingOf(0, kBoundary), 1);
    const auto trackOver = [&](std::size_t object, int frame) {
        return plan->TrackAt(0, frame, scene.TrueBox(object, frame).center());
    };
    // Each is one track over the boundary.
    for (std::size_t o = 0; o < objects.size(); ++o) {
        ASSERT_NE(trackOver(o, kBoundary - 1), 0) << "object " << o;
        EXPECT_EQ(trackOver(o, kBoundary - 1), trackOver(o, kBoundary)) << "object " << o;
    }

    // The plate is taken out on a frame before the boundary, box by box as the user clicks them
    // (its characters and its paper may be found as boxes of their own). Each ran on past the
    // boundary, and none is left on any frame after it.
    std::vector<int> removed;
    for (int track = trackOver(1, 20); track != 0 && removed.size() < 5; track = trackOver(1, 20)) {
        const auto it = std::find_if(plan->cameras[0].tracks.begin(), plan->cameras[0].tracks.end(),
                                     [&](const PrivacyTrack& t) { return t.id == track; });
        ASSERT_NE(it, plan->cameras[0].tracks.end());
        EXPECT_GE(it->boxes.rbegin()->first, kBoundary) << "track " << track;
        ASSERT_TRUE(plan->RemoveTrack(0, track));
        removed.push_back(track);
    }
    ASSERT_FALSE(removed.empty());
    for (int f = kBoundary; f < kFrames; ++f)
        for (const PrivacyBox& box : plan->BoxesAt(0, f))
            EXPECT_EQ(std::count(removed.begin(), removed.end(), box.track), 0) << "frame " << f;

    // The export of the span blurs each share by the review: the face in both, the plate in neither.
    request.blur = true;
    request.blurPlan = std::make_shared<const PrivacyPlan>(*plan);
    request.report = false;
    request.outDir = dir.filePath("out").toStdString();
    const ClipExportResult result = RunClipExport(request);
    ASSERT_EQ(result.exitCode, kClipExportOk) << result.error << result.phoneCopyError;
    ASSERT_EQ(result.sources.size(), 2u);
    ASSERT_TRUE(result.blurred);
    EXPECT_EQ(result.blurred->removed, int(removed.size()));
    QString copy;
    for (const std::string& file : result.files)
        if (QString::fromStdString(file).endsWith("-overlay.mp4"))
            copy = QString::fromStdString(file);
    ASSERT_FALSE(copy.isEmpty());
    // Frame by frame of each share: the face blurred, the plate sharp wherever the review left no
    // box on it (another find of the finder's may still touch it on some frames).
    const QRect panel = BurnInOverlay(scene.Size(), false).PanelRect();
    for (const auto& [begin, end] : {std::pair{0, kBoundary}, std::pair{kBoundary, kFrames}}) {
        int sharpChecked = 0, softChecked = 0;
        for (int f = begin + 2; f < end && (sharpChecked < 2 || softChecked < 2); f += 6) {
            const std::vector<PrivacyBox> boxes = plan->BoxesAt(0, f);
            const bool plateBare = CoveredShare(scene.TrueBox(1, f), boxes, scene.Size()) == 0.0;
            if (softChecked >= 2 && !plateBare)
                continue;
            const QImage soft = FrameNumber(copy, f, dir.filePath("f.png"));
            ASSERT_FALSE(soft.isNull()) << "frame " << f;
            const QImage sharp = scene.Frame(f);
            const QRect face = scene.TrueBox(0, f).toAlignedRect() & sharp.rect();
            const QRect plate = scene.TrueBox(1, f).toAlignedRect() & sharp.rect();
            ASSERT_FALSE(face.intersects(panel) || plate.intersects(panel));
            EXPECT_LT(EdgeStrength(soft, face), 0.3 * EdgeStrength(sharp, face)) << "face, frame " << f;
            ++softChecked;
            if (plateBare) {
                EXPECT_GT(EdgeStrength(soft, plate), 0.6 * EdgeStrength(sharp, plate)) << "plate, frame " << f;
                ++sharpChecked;
            }
        }
        EXPECT_GE(sharpChecked, 1) << "frames " << begin << "-" << end << ": the plate is never left bare";
    }
}
