#pragma once
// The record list model: which folder is listed, its numbered rows and the
// current record. Program-wide values of the UI thread; the record list panel,
// the open-file command and the information panel share them.

#include "capturepairing.h"
#include "drive.h"
#include "drivesummary.h"

#include <QString>
#include <QStringList>

#include <vector>

class RecordRowStore;

// Folder whose recordings are listed; ends with '/' after any load. Starts as
// the saved "LastLoadPath" (set at start-up), empty otherwise.
extern QString RecordFolder;
// Number of rows in the list.
extern int RecordCount;
// Row of the current record, -1 for none. Kept within -1 .. RecordCount - 1 by
// folder loads.
extern int CurrentRecordIndex;
// File name of the chosen row; the player replaces it with the full path it opens.
extern QString CurrentRecordName;
// Number text (cell 0) of the current record's row.
extern QString CurrentRecordNumber;

// The camera's own recordings; the list shows them first among
// RecordingExtensions().
inline constexpr char kRecordingExtension[] = ".asf";

// Registers the store that holds the rows (the panel's list control); nullptr
// returns to the built-in in-memory store. The store must outlive its
// registration: the panel unregisters itself before it is destroyed.
void SetRecordRowStore(RecordRowStore* store);
RecordRowStore& ActiveRecordRowStore();

// Number text of a row: two spaces and at least four zero-padded digits.
QString RecordNumberText(int oneBasedRow);

// Appends a row for `fileName` (no folder part) numbered RecordCount + 1.
void AppendRecordRow(const QString& fileName);
// Appends a row for a capture: its first channel's file, its other channels
// in the Type column (and kept for ChannelsOfRecording).
void AppendCaptureRow(const RecordCapture& capture);

// The channels of the listed row whose file is `path` (a full path), their
// files as full paths, the row's own first; the path alone (as a front) when
// no row lists it. What plays together when the row plays.
std::vector<CaptureChannel> ChannelsOfRecording(const QString& path);
// The same as the one value of a recording's cameras the list, the session
// and the export share.
RecordCapture CaptureOfRecording(const QString& path);
// The listed row whose capture holds the file at `path` (a full path) as any
// of its cameras, -1 when none does: a rear opens the row its front leads.
int RowOfRecording(const QString& path);
// The folder to list so that the capture of the recording at `path` (a full
// path) shows as one row: the folder of the fronts beside it where the
// recording lies in a folder of rear or interior files ("Back" beside
// "Front"), else its own folder; with a trailing '/'.
QString CaptureFolderOf(const QString& path);

// The captures of the rows, in row order, their files relative to RecordFolder.
const std::vector<RecordCapture>& ListedCaptures();

// The drive of the listed recording at `path` (a full path of any of its
// cameras' files), grouped among the listed rows: reads the headers of its
// own drive's recordings only. For a path no row lists, the drive FindDrive
// finds in its folder.
Drive DriveOfRecording(const QString& path, const DigestOptions& options = {});

// Replaces all rows by the recordings of `path` (which gets a trailing '/' and
// becomes RecordFolder) and returns the new RecordCount. The channels of one
// capture (capturepairing.h) are one row, also those kept in the folders
// beside a "Front" folder. When nothing was found
// CurrentRecordIndex becomes -1; selecting row 0 is the panel's part.
int LoadRecordFolderModel(const QString& path, const QString& extension);
// The same for several extensions (see ScanRecordFolder): the player lists
// RecordingExtensions(). With eventsFirst the event recordings the camera
// locked lead the list, each group in name order.
int LoadRecordFolderModel(const QString& path, const QStringList& extensions, bool eventsFirst = false);

// Writes RecordFolder as "LastLoadPath" of the player's settings (at most 1023
// characters kept); called after the user has chosen a folder. A failed write
// is ignored: the folder is listed for this run.
void SaveRecordFolder();

// The open-file command's part: replaces all rows by the chosen files in their
// order (channels of one capture among them paired into one row) and sets RecordFolder to their folder (with a trailing '/'). No row is
// current afterwards (CurrentRecordIndex -1); the caller saves the folder. An
// empty choice only clears the rows.
void FillRecordListFromFiles(const QStringList& chosenFullPaths);
