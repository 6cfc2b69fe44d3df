#pragma once
// File names as QString without loss. Linux file names are bytes; most are
// UTF-8, but cards copied from old systems hold names in Latin-1 or a code
// page, which QFile::decodeName turns into U+FFFD for good. Here every byte
// that is not part of valid UTF-8 becomes a lone low surrogate U+DC80..U+DCFF
// (the "surrogateescape" convention), which no real text holds, and encoding
// turns it back into that byte. So a name from a folder scan reaches the
// media engine and the log reader as the bytes on disk. Any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// The name or path as text: valid UTF-8 decodes as usual, each other byte
// b (0x80..0xFF) becomes U+DC00 + b.
QString DecodeFileName(QByteArrayView bytes);

// The bytes for the file system: the exact inverse of DecodeFileName. Text
// that never came from it encodes as UTF-8, like QFile::encodeName; a lone
// surrogate outside U+DC80..U+DCFF, which names no byte, becomes U+FFFD.
QByteArray EncodeFileName(QStringView name);

// What QFileInfo and QDir would answer wrongly for a name holding such bytes
// (they look up the name as UTF-8, so a changed one): asked by the bytes.
// Whether path is a regular file, a folder, or anything at all, links followed.
bool IsRegularFileAt(const QString& path);
bool IsFolderAt(const QString& path);
bool ExistsAt(const QString& path);
// The names of the folders in folder (links followed), without "." and "..".
QStringList FolderNamesIn(const QString& folder);
