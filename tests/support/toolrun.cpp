/*
 * Runs an external program through fork and execvpe, with three pipes for its standard streams and
 * a fourth, close-on-exec, that carries errno back when chdir or the exec fails. The parent feeds
 * input and drains both outputs in one poll loop against a deadline, then waits for the child,
 * killing its whole process group when time runs out. The result records whether it started, timed
 * out, exited or died of a signal. Summary turns that record into one line, and OnPath searches
 * PATH for a bare name.
 */
#include "toolrun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {
namespace {

// Copies the current environment, drops each variable whose "NAME=" begins one of the extra
// entries, then appends the extras. Example: with HOME=/root set and extra {"HOME=/tmp/x"}, only
// HOME=/tmp/x remains, at the end.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        // The '=' stays in name, so "HOME=" does not also match "HOMEDIR=...".
        const std::string name = current.substr(0, current.find('=') + 1);
        const bool replaced = std::any_of(extra.begin(), extra.end(),
                                          [&](const std::string& own) { return own.compare(0, name.size(), name) == 0; });
        if (!replaced)
            merged.push_back(current);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into strings, which must stay alive and unchanged until the exec; exec needs
// the trailing null.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

// Prefers the first line of standard error and falls back to standard output's, so tools that
// report on stdout still give a message.
std::string ToolRun::Summary() const
{
    std::string how;
    if (!started)
        how = "could not be started";
    else if (timedOut)
        how = "was killed when its time was up";
    else if (signal != 0)
        how = std::string("died of signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
    else
        how = "ended with " + std::to_string(exitCode);
    std::string first = err.substr(0, err.find('\n'));
    if (first.empty())
        first = out.substr(0, out.find('\n'));
    return command + " " + how + (first.empty() ? std::string() : ": " + first);
}

ToolRun RunTool(const std::vector<std::string>& argv, const ToolOptions& options)
{
    ToolRun run;
    // The command text is built before anything can fail, so even an empty argv or a failed pipe
    // leaves a record that Summary can name.
    for (const std::string& argument : argv)
        run.command += (run.command.empty() ? "" : " ") + argument;
    if (argv.empty())
        return run;

    // Everything is allocated here, before fork, because the child may make only async-signal-safe
    // calls.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = mergedEnvironment(options.environment);
    std::vector<char*> argp = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, exec[2] = {-1, -1};
    // The dup2 copies in the child lose O_CLOEXEC and survive the exec while the originals close;
    // the exec pipe closing is how the parent learns the exec succeeded.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0
        || ::pipe2(exec, O_CLOEXEC) != 0) {
        for (int* p : {in, out, err, exec}) {
            closeIfOpen(p[0]);
            closeIfOpen(p[1]);
        }
        return run;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until the exec. Its own process group,
        // so a time-out ends the helpers it started too.
        ::setpgid(0, 0);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            const int error = errno;
            (void)!::write(exec[1], &error, sizeof error);
            ::_exit(127);
        }
        ::execvpe(argp[0], argp.data(), envp.data());
        // Reached only when execvpe fails; errno goes up the exec pipe.
        const int error = errno;
        (void)!::write(exec[1], &error, sizeof error);
        ::_exit(127);
    }
    // The parent closes the child's ends at once; its own copies would otherwise keep the outputs
    // from ever reaching end of file.
    closeIfOpen(in[0]);
    closeIfOpen(out[1]);
    closeIfOpen(err[1]);
    closeIfOpen(exec[1]);
    if (child < 0) {
        for (int* fd : {&in[1], &out[0], &err[0], &exec[0]})
            closeIfOpen(*fd);
        return run;
    }

    int execError = 0;
    ssize_t got;
    // Returns 0 when the exec pipe closes on a successful exec, or the int errno the child wrote;
    // EINTR retries.
    while ((got = ::read(exec[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    closeIfOpen(exec[0]);
    run.started = got == 0;

    // Feeds the input and drains both outputs together, so a tool that fills
    // one pipe while we wait on the other cannot stall.
    std::size_t written = 0;
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    // With no input, standard input is closed at once, so the tool sees end of file immediately.
    if (options.input.empty())
        closeIfOpen(in[1]);
    // One deadline covers the output loop and the wait after it together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    while (out[0] >= 0 || err[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The loop ends here with pipes possibly still open; they are closed below, and the wait
        // then blocks because timedOut is set.
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            break;
        }
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        // Waits at most half a second, less near the deadline, so the time-out is checked
        // regularly; EINTR simply goes round again.
        if (::poll(fds, 3, int(std::min<long long>(left.count(), 500))) < 0 && errno != EINTR)
            break;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out[0] : err[0];
            std::string& text = i == 0 ? run.out : run.err;
            // POLLHUP and POLLERR also lead to a read, which returns 0 or an error and closes that
            // side.
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, std::size_t(n));
            else if (n == 0 || errno != EINTR)
                closeIfOpen(fd);
        }
        if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // Writes only what the non-blocking pipe takes now and keeps the offset for the next
            // round.
            const ssize_t n = ::write(in[1], options.input.data() + written, options.input.size() - written);
            if (n > 0)
                written += std::size_t(n);
            // Closes standard input once all of it is written, or after a write error other than
            // EAGAIN and EINTR.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
                closeIfOpen(in[1]);
        }
    }
    for (int* fd : {&in[1], &out[0], &err[0]})
        closeIfOpen(*fd);

    // A tool may close its outputs and still run: it gets the rest of its time.
    int status = 0;
    pid_t ended = 0;
    // After a time-out the wait blocks, because SIGKILL will end the child; otherwise WNOHANG
    // checks every 10 ms so the deadline can still fire.
    while ((ended = ::waitpid(child, &status, run.timedOut ? 0 : WNOHANG)) == 0
           || (ended < 0 && errno == EINTR)) {
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = true;
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
        } else if (ended == 0) {
            ::usleep(10000);
        }
    }
    // On a failed exec, err holds errno's text and exitCode stays -1, whatever the child exited
    // with.
    if (!run.started) {
        run.err = std::string("cannot execute: ") + std::strerror(execError);
        return run;
    }
    // A killed run keeps exitCode -1 and signal 0, so Summary speaks of the time-out rather than
    // of SIGKILL.
    if (run.timedOut)
        return run;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Using <= visits the last folder too, even an empty one after a trailing ':'; empty entries
    // mean the current folder. Example: "/usr/bin::/bin" checks /usr/bin, then ., then /bin.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        struct stat info {};
        // Needs a regular file the caller may execute; a folder of that name, or a file without
        // execute permission, does not count.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace TestSupport
