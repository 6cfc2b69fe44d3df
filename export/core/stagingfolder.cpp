/*
 * Makes a working folder with mkdtemp, writes and checks files in it, and moves either the folder
 * or its files into place with renames that never replace an existing name. Create must come
 * first: it sets the path and takes an exclusive flock on a lock file, which RemoveStale tries to
 * take in order to tell abandoned folders from live ones. The lock file is unlinked just before
 * the whole folder moves. Unless the folder moved, the destructor tries to remove it. Every
 * removal goes through removeWorkingFolder, which keeps a folder that holds a subfolder.
 */
#include "stagingfolder.h"

#include "filebytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kLockName[] = ".lock";
// A folder of ours without its lock file is in its first or last moment; give it this long.
constexpr qint64 kUnlockedGraceSeconds = 60;

std::string quoted(const QByteArray& name)
{
    return name.toStdString();
}

std::string because(int error)
{
    return filebytes::Reason(error);
}

// The process's umask without changing it (umask() would, for every thread at once).
mode_t currentUmask()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    // 022 stays when /proc cannot be read or has no Umask line; a line reading "Umask: 0002" is
    // parsed as octal and gives 02.
    mode_t mask = 022;
    if (!status)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = mode_t(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

bool fsyncPath(const QByteArray& path, int flags)
{
    // Callers open folders with O_DIRECTORY: syncing a folder makes the names created or renamed
    // in it last.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems sync nothing
    // A failed close also counts as failure, even after a good sync.
    return ::close(fd) == 0 && synced;
}

// Renames from to to unless to exists. errno EEXIST when it does.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only a flag the file system does not know falls through; any other error, EEXIST among them,
    // returns with errno as set.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: a hard link refuses an existing name; one without
    // hard links (FAT) gets a rename after a check.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    // link refuses an existing name with EEXIST, which the caller reads as a taken name.
    if (errno == EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow links, so even a dangling symlink at to counts as taken.
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Removes the entries of a working folder (plain files only) and the folder. False, leaving it,
// when it holds anything else: then it is not one of ours.
bool removeWorkingFolder(const QByteArray& path)
{
    // O_NOFOLLOW refuses a symlink standing in the folder's place.
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), &::closedir);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // It returns before any unlink, so a folder holding a subfolder stays whole.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            return false;
        names << name;
    }
    // Unlink failures are not checked; any file left makes the rmdir below fail, which returns
    // false.
    for (const QByteArray& name : names)
        ::unlinkat(dirFd, name.constData(), 0);
    // The directory stream, and with it dirFd, is closed before the folder is removed.
    dir.reset();
    return ::rmdir(path.constData()) == 0;
}

}  // namespace

StagingFolder::~StagingFolder()
{
    // m_path is empty when Create was never called or failed.
    if (!m_path.isEmpty() && !m_moved)
        removeAll();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool StagingFolder::Create(const QByteArray& parent, std::string* error)
{
    QByteArray pattern = filebytes::Join(parent, QByteArray(kPrefix) + "XXXXXX");
    // mkdtemp puts six characters in place of XXXXXX and makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data())) {
        *error = "No working folder can be made in " + quoted(parent) + ": " + because(errno) + ".";
        return false;
    }
    m_path = pattern;
    const QByteArray lock = FilePath(kLockName);
    // The lock stays held through m_lock for this object's whole life; O_EXCL refuses a lock file
    // that is already there.
    m_lock = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        *error = "No working folder can be made in " + quoted(parent) + ": " + because(errno) + ".";
        // The path is cleared only after removal, so the destructor does not try again.
        removeAll();
        m_path.clear();
        return false;
    }
    return true;
}

int StagingFolder::RemoveStale(const QByteArray& parent, qint64 olderThan)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parent.constData()), &::closedir);
    if (!dir)
        return 0;
    const std::size_t prefix = std::strlen(kPrefix);
    QList<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        // Only names of the prefix's length plus six, as mkdtemp makes them, count as ours.
        if (!name.startsWith(kPrefix) || std::size_t(name.size()) != prefix + 6)
            continue;
        const QByteArray path = filebytes::Join(parent, name);
        struct stat st {};
        // Symlinks, other users' folders and folders not older than olderThan are skipped.
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
            || qint64(st.st_mtime) >= olderThan)
            continue;
        const QByteArray lock = filebytes::Join(path, kLockName);
        const int fd = ::open(lock.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A folder without a lock file must be a further 60 s older: with olderThan at now
            // minus 3600 s, it must be older than now minus 3660 s.
            if (errno == ENOENT && qint64(st.st_mtime) < olderThan - kUnlockedGraceSeconds)
                stale << path;
            continue;
        }
        // A running export holds its lock; one that was killed holds nothing.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            stale << path;
        ::close(fd);
    }
    int removed = 0;
    for (const QByteArray& path : stale)
        removed += removeWorkingFolder(path) ? 1 : 0;
    return removed;
}

QByteArray StagingFolder::FilePath(const QByteArray& name) const
{
    return filebytes::Join(m_path, name);
}

bool StagingFolder::Write(const QByteArray& name, const QByteArray& data, std::string* error)
{
    const QByteArray path = FilePath(name);
    const auto failed = [&](int why) {
        *error = "The file " + quoted(name) + " cannot be written: " + because(why) + ".";
        ::unlink(path.constData());
        return false;
    };
    // O_EXCL fails on an existing name instead of overwriting it; the 0666 mode is narrowed by the
    // umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return failed(errno);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (wrote < 0) {
            // An interrupted write is retried, and a short write moves done forward by what went
            // out.
            if (errno == EINTR)
                continue;
            const int why = errno;
            ::close(fd);
            return failed(why);
        }
        done += wrote;
    }
    // Blocks of a full disk may only fail at the sync or the close.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int why = errno;
        ::close(fd);
        return failed(why);
    }
    if (::close(fd) != 0)
        return failed(errno);
    // Reading one byte more than was written makes a longer file compare unequal.
    const auto back = filebytes::Read(path, data.size() + 1);
    if (!back || *back != data)
        return failed(back ? EIO : errno);
    return true;
}

bool StagingFolder::Seal(const QByteArray& name, std::string* error)
{
    const QByteArray path = FilePath(name);
    const qint64 size = filebytes::Size(path);
    // A missing file (size below zero) and an empty one (size zero) both fail.
    if (size <= 0 || !fsyncPath(path, O_RDONLY)) {
        *error = "The file " + quoted(name) + " was not written whole" + (size < 0 ? "" : ": " + because(errno)) + ".";
        return false;
    }
    return true;
}

void StagingFolder::Discard(const QByteArray& name)
{
    ::unlink(FilePath(name).constData());
}

bool StagingFolder::syncFolder(std::string* error) const
{
    // The folder's entries are synced so the files' names last before they move.
    if (fsyncPath(m_path, O_RDONLY | O_DIRECTORY))
        return true;
    *error = "The working folder " + quoted(m_path) + " cannot be written: " + because(errno) + ".";
    return false;
}

bool StagingFolder::MoveAsFolder(const QByteArray& parent, const QByteArray& baseName, QByteArray* finalPath,
                                 std::string* error)
{
    if (!syncFolder(error))
        return false;
    // The clip's folder is the user's, with their usual mode rather than a working folder's 0700.
    ::chmod(m_path.constData(), 0777 & ~currentUmask());
    ::unlink(FilePath(kLockName).constData());
    // It tries baseName, then "baseName (2)" up to "baseName (999)"; ENOTEMPTY comes from renaming
    // onto a non-empty folder.
    for (int n = 1; n < 1000; ++n) {
        const QByteArray name = n == 1 ? baseName : baseName + " (" + QByteArray::number(n) + ")";
        const QByteArray target = filebytes::Join(parent, name);
        if (renameNoReplace(m_path, target)) {
            // m_moved keeps the destructor from removing the folder at its new place.
            m_moved = true;
            *finalPath = target;
            fsyncPath(parent, O_RDONLY | O_DIRECTORY);
            return true;
        }
        // Any error other than a taken name stops the search at once.
        if (errno != EEXIST && errno != ENOTEMPTY) {
            *error = "The clip's folder " + quoted(target) + " cannot be made: " + because(errno) + ".";
            return false;
        }
    }
    *error = "The folder " + quoted(parent) + " holds too many clips named " + quoted(baseName) + ".";
    return false;
}

bool StagingFolder::MoveFilesInto(const QByteArray& folder, const QList<QByteArray>& names, std::string* error)
{
    if (!syncFolder(error))
        return false;
    QList<QByteArray> moved;
    for (const QByteArray& name : names) {
        const QByteArray from = FilePath(name);
        const QByteArray to = filebytes::Join(folder, name);
        if (renameNoReplace(from, to)) {
            moved << name;
            continue;
        }
        const int why = errno;
        // The same bytes already there (the card's setup.ini of an earlier clip) are in place.
        if (why == EEXIST) {
            // Each side is read with a limit of 1 MiB before they are compared.
            const auto theirs = filebytes::Read(to, 1 << 20);
            const auto ours = filebytes::Read(from, 1 << 20);
            if (theirs && ours && *theirs == *ours)
                continue;
        }
        for (const QByteArray& done : moved)
            renameNoReplace(filebytes::Join(folder, done), FilePath(done));
        *error = why == EEXIST ? "The folder " + quoted(folder) + " already holds " + quoted(name) + "; nothing was kept."
                               : "The file " + quoted(to) + " cannot be written: " + because(why) + "; nothing was kept.";
        return false;
    }
    fsyncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

void StagingFolder::removeAll()
{
    // Failure is not reported; a folder holding a subfolder stays.
    removeWorkingFolder(m_path);
}
