#pragma once
// One drive: the recordings a camera cut it into, in order, each a capture
// with all its cameras, laid end to end on one clock. Built once (by the
// record list's grouping or by FindDrive) and handed to the list, the
// playback session and the export alike; a value, copied freely, any thread.
//
// The drive's clock runs through the recordings as they play one after the
// other: recording i begins where the one before it ends, so a small gap or
// overlap between files on the camera's clock (gapBeforeSeconds) takes no
// time on it. A recording whose duration is unknown takes none either, nor
// does a damaged one (RecordingTiming::damaged), which plays nothing.
#include "capturepairing.h"
#include "drivegrouping.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct DriveRecording {
    // Its cameras; files are full paths, the front (the list's row) first.
    RecordCapture capture;
    RecordingTiming timing;
    // Its row in the record list, -1 when it was not found through the list.
    int row = -1;
    // Where it begins on the drive's clock, and how long it plays there.
    double driveStartSeconds = 0;
    double durationSeconds = 0;
    // Its start less the end of the one before, on the camera's clock the
    // drive was grouped by (negative: the files overlap); 0 for the first.
    double gapBeforeSeconds = 0;

    const QString& file() const { return capture.channels.front().file; }
    double driveEndSeconds() const { return driveStartSeconds + durationSeconds; }
};

// A moment of a drive: which recording, and the seconds into it.
struct DrivePosition {
    int recording = -1;  // -1: the drive is empty
    double seconds = 0;
};

class Drive {
public:
    Drive() = default;
    // The recordings in their order; each one's driveStartSeconds,
    // durationSeconds and gapBeforeSeconds are worked out here.
    explicit Drive(std::vector<DriveRecording> recordings);

    const std::vector<DriveRecording>& recordings() const { return m_recordings; }
    int count() const { return int(m_recordings.size()); }
    bool empty() const { return m_recordings.empty(); }
    const DriveRecording& recording(int index) const { return m_recordings[std::size_t(index)]; }

    // The clock its recordings were grouped by (that of the first pair that
    // joined; the first recording's own first clock for a drive of one).
    DriveClockSource clock() const { return m_clock; }
    double durationSeconds() const;

    // The recording playing at driveSeconds and how far into it: clamped to
    // the drive; a moment on a boundary belongs to the recording that begins there.
    DrivePosition at(double driveSeconds) const;
    // The moment `seconds` into recording `index` on the drive's clock.
    double driveSeconds(int index, double seconds) const;
    // The recording with `path` among its cameras' files (compared as
    // cleaned absolute paths), -1 when none has it.
    int indexOf(const QString& path) const;

    // Seconds since 1970 counted as UTC on the drive's clock source at driveSeconds.
    std::optional<double> clockSecondsAt(double driveSeconds) const;
    // The date and time of driveSeconds as the driver saw it: a GPS clock
    // shown in this computer's zone, a camera's clock as the camera kept it.
    QDateTime dateTimeAt(double driveSeconds) const;
    QDateTime startDateTime() const { return dateTimeAt(0); }

private:
    std::vector<DriveRecording> m_recordings;
    DriveClockSource m_clock = DriveClockSource::None;
};
