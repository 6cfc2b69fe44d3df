// The shared cache of recordings' telemetry: one read for every reader while
// the files stay as they are, a fresh read when one of them changes (or is too
// new to tell), one read for readers that ask at once, a damaged recording
// kept as what it is, and the bounds held.

#include "telemetrycache.h"
#include "telemetrytrack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// One record of the camera's log with this speed.
std::string record(double speed)
{
    char line[160];
    std::snprintf(line, sizeof line,
                  "A 2024-05-01 12:00:00.000 GSENSOR=+0.100,-0.200,+0.980 GPS LAT:N 40 25.0000 W 3 42.0000 %05.1f OK\r\n",
                  speed);
    return line;
}

std::string logOf(int records, double speed)
{
    std::string text;
    for (int i = 0; i < records; ++i)
        text += record(speed);
    return text;
}

void write(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// Trusted at once: these tests write their files just before reading them.
TelemetryCache::Bounds settled()
{
    TelemetryCache::Bounds bounds;
    bounds.settleSeconds = 0;
    bounds.patienceSeconds = 120;  // a loaded machine may take long; one read must serve all
    return bounds;
}

class TelemetryCacheTest : public testing::Test {
protected:
    QString recording(const QString& name, const std::string& log)
    {
        const QString video = m_dir.filePath(name + QStringLiteral(".asf"));
        write(video, std::string(64, 'v'));
        write(m_dir.filePath(name + QStringLiteral(".LOG")), log);
        return video;
    }
    QString logPath(const QString& name) const { return m_dir.filePath(name + QStringLiteral(".LOG")); }

    QTemporaryDir m_dir;
};

TEST_F(TelemetryCacheTest, ReadsOnceForEveryCaller)
{
    TelemetryCache cache(settled());
    const QString video = recording(QStringLiteral("REC0001"), logOf(20, 31.0));
    const auto plain = cache.Read(video);
    RecordingTelemetryOptions strip;
    strip.durationSeconds = 25;
    const auto onDuration = cache.Read(video, strip);
    RecordingTelemetryOptions digest;
    digest.findStart = false;
    const auto forDigest = cache.Read(video, digest);

    EXPECT_EQ(cache.Reads(), 1u);
    ASSERT_TRUE(plain->log);
    EXPECT_EQ(plain->log->sampleCount, 21);  // twenty records and the pass after the last line break
    EXPECT_EQ(forDigest, plain);
    // Laid over its own length as a read of its own would lay it, yet the very log read once.
    EXPECT_EQ(onDuration->log, plain->log);
    RecordingTelemetry direct;
    ReadRecordingTelemetry(video, direct, strip);
    EXPECT_DOUBLE_EQ(onDuration->durationSeconds, direct.durationSeconds);
    ASSERT_EQ(onDuration->track.size(), direct.track.size());
    for (std::size_t i = 0; i < direct.track.size(); ++i)
        EXPECT_DOUBLE_EQ(onDuration->track.samples()[i].seconds, direct.track.samples()[i].seconds) << i;
    EXPECT_NE(onDuration->track.samples()[10].seconds, plain->track.samples()[10].seconds);
}

// Each way a camera, a copy or the user changes a recording's files.
struct Change {
    const char* name;
    void (*apply)(const QString& log);
};

const Change kChanges[] = {
    {"longer", [](const QString& log) { write(log, logOf(30, 55.0)); }},
    {"same size in place, its time moved",
     [](const QString& log) {
         write(log, logOf(20, 55.0));
         QFile file(log);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
     }},
    {"same size, replaced by a rename",
     [](const QString& log) {
         write(log + QStringLiteral(".new"), logOf(20, 55.0));
         ASSERT_TRUE(std::rename(QFile::encodeName(log + QStringLiteral(".new")).constData(),
                                 QFile::encodeName(log).constData())
                     == 0);
     }},
};

class TelemetryCacheChange : public TelemetryCacheTest, public testing::WithParamInterface<Change> {};

TEST_P(TelemetryCacheChange, AChangedLogIsReadAgain)
{
    TelemetryCache cache(settled());
    const QString video = recording(QStringLiteral("REC0001"), logOf(20, 31.0));
    ASSERT_DOUBLE_EQ(cache.Read(video)->log->speed[0], 31.0);
    GetParam().apply(logPath(QStringLiteral("REC0001")));
    const auto again = cache.Read(video);
    EXPECT_EQ(cache.Reads(), 2u);
    EXPECT_DOUBLE_EQ(again->log->speed[0], 55.0);
    cache.Read(video);
    EXPECT_EQ(cache.Reads(), 2u);  // and kept again
}

INSTANTIATE_TEST_SUITE_P(Changes, TelemetryCacheChange, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(TelemetryCacheTest, ALogThatAppearsLaterIsRead)
{
    TelemetryCache cache(settled());
    const QString video = m_dir.filePath(QStringLiteral("REC0002.asf"));
    write(video, std::string(64, 'v'));
    EXPECT_FALSE(cache.Read(video)->log);
    EXPECT_FALSE(cache.Read(video)->log);
    EXPECT_EQ(cache.Reads(), 1u);
    write(logPath(QStringLiteral("REC0002")), logOf(5, 40.0));
    ASSERT_TRUE(cache.Read(video)->log);
    EXPECT_EQ(cache.Reads(), 2u);
}

TEST_F(TelemetryCacheTest, AFileTooNewToTellARewriteIsReadEachTime)
{
    TelemetryCache cache;  // the program's settling time: these files were written just now
    const QString video = recording(QStringLiteral("REC0001"), logOf(20, 31.0));
    cache.Read(video);
    cache.Read(video);
    EXPECT_EQ(cache.Reads(), 2u);
    EXPECT_EQ(cache.Recordings(), 0);
}

TEST_F(TelemetryCacheTest, ReadersAtOnceShareOneRead)
{
    TelemetryCache cache(settled());
    const QString video = recording(QStringLiteral("REC0001"), logOf(2000, 31.0));
    constexpr int kReaders = 8;
    std::latch start(kReaders);
    std::vector<std::shared_ptr<const RecordingTelemetry>> got(kReaders);
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&, i] {
            start.arrive_and_wait();
            got[std::size_t(i)] = cache.Read(video);
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(cache.Reads(), 1u);
    for (const auto& telemetry : got)
        EXPECT_EQ(telemetry, got.front());
    EXPECT_EQ(got.front()->log->sampleCount, 2001);
}

// Damage is read once and kept as what it is; nothing of it crashes a reader.
struct Damage {
    const char* name;
    const char* file;  // beside the recording, or the recording itself
    std::string bytes;
};

class TelemetryCacheDamage : public TelemetryCacheTest, public testing::WithParamInterface<Damage> {};

TEST_P(TelemetryCacheDamage, IsKeptAsItsFailure)
{
    TelemetryCache cache(settled());
    const QString video = m_dir.filePath(QStringLiteral("REC0003.mp4"));
    write(video, std::string(64, '\0'));
    write(m_dir.filePath(QString::fromLatin1(GetParam().file)), GetParam().bytes);
    const auto first = cache.Read(video);
    EXPECT_TRUE(first->track.empty() || !first->log || !first->log->holdsTelemetry);
    EXPECT_EQ(cache.Read(video), first);
    EXPECT_EQ(cache.Reads(), 1u);
}

std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

INSTANTIATE_TEST_SUITE_P(
    Damages, TelemetryCacheDamage,
    testing::Values(Damage{"LogOfZeros", "REC0003.LOG", std::string(4096, '\0')},
                    Damage{"LogOfGarbage", "REC0003.LOG", std::string(5000, '\xff')},
                    // A movie box claiming more than the file, then a box of size 1 with no large size.
                    Damage{"MovieCutShort", "REC0003.mp4", be32(0x7fffffff) + "moov" + be32(1) + "gps "},
                    Damage{"SidecarOfBadSentences", "REC0003.NMEA", "$GPRMC,garbage*00\r\n$GPRMC,,,*ZZ\r\n"}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(TelemetryCacheTest, KeepsNoMoreRecordingsThanItsBound)
{
    TelemetryCache::Bounds bounds = settled();
    bounds.recordings = 3;
    TelemetryCache cache(bounds);
    std::vector<QString> videos;
    for (int i = 0; i < 5; ++i)
        videos.push_back(recording(QStringLiteral("REC%1").arg(i), logOf(10, 30.0 + i)));
    for (const QString& video : videos)
        cache.Read(video);
    EXPECT_EQ(cache.Recordings(), 3);
    cache.Read(videos[4]);  // the most recent stays
    EXPECT_EQ(cache.Reads(), 5u);
    cache.Read(videos[0]);  // the least recent went
    EXPECT_EQ(cache.Reads(), 6u);
    EXPECT_EQ(cache.Recordings(), 3);
}

TEST_F(TelemetryCacheTest, KeepsNoMoreBytesThanItsBudget)
{
    TelemetryCache::Bounds bounds = settled();
    // Room for two camera logs, whose fixed arrays weigh most.
    bounds.bytes = 2 * sizeof(TelemetryTrack) + (std::size_t(64) << 10);
    TelemetryCache cache(bounds);
    for (int i = 0; i < 5; ++i)
        cache.Read(recording(QStringLiteral("REC%1").arg(i), logOf(10, 30.0)));
    EXPECT_LE(cache.Bytes(), bounds.bytes);
    EXPECT_EQ(cache.Recordings(), 2);
    // Lowered later, the bound holds at once.
    bounds.bytes = sizeof(TelemetryTrack);
    cache.SetBounds(bounds);
    EXPECT_EQ(cache.Recordings(), 0);
    EXPECT_EQ(cache.Bytes(), 0u);
}

}  // namespace
