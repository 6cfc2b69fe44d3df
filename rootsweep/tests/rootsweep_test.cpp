/*
 * Tests the drive-root sweep. It covers the Windows paths built from a drive letter and a leftover
 * name, how they are cut to the path buffer, and the fixed order of 576 attempts: the 24 names on
 * each of the 24 drives C to Z. A success reported by a deletion must change nothing in that
 * order. It also runs the built program with an empty home and expects it to stay silent.
 */
#include "leftovernames.h"
#include "rootsweep.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

TEST(RootSweep, BuildsWindowsPathsInTheDriveRoot)
{
    const struct
    {
        char drive;
        std::string name;
        std::string expected;
    } cases[] = {
        {'C', "vcredist.bmp", "C:\\vcredist.bmp"},
        {'Z', "install.res.3082.dll", "Z:\\install.res.3082.dll"},
        {'D', "", "D:\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildDrivePath(c.drive, c.name.c_str()), c.expected);
}

TEST(RootSweep, CutsAPathToItsBuffer)
{
    const std::string name(3000, 'n');
    const std::string path = buildDrivePath('C', name.c_str());
    EXPECT_EQ(path.size(), kPathBufferBytes - 1);
    // The drive prefix survives the cut; only the tail of the name is dropped.
    EXPECT_EQ(path.substr(0, 4), "C:\\n");
}

TEST(RootSweep, TriesEveryNameOnEveryDriveInOrder)
{
    std::vector<std::string> paths;
    const std::size_t attempts = sweepDriveRoots([&paths](const std::string& path) {
        paths.push_back(path);
        return false;
    });

    // Every callback reports false, yet the count is still complete, so failures never end the
    // sweep early.
    EXPECT_EQ(attempts, 576u);
    ASSERT_EQ(paths.size(), 576u);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), 576u);
    const std::pair<std::size_t, const char*> landmarks[] = {
        {0, "C:\\eula.1028.txt"},   {9, "C:\\globdata.ini"},     {10, "C:\\install.exe"},
        {21, "C:\\vc_red.msi"},     {23, "C:\\vcredist.bmp"},    {24, "D:\\eula.1028.txt"},
        {35, "D:\\install.ini"},    {551, "Y:\\vcredist.bmp"},   {552, "Z:\\eula.1028.txt"},
        {575, "Z:\\vcredist.bmp"},
    };
    for (const auto& [index, path] : landmarks)
        EXPECT_EQ(paths[index], path) << "attempt " << index;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Drive and name come from the index. Example: attempt 551 is drive 'C' + 551/24 = 'Y'
        // with name 551 % 24 = 23, which is vcredist.bmp, as in the landmarks.
        EXPECT_EQ(paths[i][0], static_cast<char>('C' + i / 24)) << "attempt " << i;
        EXPECT_EQ(paths[i].substr(3), kLeftoverNames[i % 24]) << "attempt " << i;
    }
}

TEST(RootSweep, KeepsGoingWhateverADeletionReports)
{
    std::size_t calls = 0;
    // Every third call reports a deletion; the totals stay at 576, so success neither stops the
    // sweep nor skips a name.
    const std::size_t attempts = sweepDriveRoots([&calls](const std::string&) { return ++calls % 3 == 0; });
    EXPECT_EQ(attempts, 576u);
    EXPECT_EQ(calls, 576u);
}

// Socket start-up cannot fail here, so the program's one message never shows:
// also on a machine without any drive (no Wine prefix in HOME) it says
// nothing, ends with 0 and makes no prefix.
TEST(RootSweep, ProgramWithoutDrivesSaysNothingAndEndsWithZero)
{
    // mkdtemp fills in the Xs in place, which is why the pattern is a writable array and not a
    // literal.
    char home[] = "/tmp/rootsweep-home-XXXXXX";
    ASSERT_NE(::mkdtemp(home), nullptr);
    TestSupport::ToolOptions options;
    // An empty WINEPREFIX makes the program fall back to HOME/.wine, which does not exist in the
    // new directory.
    options.environment = {std::string("HOME=") + home, "WINEPREFIX="};
    const TestSupport::ToolRun run = TestSupport::RunTool({ROOTSWEEP_PROGRAM}, options);
    EXPECT_TRUE(run.Succeeded()) << run.Summary();
    EXPECT_EQ(run.out + run.err, "");
    // rmdir succeeds only on an empty directory, so this proves that nothing was created under
    // HOME.
    EXPECT_EQ(::rmdir(home), 0) << "the program left something in HOME";
}

} // namespace
