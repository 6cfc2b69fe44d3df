// A GPS track the user added, merged with the recording's own telemetry as the player shows the
// two: positions from the track, speed from the camera when it logs one, G values and events from
// the camera, the camera's clock before the track's UTC; and the clip's files: the camera's log
// kept, the route files made of the merged samples.

#include "addedtrackcliptelemetry.h"
#include "timedcliptelemetry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr std::int64_t kStartUtcMs = 1714564800000LL;  // 2024-05-01T12:00:00Z

TimedSample sample(double seconds, std::uint8_t fields)
{
    TimedSample s;
    s.seconds = seconds;
    s.fields = fields;
    return s;
}

// The camera: G values and speed ten times a second, a position of its own (wrong, far away)
// once a second, no clock.
TimedTrack cameraTrack(bool withSpeed, bool withPosition)
{
    TimedTrack track;
    track.source = TelemetrySource::Gpmf;
    for (int i = 0; i <= 100; ++i) {
        TimedSample s = sample(i / 10.0, TimedSample::Accel | (withSpeed ? TimedSample::Speed : 0));
        s.accelX = i / 100.0;
        s.accelZ = 1.0;
        s.speed = 30.0;
        if (withPosition && i % 10 == 0) {
            s.fields |= TimedSample::Position;
            s.latitude = -33.0;
            s.longitude = 151.0;
        }
        track.add(s);
    }
    return track;
}

// The added track: a fix a second from 2 s on, moving north, at 50 km/h, with its UTC.
TimedTrack addedTrack()
{
    TimedTrack track;
    track.source = TelemetrySource::Gpx;
    for (int i = 2; i <= 8; ++i) {
        TimedSample s = sample(i, TimedSample::Position | TimedSample::Speed | TimedSample::Utc);
        s.latitude = 48.0 + i * 0.001;
        s.longitude = 2.0;
        s.speed = 50.0;
        s.utcMs = kStartUtcMs + i * 1000;
        track.add(s);
    }
    return track;
}

const ClipSample& at(const std::vector<ClipSample>& samples, double seconds)
{
    for (const ClipSample& s : samples)
        if (std::fabs(s.seconds - seconds) < 1e-9)
            return s;
    static const ClipSample kNone;
    ADD_FAILURE() << "no sample at " << seconds << " s";
    return kNone;
}

struct Case {
    const char* name;
    bool cameraSpeed;
    bool cameraPosition;
    double speedAt5;  // what the player's speed readout shows at 5 s
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", camera speed " << testing::PrintToString(c.cameraSpeed)
         << ", camera position " << testing::PrintToString(c.cameraPosition)
         << ", speed at5 " << testing::PrintToString(c.speedAt5);
}

class AddedTrackMerge : public testing::TestWithParam<Case> {};

TEST_P(AddedTrackMerge, ShowsWhatThePlayerShows)
{
    const Case& c = GetParam();
    const TimedClipTelemetry camera(cameraTrack(c.cameraSpeed, c.cameraPosition), {});
    const AddedTrackClipTelemetry merged(&camera, addedTrack(), "/tracks/drive.gpx");
    const std::vector<ClipSample> samples = merged.Samples(10.0);

    // Between the track's fixes the position is the last fix's, never the camera's own.
    const ClipSample& s = at(samples, 5.5);
    EXPECT_TRUE(s.hasFix);
    EXPECT_NEAR(s.latitude, 48.005, 1e-9);
    EXPECT_NEAR(s.longitude, 2.0, 1e-9);
    EXPECT_NEAR(s.x, 0.55, 1e-9);  // the camera's G at that moment
    EXPECT_NEAR(s.z, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(at(samples, 5.0).speedKmh, c.speedAt5);
    // The camera has no clock: the track's UTC, moved on to the moment.
    EXPECT_EQ(s.clock, "2024-05-01T12:00:05.500");
    EXPECT_TRUE(s.clockIsUtc);
    // The camera's samples all stay, and the track's fixes come between them.
    EXPECT_GE(samples.size(), 101u);
    for (const ClipSample& x : samples)
        EXPECT_FALSE(x.hasFix && x.latitude < 0) << "the camera's own position at " << x.seconds << " s";

    EXPECT_EQ(merged.SourceFiles(), QList<QByteArray>{"/tracks/drive.gpx"});
}

INSTANTIATE_TEST_SUITE_P(Cameras, AddedTrackMerge,
                         testing::Values(Case{"GValuesOnly", false, false, 50.0},
                                         Case{"WithSpeed", true, false, 30.0},
                                         Case{"WithPositionsOfItsOwn", true, true, 30.0}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(AddedTrackMerge, WithoutCameraTelemetryTheTrackIsTheTelemetry)
{
    const AddedTrackClipTelemetry merged(nullptr, addedTrack(), "/tracks/drive.gpx");
    const std::vector<ClipSample> samples = merged.Samples(10.0);
    ASSERT_EQ(samples.size(), 7u);
    EXPECT_NEAR(samples.front().latitude, 48.002, 1e-9);
    EXPECT_DOUBLE_EQ(samples.front().speedKmh, 50.0);
    EXPECT_TRUE(merged.Events(10.0, {}).empty());

    std::map<QByteArray, QByteArray> files;
    QList<QByteArray> names;
    std::string error;
    ASSERT_TRUE(merged.WriteSpan(3.0, 2.0, 10.0, "clip",
                                 [&](const QByteArray& name, const QByteArray& bytes, std::string*) {
                                     files[name] = bytes;
                                     return true;
                                 },
                                 &names, &error))
        << error;
    EXPECT_EQ(names, (QList<QByteArray>{"clip.gpx", "clip.csv"}));
    // Timed from the clip's first frame: the fixes at 3, 4 and 5 s.
    EXPECT_EQ(files["clip.csv"].toStdString(),
              "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n"
              "0.000,48.0030000,2.0000000,50.00,,,,2024-05-01T12:00:03Z,gpx\n"
              "1.000,48.0040000,2.0000000,50.00,,,,2024-05-01T12:00:04Z,gpx\n"
              "2.000,48.0050000,2.0000000,50.00,,,,2024-05-01T12:00:05Z,gpx\n");
    EXPECT_EQ(files["clip.gpx"].count("<trkpt "), 3);
}

// A camera's log: spread over the recording, no timed track, its own clock and its own file.
class LogLike : public ClipTelemetry {
public:
    QList<QByteArray> SourceFiles() const override { return {"/card/REC0001.LOG"}; }
    std::vector<ClipSample> Samples(double) const override
    {
        std::vector<ClipSample> out;
        for (int i = 0; i < 10; ++i) {
            ClipSample s;
            s.seconds = i + 0.5;
            s.y = 0.25;
            s.speedKmh = 42.0;
            s.hasFix = true;
            s.latitude = -33.0;
            s.longitude = 151.0;
            s.clock = "2024-05-01T14:00:0" + std::to_string(i);
            out.push_back(s);
        }
        return out;
    }
    std::vector<ClipEvent> Events(double, const GSensorLimits&) const override { return {{4.5, 4.0, 'Y', 1.5}}; }
    bool WriteSpan(double, double, double, const QByteArray& baseName, const ClipFileWriter& write,
                   QList<QByteArray>* names, std::string* error) const override
    {
        for (const char* suffix : {".LOG", ".gpx", ".csv"}) {
            if (!write(baseName + suffix, QByteArray("log's ") + suffix, error))
                return false;
            names->append(baseName + suffix);
        }
        return true;
    }
};

TEST(AddedTrackMerge, ACameraLogKeepsItsClockEventsAndFile)
{
    const LogLike log;
    const AddedTrackClipTelemetry merged(&log, addedTrack(), "/tracks/drive.gpx");
    const std::vector<ClipSample> samples = merged.Samples(10.0);
    const ClipSample& s = at(samples, 4.5);
    EXPECT_NEAR(s.latitude, 48.004, 1e-9);
    EXPECT_DOUBLE_EQ(s.speedKmh, 42.0);
    EXPECT_DOUBLE_EQ(s.y, 0.25);
    EXPECT_EQ(s.clock, "2024-05-01T14:00:04");
    EXPECT_FALSE(s.clockIsUtc);
    // A fix of the track between two passes shows the clock of the pass before it.
    EXPECT_EQ(at(samples, 5.0).clock, "2024-05-01T14:00:04");
    ASSERT_EQ(merged.Events(10.0, {}).size(), 1u);
    EXPECT_EQ(merged.SourceFiles(), (QList<QByteArray>{"/card/REC0001.LOG", "/tracks/drive.gpx"}));

    std::map<QByteArray, QByteArray> files;
    QList<QByteArray> names;
    std::string error;
    ASSERT_TRUE(merged.WriteSpan(2.0, 4.0, 10.0, "clip",
                                 [&](const QByteArray& name, const QByteArray& bytes, std::string*) {
                                     files[name] = bytes;
                                     return true;
                                 },
                                 &names, &error))
        << error;
    EXPECT_EQ(names, (QList<QByteArray>{"clip.LOG", "clip.gpx", "clip.csv"}));
    EXPECT_EQ(files["clip.LOG"], "log's .LOG");
    EXPECT_NE(files["clip.gpx"], "log's .gpx");
    EXPECT_EQ(files["clip.gpx"].count("<trkpt "), 5);  // 2..6 s
    EXPECT_NE(files["clip.csv"].indexOf("0.000,48.0020000,2.0000000,"), -1) << files["clip.csv"].toStdString();
}

}  // namespace

// The sidecar a clip's telemetry came from is listed as its source: a drone subtitle file, a
// DDPAI ".gpx" of sentences; a real GPX kept beside a recording with its own sidecar is not.
TEST(TimedClipTelemetry, ListsTheSubtitleOrSentenceSidecarItWasReadFrom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("DJI_0001.MP4", "");
    write("DJI_0001.SRT", "1\n00:00:00,000 --> 00:00:01,000\n[latitude: 41.424724] [longitude: 2.234156]\n\n"
                          "2\n00:00:01,000 --> 00:00:02,000\n[latitude: 41.424800] [longitude: 2.234200]\n");
    write("20240501120000_0060.mp4", "");
    write("20240501120000_0060.gpx", "$GPSCAMTIME 20240501120000\r\n"
                                     "$GNRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A*64\r\n");
    write("FILE240501-120000F.MP4", "");
    write("FILE240501-120000F.NMEA", "$GNRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A*64\r\n");
    write("FILE240501-120000F.gpx", "<?xml version=\"1.0\"?><gpx version=\"1.1\"></gpx>\n");
    // The same sentences in a folder whose name is no UTF-8, written by its bytes.
    const QByteArray odd = QFile::encodeName(dir.path()) + "/caf\xff";
    ASSERT_TRUE(std::filesystem::create_directory(odd.toStdString()));
    std::ofstream(odd.toStdString() + "/20240501120000_0060.mp4");
    std::ofstream(odd.toStdString() + "/20240501120000_0060.gpx")
        << "$GPSCAMTIME 20240501120000\r\n$GNRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A*64\r\n";
    const struct {
        const char* video;
        const char* sidecar;
    } cases[] = {{"DJI_0001.MP4", "DJI_0001.SRT"},
                 {"20240501120000_0060.mp4", "20240501120000_0060.gpx"},
                 {"FILE240501-120000F.MP4", "FILE240501-120000F.NMEA"}};
    for (const auto& c : cases) {
        const auto clip = TimedClipTelemetry::Open(QFile::encodeName(dir.filePath(c.video)), [] { return false; }, nullptr);
        ASSERT_NE(clip, nullptr) << c.video;
        EXPECT_EQ(clip->SourceFiles(), QList<QByteArray>{QFile::encodeName(dir.filePath(c.sidecar))}) << c.video;
    }
    const auto clip = TimedClipTelemetry::Open(odd + "/20240501120000_0060.mp4", [] { return false; }, nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->SourceFiles(), QList<QByteArray>{odd + "/20240501120000_0060.gpx"});
}
