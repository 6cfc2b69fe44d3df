// What the player shows of a recording's telemetry, whatever its source: what
// each recording lacks once the loader is done, the samples at a slider
// position, the clock, and a GPS track the user adds, nudges and finds again
// at the next start.

#include "playingtelemetry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "playingtelemetry_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray sentence(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return QByteArray("$") + body.c_str() + tail;
}

// Three fixes a second apart from 2024-05-01 12:00:00 UTC, 36 km/h, with the
// camera's G-sensor between them where asked.
QByteArray cameraNmea(bool gsensor)
{
    QByteArray text;
    for (int i = 0; i < 3; ++i) {
        char body[120];
        std::snprintf(body, sizeof body, "GNRMC,12000%d.00,A,4025.%04d,N,00342.0000,W,19.438,0.0,010524,,,A", i,
                      i * 60);
        text += sentence(body);
        if (gsensor)
            text += "$GSENSOR,0.010,-0.250,0.990\r\n";
    }
    return text;
}

// A logger's track: one point a second from 12:00:00 UTC, each 11 m further north (40 km/h).
QByteArray loggerGpx()
{
    QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    for (int i = 0; i < 4; ++i)
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"-3.7\"><time>2024-05-01T12:00:0%2Z</time></trkpt>\n")
                   .arg(50.0 + i * 0.0001, 0, 'f', 4)
                   .arg(i)
                   .toUtf8();
    return gpx + "</trkseg></trk></gpx>\n";
}

QByteArray be32(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(static_cast<quint32>(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

// An MP4 that says when it was made (2024-05-01 12:00:00 UTC) and holds no telemetry.
QByteArray datedRecording()
{
    QByteArray mvhd(100, '\0');
    mvhd.replace(4, 4, be32(3797409600u));  // seconds since 1904
    return box("ftyp", "isom") + box("moov", box("mvhd", mvhd));
}

constexpr double kDuration = 3.0;

// k of a moment of the 3 s recording.
int positionAt(double seconds)
{
    return static_cast<int>(seconds / kDuration * 1000.0 + 0.5);
}

bool waitFinal(const PlayingTelemetry& playing)
{
    QElapsedTimer clock;
    clock.start();
    while (!playing.IsFinal() && clock.elapsed() < 20000)
        app().processEvents(QEventLoop::AllEvents, 20);
    return playing.IsFinal();
}

class PlayingTelemetryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QString storePath() const { return path("config/gps-tracks.txt"); }

    QTemporaryDir m_dir;
};

TEST_F(PlayingTelemetryTest, SaysWhatEachRecordingLacksOnceNothingMoreIsComing)
{
    write(path("full.mp4"), "");
    write(path("full.NMEA"), cameraNmea(true));
    write(path("fixes.mp4"), "");
    write(path("fixes.NMEA"), cameraNmea(false));
    write(path("none.mp4"), "");
    write(path("powerloss.mp4"), "");
    write(path("powerloss.LOG"), QByteArray(512, '\0'));
    write(path("log.mp4"), "");
    write(path("log.LOG"),
          "A 2024-05-01 12:00:07.000 GSENSOR=+0.012,-0.034,+0.981 GPS LAT:N 22 30.1234 E 114 5.6789 35.2 OK\r\n");
    const struct {
        const char* recording;
        PlayingTelemetry::Lack lack;
        bool strip;  // the timed track's curves
        bool speed;
        bool position;
    } cases[] = {
        {"full.mp4", PlayingTelemetry::Lack::Nothing, true, true, true},
        {"fixes.mp4", PlayingTelemetry::Lack::GSensor, false, true, true},
        {"none.mp4", PlayingTelemetry::Lack::Telemetry, false, false, false},
        // A log keeps the window's own path; the note only where nothing of it converted.
        {"powerloss.mp4", PlayingTelemetry::Lack::Telemetry, false, false, false},
        {"log.mp4", PlayingTelemetry::Lack::Nothing, false, false, false},
    };
    PlayingTelemetry playing(storePath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recording);
        playing.Start(path(c.recording), kDuration);
        EXPECT_EQ(playing.Missing(), PlayingTelemetry::Lack::Nothing);  // nothing said while reading
        ASSERT_TRUE(waitFinal(playing));
        EXPECT_EQ(playing.Path(), path(c.recording));
        EXPECT_EQ(playing.Missing(), c.lack);
        EXPECT_EQ(!playing.StripSamples().empty(), c.strip);
        if (c.strip) {
            EXPECT_EQ(playing.StripSamples().size(), 1001u);
        }
        const int middle = positionAt(1.5);
        EXPECT_EQ(playing.SampleAt(middle, TimedSample::Speed) != nullptr, c.speed);
        EXPECT_EQ(playing.SampleAt(middle, TimedSample::Position) != nullptr, c.position);
        EXPECT_EQ(playing.PositionIndexAt(middle) >= 0, c.position);
    }

    // The full camera at 1.5 s: the fix of 12:00:01 (36 km/h) and its G-sensor line.
    playing.Start(path("full.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(playing));
    const TimedSample* fix = playing.SampleAt(positionAt(1.5), TimedSample::Position);
    ASSERT_NE(fix, nullptr);
    EXPECT_NEAR(fix->latitude, 40.0 + 25.006 / 60.0, 1e-9);
    EXPECT_NEAR(playing.SampleAt(positionAt(1.5), TimedSample::Speed)->speed, 36.0, 0.01);
    const TimedSample* g = playing.SampleAt(positionAt(1.5), TimedSample::Accel);
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->accelY, -0.25);
    EXPECT_EQ(playing.ClockAt(1.5).dateTime,
              QDateTime(QDate(2024, 5, 1), QTime(12, 0, 1, 500), Qt::UTC).toLocalTime());
}

TEST_F(PlayingTelemetryTest, AnAddedTrackIsPlacedNudgedAndFoundAgainAtTheNextStart)
{
    write(path("drive.mp4"), "");
    write(path("drive.NMEA"), cameraNmea(true));
    write(path("logger.gpx"), loggerGpx());
    const auto latitudeAt = [](const PlayingTelemetry& p, double seconds) {
        const TimedSample* s = p.SampleAt(positionAt(seconds), TimedSample::Position);
        return s ? s->latitude : -1.0;
    };
    {
        PlayingTelemetry playing(storePath());
        playing.Start(path("drive.mp4"), kDuration);
        ASSERT_TRUE(waitFinal(playing));
        EXPECT_FALSE(playing.NudgeTrackOffset(1.0));  // nothing added yet
        int changes = 0;
        playing.SetChangedCallback([&] { ++changes; });
        // Placed by the camera's own clock: the logger's 12:00:01 is 1 s into the picture.
        ASSERT_EQ(playing.AddTrack(path("logger.gpx")), AddedTrackResult::Placed);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(playing.Remembered());
        EXPECT_EQ(playing.PositionTrack(), &playing.AddedTrack());
        EXPECT_DOUBLE_EQ(latitudeAt(playing, 1.2), 50.0001);
        // The camera keeps its speed and its G-sensor; the track only brings positions.
        EXPECT_NEAR(playing.SampleAt(positionAt(1.2), TimedSample::Speed)->speed, 36.0, 0.01);
        EXPECT_EQ(playing.Missing(), PlayingTelemetry::Lack::Nothing);

        // Later on the picture: the point of 12:00:01 now shows from 2 s.
        ASSERT_TRUE(playing.NudgeTrackOffset(1.0));
        EXPECT_DOUBLE_EQ(latitudeAt(playing, 1.2), 50.0);
        EXPECT_DOUBLE_EQ(latitudeAt(playing, 2.05), 50.0001);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(playing.NudgeTrackOffset(-0.1));
        EXPECT_DOUBLE_EQ(playing.TrackOffsetSeconds(), 0.7);  // tenths, no float dust
        EXPECT_DOUBLE_EQ(latitudeAt(playing, 1.75), 50.0001);
        EXPECT_DOUBLE_EQ(latitudeAt(playing, 1.65), 50.0);
        EXPECT_EQ(changes, 5);
    }

    // The file in the config folder names the recording, the track and the offset.
    QFile store(storePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), "0.7\t" + path("logger.gpx").toUtf8() + '\t' + path("drive.mp4").toUtf8() + '\n');

    // Another run finds the track and its offset with the recording's telemetry.
    PlayingTelemetry again(storePath());
    again.Start(path("drive.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(again));
    ASSERT_TRUE(again.HasAddedTrack());
    EXPECT_DOUBLE_EQ(again.TrackOffsetSeconds(), 0.7);
    EXPECT_DOUBLE_EQ(latitudeAt(again, 1.75), 50.0001);
    ASSERT_TRUE(again.NudgeTrackOffset(0.1));
    EXPECT_DOUBLE_EQ(again.TrackOffsetSeconds(), 0.8);

    // A recording without a choice of its own starts without a track.
    write(path("other.mp4"), "");
    again.Start(path("other.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(again));
    EXPECT_FALSE(again.HasAddedTrack());
    EXPECT_DOUBLE_EQ(again.TrackOffsetSeconds(), 0.0);
}

TEST_F(PlayingTelemetryTest, AClickOnTheRouteSeeksToTheFirstPositionShowingItsSample)
{
    write(path("drive.mp4"), "");
    write(path("drive.NMEA"), cameraNmea(false));
    write(path("logger.gpx"), loggerGpx());
    PlayingTelemetry playing(storePath());
    playing.Start(path("drive.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(playing));
    // The camera's fixes, then the added track's four points (the last at the very end).
    for (const bool added : {false, true}) {
        SCOPED_TRACE(added ? "added track" : "camera");
        if (added)
            ASSERT_EQ(playing.AddTrack(path("logger.gpx")), AddedTrackResult::Placed);
        const TimedTrack* track = playing.PositionTrack();
        ASSERT_NE(track, nullptr);
        ASSERT_GE(track->size(), 3u);
        for (int i = 0; i < static_cast<int>(track->size()); ++i) {
            const int k = playing.FirstPositionShowing(i);
            ASSERT_GE(k, 0) << i;
            EXPECT_EQ(playing.PositionIndexAt(k), i) << "at " << k;
            if (k > 0) {
                EXPECT_LT(playing.PositionIndexAt(k - 1), i) << "at " << k - 1;
            }
        }
        EXPECT_EQ(playing.FirstPositionShowing(-1), -1);
        EXPECT_EQ(playing.FirstPositionShowing(static_cast<int>(track->size())), -1);
    }
    playing.Start(path("none.mp4"), kDuration);
    EXPECT_EQ(playing.FirstPositionShowing(0), -1);
}

TEST_F(PlayingTelemetryTest, ATrackWithoutTimesOrAPlaceInTimeIsRefused)
{
    write(path("logger.gpx"), loggerGpx());
    write(path("notes.txt"), "not a track\n");
    write(path("plain.mp4"), "");  // no telemetry, no date in its name, no creation time
    write(path("dated.mp4"), datedRecording());
    PlayingTelemetry playing(storePath());
    EXPECT_EQ(playing.AddTrack(path("logger.gpx")), AddedTrackResult::NoStart);  // nothing plays

    playing.Start(path("plain.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(playing));
    EXPECT_FALSE(playing.ClockAt(1.0).dateTime.isValid());
    EXPECT_EQ(playing.AddTrack(path("notes.txt")), AddedTrackResult::Unreadable);
    EXPECT_EQ(playing.AddTrack(path("logger.gpx")), AddedTrackResult::NoStart);
    EXPECT_FALSE(playing.HasAddedTrack());
    EXPECT_FALSE(QFile::exists(storePath()));

    // Placed by the container's creation time, which is also the clock of a
    // recording without telemetry; once moved, the track's UTC is the clock.
    playing.Start(path("dated.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(playing));
    EXPECT_EQ(playing.Missing(), PlayingTelemetry::Lack::Telemetry);
    const QDateTime created(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(playing.ClockAt(1.0).dateTime, created.addMSecs(1000).toLocalTime());
    ASSERT_EQ(playing.AddTrack(path("logger.gpx")), AddedTrackResult::Placed);
    EXPECT_EQ(playing.Missing(), PlayingTelemetry::Lack::GSensor);
    ASSERT_TRUE(playing.NudgeTrackOffset(0.5));
    EXPECT_EQ(playing.ClockAt(2.5).dateTime, created.addMSecs(2000).toLocalTime());
    // Without a speed of the camera's, the track's own (from its points' distances).
    const TimedSample* speed = playing.SampleAt(positionAt(2.5), TimedSample::Speed);
    ASSERT_NE(speed, nullptr);
    EXPECT_TRUE(speed >= &playing.AddedTrack().samples().front() && speed <= &playing.AddedTrack().samples().back());
}

}  // namespace

// exiftool, asked for telemetry our readers do not know, that gives no answer in time: the strip
// says so rather than a plain "no telemetry".
TEST_F(PlayingTelemetryTest, AnExiftoolThatGivesNoAnswerInTimeIsSaid)
{
    // An MP4 whose "gps " index names a block that is not one.
    const QByteArray index = be32(0) + be32(1) + be32(24) + be32(64);
    write(path("odd.mp4"), box("ftyp", "isom") + box("moov", box("mvhd", QByteArray(100, '\0')) + box("gps ", index))
                               + box("free", QByteArray(56, 'x')));
    write(path("sleepy-exiftool"), "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(path("sleepy-exiftool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(path("answering-exiftool"), "#!/bin/sh\necho '[]'\n");
    QFile::setPermissions(path("answering-exiftool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PlayingTelemetry playing(storePath());
    playing.SetExiftool(path("sleepy-exiftool"), 300);
    playing.Start(path("odd.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(playing));
    EXPECT_EQ(playing.Missing(), PlayingTelemetry::Lack::ExiftoolTimedOut);
    // One that answers, with nothing: no telemetry, said plainly.
    playing.SetExiftool(path("answering-exiftool"), 5000);
    playing.Start(path("odd.mp4"), kDuration);
    ASSERT_TRUE(waitFinal(playing));
    EXPECT_EQ(playing.Missing(), PlayingTelemetry::Lack::Telemetry);
}
