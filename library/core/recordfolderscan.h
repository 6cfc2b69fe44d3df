#pragma once
// Enumerates the recordings of one folder (not its subfolders).

#include "capturepairing.h"

#include <QString>
#include <QStringList>

#include <vector>

// File names in `folder` whose full path, from its last '.', lower-cased, equals
// `extension` (lower case, with the dot), in the order of their names
// (CompareRecordNames), not the file system's enumeration order. Directories
// (and links to them), "." and ".." are skipped; hidden files are not. A folder
// that cannot be read gives an empty list.
QStringList ScanRecordFolder(const QString& folder, const QString& extension);

// The same for several extensions in one pass: the names with the first
// extension come first, then those with any other, each part in name order.
QStringList ScanRecordFolder(const QString& folder, const QStringList& extensions);

// The recordings of the folders beside a "Front" folder that hold the other
// channels of its files, relative to it ("../Back/NAME.mp4"); empty for any
// other folder. The camera's own ASF has one channel only, so only the other
// extensions are looked for.
QStringList ScanPartnerFiles(const QString& folder, const QStringList& extensions);

// The rows the record list shows for `folder` (ending with '/'): its
// recordings with the channels of each capture paired, also those kept in the
// folders beside a "Front" folder.
std::vector<RecordCapture> ScanRecordCaptures(const QString& folder, const QStringList& extensions);
