/*
 * Reads, sizes, hashes and finds files by their byte paths with POSIX calls, and splits or joins
 * such paths as text. Read and Sha256 both open through openRegular, so a FIFO or device is
 * refused before any read can block, and both retry reads cut short by a signal. Each hash runs
 * through its own OpenSSL digest context, and its failure shows only as an empty hex string.
 * Read's failures leave errno set for Reason to turn into a lower-case clause.
 */
#include "filebytes.h"

#include <QList>

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace filebytes {

namespace {

// Closes the descriptor on every return path of the function that holds it; -1 means there is
// nothing to close.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens a regular file for reading, never blocking on a FIFO or a device.
int openRegular(const QByteArray& path)
{
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the type is checked afterwards
    // on the open descriptor, so the file checked is the file read.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// True when name equals lower with ASCII capitals folded; lower must already be lower case, and
// both must end together, so "setup.ini.old" does not match.
bool sameLetters(const char* name, const char* lower)
{
    for (; *name && *lower; ++name, ++lower) {
        const char c = (*name >= 'A' && *name <= 'Z') ? char(*name - 'A' + 'a') : *name;
        if (c != *lower)
            return false;
    }
    return *name == *lower;
}

}  // namespace

std::optional<QByteArray> Read(const QByteArray& path, qint64 maxBytes)
{
    Descriptor file{openRegular(path)};
    if (file.fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        // Checked before appending, so a file over maxBytes fails with EFBIG at the chunk that
        // crosses the limit, never holding more than maxBytes.
        if (bytes.size() + got > maxBytes) {
            errno = EFBIG;
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(got));
    }
}

qint64 Size(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

bool IsRegularFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// SHA-256 by OpenSSL, which uses the processor's SHA extensions where it has them: several times
// the speed of a portable implementation, so hashing a recording keeps up with the disk.
class Sha256Context {
public:
    // m_ok stays false when the context cannot be made or initialised; Add then does nothing and
    // Hex returns empty.
    Sha256Context() : m_context(EVP_MD_CTX_new())
    {
        m_ok = m_context && EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) == 1;
    }
    ~Sha256Context() { EVP_MD_CTX_free(m_context); }
    Sha256Context(const Sha256Context&) = delete;
    Sha256Context& operator=(const Sha256Context&) = delete;

    void Add(const char* data, std::size_t size)
    {
        // Once an update fails, later ones are skipped and the hash stays failed.
        m_ok = m_ok && EVP_DigestUpdate(m_context, data, size) == 1;
    }
    // Lower-case hex, empty when OpenSSL failed.
    QByteArray Hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context, digest, &length) != 1)
            return {};
        // The 32 digest bytes become 64 lower-case hex characters.
        return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
    }

private:
    EVP_MD_CTX* m_context;
    bool m_ok = false;
};

}  // namespace

QByteArray Sha256(const QByteArray& path, const std::function<bool()>& keepGoing)
{
    Descriptor file{openRegular(path)};
    if (file.fd < 0)
        return {};
    // The whole file is read once from its start: tell the kernel, so it reads ahead far.
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha256Context hash;
    constexpr std::size_t kChunk = 1 << 20;
    auto chunk = std::make_unique<char[]>(kChunk);
    for (;;) {
        // Asked before each megabyte is read; a stop returns empty, just like a read error.
        if (keepGoing && !keepGoing())
            return {};
        const ssize_t got = ::read(file.fd, chunk.get(), kChunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        if (got == 0)
            break;
        hash.Add(chunk.get(), std::size_t(got));
    }
    return hash.Hex();
}

QByteArray Sha256OfBytes(const QByteArray& bytes)
{
    Sha256Context hash;
    hash.Add(bytes.constData(), std::size_t(bytes.size()));
    return hash.Hex();
}

QByteArray Folder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "a.mp4" gives ".", "/a.mp4" gives "/", "/x/a.mp4" gives "/x".
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray FileName(const QByteArray& path)
{
    // Without a slash lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray BaseName(const QByteArray& path)
{
    const QByteArray name = FileName(path);
    const qsizetype dot = name.lastIndexOf('.');
    // A leading dot is no extension: ".hidden" stays whole, and "a.b.mp4" gives "a.b".
    return dot <= 0 ? name : name.left(dot);
}

QByteArray Join(const QByteArray& folder, const QByteArray& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

QByteArray Absolute(const QByteArray& path)
{
    QByteArray whole = path;
    if (!whole.startsWith('/')) {
        char here[4096];
        // When the current folder cannot be read, the relative path ends up resolved from the
        // root.
        if (::getcwd(here, sizeof here))
            whole = Join(QByteArray(here), path);
    }
    QList<QByteArray> parts;
    for (const QByteArray& part : whole.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // ".." above the root is dropped: "/../a" gives "/a".
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return "/" + parts.join('/');
}

QByteArray FindCameraSettings(const QByteArray& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        return {};
    QByteArray ini, bak;
    // The first entry of each name in directory order is kept; setup.ini wins only if stat, which
    // follows links, finds a regular file.
    while (const dirent* entry = ::readdir(dir.get())) {
        if (ini.isEmpty() && sameLetters(entry->d_name, "setup.ini"))
            ini = Join(folder, entry->d_name);
        else if (bak.isEmpty() && sameLetters(entry->d_name, "setup.bak"))
            bak = Join(folder, entry->d_name);
    }
    if (!ini.isEmpty() && IsRegularFile(ini))
        return ini;
    if (!bak.isEmpty() && IsRegularFile(bak))
        return bak;
    return {};
}

std::string Reason(int error)
{
    // Lowering the first letter of strerror's text lets it follow "cannot be read: " in a
    // sentence.
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace filebytes
