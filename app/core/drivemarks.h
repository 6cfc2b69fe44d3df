#pragma once
// The marks of the playing drive on its clock: each stored mark (kept per
// recording by MarkStore) placed on the drive, a new one dropped at a moment
// of the drive, renamed or deleted, and the drive's star (kept on its first
// recording). Also the arithmetic the slider, the drive bar and the export
// need: a recording's marks in the slider's thousandths, the marks within a
// span. Plain QtCore; the main window's MarksController owns one; UI thread.
#include "drive.h"
#include "markstore.h"

#include <optional>
#include <vector>

struct DriveMark {
    qint64 id = 0;
    int recording = -1;      // its recording's place in the drive
    double seconds = 0;      // into that recording
    double driveSeconds = 0; // on the drive's clock
    QString note;
    bool hasPlace = false;
    double latitude = 0, longitude = 0;
};

// Where a mark is dropped: its place when the telemetry knows one.
struct MarkPlace {
    double latitude = 0, longitude = 0;
};

class DriveMarks {
public:
    explicit DriveMarks(MarkStore& store) : m_store(store) {}

    // The drive whose marks these are, read from the store (again).
    void Load(const Drive& drive);
    const Drive& CurrentDrive() const { return m_drive; }
    // In drive order.
    const std::vector<DriveMark>& Marks() const { return m_marks; }
    const DriveMark* Find(qint64 id) const;

    // A mark at driveSeconds (in the recording playing there); its id, or
    // none without a drive or when the store cannot keep it.
    std::optional<qint64> Drop(double driveSeconds, const QString& note, std::optional<MarkPlace> place);
    bool Rename(qint64 id, const QString& note);
    bool Remove(qint64 id);

    // The drive's star, kept on its first recording.
    bool IsStarred() const;
    bool SetStarred(bool starred);

    // The marks of recording `index` as slider values (thousandths of durationSeconds).
    std::vector<int> SliderValues(int index, double durationSeconds) const;
    // The marks whose moment lies in [fromSeconds, toSeconds] of the drive's clock.
    std::vector<DriveMark> Between(double fromSeconds, double toSeconds) const;

private:
    MarkStore& m_store;
    Drive m_drive;
    std::vector<DriveMark> m_marks;
};
