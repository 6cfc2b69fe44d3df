#pragma once
// Which files a telemetry read looked at, so that a cache can later tell
// whether any of them changed. A recorder collects on the thread that made
// it, for as long as it lives; every open of the readers notes its path here
// (OpenTelemetryLogFile), whether the file is there or not, so a log or a
// sidecar that appears later counts as a change too. Without a recorder on
// the thread, noting costs one thread-local test.

#include <cstdint>
#include <string>
#include <vector>

// One file as stat() saw it; a missing file has size -1 and zero times.
struct FileStamp {
    std::string path;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;  // the inode's change time: a rewrite that keeps mtime still moves it
    std::uint64_t inode = 0;     // a file replaced by a rename is another inode

    static FileStamp Of(const std::string& path);
    bool operator==(const FileStamp&) const = default;
};

class TelemetryInputs {
public:
    TelemetryInputs();
    ~TelemetryInputs();
    TelemetryInputs(const TelemetryInputs&) = delete;
    TelemetryInputs& operator=(const TelemetryInputs&) = delete;

    // Records path on this thread's innermost recorder, once per path.
    static void Note(const std::string& path);

    const std::vector<FileStamp>& Stamps() const { return m_stamps; }

    // Whether every file is still as stamped.
    static bool Unchanged(const std::vector<FileStamp>& stamps);
    // Whether a file may still change within the time stamps can tell apart
    // (FAT keeps 2 s, Linux's coarse clock a few ms): one stamped within
    // windowNs of nowNs, either way, might be written again without its
    // stamp moving.
    static bool Settled(const std::vector<FileStamp>& stamps, std::int64_t nowNs, std::int64_t windowNs);

private:
    std::vector<FileStamp> m_stamps;
    TelemetryInputs* m_outer = nullptr;
};
