#pragma once
// Runs a command-line tool from a test and keeps what it did: how it ended and
// what it printed. Plain C++ and POSIX, so every test may use it (rootsweep's
// tests link no Qt). Blocks the calling thread until the tool ends or its time
// is up.
#include <string>
#include <vector>

namespace TestSupport {

struct ToolRun {
    std::string command;    // the command line, for messages
    bool started = false;   // the program was found and executed
    bool timedOut = false;  // killed (with its process group) when its time was up
    int exitCode = -1;      // when it exited by itself, else -1
    int signal = 0;         // the signal that ended it, else 0
    std::string out;
    std::string err;

    bool Succeeded() const { return started && !timedOut && signal == 0 && exitCode == 0; }
    // One line for a failure message: the command, how it ended and the first
    // line of its error output.
    std::string Summary() const;
};

struct ToolOptions {
    std::vector<std::string> environment;  // "NAME=value", added or replacing the test's own
    std::string workingDirectory;          // empty: the test's own
    std::string input;                     // given on standard input, then closed
    int timeoutSeconds = 120;
};

// argv[0] is looked up on PATH when it holds no '/'.
ToolRun RunTool(const std::vector<std::string>& argv, const ToolOptions& options = {});

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

}  // namespace TestSupport
