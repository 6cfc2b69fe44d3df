#pragma once
// The telemetry of recordings, read once and shared by everyone who asks: the
// player's loader, the strip's log, the drive's track, the list's summaries
// and the map's routes. A recording is read again only when a file its read
// looked at (the recording, its log, a sidecar, one that was missing then)
// changed size, time or inode, or was stamped too recently to tell a later
// rewrite apart. Thread-safe: readers of the same recording at once share one
// read. Bounded: the least recently used recordings go beyond a count and a
// byte budget. Shared() is the program's; tests make their own.

#include "recordingtelemetry.h"
#include "telemetryinputs.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TelemetryCache {
public:
    struct Bounds {
        int recordings = 48;
        std::size_t bytes = std::size_t(32) << 20;  // a camera log alone holds ~0.5 MB of fixed arrays
        // A file stamped within this of the read may change again unseen.
        double settleSeconds = 3.0;
        // How long a reader waits for the same recording's read by another
        // thread before it reads for itself: the one in flight may be a
        // background reader at the lowest priority while the window waits.
        double patienceSeconds = 0.1;
    };

    TelemetryCache();
    explicit TelemetryCache(Bounds bounds);
    ~TelemetryCache();
    TelemetryCache(const TelemetryCache&) = delete;
    TelemetryCache& operator=(const TelemetryCache&) = delete;

    static TelemetryCache& Shared();

    // What ReadRecordingTelemetry(videoPath, options) gives, never null, by our
    // own readers (exiftool is the caller's further step).
    std::shared_ptr<const RecordingTelemetry> Read(const QString& videoPath,
                                                   const RecordingTelemetryOptions& options = {});

    // Reads of files done so far (a hit or a shared read counts none).
    std::uint64_t Reads() const;
    // Recordings and bytes held now.
    int Recordings() const;
    std::size_t Bytes() const;
    void Clear();
    void SetBounds(Bounds bounds);

private:
    struct State;
    std::shared_ptr<const RecordingTelemetry> shared(const QString& videoPath);
    // One read of the files, with the stamps of every file it looked at.
    static std::shared_ptr<const RecordingTelemetry> read(const QString& videoPath, std::vector<FileStamp>& stamps);
    std::unique_ptr<State> m_state;
};
