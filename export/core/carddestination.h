#pragma once
// Keeps an export off the memory card: the card is evidence and stays as the camera left it.
// Destinations are compared after resolving symbolic links, so a link to the card, a recording
// named through a linked folder, or a new folder inside the card are all seen for what they are.
// Byte paths; plain POSIX calls; any thread.

#include <QByteArray>

#include <optional>
#include <string>

// path with every part that exists resolved (links followed, "." and ".." applied) and the
// parts that do not exist yet appended as written. Absolute.
QByteArray ResolvedPath(const QByteArray& path);

// Whether path is folder or lies inside it (both resolved).
bool IsInsideFolder(const QByteArray& path, const QByteArray& folder);

// The card a recording lies on: its folder, or the highest folder above it on the same file
// system that holds the camera's files (a setup.ini or setup.bak, or a DCIM folder). Resolved.
QByteArray CardFolderOf(const QByteArray& recording);

// One sentence why destination (a folder, existing or to be made) must not take the clip, or
// nothing when it may.
std::optional<std::string> RefusedDestination(const QByteArray& destination, const QByteArray& recording);
