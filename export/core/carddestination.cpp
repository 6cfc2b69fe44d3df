/*
 * Resolves paths as the file system sees them and refuses export destinations that lie in the
 * recording's folder or on its card. ResolvedPath walks a path part by part; CardFolderOf climbs
 * from the recording's folder while the device stays the same; RefusedDestination compares the
 * resolved destination with both.
 */
#include "carddestination.h"

#include "filebytes.h"

#include <QList>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

QByteArray realPath(const QByteArray& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.constData(), buffer))
        return {};
    return QByteArray(buffer);
}

bool holdsCameraFiles(const QByteArray& folder)
{
    return !filebytes::FindCameraSettings(folder).isEmpty() || filebytes::IsFolder(filebytes::Join(folder, "DCIM"));
}

}  // namespace

bool IsInsideFolder(const QByteArray& path, const QByteArray& folder)
{
    if (path == folder)
        return true;
    // The added slash keeps "/media/card2" from counting as inside "/media/card".
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    return path.startsWith(prefix);
}

QByteArray ResolvedPath(const QByteArray& path)
{
    QByteArray current;
    QList<QByteArray> parts;
    if (path.startsWith('/')) {
        current = "/";
    } else {
        // A relative path starts from the real working folder, or from Absolute(".") when realpath
        // fails.
        current = realPath(".");
        if (current.isEmpty())
            current = filebytes::Absolute(".");
    }
    bool existing = true;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // ".." takes the parent of what has been resolved so far, so after a link it climbs
            // from the link's target.
            current = filebytes::Folder(current);
            continue;
        }
        const QByteArray next = filebytes::Join(current, part);
        struct stat st {};
        // Once one part is missing, later parts are not looked up. A dangling link passes lstat
        // but fails realpath, and is then kept as written.
        if (existing && ::lstat(next.constData(), &st) == 0) {
            const QByteArray real = realPath(next);
            current = real.isEmpty() ? next : real;
        } else {
            existing = false;
            current = next;
        }
    }
    return current;
}

QByteArray CardFolderOf(const QByteArray& recording)
{
    const QByteArray folder = ResolvedPath(filebytes::Folder(recording));
    struct stat here {};
    // A folder that cannot be stat'ed is returned as it stands.
    if (::stat(folder.constData(), &here) != 0)
        return folder;
    QByteArray card = folder;
    // Climbing goes on after a match, so the highest folder with camera files wins; "/" itself is
    // never taken.
    for (QByteArray above = filebytes::Folder(folder); above != "/"; above = filebytes::Folder(above)) {
        struct stat st {};
        // The card is one file system; its root is where the camera's files lie.
        if (::stat(above.constData(), &st) != 0 || st.st_dev != here.st_dev)
            break;
        if (holdsCameraFiles(above))
            card = above;
    }
    return card;
}

std::optional<std::string> RefusedDestination(const QByteArray& destination, const QByteArray& recording)
{
    const QByteArray target = ResolvedPath(destination);
    const QByteArray folder = ResolvedPath(filebytes::Folder(recording));
    // The recording's own folder is checked before the card, so its message comes first.
    if (IsInsideFolder(target, folder))
        return "The clip is never written beside its recording (" + target.toStdString()
            + " lies in the recording's folder); choose a folder elsewhere.";
    const QByteArray card = CardFolderOf(recording);
    if (IsInsideFolder(target, card))
        return "The clip is never written onto the memory card (" + target.toStdString() + " lies on the card "
            + card.toStdString() + "); choose a folder elsewhere.";
    return std::nullopt;
}
