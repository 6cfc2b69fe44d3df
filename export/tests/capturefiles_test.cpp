// The other cameras' files of a capture, checked before any work as the front's is: one that is a
// FIFO, cut short (no movie box) or a link out of the card is left out at once with one sentence,
// and the export ends with a status of its own; one reached through a link on the card is cut from
// the real file and named by its path; a rear whose key frame lies before the span says how early
// its clip starts. And a signal while exiftool runs ends the export at once, exiftool's own
// children with it.

#include "codedvideo.h"
#include "exporttool.h"
#include "skiporfail.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

using namespace exporttest;

namespace {

const char kFront[] = "2026_1201_101500_0001F.MP4";
const char kRear[] = "2026_1201_101501_0001R.MP4";
const char kClip[] = "2026_1201_101500_0001F_2.0-5.0";

// Long enough for a 3 s export on a loaded machine, short enough that a hang fails soon.
constexpr int kHangGuardSeconds = 20;

// Waits for the child's end; one that has not ended within the time (an export hanging in an
// open() that never returns) is killed and reported with status -1.
ToolRun finishWithin(Child& child, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child.pid, SIGKILL);
            ToolRun hung = finish(child);
            hung.status = -1;
            hung.err += "(did not end within " + std::to_string(seconds) + " s)";
            return hung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    child.pid = -1;
    ToolRun result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    result.out = readAll(child.out);
    result.err = readAll(child.err);
    fs::remove(child.out);
    fs::remove(child.err);
    return result;
}

// Whether a process has ended (or is a zombie its new parent has yet to reap) within a while.
bool processEnds(pid_t pid)
{
    for (int i = 0; i < 500; ++i) {
        if (::kill(pid, 0) != 0)
            return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string number, name, state;
        stat >> number >> name >> state;
        if (state == "Z")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The report's text with its lines run together: a long path wraps where the page ends.
std::string unwrapped(const std::string& text)
{
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            joined += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
    }
    return joined;
}

class CaptureFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("kestrelexport-capture-" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "made");
        const QDateTime start(QDate(2026, 12, 1), QTime(10, 15, 0), Qt::UTC);
        const struct {
            const char* name;
            const char* label;
            double offset, seconds;
        } cameras[] = {{kFront, "F", 0, 10}, {kRear, "R", 1, 6}};
        for (const auto& camera : cameras) {
            CodedVideo::Recipe recipe;
            recipe.seconds = camera.seconds;
            recipe.width = 320;
            recipe.height = 180;
            recipe.firstCode = int(std::lround(camera.offset * recipe.fps));
            recipe.label = QString::fromLatin1(camera.label);
            recipe.created = start.addSecs(qint64(camera.offset));
            s_why = CodedVideo::Make(QString::fromStdString((s_dir / "made" / camera.name).string()), recipe);
            if (!s_why.isEmpty())
                return;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override
    {
        if (!s_why.isEmpty())
            KESTREL_GTEST_SKIP_OR_FAIL(s_why.toStdString() + ".");
        m_case = s_dir / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_case);
        fs::create_directories(m_case / "card");
        fs::copy_file(s_dir / "made" / kFront, card() / kFront);
    }

    fs::path card() const { return m_case / "card"; }
    fs::path out() const { return m_case / "out"; }

    Child startExport(const std::vector<std::string>& more = {}, const std::vector<std::string>& env = {})
    {
        std::vector<std::string> args{KESTRELEXPORT_PATH, "--quiet", "--out", out().string(), "--from", "2", "--to", "5"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back((card() / kFront).string());
        return start(args, m_case, {env});
    }

    static inline fs::path s_dir;
    static inline QString s_why;
    fs::path m_case;
};

struct UnusableRear {
    const char* name;
    const char* why;  // the end of the sentence that leaves the rear out
};

const UnusableRear kUnusable[] = {
    {"Fifo", "is no regular file"},
    {"CutShort", "holds no movie box (moov), as a recording cut short"},
    {"LinkOutOfTheCard", "is a link out of the card, to "},
    {"Missing", "cannot be found"},
};

class CaptureFilesUnusable : public CaptureFiles, public testing::WithParamInterface<UnusableRear> {};

TEST_P(CaptureFilesUnusable, AreLeftOutBeforeAnyWorkWithAStatusOfTheirOwn)
{
    const UnusableRear& c = GetParam();
    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is needed.");
    const std::string kind = c.name;
    const fs::path rear = card() / kRear;
    const fs::path outside = m_case / "elsewhere" / "secret.mp4";
    if (kind == "Fifo") {
        ASSERT_EQ(::mkfifo(rear.c_str(), 0644), 0);
    } else if (kind == "CutShort") {
        // The first bytes of the rear, as a card pulled while the camera wrote it leaves them: the
        // movie box, written last, is not there.
        const std::string bytes = readAll(s_dir / "made" / kRear);
        writeAll(rear, bytes.substr(0, bytes.size() / 2));
    } else if (kind == "LinkOutOfTheCard") {
        fs::create_directories(outside.parent_path());
        fs::copy_file(s_dir / "made" / kRear, outside);
        fs::create_symlink(outside, rear);
    } else {
        // A link the camera's list still shows, to a file that is gone.
        fs::create_symlink(card() / "gone.MP4", rear);
    }
    Child child = startExport();
    // A 3 s export: a hang on the FIFO shows within seconds, not minutes.
    const ToolRun run = finishWithin(child, kHangGuardSeconds);
    ASSERT_EQ(run.status, 6) << run.err;
    const std::string sentence = "The rear camera's clip is left out: its file " + std::string(kRear) + " " + c.why;
    EXPECT_NE(run.err.find(sentence), std::string::npos) << run.err;
    // The front's evidence and its report are whole; of the rear nothing, not even its hash.
    std::vector<std::string> files = entries(out());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{std::string(kClip) + "-report.pdf", std::string(kClip) + ".MP4"}));
    const std::string report = pdfText(out() / (std::string(kClip) + "-report.pdf"), m_case);
    EXPECT_NE(report.find("left out"), std::string::npos) << report;
    if (kind == "LinkOutOfTheCard") {
        EXPECT_EQ(report.find(sha256sum(outside, m_case)), std::string::npos) << "the linked file was hashed";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureFilesUnusable, testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

// A rear reached through a link that stays on the card is cut from the file the link points to,
// and the report names that file by its real path.
TEST_F(CaptureFiles, ALinkOnTheCardIsFollowedAndNamedByItsRealPath)
{
    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is needed.");
    fs::create_directories(card() / "R");
    const fs::path real = card() / "R" / "real.mp4";
    fs::copy_file(s_dir / "made" / kRear, real);
    fs::create_symlink(fs::path("R") / "real.mp4", card() / kRear);
    Child child = startExport();
    const ToolRun run = finishWithin(child, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string note = "is a link; its clip is cut from " + real.string();
    EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
    // Named after the file cut, which holds what its extension says.
    EXPECT_TRUE(fs::exists(out() / (std::string(kClip) + "-rear.mp4")));
    const std::string report = pdfText(out() / (std::string(kClip) + "-report.pdf"), m_case);
    EXPECT_NE(unwrapped(report).find(real.string()), std::string::npos) << report;
    EXPECT_NE(report.find(sha256sum(real, m_case)), std::string::npos) << report;
}

// An H.265 rear whose key frames lie two seconds apart: its clip starts at the key frame before
// the span, and the program and the report say by how much, as they do for the front.
TEST_F(CaptureFiles, ARearThatStartsBeforeTheSpanAtItsKeyFrameSaysSo)
{
    if (!onPath("ffmpeg") || !onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg and pdftotext (Debian packages ffmpeg, poppler-utils) are needed.");
    const ToolRun made = spawn({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=320x180:rate=25:duration=8",
                                "-c:v", "libx265", "-x265-params", "keyint=50:min-keyint=50:scenecut=0:log-level=error",
                                "-tag:v", "hvc1", "-pix_fmt", "yuv420p", "-metadata", "creation_time=2026-12-01T10:15:01Z",
                                (card() / kRear).string()},
                               m_case);
    if (made.status != 0)
        KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg cannot encode H.265 (libx265): " + made.err);
    // The front's 3.5-6.0 s is the rear's 2.5-5.0 s; its key frames lie at 0, 2, 4 and 6 s.
    const ToolRun run = spawn({KESTRELEXPORT_PATH, "--out", out().string(), "--from", "3.5", "--to", "6",
                               (card() / kFront).string()},
                              m_case);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string sentence = "The rear camera's video starts 0.50 s early, at its key frame at 2.00 s of its own recording.";
    EXPECT_NE(run.err.find(sentence), std::string::npos) << run.err;
    const std::string report = pdfText(out() / "2026_1201_101500_0001F_3.5-6.0-report.pdf", m_case);
    EXPECT_NE(unwrapped(report).find("starts 0.50 s early, at its key frame at 2.00 s"), std::string::npos) << report;
    EXPECT_NEAR(ffprobeDuration(out() / "2026_1201_101500_0001F_3.5-6.0-rear.MP4", m_case), 3.0, 0.1);
}

// SIGTERM while exiftool reads the recording's telemetry ends the export at once, exiftool and
// what it started with it (its process group), and leaves nothing behind.
TEST_F(CaptureFiles, ASignalWhileExiftoolRunsEndsTheExportAndExiftoolsChildrenAtOnce)
{
    if (!onPath("ffmpeg"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg (Debian package ffmpeg) is needed.");
    // A recording with a subtitle track: telemetry our readers do not know, so exiftool is asked.
    const fs::path recording = m_case / "subtitled.mp4";
    writeAll(m_case / "lines.srt", "1\n00:00:00,000 --> 00:00:04,000\nA line\n");
    const ToolRun made = spawn({"ffmpeg", "-v", "error", "-y", "-i", (s_dir / "made" / kFront).string(), "-i",
                                (m_case / "lines.srt").string(), "-map", "0:v", "-map", "1", "-c:v", "copy", "-c:s",
                                "mov_text", recording.string()},
                               m_case);
    ASSERT_EQ(made.status, 0) << made.err;
    // A stand-in for exiftool that starts a child of its own and waits for it.
    const fs::path bin = m_case / "bin";
    fs::create_directories(bin);
    writeAll(bin / "exiftool", "#!/bin/sh\nsleep 600 &\necho $! > \"$0.child\"\nwait\n");
    fs::permissions(bin / "exiftool", fs::perms::owner_all);
    Child child = start({KESTRELEXPORT_PATH, "--quiet", "--out", out().string(), "--from", "1", "--to", "3",
                         recording.string()},
                        m_case, {{"PATH=" + bin.string() + ":" + std::string(std::getenv("PATH"))}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(bin / "exiftool.child") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(bin / "exiftool.child")) << "exiftool was not asked";
    ::kill(child.pid, SIGTERM);
    const ToolRun run = finishWithin(child, 120);
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_TRUE(entries(out()).empty());
    pid_t sleeper = 0;
    std::ifstream(bin / "exiftool.child") >> sleeper;
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(processEnds(sleeper)) << "exiftool's child " << sleeper << " is left running";
    ::kill(sleeper, SIGKILL);
}

}  // namespace
