#include "containerclock.h"

#include "filenamecodec.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds from 1904-01-01 (the format's epoch) to 1970-01-01.
constexpr quint64 kSecondsFrom1904To1970 = 2082844800;
// A damaged file may chain boxes without end: this many are looked at per level.
constexpr int kMaxBoxes = 4096;

struct Box {
    quint32 type = 0;
    qint64 bodyStart = 0;  // offset of the box's contents
    qint64 end = 0;        // offset just past the box
};

constexpr quint32 fourCc(const char (&code)[5])
{
    return quint32(quint8(code[0])) << 24 | quint32(quint8(code[1])) << 16 | quint32(quint8(code[2])) << 8
           | quint32(quint8(code[3]));
}

// The box starting at `at`, which must end by `limit`; nothing when it does not.
std::optional<Box> readBox(QIODevice& device, qint64 at, qint64 limit)
{
    uchar header[16];
    if (at < 0 || limit - at < 8 || !device.seek(at) || device.read(reinterpret_cast<char*>(header), 8) != 8)
        return std::nullopt;
    Box box;
    box.type = qFromBigEndian<quint32>(header + 4);
    quint64 size = qFromBigEndian<quint32>(header);
    box.bodyStart = at + 8;
    if (size == 1) {
        if (limit - at < 16 || device.read(reinterpret_cast<char*>(header + 8), 8) != 8)
            return std::nullopt;
        size = qFromBigEndian<quint64>(header + 8);
        box.bodyStart = at + 16;
    } else if (size == 0) {
        size = quint64(limit - at);  // to the end of what holds it
    }
    if (size < quint64(box.bodyStart - at) || size > quint64(limit - at))
        return std::nullopt;
    box.end = at + qint64(size);
    return box;
}

// The first box of `type` among the boxes from `from` to `limit`.
std::optional<Box> findBox(QIODevice& device, qint64 from, qint64 limit, quint32 type)
{
    qint64 at = from;
    for (int i = 0; i < kMaxBoxes && at < limit; ++i) {
        const std::optional<Box> box = readBox(device, at, limit);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        at = box->end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<qint64> ContainerCreationSeconds(QIODevice& device)
{
    const qint64 size = device.size();
    const std::optional<Box> movie = findBox(device, 0, size, fourCc("moov"));
    if (!movie)
        return std::nullopt;
    const std::optional<Box> header = findBox(device, movie->bodyStart, movie->end, fourCc("mvhd"));
    if (!header || header->end - header->bodyStart < 12 || !device.seek(header->bodyStart))
        return std::nullopt;
    uchar body[12];
    if (device.read(reinterpret_cast<char*>(body), 12) != 12)
        return std::nullopt;
    // Version 0 keeps 32-bit times after its version and flags, version 1 64-bit ones.
    const quint64 created = body[0] == 1 ? qFromBigEndian<quint64>(body + 4) : qFromBigEndian<quint32>(body + 4);
    // 0 (or anything before 1970) is a camera that did not set its clock.
    if (created <= kSecondsFrom1904To1970 || created - kSecondsFrom1904To1970 > quint64(1) << 40)
        return std::nullopt;
    return qint64(created - kSecondsFrom1904To1970);
}

std::optional<qint64> ContainerCreationSeconds(const QString& path)
{
    // By the name's bytes on disk; without waiting on a FIFO or a device that
    // carries a recording's name, and only a regular file is read.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return ContainerCreationSeconds(file);
}
