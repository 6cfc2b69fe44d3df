/*
 * Keeps the playing drive's marks as a list sorted on the drive's clock, rebuilt from MarkStore by
 * Load. Drop, Rename and Remove write to the store first and reload only when the store accepted
 * the change, so the list follows what the store holds. The star is read and written on the
 * drive's first recording. Find, SliderValues and Between read only the loaded list.
 */
#include "drivemarks.h"

#include "positionmath.h"

#include <algorithm>
#include <cmath>

void DriveMarks::Load(const Drive& drive)
{
    m_drive = drive;
    m_marks.clear();
    for (int i = 0; i < drive.count(); ++i) {
        const DriveRecording& recording = drive.recording(i);
        for (const RecordingMark& stored : m_store.Marks(recording.file())) {
            DriveMark mark;
            mark.id = stored.id;
            mark.recording = i;
            // A mark past the length the drive knows (a length read short) stays at its end.
            mark.seconds = recording.durationSeconds > 0 ? std::min(stored.seconds, recording.durationSeconds)
                                                         : stored.seconds;
            // The drive moment is taken from the clamped seconds, so it lies within its
            // recording's part of the drive.
            mark.driveSeconds = drive.driveSeconds(i, mark.seconds);
            mark.note = stored.note;
            mark.hasPlace = stored.hasPlace;
            mark.latitude = stored.latitude;
            mark.longitude = stored.longitude;
            m_marks.push_back(std::move(mark));
        }
    }
    // Stable, so marks at the same drive moment keep the order the store returned them in.
    std::stable_sort(m_marks.begin(), m_marks.end(),
                     [](const DriveMark& a, const DriveMark& b) { return a.driveSeconds < b.driveSeconds; });
}

const DriveMark* DriveMarks::Find(qint64 id) const
{
    const auto found = std::find_if(m_marks.begin(), m_marks.end(), [id](const DriveMark& m) { return m.id == id; });
    return found == m_marks.end() ? nullptr : &*found;
}

std::optional<qint64> DriveMarks::Drop(double driveSeconds, const QString& note, std::optional<MarkPlace> place)
{
    // Without a drive, or at a non-finite moment, nothing reaches the store.
    if (m_drive.empty() || !std::isfinite(driveSeconds))
        return std::nullopt;
    // Maps the drive moment to the recording playing there and the seconds into it, which is what
    // the store keeps.
    const DrivePosition at = m_drive.at(driveSeconds);
    RecordingMark mark;
    mark.seconds = at.seconds;
    mark.note = note;
    if (place) {
        mark.hasPlace = true;
        mark.latitude = place->latitude;
        mark.longitude = place->longitude;
    }
    const std::optional<qint64> id = m_store.Add(m_drive.recording(at.recording).file(), mark);
    // Load gets a copy because it assigns m_drive from its argument; the reload puts the new mark
    // in its sorted place.
    if (id)
        Load(Drive(m_drive));
    return id;
}

bool DriveMarks::Rename(qint64 id, const QString& note)
{
    // An id that is not among the loaded drive's marks is refused before the store is asked.
    if (!Find(id) || !m_store.Rename(id, note))
        return false;
    Load(Drive(m_drive));
    return true;
}

bool DriveMarks::Remove(qint64 id)
{
    if (!Find(id) || !m_store.Remove(id))
        return false;
    Load(Drive(m_drive));
    return true;
}

bool DriveMarks::IsStarred() const
{
    return !m_drive.empty() && m_store.IsStarred(m_drive.recording(0).file());
}

bool DriveMarks::SetStarred(bool starred)
{
    return !m_drive.empty() && m_store.SetStarred(m_drive.recording(0).file(), starred);
}

std::vector<int> DriveMarks::SliderValues(int index, double durationSeconds) const
{
    std::vector<int> values;
    for (const DriveMark& mark : m_marks)
        if (mark.recording == index)
            values.push_back(std::clamp(SliderPositionFor(mark.seconds, durationSeconds), 0, kSliderEnd));
    return values;
}

std::vector<DriveMark> DriveMarks::Between(double fromSeconds, double toSeconds) const
{
    std::vector<DriveMark> marks;
    for (const DriveMark& mark : m_marks)
        if (mark.driveSeconds >= fromSeconds - 1e-6 && mark.driveSeconds <= toSeconds + 1e-6)
            marks.push_back(mark);
    return marks;
}
