/*
 * Records which files a telemetry read opens. A TelemetryInputs makes itself the thread's
 * innermost recorder, stacking on any outer one, and Note stamps each new path with stat.
 * Unchanged stats every path again and compares all fields. Settled fails when any file present
 * was modified or changed within the window of the given time.
 */
#include "telemetryinputs.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

namespace {

thread_local TelemetryInputs* t_recorder = nullptr;

std::int64_t nanoseconds(const timespec& t)
{
    return std::int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

FileStamp FileStamp::Of(const std::string& path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat info {};
    // A failed stat leaves size -1 and zero times, so a missing file stays equal to its stamp
    // until it appears.
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.size = info.st_size;
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    stamp.inode = info.st_ino;
    return stamp;
}

TelemetryInputs::TelemetryInputs() : m_outer(t_recorder)
{
    t_recorder = this;
}

TelemetryInputs::~TelemetryInputs()
{
    // Restores the outer recorder, so recorders on one thread must end in the reverse order of
    // their creation.
    t_recorder = m_outer;
}

void TelemetryInputs::Note(const std::string& path)
{
    TelemetryInputs* recorder = t_recorder;
    if (!recorder)
        return;
    auto& stamps = recorder->m_stamps;
    // Only the first Note of a path stamps it; later opens keep the earlier stamp.
    if (std::none_of(stamps.begin(), stamps.end(), [&](const FileStamp& s) { return s.path == path; }))
        stamps.push_back(FileStamp::Of(path));
}

bool TelemetryInputs::Unchanged(const std::vector<FileStamp>& stamps)
{
    return std::all_of(stamps.begin(), stamps.end(), [](const FileStamp& s) { return FileStamp::Of(s.path) == s; });
}

bool TelemetryInputs::Settled(const std::vector<FileStamp>& stamps, std::int64_t nowNs, std::int64_t windowNs)
{
    const auto near = [&](std::int64_t t) { return std::llabs(nowNs - t) < windowNs; };
    return std::none_of(stamps.begin(), stamps.end(),
                        [&](const FileStamp& s) { return s.size >= 0 && (near(s.modifiedNs) || near(s.changedNs)); });
}
