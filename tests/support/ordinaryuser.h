#pragma once
// Runs part of a test as an ordinary user, so that permission bits bind even
// where the suite runs as root (as CI does): a read-only file or folder stops
// that user as it stops the program's users. Plain C++ and POSIX.
#include <functional>
#include <string>

#include <sys/types.h>

namespace TestSupport {

// Whom root becomes: "nobody" on Debian.
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

// RunAsOrdinaryUser's result when the child could not give up root.
inline constexpr int kCouldNotBecomeOrdinaryUser = 90;

// Runs body in a forked child: as kOrdinaryUid when the test runs as root, as
// the test's own user otherwise. Returns body's result (keep it below 90),
// kCouldNotBecomeOrdinaryUser, or -1 when the child could not be started or
// did not exit by itself (a crash). The body sees a copy of the test's memory:
// it reports through its result and the files it leaves, nothing else.
int RunAsOrdinaryUser(const std::function<int()>& body);

// Gives path to the user RunAsOrdinaryUser runs as (a folder the body must
// write in); nothing to do unless the test runs as root. False on failure.
bool HandToOrdinaryUser(const std::string& path);

// Whether the test runs as root, where permission bits do not bind.
bool RunningAsRoot();

}  // namespace TestSupport
