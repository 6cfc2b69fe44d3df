// The background reading of a recording's telemetry: our readers' result at
// once, exiftool's only where they found telemetry they could not decode,
// bounded by its time limit, and nothing of a request that was replaced.

#include "telemetryloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Creates the single QCoreApplication on the first call and returns it on every later call. Each
// test calls it first so that collect() has an application whose events it can process. argc and
// argv are static because QCoreApplication keeps references to them for as long as it lives.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "telemetryloader_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// One emission of TelemetryLoader::loaded: the request number it answers, the telemetry delivered,
// and whether it is the last delivery for that request.
struct Delivery {
    quint64 request;
    std::shared_ptr<const RecordingTelemetry> telemetry;
    bool final;
};

// Connects to loaded with the loader as context. It then processes events in slices of up to 20 ms
// until a final delivery arrives or waitMs passes. It returns every delivery in arrival order, so
// a size check in a test covers everything up to and including the first final delivery.
std::vector<Delivery> collect(TelemetryLoader& loader, int waitMs)
{
    std::vector<Delivery> got;
    QObject::connect(&loader, &TelemetryLoader::loaded, &loader,
                     [&](quint64 r, std::shared_ptr<const RecordingTelemetry> t, bool f) { got.push_back({r, t, f}); });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs && (got.empty() || !got.back().final))
        app().processEvents(QEventLoop::AllEvents, 20);
    return got;
}

// Writes the bytes to path. If the file cannot be opened, the current test fails; ASSERT_TRUE in a
// void helper returns only from this helper, not from the test.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Big-endian encoding: for example, 24 gives the bytes 00 00 00 18.
QByteArray be32(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// Size word, 4-character type, then payload. The size counts its own 8 header bytes, so
// box("ftyp", "isom") is 4 + 8 = 12 bytes long.
QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(static_cast<quint32>(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

// An MP4 whose "gps " index names a block that is not one: telemetry we do not decode.
QByteArray undecodedRecording()
{
    // Four big-endian words make a 16-byte payload, so the "gps " box built from it is 24 bytes in
    // all.
    const QByteArray index = be32(0) + be32(1) + be32(24) + be32(64);
    return box("ftyp", "isom") + box("moov", box("mvhd", QByteArray(100, '\0')) + box("gps ", index))
        + box("free", QByteArray(56, 'x'));
}

// A stand-in for exiftool that prints one document, or sleeps.
QString fakeExiftool(const QTemporaryDir& dir, bool sleepy)
{
    // The sleeping script writes its process id to the script's path plus ".pid". It then uses
    // exec to replace the shell with sleep, so the recorded pid is the sleeping process that the
    // time-limit test looks for. The other script prints one JSON array holding a single sample.
    const QString path = dir.filePath(sleepy ? "sleepy-exiftool" : "exiftool");
    write(path, sleepy ? QByteArray("#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 30\n")
                       : QByteArray("#!/bin/sh\necho '[{\"Doc1:SampleTime\":0,\"Doc1:GPSLatitude\":40.5,\"Doc1:GPSLongitude\":-3.5}]'\n"));
    // Owner read, write and execute, so the loader can run the file as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

// Exiftool is enabled and its script would succeed. Even so, the NMEA track found beside the empty
// MP4 must arrive as the only delivery, and that delivery must be final.
TEST(TelemetryLoader, OurReadersResultComesAtOnceAndAlone)
{
    app();
    QTemporaryDir dir;
    write(dir.filePath("FILE240501-120000F.MP4"), "");
    write(dir.filePath("FILE240501-120000F.NMEA"), "$GNRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A\r\n");
    TelemetryLoader loader;
    RecordingTelemetryOptions options;
    options.useExiftool = true;
    options.exiftoolProgram = fakeExiftool(dir, false);
    const quint64 request = loader.Load(dir.filePath("FILE240501-120000F.MP4"), options);
    const auto got = collect(loader, 10000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].request, request);
    EXPECT_TRUE(got[0].final);
    EXPECT_EQ(got[0].telemetry->track.source, TelemetrySource::Nmea);
}

// Exiftool only runs for a recording with undecoded telemetry. First comes a non-final delivery
// with an empty track and undecodedTelemetry set, then a final delivery holding exiftool's one
// sample.
TEST(TelemetryLoader, ExiftoolOnlyForTelemetryWeCouldNotDecode)
{
    app();
    QTemporaryDir dir;
    // Dated by its name, so the user's added track can be placed on it.
    write(dir.filePath("20240501_120000.mp4"), undecodedRecording());
    write(dir.filePath("logger.gpx"), "<gpx version=\"1.1\"><trk><trkseg><trkpt lat=\"40.5\" lon=\"-3.5\">"
                                      "<time>2024-05-01T12:00:00Z</time></trkpt></trkseg></trk></gpx>\n");
    TelemetryLoader loader;
    RecordingTelemetryOptions options;
    options.useExiftool = true;
    options.exiftoolProgram = fakeExiftool(dir, false);
    // Set so that the loop at the end can check that both deliveries carry the duration and the
    // added track.
    options.durationSeconds = 42.0;
    options.addedTrackPath = dir.filePath("logger.gpx");
    loader.Load(dir.filePath("20240501_120000.mp4"), options);
    const auto got = collect(loader, 20000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].final);
    EXPECT_TRUE(got[0].telemetry->track.empty());
    EXPECT_TRUE(got[0].telemetry->undecodedTelemetry);
    EXPECT_TRUE(got[1].final);
    EXPECT_EQ(got[1].telemetry->track.source, TelemetrySource::Exiftool);
    EXPECT_EQ(got[1].telemetry->track.size(), 1u);
    // exiftool's delivery still knows the recording and the added track.
    for (const Delivery& d : got) {
        EXPECT_DOUBLE_EQ(d.telemetry->durationSeconds, 42.0);
        EXPECT_EQ(d.telemetry->added.size(), 1u);
        EXPECT_TRUE(d.telemetry->startUtcMs.has_value());
    }
}

// The time limit is 500 ms and the script sleeps 30 s. The final delivery must be empty and
// flagged as timed out, while the first delivery is not flagged.
TEST(TelemetryLoader, ASlowExiftoolEndsAtItsTimeLimitAsNoTelemetry)
{
    app();
    QTemporaryDir dir;
    write(dir.filePath("odd.mp4"), undecodedRecording());
    TelemetryLoader loader;
    RecordingTelemetryOptions options;
    options.useExiftool = true;
    options.exiftoolTimeoutMs = 500;
    options.exiftoolProgram = fakeExiftool(dir, true);
    loader.Load(dir.filePath("odd.mp4"), options);
    const auto got = collect(loader, 20000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].final);
    EXPECT_TRUE(got[1].telemetry->track.empty());
    EXPECT_FALSE(got[0].telemetry->exiftoolTimedOut);
    EXPECT_TRUE(got[1].telemetry->exiftoolTimedOut);  // said, not silent
    // The hanging tool was stopped at its time limit, not waited out.
    QFile pidFile(options.exiftoolProgram + ".pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly)) << "the tool never started";
    const QByteArray pid = pidFile.readAll().trimmed();
    // Reads /proc/<pid>/stat, which is Linux only. The process counts as running while that file
    // opens and its third space-separated field, the state, is not "Z", so a zombie counts as
    // stopped.
    const auto running = [&pid] {
        QFile stat("/proc/" + pid + "/stat");
        return stat.open(QIODevice::ReadOnly) && stat.readAll().split(' ').value(2) != "Z";
    };
    // Polls up to 500 times at 10 ms, about 5 s, which is far less than the script's 30 s sleep.
    for (int look = 0; look < 500 && running(); ++look)
        QThread::msleep(10);
    EXPECT_FALSE(running()) << "the tool (pid " << pid.toStdString() << ") still runs";
}

// The second Load replaces the first before any event is processed. Every collected delivery must
// carry the second request's number, and the last must be b.mp4's NMEA track.
TEST(TelemetryLoader, AReplacedRequestDeliversNothing)
{
    app();
    QTemporaryDir dir;
    write(dir.filePath("odd.mp4"), undecodedRecording());
    write(dir.filePath("b.mp4"), "");
    write(dir.filePath("b.NMEA"), "$GNRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A\r\n");
    TelemetryLoader loader;
    RecordingTelemetryOptions slow;
    slow.useExiftool = true;
    slow.exiftoolProgram = fakeExiftool(dir, true);
    loader.Load(dir.filePath("odd.mp4"), slow);
    const quint64 second = loader.Load(dir.filePath("b.mp4"));
    const auto got = collect(loader, 10000);
    ASSERT_FALSE(got.empty());
    for (const Delivery& d : got)
        EXPECT_EQ(d.request, second);
    EXPECT_EQ(got.back().telemetry->track.source, TelemetrySource::Nmea);
    // The destructor stops the sleeping stand-in instead of waiting 30 s for it.
}
