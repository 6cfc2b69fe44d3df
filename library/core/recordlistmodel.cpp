/*
 * Keeps the record list's rows in two parallel places: the active store holds the cells shown, and
 * g_rowCaptures holds each row's capture with its files relative to RecordFolder. Each load clears
 * both, then appends every capture through AppendCaptureRow, which keeps the row number,
 * RecordCount and the captures in step. Lookups compare full paths built as RecordFolder plus a
 * relative file, so RecordFolder must stay as it was at load time for them to match.
 */
#include "recordlistmodel.h"

#include "drivefinder.h"
#include "memoryrecordrowstore.h"
#include "playersettings.h"
#include "recordfolderscan.h"
#include "recordingkind.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString RecordFolder;
int RecordCount = 0;
int CurrentRecordIndex = -1;
QString CurrentRecordName;
QString CurrentRecordNumber;

namespace {

// Null selects the built-in memory store; only SetRecordRowStore changes it.
RecordRowStore* g_activeStore = nullptr;
// The capture of each row the model appended, in row order.
std::vector<RecordCapture> g_rowCaptures;

MemoryRecordRowStore& builtInStore()
{
    static MemoryRecordRowStore store;
    return store;
}

// Store rows and captures are cleared together so row indexes stay parallel; CurrentRecordIndex is
// left to each caller.
void clearModelRows()
{
    ActiveRecordRowStore().clearRows();
    g_rowCaptures.clear();
    RecordCount = 0;
}

void appendCaptures(const QStringList& names, const QStringList& partners)
{
    for (const RecordCapture& capture : PairChannels(names, partners))
        AppendCaptureRow(capture);
}

} // namespace

void SetRecordRowStore(RecordRowStore* store) { g_activeStore = store; }

RecordRowStore& ActiveRecordRowStore() { return g_activeStore ? *g_activeStore : builtInStore(); }

// The %.4d precision pads to four digits: row 7 gives "  0007", while 12345 gives "  12345".
QString RecordNumberText(int oneBasedRow) { return QString::asprintf("  %.4d", oneBasedRow); }

void AppendRecordRow(const QString& fileName)
{
    AppendCaptureRow(RecordCapture{{{fileName, ChannelRole::Front}}});
}

void AppendCaptureRow(const RecordCapture& capture)
{
    // A capture with no channels adds no row, so the store, g_rowCaptures and RecordCount keep the
    // same count.
    if (capture.channels.empty())
        return;
    ActiveRecordRowStore().appendRow(RecordNumberText(RecordCount + 1), capture.channels.front().file, QString(),
                                     capture.TypeText());
    g_rowCaptures.push_back(capture);
    ++RecordCount;
}

std::vector<CaptureChannel> ChannelsOfRecording(const QString& path)
{
    return CaptureOfRecording(path).channels;
}

RecordCapture CaptureOfRecording(const QString& path)
{
    for (const RecordCapture& capture : g_rowCaptures) {
        // Only the front file is matched, by plain concatenation without cleanPath; any other path
        // gets the lone-front fallback below.
        if (RecordFolder + capture.channels.front().file != path)
            continue;
        RecordCapture full = capture;
        for (CaptureChannel& channel : full.channels)
            channel.file = QDir::cleanPath(RecordFolder + channel.file);
        // The front keeps the caller's path exactly as given, while the other channels are
        // cleaned.
        full.channels.front().file = path;
        return full;
    }
    return RecordCapture{{{path, ChannelRole::Front}}};
}

int RowOfRecording(const QString& path)
{
    const QString wanted = QDir::cleanPath(path);
    // Any channel matches, so a rear file's path returns the row its front leads.
    for (std::size_t row = 0; row < g_rowCaptures.size(); ++row) {
        for (const CaptureChannel& channel : g_rowCaptures[row].channels) {
            if (QDir::cleanPath(RecordFolder + channel.file) == wanted)
                return int(row);
        }
    }
    return -1;
}

QString CaptureFolderOf(const QString& path)
{
    const QFileInfo file(path);
    QDir parent = file.dir();
    const QString own = parent.absolutePath() + u'/';
    const QStringList fronts = FrontFolderNames(own);
    // The recording's own folder is kept when FrontFolderNames knows no front folder for it or it
    // has no parent.
    if (fronts.isEmpty() || !parent.cdUp())
        return own;
    for (const QString& sibling : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Siblings are lower-cased before the lookup, so "Front" on disk matches "front".
        if (fronts.contains(sibling.toLower()))
            return parent.absoluteFilePath(sibling) + u'/';
    }
    return own;
}

const std::vector<RecordCapture>& ListedCaptures()
{
    return g_rowCaptures;
}

Drive DriveOfRecording(const QString& path, const DigestOptions& options)
{
    const QString wanted = QDir::cleanPath(path);
    for (int row = 0; row < int(g_rowCaptures.size()); ++row) {
        for (const CaptureChannel& channel : g_rowCaptures[std::size_t(row)].channels) {
            if (QDir::cleanPath(RecordFolder + channel.file) == wanted)
                return DriveAroundRow(RecordFolder, g_rowCaptures, row, options);
        }
    }
    // No listed row holds the path, so FindDrive groups from its folder instead.
    return FindDrive(path, options);
}

int LoadRecordFolderModel(const QString& path, const QString& extension)
{
    return LoadRecordFolderModel(path, QStringList{extension});
}

int LoadRecordFolderModel(const QString& path, const QStringList& extensions, bool eventsFirst)
{
    clearModelRows();
    // The trailing '/' is needed because every full path is built as RecordFolder plus a file
    // name.
    RecordFolder = path.endsWith(u'/') ? path : path + u'/';
    std::vector<RecordCapture> captures = ScanRecordCaptures(RecordFolder, extensions);
    if (eventsFirst) {
        // Stable: each group keeps its name order, so the drives stay whole.
        std::stable_partition(captures.begin(), captures.end(), [](const RecordCapture& capture) {
            // A capture with no channels counts as not an event, so it goes after the events.
            return !capture.channels.empty()
                   && RecordingKindOf(RecordFolder + capture.channels.front().file) == RecordingKind::Event;
        });
    }
    for (const RecordCapture& capture : captures)
        AppendCaptureRow(capture);
    // An empty list has no current row; an index left from the previous list
    // would point past its end.
    if (RecordCount == 0)
        CurrentRecordIndex = -1;
    return RecordCount;
}

void FillRecordListFromFiles(const QStringList& chosenFullPaths)
{
    clearModelRows();
    // The rows are new and none is chosen yet: an index into the old list
    // would show its number and enable Previous/Next for rows that are gone.
    CurrentRecordIndex = -1;
    if (chosenFullPaths.isEmpty())
        return;
    const QString& first = chosenFullPaths.first();
    const qsizetype slash = first.lastIndexOf(u'/');
    if (slash >= 0) {
        // The folder comes from the first path only; for example, "/cards/a/F.mp4" gives
        // "/cards/a/".
        RecordFolder = first.left(slash + 1);
    } else {
        const QString current = QDir::currentPath();
        RecordFolder = current.endsWith(u'/') ? current : current + u'/';
    }
    QStringList names;
    for (const QString& path : chosenFullPaths)
        names << path.mid(path.lastIndexOf(u'/') + 1);
    // No partner list is given, so channels are paired only among the chosen names.
    appendCaptures(names, {});
}

void SaveRecordFolder()
{
    WriteLastLoadPath(RecordFolder);
}
