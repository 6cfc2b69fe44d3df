/*
 * Builds a Drive from a record folder's captures. Each capture's timing is read from its front
 * file, with telemetry added where the container and name give too little. A damaged front borrows
 * from the capture's other cameras. DriveAroundRow grows outward from one row while neighbouring
 * timings join. FindDrive locates a file's row in its own folder listing, or in its front camera's
 * folder, before doing so.
 */
#include "drivefinder.h"

#include "filenamecodec.h"
#include "recordfolderscan.h"
#include "recordingfiles.h"
#include "recordingtiming.h"

#include <QDir>
#include <QFileInfo>

RecordingTiming ReadDriveTiming(const QString& path, const DigestOptions& options,
                                std::optional<RecordingDigest>* digest)
{
    RecordingTiming timing = ReadRecordingTiming(path);
    // Telemetry is digested only when the plain timing needs it. Otherwise *digest is left
    // untouched.
    if (!TimingNeedsTelemetry(timing))
        return timing;
    DigestOptions withDuration = options;
    // The known duration, or 0 when it is unknown, goes into the digest options. The digest is
    // handed back so a caller need not read the file a second time.
    withDuration.durationSeconds = timing.durationSeconds.value_or(0.0);
    const RecordingDigest read = DigestRecording(path, withDuration);
    AddTelemetryClock(timing, read);
    if (digest)
        *digest = read;
    return timing;
}

void TakeWholeCameraTiming(RecordingTiming& timing, const QStringList& otherFiles)
{
    // The first undamaged other camera clears the damage and lends its duration when it has one.
    // Otherwise the front's own duration stays. The start is never taken from it.
    if (!timing.damaged)
        return;
    for (const QString& file : otherFiles) {
        const RecordingTiming other = ReadRecordingTiming(file);
        if (other.damaged)
            continue;
        timing.damaged = false;
        if (other.durationSeconds)
            timing.durationSeconds = other.durationSeconds;
        return;
    }
}

namespace {

RecordCapture withFullPaths(const QString& folder, const RecordCapture& capture)
{
    RecordCapture full = capture;
    for (CaptureChannel& channel : full.channels)
        channel.file = QDir::cleanPath(folder + channel.file);
    return full;
}

}  // namespace

Drive MakeDrive(const QString& folder, const std::vector<RecordCapture>& captures,
                const std::vector<RecordingTiming>& timings, DriveSpan span)
{
    std::vector<DriveRecording> recordings;
    for (int row = span.firstRow; row < span.firstRow + span.count; ++row) {
        // The loop stops at the first row outside either vector. A span running past the end is
        // cut short, and a negative first row gives an empty drive.
        if (row < 0 || row >= int(captures.size()) || row >= int(timings.size()))
            break;
        DriveRecording r;
        r.capture = withFullPaths(folder, captures[std::size_t(row)]);
        r.timing = timings[std::size_t(row)];
        r.row = row;
        recordings.push_back(std::move(r));
    }
    return Drive(std::move(recordings));
}

Drive DriveAroundRow(const QString& folder, const std::vector<RecordCapture>& captures, int row,
                     const DigestOptions& options)
{
    if (row < 0 || row >= int(captures.size()) || captures[std::size_t(row)].channels.empty())
        return {};
    // Only rows that are read get filled in. The rest keep default timings, which nothing here
    // looks at.
    std::vector<RecordingTiming> timings(captures.size());
    const auto read = [&](int i) {
        const std::vector<CaptureChannel>& channels = captures[std::size_t(i)].channels;
        RecordingTiming& timing = timings[std::size_t(i)];
        timing = ReadDriveTiming(QDir::cleanPath(folder + channels.front().file), options);
        QStringList others;
        for (std::size_t c = 1; c < channels.size(); ++c)
            others << QDir::cleanPath(folder + channels[c].file);
        TakeWholeCameraTiming(timing, others);
    };
    read(row);
    int first = row;
    // The drive grows backward, then forward, from the row. At each side the neighbour is read
    // before the join test, so one row that does not join is read per side.
    while (first > 0) {
        read(first - 1);
        if (!JoinsDrive(timings[std::size_t(first - 1)], timings[std::size_t(first)]))
            break;
        --first;
    }
    int last = row;
    while (last + 1 < int(captures.size())) {
        read(last + 1);
        if (!JoinsDrive(timings[std::size_t(last)], timings[std::size_t(last + 1)]))
            break;
        ++last;
    }
    return MakeDrive(folder, captures, timings, {first, last - first + 1});
}

namespace {

// The folders whose listing may hold the file: its own, and for a file of a
// camera kept in a folder beside the front's ("Back", "R", ...), the front's.
QStringList listingFolders(const QString& folder)
{
    QStringList folders{folder};
    // Trailing slashes are stripped so that the last path component is the folder's own name.
    QString path = folder;
    while (path.endsWith(u'/'))
        path.chop(1);
    const QString own = path.mid(path.lastIndexOf(u'/') + 1).toLower();
    const QString parent = path.left(path.lastIndexOf(u'/') + 1);
    for (const QString& front : {QStringLiteral("Front"), QStringLiteral("F")}) {
        // For example, with ".../Back/" the own name is "back". If that name is among the partner
        // names of ".../Front", a sibling named "FRONT" in any case is put first. The list becomes
        // ".../FRONT/" followed by ".../Back/".
        if (!PartnerFolderNames(parent + front).contains(own))
            continue;
        for (const QString& sibling : FolderNamesIn(parent)) {
            if (sibling.compare(front, Qt::CaseInsensitive) == 0)
                folders.prepend(parent + sibling + u'/');
        }
    }
    return folders;
}

}  // namespace

Drive FindDrive(const QString& path, const DigestOptions& options)
{
    const QFileInfo info(path);
    if (!IsRegularFileAt(path))
        return {};
    const QString full = QDir::cleanPath(info.absoluteFilePath());
    QString own = info.absolutePath();
    if (!own.endsWith(u'/'))
        own += u'/';
    // The front's listing is searched first, and the first folder whose captures hold the file
    // decides the drive.
    for (const QString& folder : listingFolders(own)) {
        const std::vector<RecordCapture> captures = ScanRecordCaptures(folder, RecordingExtensions());
        for (int row = 0; row < int(captures.size()); ++row) {
            for (const CaptureChannel& channel : captures[std::size_t(row)].channels) {
                if (QDir::cleanPath(folder + channel.file) == full)
                    return DriveAroundRow(folder, captures, row, options);
            }
        }
    }
    // Not listed (a name the list does not take): a drive of it alone.
    return DriveAroundRow(own, {RecordCapture{{{info.fileName(), ChannelRole::Front}}}}, 0, options);
}
