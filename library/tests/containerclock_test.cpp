// The creation time of an MP4's movie header: as ffprobe reads it on files
// ffmpeg made, nothing where there is none, and no trouble from damaged boxes.
#include "captureclock.h"
#include "containerclock.h"

#include "skiporfail.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// These are the seconds from the MP4 epoch (1904) to the Unix epoch, and header times below are
// written as this plus Unix seconds.
constexpr qint64 k1904To1970 = 2082844800;

// Builds an ISO media box: a 32-bit big-endian size that counts its own 8-byte header, then the
// four-character type, then the body. An empty body gives a size of 8.
QByteArray box(const char* type, const QByteArray& body)
{
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(quint32(8 + body.size()), size.data());
    return size + QByteArray(type, 4) + body;
}

// Builds an mvhd box with every field zero but version, creation time, time scale and duration.
// Version 1 holds creation and duration in 64 bits, which is why it needs 12 more bytes; version 0
// cuts them to 32 bits.
QByteArray movieHeader(int version, quint64 created, quint32 timescale = 0, quint64 duration = 0)
{
    QByteArray body(version == 1 ? 112 : 100, '\0');
    // The first body byte is the version, and the three flag bytes after it stay zero.
    body[0] = char(version);
    if (version == 1) {
        qToBigEndian<quint64>(created, body.data() + 4);
        qToBigEndian<quint32>(timescale, body.data() + 20);
        qToBigEndian<quint64>(duration, body.data() + 24);
    } else {
        qToBigEndian<quint32>(quint32(created), body.data() + 4);
        qToBigEndian<quint32>(timescale, body.data() + 12);
        qToBigEndian<quint32>(quint32(duration), body.data() + 16);
    }
    return box("mvhd", body);
}

// The bytes are copied because QBuffer needs a non-const array to point at. The read then goes
// through the device form of ContainerCreationSeconds.
std::optional<qint64> readBytes(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    return ContainerCreationSeconds(device);
}

}  // namespace

// In this round trip ffmpeg writes a creation_time tag, and ffprobe's reading of it is the
// reference the reader must match.
TEST(ContainerClock, ReadsTheTimeFfprobeReads)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffmpeg.isEmpty() || ffprobe.isEmpty())
        KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg and ffprobe are not installed, so no MP4 can be made to read");
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* created;
        const char* movflags;
    } cases[] = {
        {"front.mp4", "2026-12-01T10:15:00Z", "+faststart"},  // the header before the pictures
        {"rear.mp4", "2026-12-01T10:15:01Z", ""},             // after them, as cameras write it
        {"clip.mov", "2031-07-09T23:59:59Z", ""},
    };
    // The cases cover a header placed before the media data, a header placed after it, and a .mov
    // container with a time one second before midnight.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QStringList arguments{"-v", "error", "-f", "lavfi", "-i", "color=size=64x36:rate=5:duration=1",
                              "-c:v", "libx264", "-metadata", QStringLiteral("creation_time=") + c.created};
        if (*c.movflags)
            arguments << "-movflags" << c.movflags;
        arguments << path;
        ASSERT_EQ(QProcess::execute(ffmpeg, arguments), 0) << c.name;
        QProcess probe;
        // With csv=p=0 ffprobe prints just the tag value, which is trimmed and parsed with
        // fractional seconds allowed.
        probe.start(ffprobe, {"-v", "error", "-show_entries", "format_tags=creation_time", "-of", "csv=p=0", path});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QDateTime probed = QDateTime::fromString(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
                                                       Qt::ISODateWithMs);
        ASSERT_TRUE(probed.isValid()) << c.name;
        const std::optional<qint64> read = ContainerCreationSeconds(path);
        ASSERT_TRUE(read.has_value()) << c.name;
        EXPECT_EQ(*read, probed.toSecsSinceEpoch()) << c.name;
    }
    // ffmpeg leaves the time at 0 when none is given: no time then.
    const QString unset = dir.filePath(QStringLiteral("unset.mp4"));
    ASSERT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "color=size=64x36:rate=5:duration=1",
                                         "-c:v", "libx264", unset}),
              0);
    EXPECT_FALSE(ContainerCreationSeconds(unset).has_value());
}

TEST(ContainerClock, GivesNothingForWhatHoldsNoTime)
{
    const QByteArray file = box("ftyp", "isom") + box("moov", movieHeader(0, k1904To1970 + 1000));
    // Here a version 1 time lies past 2^32 seconds, behind an empty free box, so the reader must
    // step over other boxes inside moov.
    const QByteArray moovV1 = box("moov", box("free", {}) + movieHeader(1, k1904To1970 + 5000000000LL));
    QByteArray largeMdat(4, '\0');
    // A size field of 1 announces a 64-bit size after the type. That size is 24, made of an 8-byte
    // header, 8 bytes of large size and 8 payload bytes, and the reader must use it to reach the
    // moov that follows.
    qToBigEndian<quint32>(1, largeMdat.data());
    largeMdat += "mdat";
    QByteArray large(8, '\0');
    qToBigEndian<quint64>(24, large.data());
    largeMdat += large + QByteArray(8, 'x');
    QByteArray endless(4, '\0');  // a box size of 0 runs to the end
    endless += "moov" + movieHeader(0, k1904To1970 + 7);

    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<qint64> seconds;
    } cases[] = {
        {"version 0", file, 1000},
        {"version 1 after a 64-bit media box", largeMdat + moovV1, 5000000000LL},
        {"a box to the end of the file", endless, 7},
        {"nothing", {}, std::nullopt},
        {"no movie box", box("ftyp", "isom") + box("mdat", "xxxx"), std::nullopt},
        {"a time of 0", box("moov", movieHeader(0, 0)), std::nullopt},
        {"a time before 1970", box("moov", movieHeader(0, 1000)), std::nullopt},
        {"cut inside the header", file.left(file.size() - 90), std::nullopt},
        {"a box longer than its file", box("moov", movieHeader(0, k1904To1970 + 1)).replace(3, 1, "\x7f"),
         std::nullopt},
        {"a box shorter than its header", QByteArray::fromHex("00000004") + "moov" + QByteArray(200, '\0'),
         std::nullopt},
        {"an ASF header", QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C") + QByteArray(64, '\0'),
         std::nullopt},
    };
    // A time of 0 or one before 1970 counts as none. A moov of 116 bytes whose low size byte
    // becomes 0x7f (127) overruns the file, and a size of 4 is below the 8-byte header; each of
    // these must yield nothing.
    for (const auto& c : cases)
        EXPECT_EQ(readBytes(c.bytes), c.seconds) << c.what;
}

// The duration is counted in the header's own time scale: cameras write 90000 (the video's
// clock), QuickTime 600, ffmpeg 1000. The seconds are worked out by hand.
TEST(ContainerClock, ReadsTheDurationInTheHeadersTimeScale)
{
    const quint64 created = k1904To1970 + 1700000000;
    const struct {
        const char* what;
        QByteArray header;
        std::optional<double> seconds;
    } cases[] = {
        {"1000 a second", movieHeader(0, created, 1000, 61500), 61.5},
        {"90000 a second", movieHeader(0, created, 90000, 5403000), 60.0333},
        {"600 a second", movieHeader(0, created, 600, 18150), 30.25},
        {"90000 a second, version 1", movieHeader(1, created, 90000, 16200000), 180.0},
        {"a time scale of 0", movieHeader(0, created, 0, 5000), std::nullopt},
        {"a duration left unknown", movieHeader(0, created, 90000, 0xffffffffu), std::nullopt},
    };
    // Each header sits in a minimal file. Creation must still read 1700000000 in every case, so a
    // bad duration never spoils the creation time.
    for (const auto& c : cases) {
        QByteArray bytes = box("ftyp", "isom") + box("moov", c.header);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        const ContainerTimes times = ReadContainerTimes(device);
        // Presence is compared first. The 1e-4 tolerance lets 60.0333 stand for 5403000/90000 =
        // 60.03333…; a time scale of 0 and an all-ones version 0 duration both mean no duration.
        ASSERT_EQ(times.durationSeconds.has_value(), c.seconds.has_value()) << c.what;
        if (c.seconds) {
            EXPECT_NEAR(*times.durationSeconds, *c.seconds, 1e-4) << c.what;
        }
        EXPECT_EQ(times.creationSeconds, 1700000000) << c.what;
    }
}

TEST(ContainerClock, ReadsARealCamerasDuration)
{
    // A camera's own MP4 (time scale 90000): 1087086 ticks, as ffprobe says 12.078733 s.
    const QString karma = QStringLiteral(KESTREL_SAMPLES_DIR "/gopro/karma.mp4");
    if (!QFile::exists(karma))
        KESTREL_GTEST_SKIP_OR_FAIL("The shared samples folder (../shared/samples) is absent, so a real camera's "
                                   "recording cannot be read.");
    const ContainerTimes times = ReadContainerTimes(karma);
    ASSERT_TRUE(times.durationSeconds.has_value());
    // 1087086 / 90000 = 12.07873…, within 1e-3 of 12.0787.
    EXPECT_NEAR(*times.durationSeconds, 12.0787, 1e-3);
}

TEST(ContainerClock, ReadsOnlyRegularFilesAndNeverWaits)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ContainerCreationSeconds(dir.filePath(QStringLiteral("missing.mp4"))).has_value());
    // A directory path must give nothing, the same as a missing file.
    EXPECT_FALSE(ContainerCreationSeconds(dir.path()).has_value());
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    // Opening a FIFO for reading blocks until a writer appears, so the reader must turn it down
    // without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ContainerCreationSeconds(fifo).has_value());
}

TEST(CaptureClock, PutsEveryChannelOnTheFrontsClock)
{
    QTemporaryDir dir;
    // Writes an ftyp box and, only when a time is given, a moov that holds it. The path is
    // returned for the channel list.
    const auto write = [&](const QString& name, std::optional<qint64> created) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(box("ftyp", "isom")
                   + (created ? box("moov", movieHeader(0, quint64(k1904To1970 + *created))) : QByteArray()));
        return file.fileName();
    };
    const qint64 t = 1796127300;
    const struct {
        const char* what;
        const char* front;
        std::optional<qint64> frontCreated;
        const char* other;
        std::optional<qint64> otherCreated;
        double seconds;
        ChannelOffset::Source source;
    } cases[] = {
        {"the headers' times", "2026_1201_101500_0001F.MP4", t, "2026_1201_101501_0001R.MP4", t + 1, 1.0,
         ChannelOffset::Source::Container},
        {"the headers before the names", "20261201_101500_NF.mp4", t, "20261201_101500_NR.mp4", t - 1, -1.0,
         ChannelOffset::Source::Container},
        {"the names without headers", "2026_1201_101500_0003F.MP4", std::nullopt, "2026_1201_101502_0003R.MP4",
         std::nullopt, 2.0, ChannelOffset::Source::Name},
        {"the names where a header lacks its time", "20240512164400_000001A.MP4", t, "20240512164401_000002B.MP4",
         std::nullopt, 1.0, ChannelOffset::Source::Name},
        {"the names where the headers disagree by minutes", "2026_1201_101500_0004F.MP4", t,
         "2026_1201_101501_0004R.MP4", t + 3600, 1.0, ChannelOffset::Source::Name},
        {"with the front where nothing tells", "FILE0001.TS", std::nullopt, "FILE0001_R.TS", std::nullopt, 0.0,
         ChannelOffset::Source::Unknown},
    };
    for (const auto& c : cases) {
        // The front is listed first and the other camera second, as a capture's channels come.
        const std::vector<CaptureChannel> channels{{write(c.front, c.frontCreated), ChannelRole::Front},
                                                   {write(c.other, c.otherCreated), ChannelRole::Rear}};
        const std::vector<ChannelOffset> offsets = CaptureStartOffsets(channels);
        ASSERT_EQ(offsets.size(), 2u);
        // The front is the lead with offset 0 whatever its sources, and each other channel is
        // measured from it. Header times win over names (t - 1 gives -1 where the names agree).
        // Names take over when a header lacks its time or the headers differ by 3600 s. With
        // neither, the offset is 0 and unknown.
        EXPECT_EQ(offsets[0].source, ChannelOffset::Source::Lead) << c.what;
        EXPECT_EQ(offsets[0].seconds, 0.0) << c.what;
        EXPECT_EQ(offsets[1].seconds, c.seconds) << c.what;
        EXPECT_EQ(offsets[1].source, c.source) << c.what;
    }
}
