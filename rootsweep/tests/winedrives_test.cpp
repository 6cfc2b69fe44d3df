/*
 * Tests WineDrives on a temporary Wine prefix. C: is a relative link to drive_c and D: an absolute
 * link to a folder elsewhere. The tests check that Windows paths are deleted by Windows rules:
 * names match without regard to case, only entries directly in a root go, read-only files and
 * directories stay, and links are removed without touching their targets. They also cover drive
 * mappings that are no folder, the choice of prefix from the environment, and the built program on
 * the fake prefix. SetUp builds a fresh tree for each fixture test and TearDown removes it.
 */
#include "rootsweep.h"
#include "toolrun.h"
#include "winedrives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void makeFile(const fs::path& path, const std::string& content = "leftover")
{
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(path) << content;
}

bool present(const fs::path& path)
{
    // symlink_status does not follow links, so a link counts as present even when its target is
    // gone.
    return fs::exists(fs::symlink_status(path));
}

std::string contentOf(const fs::path& path)
{
    // A missing file gives an empty string, which makes the content checks fail instead of
    // throwing.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A Wine prefix with two drives: c: -> drive_c (relative link, as Wine makes
// it) and d: -> an absolute folder elsewhere. Files outside both roots live in
// outside/.
class FakePrefix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the Xs in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/rootsweep-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_base = pattern;
        m_prefix = m_base / "prefix";
        m_c = m_prefix / "drive_c";
        m_d = m_base / "second-disk";
        m_outside = m_base / "outside";
        fs::create_directories(m_prefix / "dosdevices");
        fs::create_directories(m_c);
        fs::create_directories(m_d);
        fs::create_directories(m_outside);
        // The relative target resolves against dosdevices, so c: leads to prefix/drive_c.
        fs::create_directory_symlink("../drive_c", m_prefix / "dosdevices" / "c:");
        fs::create_directory_symlink(m_d, m_prefix / "dosdevices" / "d:");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Deleting entries needs write access to their directory, so drive_c gets full owner
        // rights back first; errors are ignored so that a half-built tree is still cleared.
        fs::permissions(m_c, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_base, ignored);
    }

    // The cases every run must satisfy, planted before it.
    void plantLeftovers()
    {
        makeFile(m_c / "vcredist.bmp");
        makeFile(m_d / "install.ini");
        makeFile(m_c / "globdata.ini");
        // A read-only file must survive the sweep, and the next name in the list must still be
        // tried.
        fs::permissions(m_c / "globdata.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        makeFile(m_c / "install.exe");        // after the read-only one in the list
        makeFile(m_d / "install.res.3082.dll");
        fs::create_directories(m_c / "sub");
        makeFile(m_c / "sub" / "install.exe"); // below a root
        makeFile(m_outside / "target.msi", "target");
        // A link to a file outside the root: the link must go, its target must stay.
        fs::create_symlink(m_outside / "target.msi", m_c / "vc_red.msi");
        fs::create_directories(m_outside / "folder");
        makeFile(m_outside / "folder" / "inside.txt", "kept");
        // A directory link named like a leftover is removed as a link, and the folder it points to
        // is kept.
        fs::create_directory_symlink(m_outside / "folder", m_d / "vc_red.cab");
        // A real directory with a leftover's name stays, together with its contents.
        fs::create_directories(m_c / "install.ini"); // a directory of a leftover's name
        makeFile(m_c / "install.ini" / "eula.1033.txt");
        makeFile(m_c / "keep.txt", "user file");
        makeFile(m_c / "Install.exe.bak");
        makeFile(m_prefix / "vcredist.bmp");   // beside the root, not in it
        // Windows matches names without regard to case.
        makeFile(m_d / "VC_RED.MSI");
        makeFile(m_d / "Install.Res.1033.dll");
        makeFile(m_d / "EULA.1041.txt");
        // On Linux both spellings exist side by side, and the single attempt for eula.1041.txt
        // must remove both.
        makeFile(m_d / "eula.1041.TXT");      // two spellings on Linux: both go
        makeFile(m_c / "EULA.1033.TXT");
        fs::permissions(m_c / "EULA.1033.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_directories(m_d / "GlobData.ini");
        makeFile(m_d / "VC_RED.MSI.old");
    }

    // The state every sweep must leave, one check for each case planted above.
    void expectLeftoversSwept()
    {
        EXPECT_FALSE(present(m_c / "vcredist.bmp"));
        EXPECT_FALSE(present(m_d / "install.ini"));
        EXPECT_TRUE(present(m_c / "globdata.ini")) << "read-only stays";
        EXPECT_FALSE(present(m_c / "install.exe")) << "the list goes on after a failure";
        EXPECT_FALSE(present(m_d / "install.res.3082.dll"));
        EXPECT_TRUE(present(m_c / "sub" / "install.exe"));
        EXPECT_FALSE(present(m_c / "vc_red.msi")) << "the link itself goes";
        EXPECT_EQ(contentOf(m_outside / "target.msi"), "target");
        EXPECT_FALSE(present(m_d / "vc_red.cab"));
        EXPECT_EQ(contentOf(m_outside / "folder" / "inside.txt"), "kept");
        // symlink_status is used so the check looks at the entry itself, not at what it might
        // point to.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(m_c / "install.ini")));
        EXPECT_TRUE(present(m_c / "install.ini" / "eula.1033.txt"));
        EXPECT_TRUE(present(m_c / "keep.txt"));
        EXPECT_TRUE(present(m_c / "Install.exe.bak"));
        EXPECT_TRUE(present(m_prefix / "vcredist.bmp"));
        EXPECT_FALSE(present(m_d / "VC_RED.MSI"));
        EXPECT_FALSE(present(m_d / "Install.Res.1033.dll"));
        EXPECT_FALSE(present(m_d / "EULA.1041.txt"));
        EXPECT_FALSE(present(m_d / "eula.1041.TXT"));
        EXPECT_TRUE(present(m_c / "EULA.1033.TXT")) << "read-only stays in any case";
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(m_d / "GlobData.ini")));
        EXPECT_TRUE(present(m_d / "VC_RED.MSI.old"));
        // The drive links themselves must never be removed.
        EXPECT_TRUE(fs::is_symlink(m_prefix / "dosdevices" / "c:"));
        EXPECT_TRUE(fs::is_symlink(m_prefix / "dosdevices" / "d:"));
    }

    fs::path m_base, m_prefix, m_c, m_d, m_outside;
};

TEST_F(FakePrefix, SweepRemovesLeftoversWithTheWindowsRules)
{
    plantLeftovers();
    const WineDrives drives(m_prefix.string());
    std::size_t deleted = 0;
    std::size_t seen = 0;
    const std::size_t attempts = sweepDriveRoots([&](const std::string& path) {
        ++seen;
        // The callback returns the deletion's own result, so the count below sums its reports.
        const bool gone = drives.deleteFile(path);
        deleted += gone ? 1 : 0;
        return gone;
    });
    EXPECT_EQ(attempts, 576u);
    EXPECT_EQ(seen, 576u);
    // vcredist.bmp, install.exe, vc_red.msi on C; install.ini, the dll, vc_red.cab,
    // VC_RED.MSI, Install.Res.1033.dll and both spellings of eula.1041.txt (one
    // call) on D.
    EXPECT_EQ(deleted, 9u);
    expectLeftoversSwept();
}

TEST_F(FakePrefix, DeleteReportsWhatHappened)
{
    plantLeftovers();
    const WineDrives drives(m_prefix.string());
    const std::pair<const char*, bool> cases[] = {
        {"C:\\vcredist.bmp", true},
        {"C:\\vcredist.bmp", false},        // already gone
        {"c:\\install.exe", true},          // lower-case drive letter
        {"C:\\globdata.ini", false},        // read-only
        {"D:\\vc_red.msi", true},           // VC_RED.MSI
        {"D:\\VC_RED.MSI", false},          // already gone
        {"D:\\globdata.ini", false},        // GlobData.ini, a directory
        {"C:\\eula.1033.txt", false},       // EULA.1033.TXT, read-only
        {"C:\\install.ini", false},         // a directory
        {"E:\\install.exe", false},         // no such drive
        {"C:\\sub\\install.exe", false},    // below the root
        {"C:\\sub/install.exe", false},
        {"C:\\..", false},
        {"C:\\.", false},
        {"C:\\", false},
        {"C:", false},
        {"C:keep.txt", false},
        {"1:\\keep.txt", false},
        {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(drives.deleteFile(path), expected) << path;
    // The calls that reported false must have left these files in place.
    EXPECT_TRUE(present(m_c / "sub" / "install.exe"));
    EXPECT_TRUE(present(m_c / "keep.txt"));
    EXPECT_TRUE(present(m_c / "globdata.ini"));
}

TEST_F(FakePrefix, MappingThatIsNoFolderIsAMissingDrive)
{
    makeFile(m_outside / "file");
    // e: maps to a plain file and f: to a folder that does not exist; both must act like missing
    // drives.
    fs::create_symlink(m_outside / "file", m_prefix / "dosdevices" / "e:");
    fs::create_directory_symlink(m_base / "nowhere", m_prefix / "dosdevices" / "f:");
    const WineDrives drives(m_prefix.string());
    EXPECT_FALSE(drives.deleteFile("E:\\file"));
    EXPECT_FALSE(drives.deleteFile("F:\\install.exe"));
    EXPECT_TRUE(present(m_outside / "file"));
    // An empty prefix has no drives at all.
    EXPECT_FALSE(WineDrives(std::string()).deleteFile("C:\\vcredist.bmp"));
}

TEST(WineDrivesPrefix, ComesFromTheEnvironment)
{
    const struct
    {
        const char* winePrefix;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/srv/wine", "/home/u", "/srv/wine"},
        {"", "/home/u", "/home/u/.wine"},
        {nullptr, "/home/u", "/home/u/.wine"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    // A non-empty WINEPREFIX wins. An empty or unset one falls back to HOME/.wine, and without a
    // usable HOME the prefix is empty.
    for (const auto& c : cases)
        EXPECT_EQ(WineDrives::prefixFromEnvironment(c.winePrefix, c.home), c.expected);
    // The drive letter is lowered: 'Q' becomes "/p/dosdevices/q:".
    EXPECT_EQ(WineDrives("/p").driveEntry('Q'), "/p/dosdevices/q:");
}

// The built program, run the way the player starts it.
TEST_F(FakePrefix, ProgramSweepsSilentlyAndExitsZero)
{
    plantLeftovers();
    TestSupport::ToolOptions options;
    // Never the real home, whatever happens.
    options.environment = {"WINEPREFIX=" + m_prefix.string(), "HOME=" + m_base.string()};
    const TestSupport::ToolRun run = TestSupport::RunTool({ROOTSWEEP_PROGRAM}, options);
    EXPECT_TRUE(run.Succeeded()) << run.Summary();
    // The program must say nothing on a successful run.
    EXPECT_EQ(run.out + run.err, "");
    expectLeftoversSwept();
}

} // namespace
