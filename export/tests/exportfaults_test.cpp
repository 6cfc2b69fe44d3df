// What the export does when the world turns against it: a disk that fills up at each stage, a
// signal at each stage, and a program folder it may not write, where the user's own settings
// hold. Nothing half-written may ever be left, and the report's units and language follow the
// settings the player uses.

#include "exporttool.h"
#include "textmatch.h"

#include <QString>

#include <pwd.h>
#include <sys/mount.h>

using namespace exporttest;

namespace {

constexpr qint64 kPage = 4096;

qint64 pages(qint64 bytes) { return (bytes + kPage - 1) / kPage; }

class ExportFaults : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testFolder("export-faults");
        fs::create_directories(m_dir / "card");
        // 12 s at 10 fps; key frames twice a second.
        ASSERT_EQ(spawn({KESTREL_MAKE_RECORDING, "--out", recording().string(), "--seconds", "12", "--width", "320",
                         "--height", "240", "--fps", "10"},
                        m_dir)
                      .status,
                  0)
            << "make-recording could not write a recording";
        writeAll(m_dir / "card" / "setup.ini", "[G_LIMITX=0.2]\r\n[G_LIMITY=0.25]\r\n[G_LIMITZ=2]\r\n");
    }
    void TearDown() override
    {
        if (!m_mount.empty())
            ::umount2(m_mount.c_str(), MNT_DETACH);
        fs::remove_all(m_dir);
    }

    fs::path recording() const { return m_dir / "card" / "REC0001.asf"; }

    std::vector<std::string> exportArgs(const fs::path& out, bool mp4) const
    {
        std::vector<std::string> args = {KESTRELEXPORT_PATH, recording().string(), "--from", "2", "--to", "9", "--out",
                                         out.string(), "--language", "en"};
        if (mp4)
            args.push_back("--mp4");
        return args;
    }

    // A small file system of its own at dir, with room for `bytes`; false when this process may
    // not mount one.
    bool mountSmallDisk(const fs::path& dir, qint64 bytes)
    {
        if (!m_mount.empty())
            ::umount2(m_mount.c_str(), MNT_DETACH);
        m_mount.clear();
        fs::create_directories(dir);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        m_mount = dir;
        return true;
    }

    fs::path m_dir;
    fs::path m_mount;
};

TEST_F(ExportFaults, ADiskFullAtEachStageFailsAndLeavesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    // The files as a whole export writes them, in order.
    const fs::path whole = m_dir / "whole";
    ASSERT_EQ(spawn(exportArgs(whole, true), m_dir).status, 0);
    const std::string base = "REC0001_2.0-9.0";
    const std::vector<std::string> order = {base + ".asf", base + ".LOG", base + ".gpx", base + ".csv", "setup.ini",
                                            base + "-overlay.mp4", base + "-report.pdf"};
    std::vector<qint64> used;
    for (const std::string& name : order)
        used.push_back(pages(qint64(fs::file_size(whole / name))));
    const auto before = [&](std::size_t index) {
        qint64 sum = 0;
        for (std::size_t i = 0; i < index; ++i)
            sum += used[i];
        return sum;
    };
    const qint64 report = used.back();
    ASSERT_GT(used[5], report + 2) << "the phone copy should be larger than the report";

    const struct {
        const char* stage;
        qint64 roomPages;
        int status;
    } cases[] = {
        {"cut", used[0] / 2, 3},
        {"log", before(1) + used[1] / 2, 3},
        {"track", before(3) + used[3] / 2, 3},
        {"setup.ini", before(4), 3},
        // A phone copy that does not fit is left out; the evidence and the report still fit.
        {"mp4", before(5) + report + (used[5] - report) / 2, 5},
        // The phone copy fits but takes the report's room: it gives way, the report is kept.
        {"report", before(6) + used[6] / 2, 5},
        // No room for the report even without the phone copy: nothing is kept.
        {"report-without-room", before(5) + used[6] / 2, 3},
    };
    for (const auto& c : cases) {
        const fs::path disk = m_dir / (std::string("disk-") + c.stage);
        if (!mountSmallDisk(disk, c.roomPages * kPage))
            GTEST_SKIP() << "this process may not mount a tmpfs (no CAP_SYS_ADMIN)";
        const ToolRun run = spawn(exportArgs(disk, true), m_dir);
        EXPECT_EQ(run.status, c.status) << c.stage << ": " << run.err;
        EXPECT_NE(run.err.find("space left"), std::string::npos) << c.stage << ": " << run.err;
        const std::vector<std::string> left = entries(disk);
        if (c.status == 3) {
            EXPECT_TRUE(left.empty()) << c.stage << ": " << left.size() << " entries left";
            EXPECT_EQ(run.out, "") << c.stage;
        } else {
            // Everything but the phone copy, whole, with the report's hashes matching.
            EXPECT_EQ(left.size(), order.size() - 1) << c.stage;
            EXPECT_FALSE(fs::exists(disk / (base + "-overlay.mp4")));
            const std::string text = pdfText(disk / (base + "-report.pdf"), m_dir);
            EXPECT_NE(text.find(sha256sum(disk / (base + ".asf"), m_dir)), std::string::npos);
            EXPECT_NE(text.find("phone copy asked for was not made"), std::string::npos) << text;
        }
    }
}

struct SignalCase {
    const char* name;
    const char* holdAt;  // the stage (and fraction of the job) at which the signal comes
    int signal;
    int status;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", hold at " << testing::PrintToString(c.holdAt)
         << ", signal " << testing::PrintToString(c.signal)
         << ", status " << testing::PrintToString(c.status);
}

const SignalCase kSignals[] = {
    {"InterruptDuringTheCut", "cut", SIGINT, 130},
    {"InterruptBeforeTheLog", "log", SIGINT, 130},
    {"InterruptDuringThePhoneCopy", "mp4:0.7", SIGINT, 130},
    {"InterruptBeforeTheReport", "report", SIGINT, 130},
    {"TerminateDuringTheCut", "cut", SIGTERM, 143},
    {"HangUpBeforeTheReport", "report", SIGHUP, 129},
};

class ExportSignals : public ExportFaults, public testing::WithParamInterface<SignalCase> {};

TEST_P(ExportSignals, StopTheExportAndLeaveNothing)
{
    const SignalCase& c = GetParam();
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    Child child = start(exportArgs(out, true), m_dir, {{std::string("KESTRELEXPORT_HOLD_AT=") + c.holdAt}});
    ASSERT_TRUE(waitStopped(child)) << "the export did not reach " << c.holdAt;
    // Work in progress lies in the working folder now.
    EXPECT_EQ(entries(out).size(), 1u);
    ::kill(child.pid, c.signal);
    ::kill(child.pid, SIGCONT);
    const ToolRun run = finish(child);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(entries(out).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ExportSignals, testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

// A --out folder the export made itself goes again when a signal stops it, the folders above it
// that it made too; a folder that was there before stays.
TEST_F(ExportFaults, AStopRemovesTheOutFolderItMade)
{
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        const fs::path there = m_dir / ("there-" + std::to_string(c.signal));
        fs::create_directories(there);
        const fs::path out = there / "made" / "deeper";
        Child child = start(exportArgs(out, true), m_dir, {{"KESTRELEXPORT_HOLD_AT=cut"}});
        ASSERT_TRUE(waitStopped(child)) << "signal " << c.signal << ": the export did not reach the cut";
        ASSERT_TRUE(fs::is_directory(out)) << "signal " << c.signal;
        ::kill(child.pid, c.signal);
        ::kill(child.pid, SIGCONT);
        const ToolRun run = finish(child);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_FALSE(fs::exists(there / "made")) << "signal " << c.signal;
        EXPECT_TRUE(fs::is_directory(there)) << "signal " << c.signal;
    }
}

// Installed where the user may not write (a program folder of root's), the exporter takes the
// player's settings from the user's config folder, as the player does: the log's unit and the
// language of the report.
TEST_F(ExportFaults, AReadOnlyProgramFolderTakesTheSettingsFromTheUsersConfig)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the exporter as another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t user = nobody->pw_uid;
    const fs::path program = m_dir / "opt";
    fs::create_directories(program);
    fs::copy_file(KESTRELEXPORT_PATH, program / "kestrelexport");
    writeAll(program / "ZELPlayer.ini", "[VEXORAPLAYER]\r\nRecordAsMile=1\r\nDefaultLang=0\r\n");
    const fs::path home = m_dir / "home";
    fs::create_directories(home / ".config" / "kestrelview");
    writeAll(home / ".config" / "kestrelview" / "ZELPlayer.ini", "[VEXORAPLAYER]\r\nRecordAsMile=0\r\nDefaultLang=3\r\n");
    fs::create_directories(m_dir / "out");
    for (const auto& entry : fs::recursive_directory_iterator(home))
        ::chown(entry.path().c_str(), user, user);
    ::chown(home.c_str(), user, user);
    ::chown((m_dir / "out").c_str(), user, user);
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                               | fs::perms::others_read | fs::perms::others_exec);

    // The report's speeds over the span, "over the span LOW to HIGH km/h", and its language.
    const auto fastest = [&](const fs::path& out, const QString& videoWord) {
        const std::string text = pdfText(out / "REC0001_2.0-9.0-report.pdf", m_dir);
        EXPECT_NE(text.find(videoWord.toStdString()), std::string::npos) << videoWord.toStdString() << "\n" << text;
        const auto speeds = TestSupport::FirstMatch(text, R"(over the span ([0-9.]+) to ([0-9.]+) km/h)");
        return speeds.empty() ? -1.0 : std::stod(speeds[2]);
    };
    const std::vector<std::string> environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME=",
                                                  "GST_REGISTRY=" + (home / "registry.bin").string()};
    const std::vector<std::string> args = {(program / "kestrelexport").string(), recording().string(), "--from", "2",
                                           "--to", "9"};
    // The user: the program folder is root's, so the user's own file counts (km/h, German).
    std::vector<std::string> asUser = args;
    asUser.insert(asUser.end(), {"--out", (m_dir / "out").string()});
    const ToolRun run = spawn(asUser, m_dir, {environment, user});
    ASSERT_EQ(run.status, 0) << run.err;
    const double userFastest = fastest(m_dir / "out", QStringLiteral("Videodatei"));
    EXPECT_NE(readAll(program / "ZELPlayer.ini").find("DefaultLang=0"), std::string::npos);
    // Root may write the program folder: the file beside the program counts (mph, English).
    std::vector<std::string> asRoot = args;
    asRoot.insert(asRoot.end(), {"--out", (m_dir / "root-out").string()});
    ASSERT_EQ(spawn(asRoot, m_dir, {environment}).status, 0);
    const double rootFastest = fastest(m_dir / "root-out", "Video file");
    // The same records read as km/h by the user and as mph by root.
    ASSERT_GT(userFastest, 0);
    EXPECT_NEAR(rootFastest / userFastest, 1.609344, 0.01);
}

}  // namespace
