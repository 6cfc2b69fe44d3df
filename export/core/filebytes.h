#pragma once
// Files named by their bytes. Names go from the command line to the disk as the bytes they are
// (a card copied from an old system holds Latin-1 names); Qt's file classes would turn every
// byte that is not UTF-8 into U+FFFD, so the export reads, hashes and finds files here, with
// POSIX calls on byte paths. Any thread.

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>

namespace filebytes {

// The whole content of a regular file, at most maxBytes; nothing when it cannot be read or is
// larger. errno tells why.
std::optional<QByteArray> Read(const QByteArray& path, qint64 maxBytes);

// Size of a regular file, -1 when there is none at path.
qint64 Size(const QByteArray& path);

bool IsRegularFile(const QByteArray& path);
bool IsFolder(const QByteArray& path);

// SHA-256 of the file as lower-case hex, empty when it cannot be read or keepGoing (asked
// between reads of a megabyte) says stop.
QByteArray Sha256(const QByteArray& path, const std::function<bool()>& keepGoing = {});
// SHA-256 of bytes in memory, as lower-case hex.
QByteArray Sha256OfBytes(const QByteArray& bytes);

// The folder part of path (without the trailing '/'), "." when there is none.
QByteArray Folder(const QByteArray& path);
// The last part of path.
QByteArray FileName(const QByteArray& path);
// The file name without its last extension.
QByteArray BaseName(const QByteArray& path);
// folder + '/' + name.
QByteArray Join(const QByteArray& folder, const QByteArray& name);
// path made absolute against the current folder, "." and ".." parts and double slashes
// resolved by their text (links are not followed).
QByteArray Absolute(const QByteArray& path);

// The camera's settings file of a folder: "setup.ini", else "setup.bak", in any letter case;
// regular files only. Empty when there is none.
QByteArray FindCameraSettings(const QByteArray& folder);

// "the reason" from errno, for a sentence.
std::string Reason(int error);

}  // namespace filebytes
