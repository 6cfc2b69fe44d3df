#pragma once
// Running kestrelexport and the tools that check its files (ffmpeg, ffprobe, pdftotext,
// sha256sum) from the export's tests: a child process with its own environment, optionally as
// another user, whose output is captured and which can be stopped and signalled on the way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace exporttest {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;   // exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cells of each line of a CSV without quoting (the samples CSV of kestreltrack, kestrelexport
// and make-telemetry), its header line left out.
inline std::vector<std::vector<std::string>> csvRows(const std::string& csv)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells(1);
        for (const char c : line) {
            if (c == ',')
                cells.emplace_back();
            else
                cells.back() += c;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

inline void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool onPath(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct ToolOptions {
    std::vector<std::string> env;  // NAME=VALUE, replacing the test's own
    uid_t uid = uid_t(-1);         // run as this user (the test runs as root), -1: as the test
};

// A child started by start(); finish() waits for it and reads what it wrote.
struct Child {
    pid_t pid = -1;
    fs::path out, err;
};

inline Child start(std::vector<std::string> args, const fs::path& dir, const ToolOptions& options = {})
{
    static std::atomic<int> serial{0};
    Child child;
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(serial++);
    child.out = dir / ("child-" + tag + ".out");
    child.err = dir / ("child-" + tag + ".err");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& own : options.env)
            replaced = replaced || entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
        if (!replaced)
            envStrings.push_back(entry);
    }
    for (const std::string& e : options.env)
        envStrings.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string outPath = child.out.string();
    const std::string errPath = child.err.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        if (options.uid != uid_t(-1) && (::setgroups(0, nullptr) != 0 || ::setgid(options.uid) != 0
                                         || ::setuid(options.uid) != 0))
            ::_exit(126);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    child.pid = pid;
    return child;
}

inline ToolRun finish(Child& child)
{
    ToolRun result;
    int status = 0;
    if (child.pid > 0 && ::waitpid(child.pid, &status, 0) == child.pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    child.pid = -1;
    result.out = readAll(child.out);
    result.err = readAll(child.err);
    fs::remove(child.out);
    fs::remove(child.err);
    return result;
}

// Waits until the child has stopped itself (SIGSTOP); false when it ended or 120 s passed.
inline bool waitStopped(const Child& child)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t got = ::waitpid(child.pid, &status, WUNTRACED | WNOHANG);
        if (got == child.pid)
            return WIFSTOPPED(status);
        if (got < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline ToolRun spawn(std::vector<std::string> args, const fs::path& dir, const ToolOptions& options = {})
{
    Child child = start(std::move(args), dir, options);
    return finish(child);
}

inline std::string sha256sum(const fs::path& file, const fs::path& dir)
{
    return spawn({"sha256sum", file.string()}, dir).out.substr(0, 64);
}

inline double ffprobeDuration(const fs::path& file, const fs::path& dir)
{
    const ToolRun run = spawn(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()}, dir);
    return run.status == 0 ? std::atof(run.out.c_str()) : -1;
}

// Presentation times of the frames of the first video stream that ffmpeg decodes, in the order
// it shows them; complaints gets what it said on standard error.
inline std::vector<double> ffmpegFrameTimes(const fs::path& file, const fs::path& dir, std::string* complaints)
{
    const ToolRun run = spawn({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                               "frame=best_effort_timestamp_time", "-of", "csv=p=0", file.string()},
                              dir);
    *complaints = run.err;
    std::vector<double> times;
    std::size_t at = 0;
    while (at < run.out.size()) {
        const std::size_t end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line != "N/A")
            times.push_back(std::atof(line.c_str()));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return times;
}

inline int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Entries of a folder, hidden ones included (a working folder left behind would show here).
inline std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

// The text of a PDF as pdftotext lays it out.
inline std::string pdfText(const fs::path& pdf, const fs::path& dir)
{
    return spawn({"pdftotext", "-layout", pdf.string(), "-"}, dir).out;
}

// A temporary folder of this test process and test, removed at the end.
inline fs::path testFolder(const std::string& what)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = what + "-" + std::to_string(::getpid());
    if (info)
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace exporttest
