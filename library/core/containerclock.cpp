#include "containerclock.h"

#include "filenamecodec.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds from 1904-01-01 (the ISO media epoch) to 1970-01-01.
constexpr quint64 kSecondsFrom1904To1970 = 2082844800;
// Seconds from 1601-01-01 (the ASF epoch, in 100 ns units) to 1970-01-01.
constexpr qint64 kSecondsFrom1601To1970 = 11644473600;
// Seconds from 2001-01-01 (the Matroska epoch, in nanoseconds) to 1970-01-01.
constexpr qint64 kSecondsFrom1970To2001 = 978307200;
// A damaged file may chain boxes without end: this many are looked at per level.
constexpr int kMaxBoxes = 4096;
// Recordings are minutes long; a header claiming more than a day is damaged.
constexpr double kMaxDurationSeconds = 86400.0;
// Creation times beyond this are damage, not a clock.
constexpr qint64 kMaxCreationSeconds = qint64(1) << 40;

std::optional<double> plausibleDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > kMaxDurationSeconds)
        return std::nullopt;
    return seconds;
}

std::optional<qint64> plausibleCreation(qint64 seconds)
{
    // 0 (or anything before 1970) is a camera that did not set its clock.
    if (seconds <= 0 || seconds > kMaxCreationSeconds)
        return std::nullopt;
    return seconds;
}

bool readAt(QIODevice& device, qint64 at, void* into, qint64 size)
{
    return at >= 0 && device.seek(at) && device.read(static_cast<char*>(into), size) == size;
}

// ---- ISO media (MP4, MOV) --------------------------------------------------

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
    if (at < 0 || limit - at < 8 || !readAt(device, at, header, 8))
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

// Whether a top-level media data box holds at least one byte. Its size may
// claim more than the file holds (a file cut short still plays its start).
bool holdsMediaData(QIODevice& device)
{
    const qint64 size = device.size();
    qint64 at = 0;
    for (int i = 0; i < kMaxBoxes && at + 8 <= size; ++i) {
        const std::optional<Box> box = readBox(device, at, size);
        if (!box) {
            uchar header[8];
            return readAt(device, at, header, 8) && qFromBigEndian<quint32>(header + 4) == fourCc("mdat")
                   && size > at + 8;
        }
        if (box->type == fourCc("mdat") && box->end > box->bodyStart)
            return true;
        at = box->end;
    }
    return false;
}

ContainerTimes readIsoMedia(QIODevice& device)
{
    ContainerTimes times;
    times.damaged = true;
    const std::optional<Box> movie = findBox(device, 0, device.size(), fourCc("moov"));
    if (!movie)
        return times;
    const std::optional<Box> header = findBox(device, movie->bodyStart, movie->end, fourCc("mvhd"));
    uchar body[32];
    if (!header || header->end - header->bodyStart < 20 || !readAt(device, header->bodyStart, body, 20))
        return times;
    // Version 0 keeps 32-bit times after its version and flags, version 1 64-bit ones;
    // the time scale (units a second) and the duration follow the two times.
    quint64 created = 0, duration = 0;
    quint32 timescale = 0;
    if (body[0] == 1) {
        if (header->end - header->bodyStart < 32 || !readAt(device, header->bodyStart, body, 32))
            return times;
        created = qFromBigEndian<quint64>(body + 4);
        timescale = qFromBigEndian<quint32>(body + 20);
        duration = qFromBigEndian<quint64>(body + 24);
    } else {
        created = qFromBigEndian<quint32>(body + 4);
        timescale = qFromBigEndian<quint32>(body + 12);
        duration = qFromBigEndian<quint32>(body + 16);
    }
    if (created > kSecondsFrom1904To1970 && created - kSecondsFrom1904To1970 < quint64(1) << 40)
        times.creationSeconds = plausibleCreation(qint64(created - kSecondsFrom1904To1970));
    // All ones: the writer did not know the duration.
    if (timescale > 0 && duration != 0 && duration != ~quint64(0) && duration != 0xffffffffu)
        times.durationSeconds = plausibleDuration(double(duration) / timescale);
    times.damaged = !holdsMediaData(device);
    return times;
}

// ---- ASF -------------------------------------------------------------------

constexpr uchar kAsfHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uchar kAsfFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                              0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
// Header objects looked at, at most.
constexpr int kMaxAsfObjects = 256;

// The Data object's own header: GUID, size, file ID, packet count, reserved.
constexpr qint64 kAsfDataObjectHeader = 50;

ContainerTimes readAsf(QIODevice& device)
{
    ContainerTimes times;
    times.damaged = true;
    uchar head[30];
    if (!readAt(device, 0, head, 30))
        return times;
    const qint64 headerEnd = qint64(std::min<quint64>(qFromLittleEndian<quint64>(head + 16), quint64(device.size())));
    const quint32 count = qFromLittleEndian<quint32>(head + 24);
    qint64 at = 30;
    for (quint32 i = 0; i < count && i < quint32(kMaxAsfObjects) && at + 24 <= headerEnd; ++i) {
        uchar object[24];
        if (!readAt(device, at, object, 24))
            return times;
        const quint64 size = qFromLittleEndian<quint64>(object + 16);
        if (size < 24 || size > quint64(headerEnd - at))
            return times;
        if (std::memcmp(object, kAsfFilePropertiesGuid, 16) == 0) {
            // File ID, file size, creation date, packets, play and send duration,
            // preroll, flags: 80 bytes after the object's header.
            uchar body[80];
            if (size < 24 + 80 || !readAt(device, at + 24, body, 80))
                return times;
            const quint64 filetime = qFromLittleEndian<quint64>(body + 24);
            if (filetime > 0)
                times.creationSeconds = plausibleCreation(qint64(filetime / 10000000) - kSecondsFrom1601To1970);
            const quint64 play = qFromLittleEndian<quint64>(body + 40);
            const quint64 prerollMs = qFromLittleEndian<quint64>(body + 56);
            const quint32 flags = qFromLittleEndian<quint32>(body + 64);
            // A broadcast file (flag 1) is still being written: its durations mean nothing.
            if (!(flags & 1))
                times.durationSeconds = plausibleDuration(double(play) / 1e7 - double(prerollMs) / 1000.0);
            // Packets follow the header's end and the Data object's header; a header
            // cut short claims an end past the file's.
            const quint64 claimedEnd = qFromLittleEndian<quint64>(head + 16);
            times.damaged = claimedEnd > quint64(device.size())
                            || device.size() <= qint64(claimedEnd) + kAsfDataObjectHeader;
            return times;
        }
        at += qint64(size);
    }
    return times;
}

// ---- Matroska --------------------------------------------------------------

constexpr quint32 kEbmlHeaderId = 0x1A45DFA3;
constexpr quint32 kSegmentId = 0x18538067;
constexpr quint32 kInfoId = 0x1549A966;
constexpr quint32 kTimecodeScaleId = 0x2AD7B1;
constexpr quint32 kDurationId = 0x4489;
constexpr quint32 kClusterId = 0x1F43B675;
constexpr quint32 kDateUtcId = 0x4461;
constexpr quint64 kUnknownSize = ~quint64(0);

struct Element {
    quint32 id = 0;
    qint64 bodyStart = 0;
    quint64 size = 0;  // kUnknownSize when the writer did not say
};

// A variable-length number of 1 to 8 bytes; the id keeps its marker bit, a size loses it.
bool readVint(QIODevice& device, qint64& at, bool keepMarker, quint64& value, bool& allOnes)
{
    uchar first = 0;
    if (!readAt(device, at, &first, 1) || first == 0)
        return false;
    int length = 1;
    while (!(first & (0x80 >> (length - 1))))
        ++length;
    if (keepMarker && length > 4)
        return false;
    uchar rest[8];
    if (length > 1 && device.read(reinterpret_cast<char*>(rest), length - 1) != length - 1)
        return false;
    value = keepMarker ? first : (first & (0xFF >> length));
    allOnes = value == quint64(0xFF >> length);
    for (int i = 0; i < length - 1; ++i) {
        value = value << 8 | rest[i];
        allOnes = allOnes && rest[i] == 0xFF;
    }
    at += length;
    return true;
}

std::optional<Element> readElement(QIODevice& device, qint64 at)
{
    Element element;
    quint64 id = 0, size = 0;
    bool unused = false, unknown = false;
    if (!readVint(device, at, true, id, unused) || !readVint(device, at, false, size, unknown))
        return std::nullopt;
    element.id = quint32(id);
    element.bodyStart = at;
    element.size = unknown ? kUnknownSize : size;
    return element;
}

qint64 endOf(const Element& element, qint64 limit)
{
    if (element.size == kUnknownSize || element.size > quint64(limit - element.bodyStart))
        return limit;
    return element.bodyStart + qint64(element.size);
}

ContainerTimes readMatroska(QIODevice& device)
{
    // Damaged until a cluster (the pictures) shows with a byte in it.
    ContainerTimes times;
    times.damaged = true;
    const qint64 fileEnd = device.size();
    const std::optional<Element> ebml = readElement(device, 0);
    if (!ebml || ebml->id != kEbmlHeaderId || ebml->size == kUnknownSize)
        return times;
    const std::optional<Element> segment = readElement(device, endOf(*ebml, fileEnd));
    if (!segment || segment->id != kSegmentId)
        return times;
    const qint64 segmentEnd = endOf(*segment, fileEnd);
    qint64 at = segment->bodyStart;
    bool info = false;
    for (int i = 0; i < kMaxBoxes && at < segmentEnd && (times.damaged || !info); ++i) {
        const std::optional<Element> child = readElement(device, at);
        if (child && child->id == kClusterId && child->bodyStart < fileEnd)
            times.damaged = false;
        if (!child || child->size == kUnknownSize)
            return times;
        const qint64 childEnd = endOf(*child, segmentEnd);
        at = childEnd;
        if (child->id != kInfoId || info)
            continue;
        info = true;
        quint64 scale = 1000000;  // nanoseconds a tick, the format's default
        std::optional<double> ticks;
        for (qint64 in = child->bodyStart; in < childEnd;) {
            const std::optional<Element> field = readElement(device, in);
            if (!field || field->size == kUnknownSize)
                break;
            in = endOf(*field, childEnd);
            // Names, the segment's UID and the like: not a number.
            if (field->size > 8)
                continue;
            uchar bytes[8] = {};
            if (!readAt(device, field->bodyStart, bytes, qint64(field->size)))
                break;
            quint64 number = 0;
            for (quint64 b = 0; b < field->size; ++b)
                number = number << 8 | bytes[b];
            if (field->id == kTimecodeScaleId && number > 0) {
                scale = number;
            } else if (field->id == kDurationId && field->size == 4) {
                float f = 0;
                const quint32 bits = quint32(number);
                std::memcpy(&f, &bits, 4);
                ticks = f;
            } else if (field->id == kDurationId && field->size == 8) {
                double d = 0;
                std::memcpy(&d, &number, 8);
                ticks = d;
            } else if (field->id == kDateUtcId && field->size == 8) {
                const qint64 nanoseconds = qint64(number);
                times.creationSeconds = plausibleCreation(nanoseconds / 1000000000 + kSecondsFrom1970To2001);
            }
        }
        if (ticks)
            times.durationSeconds = plausibleDuration(*ticks * double(scale) / 1e9);
    }
    return times;
}

// ---- MPEG-TS ---------------------------------------------------------------

constexpr qint64 kTsPacket = 188;
// Time stamps are looked for in this much of the stream's start and end.
constexpr qint64 kTsScanBytes = 1 << 20;
constexpr quint64 kPtsWrap = quint64(1) << 33;

// The packet size (188, or 192 with a 4-byte time code before each) when the
// stream starts with synchronised packets.
int tsPacketSize(QIODevice& device)
{
    uchar bytes[4 * 192 + 8];
    const qint64 got = device.seek(0) ? device.read(reinterpret_cast<char*>(bytes), sizeof bytes) : 0;
    for (const int size : {188, 192}) {
        const int offset = size == 192 ? 4 : 0;
        bool synced = got >= offset + 3 * size + 1;
        for (int i = 0; synced && i < 4 && offset + i * size < got; ++i)
            synced = bytes[offset + i * size] == 0x47;
        if (synced)
            return size;
    }
    return 0;
}

// The presentation time stamps of PES packets starting on a video stream in
// [from, to), in the order met, with their packet's PID.
void collectPts(QIODevice& device, qint64 from, qint64 to, int packetSize, std::vector<std::pair<int, quint64>>& out)
{
    const int offset = packetSize - int(kTsPacket);
    std::vector<uchar> buffer(std::size_t(std::max<qint64>(0, to - from)));
    if (buffer.empty() || !device.seek(from))
        return;
    const qint64 got = device.read(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()));
    for (qint64 at = offset; at + kTsPacket <= got; at += packetSize) {
        const uchar* p = buffer.data() + at;
        if (p[0] != 0x47 || !(p[1] & 0x40))  // not in step, or no payload unit starts here
            continue;
        const int pid = (p[1] & 0x1F) << 8 | p[2];
        int payload = 4;
        if (p[3] & 0x20)
            payload += 1 + p[4];
        if (!(p[3] & 0x10) || payload + 14 > kTsPacket)
            continue;
        const uchar* pes = p + payload;
        // A PES start code, a video stream id, and a PTS flagged.
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[3] & 0xF0) != 0xE0 || !(pes[7] & 0x80))
            continue;
        const uchar* t = pes + 9;
        const quint64 pts = quint64(t[0] >> 1 & 0x07) << 30 | quint64(t[1]) << 22 | quint64(t[2] >> 1) << 15
                            | quint64(t[3]) << 7 | quint64(t[4] >> 1);
        out.emplace_back(pid, pts);
    }
}

ContainerTimes readTransportStream(QIODevice& device, int packetSize)
{
    ContainerTimes times;
    const qint64 size = device.size();
    std::vector<std::pair<int, quint64>> head, tail;
    collectPts(device, 0, std::min(size, kTsScanBytes), packetSize, head);
    // No picture starts in the stream's first megabyte: nothing to play.
    times.damaged = head.empty();
    if (head.empty())
        return times;
    const int pid = head.front().first;
    // The tail's packets, counted from a packet boundary.
    const qint64 tailFrom = std::max<qint64>(0, (size - kTsScanBytes) / packetSize * packetSize);
    collectPts(device, tailFrom, size, packetSize, tail);
    // Offsets from the first stamp, signed, taken past any wrap of the 33-bit clock;
    // with B-frames the first stamp met need not be the earliest.
    const quint64 first = head.front().second;
    const auto offset = [first](quint64 pts) {
        const qint64 since = qint64((pts + kPtsWrap - first) % kPtsWrap);
        return since > qint64(kPtsWrap / 2) ? since - qint64(kPtsWrap) : since;
    };
    std::optional<qint64> earliest;
    for (const auto& [p, pts] : head) {
        if (p == pid)
            earliest = std::min(earliest.value_or(0), offset(pts));
    }
    std::vector<qint64> ends;
    for (const auto& [p, pts] : tail) {
        if (p == pid)
            ends.push_back(offset(pts));
    }
    if (!earliest || ends.empty())
        return times;
    // The last picture shows for one frame period: the smallest step between
    // the stamps, which B-frames send out of order.
    std::sort(ends.begin(), ends.end());
    qint64 period = 0;
    for (std::size_t i = 1; i < ends.size(); ++i) {
        const qint64 step = ends[i] - ends[i - 1];
        if (step > 0 && (period == 0 || step < period))
            period = step;
    }
    times.durationSeconds = plausibleDuration(double(ends.back() + period - *earliest) / 90000.0);
    return times;
}

int sniff(QIODevice& device)
{
    uchar head[16];
    if (!readAt(device, 0, head, 16))
        return 0;
    if (std::memcmp(head, kAsfHeaderGuid, 16) == 0)
        return 1;
    if (qFromBigEndian<quint32>(head) == kEbmlHeaderId)
        return 2;
    return 0;
}

}  // namespace

ContainerTimes ReadContainerTimes(QIODevice& device)
{
    if (device.size() <= 0)
        return {std::nullopt, std::nullopt, true};
    switch (sniff(device)) {
    case 1:
        return readAsf(device);
    case 2:
        return readMatroska(device);
    default:
        break;
    }
    if (const int packetSize = tsPacketSize(device))
        return readTransportStream(device, packetSize);
    return readIsoMedia(device);
}

namespace {

// The file opened by the name's bytes on disk, without waiting on a FIFO or a
// device that carries a recording's name; only a regular file is read.
bool openRegular(const QString& path, QFile& file)
{
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace

ContainerTimes ReadContainerTimes(const QString& path)
{
    QFile file;
    // A file that cannot be opened (gone, unreadable, no regular file) plays nothing either.
    return openRegular(path, file) ? ReadContainerTimes(file) : ContainerTimes{std::nullopt, std::nullopt, true};
}

std::optional<qint64> ContainerCreationSeconds(QIODevice& device)
{
    return readIsoMedia(device).creationSeconds;
}

std::optional<qint64> ContainerCreationSeconds(const QString& path)
{
    QFile file;
    return openRegular(path, file) ? ContainerCreationSeconds(file) : std::nullopt;
}
