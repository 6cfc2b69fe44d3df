/*
 * Reads exact byte ranges, either from an open file with pread or from a view in memory. Both
 * check the range by subtraction, so offset + length is never computed and cannot overflow.
 * FileByteSource fixes its size at open and counts the bytes of each successful read.
 */
#include "bytesource.h"

#include "telemetrylogparser.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

FileByteSource::~FileByteSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileByteSource::open(const char* path)
{
    // Opening again closes the previous descriptor first.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // The log reader's open: non-blocking, regular files only, so a FIFO or a
    // device named like a recording never hangs the reader.
    const int fd = OpenTelemetryLogFile(path);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    // The size is taken once; if the file grows later, reads still stop at this size.
    m_size = static_cast<std::uint64_t>(info.st_size);
    m_bytesRead = 0;
    return true;
}

bool FileByteSource::read(std::uint64_t offset, std::size_t length, std::string& out) const
{
    out.clear();
    // offset is checked first so that m_size - offset cannot wrap. Example: with size 100, offset
    // 96 and length 8, 8 > 4 fails.
    if (m_fd < 0 || offset > m_size || length > m_size - offset)
        return false;
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked, hence the loop; it moves no shared file offset.
        const ssize_t got = ::pread(m_fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, e.g. it shrank after open.
        if (got <= 0) {
            out.clear();
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    // Only reads that completed are counted.
    m_bytesRead += length;
    return true;
}

bool MemoryByteSource::read(std::uint64_t offset, std::size_t length, std::string& out) const
{
    out.clear();
    if (offset > m_bytes.size() || length > m_bytes.size() - offset)
        return false;
    out.assign(m_bytes.substr(static_cast<std::size_t>(offset), length));
    return true;
}
