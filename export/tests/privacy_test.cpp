// The shared copy's blur: the plan's arithmetic, the blur itself, and the finder and tracker on
// made recordings with faces and plates at known places and sizes, moving across the picture.
#include "burninoverlay.h"
#include "privacyblur.h"
#include "privacycoverage.h"
#include "privacyfinder.h"
#include "privacyplan.h"
#include "privacyscan.h"
#include "privacyscene.h"
#include "privacytracker.h"

#include "casename.h"
#include "skiporfail.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>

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

// The review opens where the finder lost sight: the first frame of any track kept without a find.
TEST(PrivacyPlan, FindsTheFirstFrameKeptWithoutAFind)
{
    PrivacyPlan plan;
    plan.cameras.push_back(CameraOfFrames(20, 25));
    PrivacyTrack sure = TrackOver(PrivacyKind::Face, 0, 9, QRectF(10, 10, 40, 40));
    PrivacyTrack lost = TrackOver(PrivacyKind::Plate, 4, 15, QRectF(100, 200, 90, 20));
    lost.unsure = {12, 13, 7};
    plan.AddTrack(0, sure);
    EXPECT_EQ(plan.FirstUnsureFrame(0), -1);
    plan.AddTrack(0, lost);
    EXPECT_EQ(plan.FirstUnsureFrame(0), 7);
    EXPECT_EQ(plan.BoxesAt(0, 7).size(), 2u);
    EXPECT_TRUE(plan.BoxesAt(0, 7).back().unsure);
    EXPECT_FALSE(plan.BoxesAt(0, 8).back().unsure);
    EXPECT_EQ(plan.Counts().unsureBoxes, 3);
    EXPECT_EQ(plan.FirstUnsureFrame(1), -1);
}

TEST(PrivacyBlur, LeavesNoEdgeOfAPlateOrFaceAndTouchesNothingAroundThem)
{
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    const struct {
        SceneStyle style;
        PrivacyKind kind;
        double height;
    } cases[] = {{SceneStyle::PlateEu, PrivacyKind::Plate, 24}, {SceneStyle::PlateUk, PrivacyKind::Plate, 60},
                 {SceneStyle::PlateUs, PrivacyKind::Plate, 40}, {SceneStyle::Face, PrivacyKind::Face, 40},
                 {SceneStyle::Face, PrivacyKind::Face, 120}};
    for (const auto& c : cases) {
        const PrivacyScene scene(QSize(640, 360), 25, 1, {{c.style, c.height, {320, 180}, {0, 0}, 0}});
        const QImage sharp = scene.Frame(0).convertToFormat(QImage::Format_RGBX8888);
        QImage soft = sharp;
        const QRectF box = PadPrivacyBox(scene.TrueBox(0, 0), c.kind);
        BlurPrivacyBoxes(soft, {{1, c.kind, box, false}});
        const QRect inside = scene.TrueBox(0, 0).toAlignedRect();
        EXPECT_LT(EdgeStrength(soft, inside), 0.25 * EdgeStrength(sharp, inside)) << c.height;
        const QRect outside = box.toAlignedRect().adjusted(-1, -1, 1, 1);
        for (int y = 0; y < sharp.height(); y += 3)
            for (int x = 0; x < sharp.width(); x += 3)
                if (!outside.contains(x, y)) {
                    ASSERT_EQ(soft.pixel(x, y), sharp.pixel(x, y)) << x << "," << y;
                }

        // The same on the planes of a YUV picture: luma samples, and half-sized ones as 4:2:0 chroma.
        for (const int step : {1, 2}) {
            const QImage plane = sharp.convertToFormat(QImage::Format_Grayscale8).scaled(sharp.size() / step);
            QImage blurred = plane;
            BlurPrivacyBoxesInPlane(blurred, step, {{1, c.kind, box, false}});
            const QRect in(inside.topLeft() / step, inside.size() / step);
            EXPECT_LT(EdgeStrength(blurred, in), 0.25 * EdgeStrength(plane, in)) << c.height << " step " << step;
            const QRect out(QPoint(outside.left() / step - 1, outside.top() / step - 1),
                            QPoint(outside.right() / step + 1, outside.bottom() / step + 1));
            for (int y = 0; y < plane.height(); ++y)
                for (int x = 0; x < plane.width(); ++x)
                    if (!out.contains(x, y)) {
                        ASSERT_EQ(blurred.constScanLine(y)[x], plane.constScanLine(y)[x])
                            << x << "," << y << " step " << step;
                    }
        }
    }
}

// The plate finder's box may end a character short of the plate at either end: padded, it covers
// the whole plate, so no end character stays readable. A character's width, by hand from the
// scene's plates: a tenth of the European plate, a ninth of the British, an eighth of the American.
TEST(PrivacyPad, APlateFoundACharacterShortAtEitherEndIsCoveredWhole)
{
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    const struct {
        const char* plate;
        SceneStyle style;
        double characters;  // character widths across the plate
    } plates[] = {{"European", SceneStyle::PlateEu, 10}, {"British", SceneStyle::PlateUk, 9},
                  {"American", SceneStyle::PlateUs, 8}};
    for (const auto& p : plates) {
        const PrivacyScene scene(QSize(640, 360), 25, 1, {{p.style, 40, {320, 180}, {0, 0}, 0}});
        const QRectF plate = scene.TrueBox(0, 0);
        const double character = plate.width() / p.characters;
        for (const bool leftShort : {true, false}) {
            const QRectF found = leftShort ? plate.adjusted(character, 0, 0, 0) : plate.adjusted(0, 0, -character, 0);
            const QRectF padded = PadPrivacyBox(found, PrivacyKind::Plate);
            EXPECT_TRUE(padded.contains(plate))
                << p.plate << " plate found short at its " << (leftShort ? "left" : "right") << ": plate x "
                << plate.left() << " to " << plate.right() << ", padded box x " << padded.left() << " to "
                << padded.right();
        }
    }
}

TEST(PrivacyTracker, FollowsABoxDrawnByHandThroughTheSpan)
{
    if (const QString why = PrivacyScene::Missing(); !why.isEmpty())
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    // A two-line plate, which the finder does not know, crossing the picture and growing; the box
    // is drawn on a frame in the middle, so it is followed both ways.
    const PrivacyScene scene(QSize(960, 540), 25, 3,
                             {{SceneStyle::PlateTwoLine, 40, {150, 330}, {180, -20}, 0.15}});
    const double scale = 0.75;
    std::vector<QImage> frames;
    for (int i = 0; i < scene.FrameCount(); ++i)
        frames.push_back(PrivacyTracker::Scaled(scene.Frame(i), scale));
    const int start = 30;
    const std::map<int, QRectF> boxes = PrivacyTracker::Follow([&](int i) { return frames[std::size_t(i)]; },
                                                               scene.FrameCount(), start, scene.TrueBox(0, start)
                                                                   .adjusted(-6, -6, 6, 6), scale, scene.Size());
    ASSERT_EQ(int(boxes.size()), scene.FrameCount());
    for (const auto& [frame, box] : boxes) {
        const double covered = CoveredShare(scene.TrueBox(0, frame), {{1, PrivacyKind::Plate, box, true}}, scene.Size());
        EXPECT_GE(covered, 0.95) << "frame " << frame;
        // Followed, not grown over the picture.
        EXPECT_LT(box.width() * box.height(), 3 * scene.TrueBox(0, frame).width() * scene.TrueBox(0, frame).height());
    }
}

// Faces that come into the picture from its edges between two finds: found only once wholly in,
// they are followed back over the frames since the find before, so no frame shows them whole and
// uncovered.
TEST(PrivacyTracker, FollowsANewFindBackOverTheFramesSinceTheLastFind)
{
    SKIP_WITHOUT_SCENE();
    // Finds on frames 0, 8, 16, 24; at 10 pixels a frame the left face shows 40 % of itself at
    // frame 8 and is wholly in from frame 12, the right one 40 % at 16 and wholly in from 20.
    const double fps = 25;
    const PrivacyScene scene(QSize(960, 540), fps, 1.4,
                             {{SceneStyle::Face, 64, {-86, 200}, {10 * fps, 0}},
                              {SceneStyle::FaceMirrored, 64, {1126, 380}, {-10 * fps, 0}}});
    PrivacyFinder finder;
    PrivacyTracker tracker(finder, 1.0);
    for (int f = 0; f < scene.FrameCount(); ++f)
        tracker.Feed(PrivacyTracker::Scaled(scene.Frame(f), 1.0));
    const std::vector<PrivacyTrack> tracks = tracker.Finish(scene.Size());
    const QRectF picture(QPointF(0, 0), QSizeF(scene.Size()));
    for (std::size_t o = 0; o < scene.Objects().size(); ++o) {
        int whole = 0;
        int firstWhole = -1;
        for (int f = 0; f < scene.FrameCount(); ++f) {
            const QRectF truth = scene.TrueBox(o, f);
            if (!picture.contains(truth))
                continue;
            if (firstWhole < 0)
                firstWhole = f;
            ++whole;
            std::vector<PrivacyBox> boxes;
            for (const PrivacyTrack& t : tracks)
                if (const auto at = t.boxes.find(f); at != t.boxes.end())
                    boxes.push_back({t.id, t.kind, at->second, false});
            EXPECT_GE(CoveredShare(truth, boxes, scene.Size()), 0.95) << "face " << o << " frame " << f;
        }
        // The scene is what the comment says: each face wholly in only after a find that missed it.
        EXPECT_EQ(firstWhole, o == 0 ? 12 : 20) << "face " << o;
        EXPECT_GT(whole, 8) << "face " << o;
    }
}

namespace {

// A finder that finds a plate where and when the test says: the tracker's side of a finder that
// loses sight of a plate.
class ScriptedFinder : public PrivacyFinder {
public:
    ScriptedFinder() : PrivacyFinder(std::string(), std::string()) {}
    std::vector<PrivacyFinding> Find(const QImage&) override
    {
        const auto it = plates.find(frame);
        if (it == plates.end())
            return {};
        return {{PrivacyKind::Plate, it->second, 1.0f}};
    }
    int frame = 0;
    std::map<int, QRectF> plates;  // frame -> the box found there
};

// A frame the flow has no grip on: one grey, as a night's dark or a glare gives.
QImage PlainFrame(QSize size, int frame)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(90 + frame % 3, 90 + frame % 3, 90 + frame % 3));
    return image;
}

}  // namespace

// When unsure, cover: a plate the finder loses (missed finds, no grip for the flow) stays covered
// until it is found again, one track, and its frames not vouched for by two finds are told apart;
// a plate that comes in after the last regular find is found on the span's last frame.
TEST(PrivacyTracker, KeepsCoveringAPlateItLostUntilItIsFoundAgain)
{
    const QSize size(320, 180);
    const QRectF plate(100, 80, 60, 16);
    const struct {
        const char* name;
        int frames;
        std::vector<int> foundOn;
        int firstCovered, lastCovered;
    } cases[] = {
        {"lost after its first find, found again four finds on", 40, {0, 32}, 0, 32},
        {"come in after the last regular find", 30, {29}, 27, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFinder finder;
        for (int f : c.foundOn)
            finder.plates[f] = plate;
        PrivacyTracker tracker(finder, 1.0);
        for (int f = 0; f < c.frames; ++f) {
            finder.frame = f;
            tracker.Feed(PlainFrame(size, f));
        }
        const std::vector<PrivacyTrack> tracks = tracker.Finish(size);
        ASSERT_EQ(tracks.size(), 1u);
        const PrivacyTrack& track = tracks.front();
        for (int f = c.firstCovered; f <= c.lastCovered; ++f) {
            const auto box = track.boxes.find(f);
            ASSERT_NE(box, track.boxes.end()) << "frame " << f;
            EXPECT_TRUE(box->second.contains(plate)) << "frame " << f;
        }
        // Only the finds' own frames are sure: between them the finder missed it.
        for (const auto& [f, box] : track.boxes) {
            const bool found = std::count(c.foundOn.begin(), c.foundOn.end(), f) > 0;
            EXPECT_EQ(track.unsure.count(f) == 0, found) << "frame " << f;
        }
    }
}

// The copy's counts are of what it was given to blur, frame by frame: a frame shown twice counts
// once, a track counts once it was blurred somewhere, and a plan's box that no frame of the copy
// asked for counts for nothing.
TEST(PrivacyCoverage, CountsWhatTheCopysFramesWereBlurredWith)
{
    const PrivacyBox face{1, PrivacyKind::Face, QRectF(0, 0, 10, 10), false, false};
    const PrivacyBox plate{2, PrivacyKind::Plate, QRectF(20, 0, 10, 4), false, true};
    PrivacyCoverage coverage;
    coverage.Add(0, 0, 10.00, {face});
    coverage.Add(0, 0, 10.04, {face, plate});
    coverage.Add(0, 0, 10.08, {});
    coverage.Add(0, 1, 10.00, {plate});  // another camera: its own track 2
    coverage.Add(0, 1, 10.00, {plate});  // its frame shown again
    coverage.Add(1, 0, 0.00, {plate});   // the next recording's share: its own track 2
    const PrivacyCounts counts = coverage.Counts();
    EXPECT_EQ(counts.frames, 5);
    EXPECT_EQ(counts.framesWithBoxes, 4);
    EXPECT_EQ(counts.faces, 1);
    EXPECT_EQ(counts.plates, 3);
    EXPECT_EQ(counts.unsureBoxes, 3);
    EXPECT_EQ(PrivacyCoverage().Counts().frames, 0);
}

// The scan sees the frames the copy shows at the times the copy asks for them, from the span's
// first frame to its last, also where frames are stored out of order behind an edit list.
TEST(PrivacyScan, GivesBoxesForEveryFrameTheCopyShowsWithAndWithoutBFrames)
{
    SKIP_WITHOUT_SCENE();
    const std::vector<SceneObject> objects{
        {SceneStyle::Face, 64, {300, 200}, {60, 0}, 0.0},
        {SceneStyle::PlateEu, 56, {800, 500}, {-60, 0}, 0.0},
    };
    const PrivacyScene scene(QSize(1280, 720), 25, 1.2, objects);
    for (int bFrames : {0, 2}) {
        SCOPED_TRACE("B-frames " + std::to_string(bFrames));
        QTemporaryDir dir;
        const QString path = dir.filePath("street.mp4");
        QString why;
        ASSERT_TRUE(scene.WriteMp4(path, &why, bFrames)) << why.toStdString();
        PrivacyFinder finder;
        std::string error;
        const auto plan = ScanForPrivacy({{path.toStdString(), 0}}, 0, 1, finder, {}, {}, &error);
        ASSERT_TRUE(plan) << error;
        ASSERT_EQ(plan->cameras[0].frameSeconds.size(), 25u);
        for (int f = 0; f < 25; ++f) {
            EXPECT_NEAR(plan->cameras[0].frameSeconds[std::size_t(f)], f / 25.0, 1e-3) << "frame " << f;
            // As the copy asks: by its frame's time.
            const std::vector<PrivacyBox> boxes = plan->BoxesAtSeconds(0, f / 25.0);
            for (std::size_t o = 0; o < objects.size(); ++o)
                EXPECT_GE(CoveredShare(scene.TrueBox(o, f), boxes, scene.Size()), 0.95) << "object " << o << " frame " << f;
        }
    }
}

namespace {

// The made street's length: ten finds of the scan (one every fifth frame) and the frames followed
// between them. Each second of it costs some seven seconds of processor time.
constexpr double kStreetSeconds = 2;
constexpr int kStreetFrames = 50;

// Faces and plates of one height, each moving its own way across a 1280x720 picture.
std::vector<SceneObject> ObjectsOfHeight(double h)
{
    // Each on a row of its own, as plates of cars in different lanes: none hides another.
    return {
        {SceneStyle::Face, h, {200, 170}, {90, 10}, 0.05},
        {SceneStyle::FaceMirrored, h, {1050, 230}, {-70, 15}, 0.08},
        {SceneStyle::PlateEu, h, {330, 420}, {80, 0}, 0.04},
        {SceneStyle::PlateUk, h, {1000, 545}, {-110, 0}, 0.04},
        {SceneStyle::PlateUs, h, {640, 660}, {40, 0}, 0.04},
    };
}

struct SizeRow {
    double height;
    int objectFrames[2] = {0, 0};  // faces, plates
    int found[2] = {0, 0};         // frames where a box touches the object
    int readable[2] = {0, 0};      // frames where less than 95 % of it is covered
};

// What the tests of every size found, printed as one table at the end.
std::map<double, SizeRow>& SizeTable()
{
    static std::map<double, SizeRow> table;
    return table;
}

class PrivacyScanOfSizes : public testing::TestWithParam<double> {
public:
    static void TearDownTestSuite()
    {
        std::printf("\nheight px | faces found | faces left readable | plates found | plates left readable\n");
        for (const auto& [h, row] : SizeTable()) {
            const auto share = [](int n, int of) { return of ? 100.0 * n / of : 0.0; };
            std::printf("%9.0f | %10.1f%% | %18.1f%% | %11.1f%% | %19.1f%%\n", h, share(row.found[0], row.objectFrames[0]),
                        share(row.readable[0], row.objectFrames[0]), share(row.found[1], row.objectFrames[1]),
                        share(row.readable[1], row.objectFrames[1]));
        }
    }
};

}  // namespace

TEST_P(PrivacyScanOfSizes, CoversEveryFaceAndPlateOfFortyPixelsInEveryFrame)
{
    SKIP_WITHOUT_SCENE();
    const double height = GetParam();
    const PrivacyScene scene(QSize(1280, 720), 25, kStreetSeconds, ObjectsOfHeight(height));
    QTemporaryDir dir;
    const QString path = dir.filePath("street.mp4");
    QString why;
    ASSERT_TRUE(scene.WriteMp4(path, &why)) << why.toStdString();

    PrivacyFinder finder;
    std::string error;
    const auto plan = ScanForPrivacy({{path.toStdString(), 0}}, 0, kStreetSeconds, finder, {}, {}, &error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(int(plan->cameras[0].frameSeconds.size()), scene.FrameCount());

    SizeRow& row = SizeTable()[height];
    row.height = height;
    const QRectF picture(QPointF(0, 0), QSizeF(scene.Size()));
    for (int f = 0; f < scene.FrameCount(); ++f) {
        const std::vector<PrivacyBox> boxes = plan->BoxesAt(0, f);
        for (std::size_t o = 0; o < scene.Objects().size(); ++o) {
            const QRectF box = scene.TrueBox(o, f);
            // Counted while wholly in the picture.
            if (!picture.contains(box))
                continue;
            const int k = scene.KindOf(o) == PrivacyKind::Face ? 0 : 1;
            ++row.objectFrames[k];
            const double covered = CoveredShare(box, boxes, scene.Size());
            row.found[k] += covered > 0 ? 1 : 0;
            const bool readable = covered < 0.95;
            row.readable[k] += readable ? 1 : 0;
            if (height >= 40) {
                EXPECT_FALSE(readable) << "object " << o << " frame " << f << " covered " << covered;
            }
        }
    }
    // Every row's floor, a little under what this scene gives today (24 px: 84 % of the faces'
    // frames found, 24 % left readable; the rest 100 % and 0 %), so a finder that loses the small
    // sizes fails here even where no row from 40 px on changes. Percent of the frames counted.
    struct Floor {
        double height, facesFound, facesReadable, platesFound, platesReadable;
    };
    constexpr Floor kFloors[] = {
        {24, 75, 35, 95, 5}, {32, 95, 5, 95, 5}, {40, 100, 0, 100, 0}, {56, 100, 0, 100, 0}, {80, 100, 0, 100, 0},
    };
    const Floor* floor = nullptr;
    for (const Floor& f : kFloors)
        floor = f.height == height ? &f : floor;
    ASSERT_NE(floor, nullptr) << "a row without a floor: " << height << " px";
    ASSERT_GT(row.objectFrames[0], 0);
    ASSERT_GT(row.objectFrames[1], 0);
    const auto percent = [&](int n, int k) { return 100.0 * n / row.objectFrames[k]; };
    EXPECT_GE(percent(row.found[0], 0), floor->facesFound) << height << " px faces found";
    EXPECT_LE(percent(row.readable[0], 0), floor->facesReadable) << height << " px faces left readable";
    EXPECT_GE(percent(row.found[1], 1), floor->platesFound) << height << " px plates found";
    EXPECT_LE(percent(row.readable[1], 1), floor->platesReadable) << height << " px plates left readable";
}

INSTANTIATE_TEST_SUITE_P(Heights, PrivacyScanOfSizes, testing::Values(24.0, 32.0, 40.0, 56.0, 80.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "height_" + TestSupport::CaseNumber(info.param) + "_px";
                         });

// The edges' strength where a plate's character is: the street's grain is some 5.
constexpr double kCharacterEdges = 10;

// Plates the finder was not shaped on: each font family in one of the shapes, two of them tilted,
// moving over the street. No character may keep its edges in any frame of the blurred picture.
TEST(PrivacyScan, CoversPlatesInOtherFontsShapesAndTilts)
{
    SKIP_WITHOUT_SCENE();
    const struct {
        const char* font;
        SceneStyle style;
        double tilt;
    } plates[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", SceneStyle::PlateEu, 18},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", SceneStyle::PlateUk, -12},
        {"/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf", SceneStyle::PlateUs, 0},
        {"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf", SceneStyle::PlateTwoLine, 10},
        {"/usr/share/fonts/truetype/lato/Lato-Heavy.ttf", SceneStyle::PlateEu, -18},
        {"/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf", SceneStyle::PlateUk, 15},
    };
    std::vector<SceneObject> objects;
    for (std::size_t i = 0; i < std::size(plates); ++i) {
        if (const QString why = PrivacyScene::MissingFont(QString::fromLatin1(plates[i].font)); !why.isEmpty())
            KESTREL_GTEST_SKIP_OR_FAIL(why);
        SceneObject o{plates[i].style, 46, {260.0 + 560 * double(i % 2), 150.0 + 190 * double(i / 2)}, {i % 2 ? -40.0 : 40.0, 0}};
        o.fontFile = QString::fromLatin1(plates[i].font);
        o.tilt = plates[i].tilt;
        objects.push_back(o);
    }
    const PrivacyScene scene(QSize(1280, 720), 25, 1.0, objects);
    QTemporaryDir dir;
    const QString path = dir.filePath("plates.mp4");
    QString why;
    ASSERT_TRUE(scene.WriteMp4(path, &why)) << why.toStdString();
    PrivacyFinder finder;
    std::string error;
    const auto plan = ScanForPrivacy({{path.toStdString(), 0}}, 0, 1, finder, {}, {}, &error);
    ASSERT_TRUE(plan) << error;
    for (int f = 0; f < scene.FrameCount(); ++f) {
        const QImage sharp = scene.Frame(f);
        QImage soft = sharp.convertToFormat(QImage::Format_RGB888);
        BlurPrivacyBoxes(soft, plan->BoxesAt(0, f));
        // A look at the blurred picture: KESTREL_SCREENSHOTS names a folder for it.
        if (const QByteArray keep = qgetenv("KESTREL_SCREENSHOTS"); !keep.isEmpty() && (f % 10 == 0 || f == 19))
        {
            soft.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("blurred-plates-%1.png").arg(f)));
            sharp.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("plates-%1.png").arg(f)));
        }
        for (std::size_t o = 0; o < objects.size(); ++o) {
            // Character by character: a box over half the plate leaves the rest readable.
            for (const QPolygonF& column : scene.CharacterColumns(o, f)) {
                const QRect box = column.boundingRect().toAlignedRect() & sharp.rect();
                // A column between characters or past the last one holds no more than the grain.
                if (EdgeStrength(sharp, box) < kCharacterEdges)
                    continue;
                EXPECT_LT(EdgeStrength(soft, box), 0.35 * EdgeStrength(sharp, box))
                    << QFileInfo(QString::fromLatin1(plates[o].font)).fileName().toStdString() << " frame " << f
                    << " at " << box.x();
            }
        }
    }
}

namespace {

QByteArray Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

TestSupport::ToolRun Export(const QString& recording, const QString& out, const std::vector<std::string>& extra)
{
    std::vector<std::string> argv{KESTRELEXPORT_PATH, recording.toStdString(), "--from", "0", "--to", "2", "--out",
                                  out.toStdString()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    TestSupport::ToolOptions options;
    options.timeoutSeconds = 500;
    return TestSupport::RunTool(argv, options);
}

QImage FrameOf(const QString& file, double seconds, const QString& png)
{
    const TestSupport::ToolRun run = TestSupport::RunTool({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i",
                                                           file.toStdString(), "-frames:v", "1", "-y", png.toStdString()});
    return run.Succeeded() ? QImage(png) : QImage();
}

}  // namespace

TEST(BlurredExport, BlursThePhoneCopyAndLeavesTheEvidenceAsItWas)
{
    SKIP_WITHOUT_SCENE();
    if (!TestSupport::OnPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext is missing (install poppler-utils).");
    const PrivacyScene scene(QSize(1280, 720), 25, kStreetSeconds, ObjectsOfHeight(48));
    ASSERT_EQ(scene.FrameCount(), kStreetFrames);
    QTemporaryDir dir;
    // The card's folder, and the exports beside it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("card"));
    const QString recording = dir.filePath("card/REC0001.mp4");
    QString why;
    ASSERT_TRUE(scene.WriteMp4(recording, &why)) << why.toStdString();
    const QByteArray source = Sha256Of(recording);

    const TestSupport::ToolRun plain = Export(recording, dir.filePath("plain"), {"--mp4"});
    ASSERT_TRUE(plain.Succeeded()) << plain.Summary();
    const TestSupport::ToolRun blurred = Export(recording, dir.filePath("blurred"), {"--blur"});
    ASSERT_TRUE(blurred.Succeeded()) << blurred.Summary();

    // The recording byte for byte, and the evidence clip packet for packet as the export without
    // blur cut it (the container's header carries the time it was written).
    EXPECT_EQ(Sha256Of(recording), source);
    const auto packets = [&](const QString& folder) {
        const TestSupport::ToolRun run = TestSupport::RunTool({"ffmpeg", "-v", "error", "-i",
                                                               dir.filePath(folder + "/REC0001_0.0-2.0.mp4").toStdString(),
                                                               "-map", "0", "-c", "copy", "-f", "framemd5", "-"});
        return run.Succeeded() ? run.out : std::string();
    };
    ASSERT_FALSE(packets("plain").empty());
    EXPECT_EQ(packets("blurred"), packets("plain"));

    // kestrelexport says what it blurred, and each face and plate it followed.
    // (A face or plate followed in two stretches counts twice.)
    std::smatch said;
    ASSERT_TRUE(std::regex_search(blurred.err, said, std::regex("Faces and number plates blurred in the phone copy: "
                                                                "([0-9]+) faces and ([0-9]+) number plates in 50 of "
                                                                "50 frames[^.]*[.]")))
        << blurred.err;
    EXPECT_GE(std::stoi(said[1]), 2);
    EXPECT_GE(std::stoi(said[2]), 3);
    EXPECT_TRUE(std::regex_search(blurred.err, std::regex("number plate [0-9]+ [(]front[)]: [0-9.]+-[0-9.]+ s")));

    // The report names the blurred copy, with its hash, and what it covers.
    const QString copy = dir.filePath("blurred/REC0001_0.0-2.0-overlay.mp4");
    const TestSupport::ToolRun text = TestSupport::RunTool(
        {"pdftotext", "-layout", dir.filePath("blurred/REC0001_0.0-2.0-report.pdf").toStdString(), "-"});
    ASSERT_TRUE(text.Succeeded()) << text.Summary();
    EXPECT_NE(text.out.find("Phone copy, blurred"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(Sha256Of(copy).left(16).toStdString()), std::string::npos);
    // The note wraps: read with its line ends as spaces.
    const std::string flowing = std::regex_replace(text.out, std::regex("\\s+"), " ");
    EXPECT_NE(flowing.find(said[0].str()), std::string::npos) << text.out;
    EXPECT_NE(flowing.find("The blur is automatic help"), std::string::npos) << text.out;

    // In the copy every plate and face has lost its edges; the street around them has not.
    const QRect panel = BurnInOverlay(scene.Size(), false).PanelRect();
    for (double seconds : {0.3, 1.0, 1.7}) {
        const QImage sharp = FrameOf(dir.filePath("plain/REC0001_0.0-2.0-overlay.mp4"), seconds, dir.filePath("a.png"));
        const QImage soft = FrameOf(copy, seconds, dir.filePath("b.png"));
        // A look at the copy: KESTREL_SCREENSHOTS names a folder for its frames.
        if (const QByteArray keep = qgetenv("KESTREL_SCREENSHOTS"); !keep.isEmpty())
            soft.save(QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("blurred-copy-%1s.png").arg(seconds)));
        ASSERT_FALSE(sharp.isNull() || soft.isNull());
        const int frame = int(std::lround(seconds * 25));
        for (std::size_t o = 0; o < scene.Objects().size(); ++o) {
            const QRect box = scene.TrueBox(o, frame).toAlignedRect() & sharp.rect();
            // The readouts are drawn over the blur.
            if (box.intersects(panel))
                continue;
            EXPECT_LT(EdgeStrength(soft, box), 0.3 * EdgeStrength(sharp, box)) << "object " << o << " at " << seconds;
        }
        const QRect houses(600, 20, 200, 60);
        EXPECT_NEAR(EdgeStrength(soft, houses), EdgeStrength(sharp, houses), 0.5);
    }
}

namespace {

int FramesOf(const QString& file)
{
    const TestSupport::ToolRun run =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", file.toStdString()});
    return run.Succeeded() ? std::atoi(run.out.c_str()) : -1;
}

}  // namespace

// A source with B-frames: the copy's first and last frames are blurred like the rest, and the
// count it prints is of the copy's own frames; the blur says a human must still look.
TEST(BlurredExport, CoversTheFirstAndLastFramesOfASourceWithBFrames)
{
    SKIP_WITHOUT_SCENE();
    if (!TestSupport::OnPath("ffprobe"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffprobe is missing (install ffmpeg).");
    const std::vector<SceneObject> objects{
        {SceneStyle::Face, 64, {600, 300}, {60, 0}, 0.0},
        {SceneStyle::PlateEu, 56, {800, 560}, {-60, 0}, 0.0},
    };
    const PrivacyScene scene(QSize(1280, 720), 25, 1.2, objects);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("card"));
    const QString recording = dir.filePath("card/REC0001.mp4");
    QString why;
    ASSERT_TRUE(scene.WriteMp4(recording, &why, 2)) << why.toStdString();
    TestSupport::ToolOptions options;
    options.timeoutSeconds = 500;
    const TestSupport::ToolRun blurred = TestSupport::RunTool(
        {KESTRELEXPORT_PATH, recording.toStdString(), "--from", "0", "--to", "1", "--out",
         dir.filePath("blurred").toStdString(), "--blur"},
        options);
    ASSERT_TRUE(blurred.Succeeded()) << blurred.Summary();
    const QString copy = dir.filePath("blurred/REC0001_0.0-1.0-overlay.mp4");
    const int frames = FramesOf(copy);
    ASSERT_EQ(frames, 25);
    std::smatch said;
    ASSERT_TRUE(std::regex_search(blurred.err, said, std::regex("in ([0-9]+) of ([0-9]+) frames"))) << blurred.err;
    EXPECT_EQ(std::stoi(said[1]), frames);
    EXPECT_EQ(std::stoi(said[2]), frames);
    EXPECT_NE(blurred.err.find("The blur is automatic help"), std::string::npos) << blurred.err;

    const QRect panel = BurnInOverlay(scene.Size(), false).PanelRect();
    for (int f : {0, 1, 2, frames - 1}) {
        const QImage soft = FrameNumber(copy, f, dir.filePath("f.png"));
        ASSERT_FALSE(soft.isNull()) << "frame " << f;
        const QImage sharp = scene.Frame(f);
        for (std::size_t o = 0; o < objects.size(); ++o) {
            const QRect box = scene.TrueBox(o, f).toAlignedRect() & sharp.rect();
            ASSERT_FALSE(box.intersects(panel));
            EXPECT_LT(EdgeStrength(soft, box), 0.3 * EdgeStrength(sharp, box)) << "object " << o << " frame " << f;
        }
    }
}
