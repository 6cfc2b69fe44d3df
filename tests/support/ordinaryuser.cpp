/*
 * Runs a test body in a forked child that, when started as root, first drops to a fixed ordinary
 * uid and gid. The parent returns the child's exit code, or -1 when it cannot get one.
 */
#include "ordinaryuser.h"

#include <cerrno>
#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

int RunAsOrdinaryUser(const std::function<int()>& body)
{
    // Unflushed output would be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Groups are cleared and the gid is set before the uid, because after setuid the process
        // could no longer change them.
        if (RunningAsRoot()
            && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGid) != 0 || ::setuid(kOrdinaryUid) != 0))
            ::_exit(kCouldNotBecomeOrdinaryUser);
        ::_exit(body());
    }
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool HandToOrdinaryUser(const std::string& path)
{
    return !RunningAsRoot() || ::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid) == 0;
}

}  // namespace TestSupport
