// The shared test helpers: what they report is what the tests above them
// decide on, so each report is checked against a tool whose doing is known.
#include "casename.h"
#include "ordinaryuser.h"
#include "skiporfail.h"
#include "testrecording.h"
#include "toolrun.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// A private folder under TMPDIR (or /tmp), removed with everything in it.
class ScratchFolder {
public:
    // mkdtemp fills in the X's in place; on failure the path stays empty, which each test asserts
    // against.
    ScratchFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/testsupport-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        // rm -rf also removes the nested files and folders the tests made; "--" keeps a path
        // beginning with '-' from being read as an option.
        if (!m_path.empty())
            RunTool({"rm", "-rf", "--", m_path});
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Sets an environment variable for the life of the object.
class EnvironmentVariable {
public:
    // A null value unsets the variable. The earlier value, or its absence, is kept so the
    // destructor restores exactly that.
    EnvironmentVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvironmentVariable() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Points at the caller's string, which must outlive the object; the tests pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

// Each case pairs a shell script with its exit code and the exact bytes expected on each stream,
// including output without a final newline.
TEST(RunTool, KeepsExitCodeAndBothOutputs)
{
    struct Case {
        const char* script;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
        {"printf 'a\\nb'", 0, "a\nb", ""},
        {"exit 77", 77, "", ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool({"sh", "-c", c.script});
        EXPECT_TRUE(run.started) << c.script;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
        EXPECT_EQ(run.Succeeded(), c.exitCode == 0) << c.script;
    }
}

TEST(RunTool, DrainsLargeOutputOnBothStreamsAtOnce)
{
    // More than a pipe holds on each, written one after the other.
    const ToolRun run = RunTool({"sh", "-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"});
    // A runner that read standard output to its end before standard error would hang here, because
    // the shell blocks on the full error pipe and never exits.
    EXPECT_TRUE(run.Succeeded()) << run.Summary();
    EXPECT_EQ(run.out.size(), 300000u);
    EXPECT_EQ(run.err.size(), 200000u);
}

TEST(RunTool, GivesInputEnvironmentAndFolder)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ToolOptions options;
    options.input = "typed in\n";
    // HOME is given too, to show that an entry replaces the test's own variable rather than
    // sitting beside it.
    options.environment = {"KESTREL_SUPPORT_PROBE=given", "HOME=" + folder.path()};
    options.workingDirectory = folder.path();
    const ToolRun run = RunTool({"sh", "-c", "cat; echo \"$KESTREL_SUPPORT_PROBE $HOME\"; pwd -P"}, options);
    ASSERT_TRUE(run.Succeeded()) << run.Summary();
    // pwd -P prints the folder with symbolic links resolved, so the expected text uses realpath;
    // TMPDIR may itself lie behind a link.
    char real[4096];
    ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
    EXPECT_EQ(run.out, "typed in\ngiven " + folder.path() + "\n" + real + "\n");
}

TEST(RunTool, TellsAMissingProgramACrashAndATimeOutApart)
{
    // A path that does not exist fails at the exec, which is reported as not started rather than
    // as an exit code.
    const ToolRun missing = RunTool({"/no/such/tool", "--help"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_NE(missing.Summary().find("could not be started"), std::string::npos) << missing.Summary();

    // The shell signals itself, so the run started but has no exit code, only the signal.
    const ToolRun killed = RunTool({"sh", "-c", "kill -SEGV $$"});
    EXPECT_TRUE(killed.started);
    EXPECT_EQ(killed.signal, SIGSEGV);
    EXPECT_EQ(killed.exitCode, -1);
    EXPECT_FALSE(killed.Succeeded());

    // The shell's child holds the pipes too: the whole group goes, the
    // child with it (a run that waited for it would hang the test instead).
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string pidFile = folder.path() + "/child.pid";
    ToolOptions brief;
    brief.timeoutSeconds = 1;
    // The background sleep's pid goes into a file so the test can look for that process after the
    // one-second limit kills the group.
    const ToolRun slow = RunTool({"sh", "-c", "sleep 600 & echo $! > '" + pidFile + "'; sleep 600"}, brief);
    std::ifstream pidText(pidFile);
    pid_t child = 0;
    ASSERT_TRUE(pidText >> child) << "the shell wrote no pid";
    // Killed; gone once the system has reaped it.
    const auto alive = [child] {
        // Reads the state field of /proc/<pid>/stat; a missing file or a zombie ("Z") counts as
        // gone.
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string pid, name, state;
        return stat >> pid >> name >> state && state != "Z";
    };
    // Looks up to 500 times, 10 ms apart, giving the system five seconds to reap the child.
    for (int look = 0; look < 500 && alive(); ++look)
        ::usleep(10000);
    EXPECT_FALSE(alive()) << "the shell's child " << child << " outlived the run";
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.Succeeded());
    EXPECT_NE(slow.Summary().find("time was up"), std::string::npos) << slow.Summary();
}

TEST(OnPath, FindsInstalledProgramsOnly)
{
    EXPECT_TRUE(OnPath("sh"));
    EXPECT_FALSE(OnPath("kestrel-no-such-program"));
}

TEST(RunAsOrdinaryUser, PermissionBitsBindTheBodyEvenUnderRoot)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // 0755 lets the ordinary user pass through the scratch folder, which mkdtemp creates as 0700.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string locked = folder.path() + "/locked.ini";
    const std::string own = folder.path() + "/own";
    // A read-only file that the body must fail to open for writing, with EACCES, even where the
    // test itself runs as root.
    ASSERT_EQ(::close(::open(locked.c_str(), O_WRONLY | O_CREAT, 0444)), 0);
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    // own is handed over so the body can create a file in it; its 0700 mode would otherwise shut
    // the ordinary user out.
    ASSERT_TRUE(HandToOrdinaryUser(own));
    const uid_t parent = ::getuid();

    const int result = RunAsOrdinaryUser([&] {
        // Results 1 to 3 tell which check failed: the wrong user, a write that was allowed, or a
        // create that was refused.
        if (::getuid() != (parent == 0 ? kOrdinaryUid : parent))
            return 1;
        if (::open(locked.c_str(), O_WRONLY) >= 0 || errno != EACCES)
            return 2;
        const int fd = ::open((own + "/mine").c_str(), O_WRONLY | O_CREAT, 0600);
        return fd >= 0 && ::close(fd) == 0 ? 0 : 3;
    });
    // Checked first, so a child that could not drop root is reported as that rather than as a
    // failed check.
    ASSERT_NE(result, kCouldNotBecomeOrdinaryUser);
    EXPECT_EQ(result, 0);
}

TEST(RunAsOrdinaryUser, ACrashInTheBodyIsNotAResult)
{
    // abort ends the child by a signal, reported as -1; the plain 7 shows that a normal result
    // passes through unchanged.
    EXPECT_EQ(RunAsOrdinaryUser([] {
                  std::abort();
                  return 0;
              }),
              -1);
    EXPECT_EQ(RunAsOrdinaryUser([] { return 7; }), 7);
}

TEST(SkipOrFail, OnlyCiTrueTurnsASkipIntoAFailure)
{
    // Only "true" in any letter case and "1" count; "false", an empty value and an unset variable
    // (nullptr) do not.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"TRUE", true}, {"1", true}, {"false", false}, {"", false}, {nullptr, false}};
    for (const auto& [value, ci] : cases) {
        // Sets CI for one pass of the loop and restores the earlier value when that pass ends.
        EnvironmentVariable set("CI", value);
        EXPECT_EQ(InContinuousIntegration(), ci) << (value ? value : "(unset)");
    }
    EnvironmentVariable set("CI", "true");
    // Under CI=true the macro must fail fatally, carrying the sentence, instead of skipping.
    EXPECT_FATAL_FAILURE(KESTREL_GTEST_SKIP_OR_FAIL("the tool is missing"), "the tool is missing");
}

TEST(MakeRecording, SaysInOneSentenceWhyThereIsNoRecording)
{
    ScratchFolder folder;
    const std::string path = folder.path() + "/REC0001.asf";
    // false acts as a generator that exits 1 without writing; the sentence must name the cause and
    // the exit code and stay on one line.
    const std::string failed = MakeRecording("false", path, {"--seconds", "1"});
    EXPECT_NE(failed.find("could not make a recording"), std::string::npos) << failed;
    EXPECT_NE(failed.find("ended with 1"), std::string::npos) << failed;
    EXPECT_EQ(failed.find('\n'), std::string::npos) << failed;

    // true exits 0 but writes nothing, so the check for a file must catch it.
    EXPECT_NE(MakeRecording("true", path).find("left no recording"), std::string::npos);

    // A generator that writes the file: no sentence.
    const std::string writer = folder.path() + "/writer.sh";
    // Writes a script that puts data at its second argument, which is the path that follows --out.
    const ToolRun made = RunTool({"sh", "-c", "printf '#!/bin/sh\\necho data > \"$2\"\\n' > " + writer + " && chmod +x " + writer});
    ASSERT_TRUE(made.Succeeded()) << made.Summary();
    EXPECT_EQ(MakeRecording(writer, path, {"--no-log"}), "");
}

TEST(CaseName, KeepsLettersAndDigitsAndJoinsTheRest)
{
    // The cases expect '.' and spaces to become '_', a leading '-' before a digit to become
    // "minus", runs and edges to collapse, non-ASCII letters to drop, and empty text to give
    // "empty".
    const std::pair<std::string, std::string> cases[] = {
        {"0.25 s", "0_25_s"},
        {"-3 to 5", "minus3_to_5"},
        {"  row -1 of 3  ", "row_minus1_of_3"},
        {"a--b", "a_b"},
        {"über", "ber"},
        {"", "empty"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(CaseName(text), name) << text;
    // CaseNameOf joins its arguments with '_'; the cases expect true as "yes" and NaN as "nan".
    EXPECT_EQ(CaseNameOf("from", 0.25, "faster", 0.5, true), "from_0_25_faster_0_5_yes");
    EXPECT_EQ(CaseNameOf(-1, "of", 3), "minus1_of_3");
    EXPECT_EQ(CaseNameOf(std::numeric_limits<double>::quiet_NaN()), "nan");
}
