/*
 * Tracks which drive and recording play and which row of the record list shows it, sharing
 * CurrentRecordIndex, CurrentRecordName, CurrentRecordNumber and RecordFolder with the list. play
 * switches the drive only when the new path lies outside the current one, preferring a drive
 * already looked up for the next row in m_nextDrive over m_grouping and DriveOfRecording. Begin
 * starts a recording the user chose; HandOver starts the one UpNext prepared for continuous play;
 * both then pass the changed callback whether the drive changed. Channel start offsets are cached
 * per capture in m_offsets, keyed by the first channel's file.
 */
#include "driveplayback.h"

#include "recordlistmodel.h"
#include "recordrowstore.h"

DrivePlayback::Landing DrivePlayback::LandAt(double driveSeconds) const
{
    const DrivePosition at = m_drive.at(driveSeconds);
    // A moment outside every recording gives an empty Landing.
    if (at.recording < 0)
        return {};
    const QString path = m_drive.recording(at.recording).file();
    // The last field tells whether the landing stays within the playing recording.
    return {at.recording, at.seconds, path, RowOf(path), at.recording == m_index};
}

DrivePlayback::Landing DrivePlayback::Previous() const
{
    // At the first recording, or with none playing, there is nothing before.
    if (m_index <= 0)
        return {};
    const QString path = m_drive.recording(m_index - 1).file();
    return {m_index - 1, 0.0, path, RowOf(path), false};
}

double DrivePlayback::DriveSeconds(double seconds) const
{
    return m_index < 0 ? 0.0 : m_drive.driveSeconds(m_index, seconds);
}

void DrivePlayback::Begin(const QString& path, bool jumpedTo)
{
    play(path);
    m_row = findRow();
    CurrentRecordName = path;
    // The list's current row and number move only when the user jumped there and the row was
    // found.
    if (jumpedTo && m_row >= 0) {
        CurrentRecordIndex = m_row;
        CurrentRecordNumber = ActiveRecordRowStore().cell(m_row, RecordRowStore::kNumberColumn);
    }
    if (m_changed)
        m_changed(m_driveChanged);
}

void DrivePlayback::HandOver(const NextCapture& next)
{
    play(next.path);
    m_row = next.row;
    // The row comes from the prepared capture rather than a search of the list.
    CurrentRecordIndex = next.row;
    CurrentRecordName = next.path;
    CurrentRecordNumber = ActiveRecordRowStore().cell(next.row, RecordRowStore::kNumberColumn);
    if (m_changed)
        m_changed(m_driveChanged);
}

void DrivePlayback::MakePlayingRowCurrent()
{
    CurrentRecordIndex = Row();
}

void DrivePlayback::play(const QString& path)
{
    m_path = path;
    // A path within the playing drive keeps the drive and its cached offsets.
    m_driveChanged = m_drive.indexOf(path) < 0;
    if (m_driveChanged) {
        m_drive = m_nextDrive.indexOf(path) >= 0 ? m_nextDrive : driveOf(path);
        // Offsets of captures of a drive no longer at hand are not asked again.
        std::erase_if(m_offsets, [this](const auto& entry) { return m_drive.indexOf(entry.first) < 0; });
    }
    // Cleared after every start, so an anticipated drive serves one hand-over at most.
    m_nextDrive = Drive();
    m_index = m_drive.indexOf(path);
}

Drive DrivePlayback::driveOf(const QString& path) const
{
    if (m_grouping) {
        // A grouped drive that does not contain the path is not used.
        if (std::optional<Drive> grouped = m_grouping(path); grouped && grouped->indexOf(path) >= 0)
            return *grouped;
    }
    return DriveOfRecording(path);
}

int DrivePlayback::Row() const
{
    // The drive follows the recording on screen, also after the user has
    // selected another row to preview it; a list loaded anew since the start
    // no longer holds it.
    for (int row : {CurrentRecordIndex, m_row}) {
        if (rowPlays(row))
            return row;
    }
    return -1;
}

bool DrivePlayback::rowPlays(int row) const
{
    const RecordRowStore& rows = ActiveRecordRowStore();
    // A row plays when RecordFolder plus its file name equals the playing path; with no path
    // nothing plays.
    return !m_path.isEmpty() && row >= 0 && row < rows.rowCount()
        && RecordFolder + rows.cell(row, RecordRowStore::kFileNameColumn) == m_path;
}

int DrivePlayback::findRow() const
{
    if (rowPlays(CurrentRecordIndex))
        return CurrentRecordIndex;
    // Falls back to a search of every row, -1 when the list does not hold the path.
    return RowOf(m_path);
}

int DrivePlayback::RowOf(const QString& path) const
{
    const RecordRowStore& rows = ActiveRecordRowStore();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (RecordFolder + rows.cell(row, RecordRowStore::kFileNameColumn) == path)
            return row;
    }
    return -1;
}

RecordCapture DrivePlayback::CaptureOf(const QString& path) const
{
    for (const Drive* drive : {&m_drive, &m_nextDrive}) {
        if (const int index = drive->indexOf(path); index >= 0 && drive->recording(index).file() == path)
            return drive->recording(index).capture;
    }
    return CaptureOfRecording(path);
}

const std::vector<ChannelOffset>& DrivePlayback::OffsetsOf(const RecordCapture& capture) const
{
    static const std::vector<ChannelOffset> kNone;
    // A capture without channels gets the shared empty list, which never changes.
    if (capture.channels.empty())
        return kNone;
    const QString& front = capture.channels.front().file;
    auto found = m_offsets.find(front);
    // A capture whose cameras changed (a list loaded anew) is read again.
    if (found == m_offsets.end() || found->second.size() != capture.channels.size())
        found = m_offsets.insert_or_assign(front, CaptureStartOffsets(capture.channels)).first;
    return found->second;
}

bool DrivePlayback::ShouldPrepareNext(const ContinuousPlay& continuous, double seconds, double durationSeconds,
                                      double rate, double leadSeconds) const
{
    return continuous.ShouldPrepare(Row(), ActiveRecordRowStore().rowCount(), seconds, durationSeconds, rate,
                                    leadSeconds);
}

int DrivePlayback::NextRow(const ContinuousPlay& continuous, int passingOver) const
{
    const int rows = ActiveRecordRowStore().rowCount();
    // passingOver rows are skipped after the next one; e.g. from row 4 with passingOver 2 the
    // result is row 7, or -1 when the list ends first.
    int row = continuous.NextRow(Row(), rows);
    for (int i = 0; i < passingOver && row >= 0; ++i)
        row = continuous.NextRow(row, rows);
    return row;
}

void DrivePlayback::PassOverNext(const ContinuousPlay& continuous)
{
    // Moves the list's current row to the next one without playing it.
    if (const int next = NextRow(continuous); next >= 0)
        CurrentRecordIndex = next;
}

std::optional<DrivePlayback::NextCapture> DrivePlayback::UpNext(const ContinuousPlay& continuous)
{
    const int row = NextRow(continuous);
    if (row < 0)
        return std::nullopt;
    NextCapture next;
    next.path = RecordFolder + ActiveRecordRowStore().cell(row, RecordRowStore::kFileNameColumn);
    next.row = row;
    // Looked up before CaptureOf, so CaptureOf finds the capture in m_nextDrive.
    anticipate(next.path);
    next.capture = CaptureOf(next.path);
    next.offsets = OffsetsOf(next.capture);
    return next;
}

bool DrivePlayback::IsUpNext(const ContinuousPlay& continuous, const QString& path) const
{
    const int row = NextRow(continuous);
    return row >= 0 && !path.isEmpty()
        && RecordFolder + ActiveRecordRowStore().cell(row, RecordRowStore::kFileNameColumn) == path;
}

void DrivePlayback::anticipate(const QString& path)
{
    // Looked up only when neither drive at hand holds the path.
    if (m_drive.indexOf(path) < 0 && m_nextDrive.indexOf(path) < 0)
        m_nextDrive = driveOf(path);
}
