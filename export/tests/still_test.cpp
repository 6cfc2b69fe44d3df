// The still from several frames: registration to a fraction of a pixel, frames that do not belong
// left out and said so, and kestrelexport --still on recordings of a moving plate made at test
// time by make-plate-clip (H.264 with sensor noise, as a camera writes it).
#include "casename.h"
#include "clipexport.h"
#include "exporttool.h"
#include "frameregistration.h"
#include "multiframestill.h"
#include "skiporfail.h"
#include "spanframes.h"
#include "stillexport.h"

#include <QImage>

#include <cmath>
#include <regex>

namespace {

using namespace exporttest;

// A smooth texture known at any point, so a shifted copy is exact without resampling: sums of
// waves of several directions and blobs.
double pattern(double x, double y, int scene)
{
    // Scene 1 multiplies the x frequencies by 2.3, so its texture differs from scene 0 everywhere,
    // and a frame drawn from it cannot register against a scene 0 reference.
    const double a = scene == 0 ? 1.0 : 2.3;
    // The three waves reach at most 40 + 30 + 25 = 95 either way and the blob adds 0 to 20, so
    // values stay between about 33 and 243, inside a byte.
    return 128 + 40 * std::sin(0.21 * a * x + 0.05 * y) + 30 * std::cos(0.17 * y - 0.11 * a * x)
        + 25 * std::sin(0.09 * (x + y) * a) * std::cos(0.13 * y) + 20 * std::exp(-((x - 60) * (x - 60) + (y - 40) * (y - 40)) / 90.0);
}

// The texture with its content moved by shift (what sat at p now sits at p + shift).
QImage patternImage(QSize size, QPointF shift, int scene = 0)
{
    // Grey is stored as RGB888, with three equal bytes per pixel.
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        // Writing through scanLine row by row respects any padding Qt adds at the end of each row.
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // A pixel is its centre's value.
            const int v = std::clamp(int(std::lround(pattern(x + 0.5 - shift.x(), y + 0.5 - shift.y(), scene))), 0, 255);
            // Pixel x starts at byte 3 * x; all three channels get the same value.
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = uchar(v);
        }
    }
    return image;
}

// `what` becomes the test's name through CaseName. `shift` is how far the content of the moved
// image is displaced.
struct ShiftCase {
    const char* what;
    QPointF shift;
};

class Registration : public testing::TestWithParam<ShiftCase> {};

// The reference and the moved copy are exact renderings of one texture, so the only error left is
// in the registration. The 80x50 region at (40, 30) stays inside the 160x120 frame even for the
// largest shift in the table.
TEST_P(Registration, RecoversAKnownSubPixelShiftWithinATenth)
{
    const QPointF shift = GetParam().shift;
    const QImage reference = patternImage({160, 120}, {0, 0});
    const QImage moved = patternImage({160, 120}, shift);
    // The search starts from a guess of (0, 0). The farthest case, (-11.4, 8.6), lies within the
    // 16 passed last.
    const FrameShift found = FrameRegistration::Find(reference, QRect(40, 30, 80, 50), moved, {0, 0}, 16);
    ASSERT_TRUE(found.found);
    EXPECT_NEAR(found.shift.x(), shift.x(), 0.1);
    EXPECT_NEAR(found.shift.y(), shift.y(), 0.1);
    // Identical texture under a pure shift should give a near-perfect match.
    EXPECT_GT(found.correlation, 0.95);
}

// Each label becomes the instance's name, so a failure names its shift.
INSTANTIATE_TEST_SUITE_P(Table, Registration,
                         testing::Values(ShiftCase{"none", {0, 0}}, ShiftCase{"a quarter right", {0.25, 0}},
                                         ShiftCase{"a third down", {0, 0.33}},
                                         ShiftCase{"half up left", {-0.5, -0.5}},
                                         ShiftCase{"several pixels and a fraction", {3.7, -2.2}},
                                         ShiftCase{"far along the search", {-11.4, 8.6}}),
                         [](const auto& info) { return TestSupport::CaseName(info.param.what); });

// Three refusals: an empty region, a region of 40..80 by 30..70 that runs past the 64x48 picture,
// and a null moved image.
TEST(Registration, FindsNothingForAnEmptyOrOutsideRegion)
{
    const QImage image = patternImage({64, 48}, {0, 0});
    EXPECT_FALSE(FrameRegistration::Find(image, QRect(), image, {0, 0}, 8).found);
    EXPECT_FALSE(FrameRegistration::Find(image, QRect(40, 30, 40, 40), image, {0, 0}, 8).found);
    EXPECT_FALSE(FrameRegistration::Find(image, QRect(10, 10, 20, 20), QImage(), {0, 0}, 8).found);
}

// Seven frames drift by (0.31, -0.17) per frame around frame 3, and frame 5 shows the other scene.
TEST(MultiFrameStill, LeavesOutAFrameOfAnotherSceneAndSaysWhy)
{
    std::vector<StillFrameInput> frames;
    const QPointF drift(0.31, -0.17);
    for (int i = 0; i < 7; ++i) {
        // Only frame 5 is drawn from scene 1.
        const int scene = i == 5 ? 1 : 0;
        // The shift is drift * (i - 3), so frame 3 sits at zero; the times step at 1/30 s.
        frames.push_back({patternImage({160, 120}, drift * (i - 3), scene), i / 30.0});
    }
    StillOptions options;
    options.region = QRect(40, 30, 80, 50);
    options.scale = 2;
    // Frame 3 is the reference, so every shift is measured from it.
    const StillResult result = MultiFrameStill::Make(frames, 3, options);
    ASSERT_TRUE(result.error.empty()) << result.error;
    // Six of the seven are used: everything except frame 5.
    EXPECT_EQ(result.used, 6);
    ASSERT_EQ(result.steps.size(), 7u);
    EXPECT_FALSE(result.steps[5].used);
    // The reason given for leaving out frame 5 must mention correlation.
    EXPECT_NE(result.steps[5].leftOutBecause.find("correlation"), std::string::npos) << result.steps[5].leftOutBecause;
    EXPECT_TRUE(result.steps[3].reference);
    for (int i : {0, 1, 2, 4, 6}) {
        EXPECT_TRUE(result.steps[std::size_t(i)].used) << i;
        // For example, frame 0 should be found at (-0.93, 0.51) and frame 6 at (0.93, -0.51).
        EXPECT_NEAR(result.steps[std::size_t(i)].shift.x(), drift.x() * (i - 3), 0.1) << i;
        EXPECT_NEAR(result.steps[std::size_t(i)].shift.y(), drift.y() * (i - 3), 0.1) << i;
    }
    // The 80x50 region at scale 2 gives 160x100, for both the combined still and the plain
    // enlargement.
    EXPECT_EQ(result.still.size(), QSize(160, 100));
    EXPECT_EQ(result.plain.size(), QSize(160, 100));
}

// A single frame serves as its own reference at index 0.
TEST(MultiFrameStill, RefusesARegionOutsideThePictureAndABadScale)
{
    const std::vector<StillFrameInput> frames{{patternImage({64, 48}, {0, 0}), 0}};
    StillOptions options;
    // 50 + 20 = 70 runs past the 64-pixel width, so this is refused.
    options.region = QRect(50, 10, 20, 20);
    EXPECT_FALSE(MultiFrameStill::Make(frames, 0, options).error.empty());
    options.region = QRect(10, 10, 20, 20);
    // Scale 5 is refused, while scale 3 is accepted below.
    options.scale = 5;
    EXPECT_FALSE(MultiFrameStill::Make(frames, 0, options).error.empty());
    options.scale = 3;
    // One frame is enough. A 20x20 region at scale 3 gives 60x60.
    const StillResult one = MultiFrameStill::Make(frames, 0, options);
    EXPECT_TRUE(one.error.empty());
    EXPECT_EQ(one.still.size(), QSize(60, 60));
}

// Peak signal to noise of an image against the truth, in dB.
double psnr(const QImage& image, const QImage& truth)
{
    // Converting both to RGB888 lets the loop compare raw bytes. The truth is read with the
    // image's own width and height, so the two must be the same size.
    const QImage a = image.convertToFormat(QImage::Format_RGB888);
    const QImage b = truth.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = double(a.constScanLine(y)[x]) - b.constScanLine(y)[x];
            sum += d * d;
        }
    // The mean is over every channel of every pixel.
    const double mse = sum / (double(a.width()) * a.height() * 3);
    // The floor on mse keeps identical images finite: 10 * log10(65025 / 1e-9) is about 138 dB.
    return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

// `region` and `seconds` come from the generator's printed line. `seconds` stays as text so it can
// be passed unchanged to --still.
struct PlateClip {
    fs::path clip, truth;
    QRect region;
    std::string seconds;
};

// Runs make-plate-clip with defaults of 640x360, 40 frames, and the moment at frame 20. The
// caller's options follow the defaults, such as --frames 12 --moment-frame 5.
PlateClip makePlateClip(const fs::path& dir, const std::vector<std::string>& options)
{
    PlateClip made;
    // On a card of its own: nothing is ever written beside a recording.
    fs::create_directories(dir / "card");
    // The stem REC0007 is what the output names below are built from.
    made.clip = dir / "card" / "REC0007.mp4";
    made.truth = dir / "truth.png";
    std::vector<std::string> args{KESTREL_MAKE_PLATE_CLIP, "--out", made.clip.string(), "--truth", made.truth.string(),
                                  "--size", "640x360", "--frames", "40", "--moment-frame", "20"};
    args.insert(args.end(), options.begin(), options.end());
    const ToolRun run = spawn(args, dir);
    // This is EXPECT, not ASSERT, so a failed run still returns. The region is then empty, which
    // callers check.
    EXPECT_EQ(run.status, 0) << run.err;
    std::smatch m;
    // Captures x, y, width and height of the region, then the seconds.
    static const std::regex kLine(R"(region (\d+),(\d+),(\d+),(\d+) seconds ([0-9.]+))");
    // Without a match, the region stays an empty QRect and the seconds stay empty.
    if (std::regex_search(run.out, m, kLine)) {
        made.region = QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
        made.seconds = m[5];
    }
    return made;
}

// Each command test makes its clip with ffmpeg, so it is skipped or failed up front when ffmpeg is
// absent.
class StillCommand : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("ffmpeg"))
            KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg is not installed");
    }
};

// End to end: the command writes three files. The still, compared with the generator's truth
// picture, must come out closer than the single enlarged frame.
TEST_F(StillCommand, WritesTheFrameTheStillAndItsStepsAndTheStillIsTheCloserOne)
{
    const fs::path dir = testFolder("still");
    // A 56-pixel plate, heavier compression (crf 30) and a fixed seed give a repeatable clip where
    // the single frame visibly loses detail.
    const PlateClip plate = makePlateClip(dir, {"--plate-width", "56", "--crf", "30", "--seed", "3"});
    ASSERT_FALSE(plate.region.isEmpty());
    const fs::path out = dir / "out";
    const QRect& r = plate.region;
    // The region goes to --region as "x,y,w,h".
    const ToolRun run = spawn({KESTRELEXPORT_PATH, plate.clip.string(), "--still", plate.seconds, "--region",
                               std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + ","
                                   + std::to_string(r.height()),
                               "--out", out.string()},
                              dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> written = entries(out);
    std::sort(written.begin(), written.end());
    // Each name is the recording's stem, the moment in seconds, and a suffix.
    EXPECT_EQ(written, (std::vector<std::string>{"REC0007_0.7-frame.png", "REC0007_0.7-still.png",
                                                      "REC0007_0.7-still.txt"}));
    const QImage frame(QString::fromStdString((out / "REC0007_0.7-frame.png").string()));
    const QImage still(QString::fromStdString((out / "REC0007_0.7-still.png").string()));
    const QImage truth(QString::fromStdString(plate.truth.string()));
    // Both pictures are four times the region, the same size as the truth.
    EXPECT_EQ(still.size(), r.size() * 4);
    EXPECT_EQ(frame.size(), r.size() * 4);
    ASSERT_EQ(truth.size(), r.size() * 4);
    // The still must beat the single frame by more than 0.5 dB.
    EXPECT_GT(psnr(still, truth), psnr(frame, truth) + 0.5);

    // The steps: the source's hash, and a line for each of the nine frames, each used one saying so.
    const std::string steps = readAll(out / "REC0007_0.7-still.txt");
    // The steps file records the recording's SHA-256.
    EXPECT_NE(steps.find(sha256sum(plate.clip, dir)), std::string::npos);
    EXPECT_NE(steps.find("Frames asked: 9; decoded around the moment: 9; used: 9"), std::string::npos) << steps;
    // A frame line is an index, a time and three signed numbers, followed by "yes" when the frame
    // was used.
    static const std::regex kFrameLine(R"(\n\s+\d+\s+[0-9.]+\s+-?[0-9.]+\s+-?[0-9.]+\s+-?[0-9.]+\s+yes)");
    const auto lines = std::distance(std::sregex_iterator(steps.begin(), steps.end(), kFrameLine), std::sregex_iterator());
    EXPECT_EQ(lines, 9) << steps;
    EXPECT_NE(steps.find("yes (the moment's frame"), std::string::npos);
    // The file also carries the hash of the still it describes.
    EXPECT_NE(steps.find(sha256sum(out / "REC0007_0.7-still.png", dir)), std::string::npos);
    // The command line written in the steps holds the frame count and scale that were used.
    EXPECT_NE(steps.find("--frames 9 --scale 4"), std::string::npos);
}

// A file of the same name already in the output folder stops the command with status 3, and no
// other file is written.
TEST_F(StillCommand, NeverReplacesAFileInTheFolder)
{
    const fs::path dir = testFolder("still-existing");
    const PlateClip plate = makePlateClip(dir, {"--frames", "12", "--moment-frame", "5"});
    const fs::path out = dir / "out";
    fs::create_directories(out);
    writeAll(out / "REC0007_0.2-still.png", "mine");
    const ToolRun run = spawn({KESTRELEXPORT_PATH, plate.clip.string(), "--still", "0.2", "--region", "10,10,40,20",
                               "--out", out.string()},
                              dir);
    // Status 3 is the refusal to overwrite, with the words "never replaced" on stderr.
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("never replaced"), std::string::npos) << run.err;
    EXPECT_EQ(readAll(out / "REC0007_0.2-still.png"), "mine");
    // Only the planted file remains, so not even the frame or the steps were written.
    EXPECT_EQ(entries(out).size(), 1u);
}

// `status` is the exit code expected for `args`.
struct RefusedCase {
    const char* what;
    std::vector<std::string> args;
    int status;
};

TEST_F(StillCommand, RefusesABadRegionOrOptionAndWritesNothing)
{
    const fs::path dir = testFolder("still-refused");
    const PlateClip plate = makePlateClip(dir, {"--frames", "12", "--moment-frame", "5"});
    // 600 + 80 = 680 passes the width of 640, and 400 is below the height of 360. Refusals of the
    // command line exit 1; a missing recording exits 2.
    const std::vector<RefusedCase> cases{
        {"region past the right edge", {"--still", "0.2", "--region", "600,100,80,20"}, 1},
        {"region below the picture", {"--still", "0.2", "--region", "10,400,80,20"}, 1},
        {"empty region", {"--still", "0.2", "--region", "10,10,0,20"}, 1},
        {"region not four numbers", {"--still", "0.2", "--region", "10,10,20"}, 1},
        {"scale of five", {"--still", "0.2", "--region", "10,10,40,20", "--scale", "5"}, 1},
        {"no region", {"--still", "0.2"}, 1},
        {"still and span", {"--still", "0.2", "--region", "10,10,40,20", "--from", "0", "--to", "1"}, 1},
        {"missing recording", {"--still", "0.2", "--region", "10,10,40,20", "MISSING"}, 2},
    };
    for (const RefusedCase& c : cases) {
        const fs::path out = dir / "out";
        std::vector<std::string> args{KESTRELEXPORT_PATH};
        // The MISSING marker swaps the recording for a file that does not exist, and the marker
        // itself is not passed on.
        const bool missing = c.args.back() == "MISSING";
        args.push_back(missing ? (dir / "none.mp4").string() : plate.clip.string());
        // Drops the marker from the end when it is present.
        args.insert(args.end(), c.args.begin(), c.args.end() - (missing ? 1 : 0));
        args.insert(args.end(), {"--out", out.string()});
        const ToolRun run = spawn(args, dir);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        // The out folder is shared by every case, so it must be absent or empty after each refused
        // run.
        EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out)) << c.what;
    }
}

// The part of a frame, converted alone, is the whole frame's pixels there: corners moved out to
// even pixels, cut at the picture's edges.
TEST_F(StillCommand, APartOfTheFrameHasTheWholeFramesPixelsThere)
{
    const fs::path dir = testFolder("still-part");
    const PlateClip plate = makePlateClip(dir, {"--frames", "12", "--moment-frame", "5"});
    struct PartCase {
        const char* what;
        QRect asked, expected;
    };
    // Odd corners widen outward to even ones: 101..220 becomes 100..220 and 61..140 becomes
    // 60..140. 600..700 is cut at 640, giving 40, and 300..400 at 360, giving 60. -21..39 becomes
    // -22..40, then is cut at 0, giving 40; -9..31 becomes -10..32, giving 32.
    const std::vector<PartCase> cases{
        {"even corners", QRect(100, 60, 120, 80), QRect(100, 60, 120, 80)},
        {"odd corners", QRect(101, 61, 119, 79), QRect(100, 60, 120, 80)},
        {"past the bottom right", QRect(600, 300, 100, 100), QRect(600, 300, 40, 60)},
        {"before the top left", QRect(-21, -9, 60, 40), QRect(0, 0, 40, 32)},
    };
    // A decoder of the whole picture over 0.1..0.2 s supplies the frame each part is compared
    // with.
    SpanFrames whole(plate.clip.string(), 0.1, 0.2, {});
    QImage full;
    double at = 0;
    ASSERT_TRUE(whole.Next(&full, &at)) << whole.Error();
    for (const PartCase& c : cases) {
        // The same span, converted for the asked part only.
        SpanFrames decoder(plate.clip.string(), 0.1, 0.2, {}, c.asked);
        QImage part;
        double partAt = 0;
        ASSERT_TRUE(decoder.Next(&part, &partAt)) << c.what << ": " << decoder.Error();
        // Equal times mean both decoders delivered the same frame.
        EXPECT_DOUBLE_EQ(partAt, at) << c.what;
        EXPECT_EQ(decoder.SourceSize(), QSize(640, 360)) << c.what;
        EXPECT_EQ(decoder.Part(), c.expected) << c.what;
        ASSERT_EQ(part.size(), c.expected.size()) << c.what;
        const QImage cut = full.copy(c.expected).convertToFormat(QImage::Format_RGB888);
        // Above 45 dB leaves room for conversion differences between the part and the cut of the
        // whole frame.
        EXPECT_GT(psnr(part, cut), 45.0) << c.what;
    }
    // x = 700 lies wholly past the 640-pixel width, so no part exists and no frame comes.
    SpanFrames outside(plate.clip.string(), 0.1, 0.2, {}, QRect(700, 10, 20, 20));
    QImage none;
    EXPECT_FALSE(outside.Next(&none, &at));
    EXPECT_TRUE(outside.Part().isEmpty());
}

// The player makes the still on a worker and writes it when the user saves: the same files as the
// command line's; a cancel stops it with nothing made.
TEST_F(StillCommand, MakingAndWritingApartGiveTheCommandsFilesAndACancelMakesNothing)
{
    const fs::path dir = testFolder("still-apart");
    const PlateClip plate = makePlateClip(dir, {"--frames", "12", "--moment-frame", "5"});
    StillRequest request;
    request.recording = plate.clip.string();
    request.seconds = 0.2;
    // A 48x24 region at scale 4 gives the 192x96 still checked below.
    request.region = QRect(100, 60, 48, 24);
    request.outFolder = (dir / "out").string();

    // The cancel callback answers yes at once, so the work stops with the cancelled code and an
    // empty still.
    const StillExportResult cancelled = MakeStill(request, [] { return true; });
    EXPECT_EQ(cancelled.exitCode, kClipExportCancelled);
    EXPECT_TRUE(cancelled.still.still.isNull());

    // Making the still writes nothing; even the out folder is not created until WriteStill.
    const StillExportResult made = MakeStill(request);
    ASSERT_EQ(made.exitCode, 0) << made.error;
    EXPECT_TRUE(made.files.empty());
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_EQ(made.still.still.size(), QSize(192, 96));
    EXPECT_EQ(made.pictureSize, QSize(640, 360));
    // Writing uses the made result and gives the command line's three names.
    const StillExportResult written = WriteStill(request, made);
    ASSERT_EQ(written.exitCode, 0) << written.error;
    std::vector<std::string> names = entries(dir / "out");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"REC0007_0.2-frame.png", "REC0007_0.2-still.png", "REC0007_0.2-still.txt"}));
    // The steps record the source picture's size.
    EXPECT_NE(readAll(dir / "out" / "REC0007_0.2-still.txt").find("picture 640x360"), std::string::npos);
    // A second save finds the files there and leaves them.
    EXPECT_EQ(WriteStill(request, made).exitCode, kClipExportFailed);
}

// A still saved from a recording goes into a clip's report with the command's --add-still, headed
// as made from several frames, its three files among the sources; one that cannot be read is left
// out, said so, and the clip is made all the same.
TEST_F(StillCommand, AReportShowsASavedStillMarkedAsMadeFromSeveralFrames)
{
    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is needed");
    const fs::path dir = testFolder("still-report");
    // With 30 frames and the moment at frame 15, a still at 0.5 s gets its full nine frames.
    const PlateClip plate = makePlateClip(dir, {"--frames", "30", "--moment-frame", "15"});
    const fs::path stills = dir / "stills";
    const ToolRun still = spawn({KESTRELEXPORT_PATH, plate.clip.string(), "--still", "0.5", "--region", "100,60,48,24",
                                 "--out", stills.string()},
                                dir);
    ASSERT_EQ(still.status, 0) << still.err;
    const fs::path clip = dir / "clip";
    // Two stills are added: the one just made, and one at the folder's root that was never
    // written, which must be left out without failing the clip.
    const ToolRun run = spawn({KESTRELEXPORT_PATH, plate.clip.string(), "--from", "0.1", "--to", "0.9", "--out",
                               clip.string(), "--add-still", (stills / "REC0007_0.5-still.txt").string(), "--add-still",
                               (dir / "REC0007_9.9-still.txt").string()},
                              dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string report;
    // The single PDF in the clip folder is the report.
    for (const std::string& name : entries(clip))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".pdf")
            report = (clip / name).string();
    ASSERT_FALSE(report.empty());
    // With "-", pdftotext writes the text to stdout.
    const ToolRun text = spawn({"pdftotext", report, "-"}, dir);
    ASSERT_EQ(text.status, 0) << text.err;
    std::string words;
    // Runs of spaces, newlines and form feeds become one space, and leading space is dropped, so
    // "Made\n\nfrom" reads "Made from".
    for (const char c : text.out) {
        const bool space = c == ' ' || c == '\n' || c == '\f';
        if (!(space && (words.empty() || words.back() == ' ')))
            words += space ? ' ' : c;
    }
    // The heading uses an em dash.
    EXPECT_NE(words.find("Still made from several frames \u2014 not a recorded frame"), std::string::npos) << words;
    EXPECT_NE(words.find("Made from 9 of 9 frames"), std::string::npos) << words;
    EXPECT_NE(words.find("REC0007_0.5-still.png"), std::string::npos) << words;
    EXPECT_NE(words.find(sha256sum(stills / "REC0007_0.5-still.png", dir)), std::string::npos) << words;
    // The unreadable still is named as left out.
    EXPECT_NE(words.find("A still from several frames is left out"), std::string::npos) << words;
}

} // namespace
