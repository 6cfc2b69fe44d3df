// The clips of every camera of a capture over one span of the front's clock: a front and a rear
// that starts a second later and ends three seconds earlier, each frame carrying its number on
// the front's clock as a code. Each clip is cut from its own file with the rear's start offset
// applied, lasts the part of the span its camera recorded, starts on the frame of the same moment
// as the front's, and the report shows a frame of each camera and every file's SHA-256.

#include "casename.h"
#include "codedvideo.h"
#include "exporttool.h"
#include "skiporfail.h"

#include <QImage>

#include <algorithm>
#include <cmath>

using namespace exporttest;

// A rectangle of a frame as its width, height and place, in a case's printout.
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

constexpr int kFps = 25;
const char kFront[] = "2026_1201_101500_0001F.MP4";
const char kRear[] = "2026_1201_101501_0001R.MP4";

class ChannelExport : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("kestrelexport-channels-" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "card");
        const QDateTime start(QDate(2026, 12, 1), QTime(10, 15, 0), Qt::UTC);
        struct {
            const char* name;
            const char* label;
            double offset, seconds;
        } const cameras[] = {{kFront, "F", 0, 10}, {kRear, "R", 1, 6}};
        for (const auto& camera : cameras) {
            CodedVideo::Recipe recipe;
            recipe.seconds = camera.seconds;
            recipe.fps = kFps;
            recipe.width = 320;
            recipe.height = 180;
            recipe.firstCode = int(std::lround(camera.offset * kFps));
            recipe.label = QString::fromLatin1(camera.label);
            recipe.created = start.addSecs(qint64(camera.offset));
            s_why = CodedVideo::Make(QString::fromStdString((s_dir / "card" / camera.name).string()), recipe);
            if (!s_why.isEmpty())
                return;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override
    {
        if (!s_why.isEmpty())
            KESTREL_GTEST_SKIP_OR_FAIL(s_why.toStdString() + ".");
        m_out = s_dir / ("out-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_out);
    }

    ToolRun exportSpan(const std::string& from, const std::string& to, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{KESTRELEXPORT_PATH, "--quiet", "--out", m_out.string(), "--from", from,
                                      "--to", to};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back((s_dir / "card" / kFront).string());
        return spawn(args, s_dir);
    }

    // The code of a clip's first frame as ffmpeg decodes it: its number on the front's clock.
    int firstCode(const fs::path& clip)
    {
        const fs::path png = m_out / (clip.filename().string() + ".png");
        if (spawn({"ffmpeg", "-v", "error", "-y", "-i", clip.string(), "-frames:v", "1", png.string()}, s_dir).status
            != 0)
            return -2;
        const int code = CodedVideo::Read(QImage(QString::fromStdString(png.string())));
        fs::remove(png);
        return code;
    }

    static inline fs::path s_dir;
    static inline QString s_why;
    fs::path m_out;
};

struct SpanCase {
    const char* name;     // of the front's clip
    const char* from;
    const char* to;
    double frontSeconds;  // the front clip's length
    double rearSeconds;   // the rear clip's length, 0: left out
    int frontCode, rearCode;  // first frames, numbered on the front's clock
    const char* note;     // what the export says of the rear, "" for nothing
};

void PrintTo(const SpanCase& c, std::ostream* out)
{
    *out << "--from " << c.from << " --to " << c.to;
}

// Key frames once a second; the rear's lie on the front's whole seconds too.
const SpanCase kSpans[] = {
    {"2026_1201_101500_0001F_2.0-6.0", "2", "6", 4.0, 4.0, 50, 50, ""},
    {"2026_1201_101500_0001F_0.0-9.0", "0", "9", 9.0, 6.0, 0, 25, "The rear camera recorded only 1.0\u20137.0 s of the span 0.0\u20139.0 s"},
    {"2026_1201_101500_0001F_8.0-9.0", "8", "9", 1.0, 0, 200, -1,
     "The rear camera's clip is left out: it recorded nothing between 8.0 and 9.0 s"},
};

class ChannelExportSpans : public ChannelExport, public testing::WithParamInterface<SpanCase> {};

TEST_P(ChannelExportSpans, EachCameraIsCutOverItsPartOfTheSpanAndHashedInTheReport)
{
    const SpanCase& c = GetParam();
    if (!onPath("ffprobe") || !onPath("pdftotext") || !onPath("pdfimages"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffprobe and pdftotext (Debian packages ffmpeg, poppler-utils) are needed.");
    const ToolRun run = exportSpan(c.from, c.to);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string name = c.name;
    const fs::path front = m_out / (name + ".MP4");
    const fs::path rear = m_out / (name + "-rear.MP4");
    ASSERT_TRUE(fs::exists(front)) << run.out;
    EXPECT_NEAR(ffprobeDuration(front, s_dir), c.frontSeconds, 0.1);
    EXPECT_EQ(firstCode(front), c.frontCode);
    if (c.rearSeconds > 0) {
        ASSERT_TRUE(fs::exists(rear)) << run.out;
        EXPECT_NEAR(ffprobeDuration(rear, s_dir), c.rearSeconds, 0.1);
        EXPECT_EQ(firstCode(rear), c.rearCode);
    } else {
        EXPECT_FALSE(fs::exists(rear));
    }
    if (*c.note)
        EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
    else
        EXPECT_EQ(run.err.find("rear"), std::string::npos) << run.err;

    // Every file exported and both sources, with the hashes sha256sum gives.
    const fs::path pdf = m_out / (name + "-report.pdf");
    const std::string text = pdfText(pdf, s_dir);
    for (const fs::path& file : {s_dir / "card" / kFront, s_dir / "card" / kRear})
        EXPECT_NE(text.find(sha256sum(file, s_dir)), std::string::npos) << file;
    int exported = 0;
    for (const std::string& entry : entries(m_out)) {
        if (entry.ends_with("-report.pdf"))
            continue;
        ++exported;
        EXPECT_NE(text.find(sha256sum(m_out / entry, s_dir)), std::string::npos) << entry;
    }
    EXPECT_EQ(exported, c.rearSeconds > 0 ? 2 : 1);
    // A frame of each camera: the front's, and the rear's when it recorded the moment.
    const ToolRun images = spawn({"pdfimages", "-list", pdf.string()}, s_dir);
    const int shown = count(images.out, " image ");
    EXPECT_EQ(shown, c.rearSeconds > 0 ? 2 : 1) << images.out;
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelExportSpans, testing::ValuesIn(kSpans), [](const auto& info) {
    return TestSupport::CaseNameOf("from", info.param.from, "to", info.param.to, "s");
});

TEST_F(ChannelExport, FrontOnlyLeavesTheOtherCamerasOut)
{
    const ToolRun run = exportSpan("2", "6", {"--front-only", "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entries(m_out), std::vector<std::string>{"2026_1201_101500_0001F_2.0-6.0.MP4"});
}

// The rear's file named (as a file manager's Open-with names it) exports its whole capture with the
// front leading, the span on the front's clock, as naming the front does; --front-only keeps to
// the file named.
TEST_F(ChannelExport, TheRearsFileExportsItsCaptureWithTheFrontLeading)
{
    const ToolRun run = spawn({KESTRELEXPORT_PATH, "--quiet", "--no-report", "--out", m_out.string(), "--from", "2",
                               "--to", "6", (s_dir / "card" / kRear).string()},
                              s_dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string name = "2026_1201_101500_0001F_2.0-6.0";
    std::vector<std::string> files = entries(m_out);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{name + "-rear.MP4", name + ".MP4"}));
    EXPECT_EQ(firstCode(m_out / (name + ".MP4")), 50);
    EXPECT_EQ(firstCode(m_out / (name + "-rear.MP4")), 50);  // the same moment on the front's clock

    fs::remove_all(m_out);
    const ToolRun alone = spawn({KESTRELEXPORT_PATH, "--quiet", "--no-report", "--front-only", "--out", m_out.string(),
                                 "--from", "1", "--to", "3", (s_dir / "card" / kRear).string()},
                                s_dir);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(entries(m_out), std::vector<std::string>{"2026_1201_101501_0001R_1.0-3.0.MP4"});
}

// The phone copy of a front and rear in each layout: where the cameras' pictures lie in the
// 320 x 180 copy, read where the readouts' panel (upper left) leaves their codes clear.
struct LayoutCase {
    const char* name;
    const char* layout;
    QRect rear;   // the rear's picture when it lies clear of the panel, else empty
    QRect front;  // the front's picture when it lies clear of the panel, else empty
    bool rearShown;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", layout " << testing::PrintToString(c.layout)
         << ", rear " << testing::PrintToString(c.rear)
         << ", front " << testing::PrintToString(c.front)
         << ", rear shown " << testing::PrintToString(c.rearShown);
}

const QRect kInset(209, 7, 104, 59);

const LayoutCase kLayouts[] = {
    // A third of the width (106) in its 1-px frame, 6 px from the top and right edges, 16:9.
    {"Insets", "0", kInset, {}, true},
    // Two equal columns, each picture whole in its half.
    {"SideBySide", "1", QRect(160, 45, 160, 90), {}, true},
    {"RearLarge", "2", {}, kInset, true},
    {"FrontAlone", "3", {}, {}, false},
};

class ChannelPhoneCopy : public ChannelExport, public testing::WithParamInterface<LayoutCase> {
protected:
    // The copy's frame number `frame` (counted from the clip's start), as ffmpeg decodes it; its
    // seek keeps the first frame at or after the time asked.
    QImage frameAt(const fs::path& mp4, int frame)
    {
        const fs::path png = m_out / ("frame-" + std::to_string(frame) + ".png");
        const ToolRun run = spawn({"ffmpeg", "-v", "error", "-y", "-ss", std::to_string((frame - 0.2) / kFps), "-i",
                                   mp4.string(), "-frames:v", "1", png.string()},
                                  s_dir);
        EXPECT_EQ(run.status, 0) << run.err;
        return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    }
};

// The grey level of the code's first slot (always white in a picture) in rect.
int markerLevel(const QImage& image, QRect rect)
{
    return qGray(image.pixel(rect.left() + rect.width() / 32, rect.top() + rect.height() / 16));
}

TEST_P(ChannelPhoneCopy, ShowsTheRearAtItsPlaceOnTheFrontsClock)
{
    const LayoutCase& c = GetParam();
    if (!onPath("ffmpeg"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg (Debian package ffmpeg) is needed.");
    const ToolRun run = exportSpan("0", "9", {"--mp4", "--no-report", "--layout", c.layout});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path mp4 = m_out / "2026_1201_101500_0001F_0.0-9.0-overlay.mp4";
    ASSERT_TRUE(fs::exists(mp4)) << run.out;

    // The rear records frames 25 to 174 of the front's clock: black with its name before, its
    // last frame dimmed after; in between the frame of the front's moment.
    for (const int code : {12, 25, 75, 135, 174, 200}) {
        SCOPED_TRACE(code);
        const QImage frame = frameAt(mp4, code);
        ASSERT_EQ(frame.size(), QSize(320, 180));
        if (!c.front.isEmpty()) {
            EXPECT_EQ(CodedVideo::Read(frame, c.front), code);
        }
        if (!c.rearShown) {
            // The front alone: its own colour, unframed, where an inset would lie.
            EXPECT_EQ(CodedVideo::Read(frame, kInset), -1);
            EXPECT_GT(qBlue(frame.pixel(260, 40)), 80);
            EXPECT_LT(qGray(frame.pixel(208, 30)), 100);
            continue;
        }
        if (c.rear.isEmpty())
            continue;
        if (code < 25) {
            EXPECT_LT(markerLevel(frame, c.rear), 40);
        } else if (code <= 174) {
            EXPECT_EQ(CodedVideo::Read(frame, c.rear), code);
        } else {
            EXPECT_EQ(CodedVideo::Read(frame, c.rear), -1);
            EXPECT_GT(markerLevel(frame, c.rear), 60);
            EXPECT_LT(markerLevel(frame, c.rear), 170);
        }
    }
    if (c.rear == kInset || c.front == kInset) {
        // The inset's light frame, one pixel around its picture.
        const QImage frame = frameAt(mp4, 75);
        for (const QPoint& point : {QPoint(208, 30), QPoint(313, 30), QPoint(260, 6), QPoint(260, 66)})
            EXPECT_GT(qGray(frame.pixel(point)), 150) << point.x() << "," << point.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChannelPhoneCopy, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
