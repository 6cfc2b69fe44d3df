// The timed track every reader fills, the camera log's place in it (its
// counts and the strip's arithmetic unchanged), the samples CSV, the box walk
// on damaged files, and where an added GPS track and its offset go.

#include "bytesource.h"
#include "casename.h"
#include "externaltrack.h"
#include "gpxreader.h"
#include "logtrack.h"
#include "mp4file.h"
#include "recordingtelemetry.h"
#include "sidecarfile.h"
#include "telemetrystrip.h"
#include "timedevents.h"
#include "trackexport.h"
#include "trackoffsetstore.h"
#include "utctime.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <iomanip>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Checks the timed track that every telemetry reader fills: the lookup of the latest sample
// carrying a field, its sample bound, the camera log's conversion and CSV export, event detection
// against the g-sensor limits, the MP4 box walk on damaged and sparse files, and the placement,
// naming, storage and reading of an added GPS track. The helper below writes one value into both
// accelX and latitude, so a lookup by either field shows which sample it picked. Each test builds
// its own tracks; the test that changes XDG_CONFIG_HOME and HOME puts them back at its end.
TimedSample at(double seconds, std::uint8_t fields, double value = 0)
{
    TimedSample s;
    s.seconds = seconds;
    s.fields = fields;
    s.accelX = value;
    s.latitude = value;
    return s;
}

}  // namespace

TEST(TimedTrack, TheSampleAtATimeIsTheLastOneCarryingTheValue)
{
    TimedTrack track;
    // Position samples sit at indices 0 and 2 and accelerometer samples at 1 and 3, so each
    // field's lookup has to skip the samples of the other field.
    track.add(at(0.0, TimedSample::Position, 1));
    track.add(at(0.5, TimedSample::Accel, 2));
    track.add(at(1.0, TimedSample::Position, 3));
    track.add(at(1.5, TimedSample::Accel, 4));
    struct Case {
        double seconds;
        TimedSample::Field field;
        int expected;
    } cases[] = {
        {-1.0, TimedSample::Position, 0}, {0.0, TimedSample::Position, 0}, {0.9, TimedSample::Position, 0},
        {1.0, TimedSample::Position, 2},  {99, TimedSample::Position, 2},  {0.2, TimedSample::Accel, 1},
        {1.49, TimedSample::Accel, 1},    {1.5, TimedSample::Accel, 3},    {1.0, TimedSample::Utc, -1},
    };
    // At 1.49 s the last Accel sample at or before that time is index 1 (0.5 s), and at 1.5 s it
    // becomes index 3. Times before a field's first carrier, such as -1 s for Position or 0.2 s
    // for Accel, still give that first carrier. A field that no sample carries gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(track.indexAt(c.seconds, c.field), c.expected) << c.seconds << " field " << int(c.field);
    // Positions on a 20 s recording: 500 is 10 s, past every sample.
    EXPECT_EQ(TrackSampleAtPosition(track, 0, 20.0, TimedSample::Accel), 1);
    EXPECT_EQ(TrackSampleAtPosition(track, 500, 20.0, TimedSample::Accel), 3);
    // Without a duration, the track's own span: 500 is 0.75 s.
    EXPECT_EQ(TrackSampleAtPosition(track, 500, 0.0, TimedSample::Position), 0);
    // An empty track has nothing to pick, so the result is -1 at any position.
    EXPECT_EQ(TrackSampleAtPosition(TimedTrack(), 500, 20.0, TimedSample::Accel), -1);
}

TEST(TimedTrack, HoldsNoMoreThanItsBound)
{
    TimedTrack track;
    // The track is filled exactly to kMaxSamples, and every add up to the bound reports success.
    for (std::size_t i = 0; i < TimedTrack::kMaxSamples; ++i)
        ASSERT_TRUE(track.add(at(static_cast<double>(i), TimedSample::Accel)));
    // One more add is refused rather than replacing a stored sample, and the track records that it
    // was cut.
    EXPECT_FALSE(track.add(at(0, TimedSample::Accel)));
    EXPECT_TRUE(track.truncated());
    EXPECT_EQ(track.size(), TimedTrack::kMaxSamples);
}

TEST(LogTrack, KeepsEveryCountedPassSoTheStripPicksTheSameSample)
{
    const char log[] =
        "A 2024-05-01 12:00:00.000 GSENSOR=+0.100,-0.200,+0.980 GPS LAT:N 40 25.0000 W 3 42.0000 30.0 OK\r\n"
        "A 2024-05-01 12:00:00.100 GSENSOR=+1.500,-0.200,+0.980 GPS LAT:N 0 0.0000 E 0 0.0000 31.0 OK\r\n";
    auto parsed = std::make_unique<TelemetryTrack>();
    ClearTelemetryTrack(*parsed);
    TelemetryParseReport report;
    ASSERT_EQ(ParseTelemetryLog(log, sizeof log - 1, *parsed, &report), 3);  // two records and the empty pass
    TimedTrack track;
    // Converting with the recording's 20 s duration keeps all three passes, including the empty
    // one, so the track's count matches the count the strip divides its position range by.
    TimedTrackFromLog(*parsed, report, 20.0, track);
    ASSERT_EQ(track.size(), 3u);
    EXPECT_TRUE(track.positional);
    EXPECT_EQ(track.logSampleCount, 3);
    // At every strip position the track's pick must equal SampleIndex over three samples, so the
    // camera log behaves on the strip exactly as the strip's own arithmetic does.
    for (int k : {0, 1, 333, 500, 667, 1000})
        EXPECT_EQ(TrackSampleAtPosition(track, k, 20.0, TimedSample::Accel), SampleIndex(k, 3)) << k;
    EXPECT_TRUE(track.samples()[0].has(TimedSample::Position));
    EXPECT_FALSE(track.samples()[1].has(TimedSample::Position));  // 0/0: no fix
    EXPECT_FALSE(track.samples()[2].has(TimedSample::Complete));  // the empty pass

    // Latitude N 40 25.0000 becomes 40 + 25/60 = 40.4166667, and W 3 42.0000 becomes -3.7. With 1
    // as the second argument the stored speed is scaled by about 1.609, so 30 becomes 48.28 and 31
    // becomes 49.89. The sample without a fix leaves latitude and longitude blank, the empty pass
    // gets no row, and utc stays blank because the log has no UTC field.
    const std::string csv = FormatSamplesCsv(track, 1);
    EXPECT_EQ(csv,
              "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n"
              "0.000,40.4166667,-3.7000000,48.28,0.1000,-0.2000,0.9800,,log\n"
              "13.340,,,49.89,1.5000,-0.2000,0.9800,,log\n");
    // With 0 the speed is written as stored, 30.00.
    EXPECT_NE(FormatSamplesCsv(track, 0).find(",30.00,"), std::string::npos);
}

TEST(TimedEvents, RunsOverTheLimitMergeWithinASecond)
{
    TimedTrack track;
    for (int i = 0; i < 50; ++i) {
        double g = 0.1;
        if (i == 10 || i == 15 || i == 40)  // 10 and 15 half a second apart, 40 far after
            g = -1.6 + (i == 15 ? -0.2 : 0);
        TimedSample s = at(i * 0.1, TimedSample::Accel);
        s.accelY = g;
        track.add(s);
        track.add(at(i * 0.1 + 0.05, TimedSample::Position));  // no accelerometer: never an event
    }
    const auto events = DetectTimedEvents(track, GSensorLimits{});
    // Indices count every sample, so accelerometer sample i sits at track index 2i. The spikes at
    // 1.0 s and 1.5 s (indices 20 and 30) merge into one event that peaks at the deeper -1.8 g at
    // index 30. The spike at 4.0 s (index 80) is an event of its own.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].axis, GSensorAxis::Y);
    EXPECT_EQ(events[0].startSample, 20);
    EXPECT_EQ(events[0].peakSample, 30);
    EXPECT_DOUBLE_EQ(events[0].peakG, -1.8);
    EXPECT_EQ(events[1].startSample, 80);
}

TEST(TimedEvents, SamplesOverTheLimitInARowAreOneEventHoweverFarApart)
{
    // A GPS block a second: a two-second brake is two samples in a row, and
    // one more brake after a sample under the limit is another event.
    TimedTrack track;
    const double g[] = {0.1, -1.4, -1.5, 0.1, -1.3, 0.1, 0.1, -1.2, -1.2, -1.2};
    for (int i = 0; i < 10; ++i) {
        TimedSample s = at(i, TimedSample::Accel);
        s.accelY = g[i];
        // Gravity is put on Z here, so the Y values are judged against the 1 g limit across.
        s.accelZ = 1.0;
        track.add(s);
    }
    const auto events = DetectTimedEvents(track, GSensorLimits{});
    // The runs over 1 g are indices 1–2, 4 and 7–9. The first run peaks at index 2, where -1.5 g
    // has the larger magnitude.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].startSample, 1);
    EXPECT_EQ(events[0].endSample, 2);
    EXPECT_EQ(events[0].peakSample, 2);
    EXPECT_EQ(events[1].startSample, 4);
    EXPECT_EQ(events[2].startSample, 7);
    EXPECT_EQ(events[2].endSample, 9);
}

TEST(TimedEvents, TheVerticalLimitGoesWithGravityWhereverTheCameraLies)
{
    // A camera at rest with one 2.4 g knock on the gravity axis and one 1.5 g
    // swerve on another, mounted three ways.
    const struct {
        const char* name;
        int gravity;  // axis of the 1 g at rest
        // -1 where the axis reads -1 g at rest.
        double sign;
    } mounts[] = {{"dash camera, Z up", 2, 1.0}, {"on its side, X down", 0, 1.0}, {"upright, Y up", 1, -1.0}};
    for (const auto& m : mounts) {
        // The swerve goes on X unless gravity lies on X; in that case it goes on Y.
        const int other = m.gravity == 0 ? 1 : 0;
        TimedTrack track;
        for (int i = 0; i < 100; ++i) {
            double g[3] = {0.02, -0.03, 0.01};
            g[m.gravity] = m.sign * (1.0 + 0.1 * std::sin(i * 0.7));  // bumps of the road: never an event
            if (i == 30)
                g[m.gravity] = m.sign * 2.4;
            if (i == 70)
                g[other] = 1.5;
            TimedSample s = at(i * 0.1, TimedSample::Accel);
            s.accelX = g[0];
            s.accelY = g[1];
            s.accelZ = g[2];
            track.add(s);
        }
        const auto events = DetectTimedEvents(track, GSensorLimits{});
        // The road bumps reach 1.1 g on the gravity axis. That is under the 2 g limit there but
        // over the 1 g limit across, so the detector has to know which axis carries gravity to
        // report only the 2.4 g knock and the 1.5 g swerve.
        ASSERT_EQ(events.size(), 2u) << m.name;
        EXPECT_EQ(static_cast<int>(events[0].axis), m.gravity) << m.name;
        EXPECT_EQ(events[0].peakSample, 30) << m.name;
        EXPECT_EQ(static_cast<int>(events[1].axis), other) << m.name;
        EXPECT_EQ(events[1].peakSample, 70) << m.name;
    }
}

namespace {

// One knock on one axis of a camera at rest, exactly on that axis's limit or
// the least step beyond it (either sign): on the limit is no event, beyond it
// is one. The default limits are 1 g across and 2 g on the gravity axis.
struct LimitCase {
    const char* mount;
    int gravity;  // axis of the 1 g at rest
    int axis;     // axis of the knock
    // The knock in g: exactly ± the limit, or the next double beyond it, away from zero.
    double value;
    // The number of events expected: 0 on the limit, 1 beyond it.
    std::size_t events;
};

// GoogleTest finds this overload to print a case in failure messages. With 17 significant digits,
// the limit and the step beyond it print differently.
void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.mount << ", " << "XYZ"[c.axis] << " = " << std::setprecision(17) << c.value << " g";
}

// Builds 36 cases: three mounts, three axes, and four values per axis (plus and minus the limit,
// expected quiet, and the next double beyond each, expected to be one event).
std::vector<LimitCase> limitCases()
{
    const struct {
        const char* name;
        int gravity;
    } mounts[] = {{"Z up", 2}, {"X down", 0}, {"Y up", 1}};
    std::vector<LimitCase> cases;
    for (const auto& m : mounts) {
        for (int axis = 0; axis < 3; ++axis) {
            // The gravity axis takes the z limit and the other two axes take the x limit, whatever
            // the mount.
            const double limit = axis == m.gravity ? GSensorLimits{}.z : GSensorLimits{}.x;
            const double inf = std::numeric_limits<double>::infinity();
            cases.push_back({m.name, m.gravity, axis, limit, 0});
            cases.push_back({m.name, m.gravity, axis, -limit, 0});
            // For a 1 g limit this is 1 + 2^-52, the smallest double above it.
            cases.push_back({m.name, m.gravity, axis, std::nextafter(limit, inf), 1});
            cases.push_back({m.name, m.gravity, axis, std::nextafter(-limit, -inf), 1});
        }
    }
    return cases;
}

class TimedEventLimit : public testing::TestWithParam<LimitCase> {};

}  // namespace

TEST_P(TimedEventLimit, AValueOnTheLimitIsNoEventAndTheLeastStepBeyondIsOne)
{
    const LimitCase& c = GetParam();
    TimedTrack track;
    for (int i = 0; i < 40; ++i) {
        double g[3] = {0.02, -0.03, 0.01};
        // Gravity reads -1 g on Y, the upright mount, and +1 g on the other mounts, as in
        // limitCases.
        g[c.gravity] = c.gravity == 1 ? -1.0 : 1.0;
        if (i == 20)
            g[c.axis] = c.value;
        TimedSample s = at(i * 0.1, TimedSample::Accel);
        s.accelX = g[0];
        s.accelY = g[1];
        s.accelZ = g[2];
        track.add(s);
    }
    const auto events = DetectTimedEvents(track, GSensorLimits{});
    ASSERT_EQ(events.size(), c.events) << "saw " << events.size() << " events for " << testing::PrintToString(c);
    if (c.events == 1) {
        EXPECT_EQ(static_cast<int>(events[0].axis), c.axis);
        EXPECT_EQ(events[0].peakSample, 20);
        // Exact equality: the reported peak must be the raw value of the knocked sample.
        EXPECT_EQ(events[0].peakG, c.value);
    }
}

// Names such as Z_up_X_minus_on_the_limit. The value itself is left out, since %g writes the limit
// and the step beyond it alike and the names would clash.
INSTANTIATE_TEST_SUITE_P(Table, TimedEventLimit, testing::ValuesIn(limitCases()), [](const auto& info) {
    const LimitCase& c = info.param;
    const bool beyond = c.events == 1;
    return TestSupport::CaseNameOf(c.mount, std::string(1, "XYZ"[c.axis]), c.value < 0 ? "minus" : "plus",
                                   beyond ? "beyond the limit" : "on the limit");
});

TEST(Mp4File, DamagedFilesGiveFewerBoxesNeverAReadPastTheEnd)
{
    // A box is a 4-byte big-endian size that counts the 8-byte header, then the type, then the
    // payload; a 100-byte mvhd payload gives size 108.
    auto box = [](const char* type, const std::string& payload) {
        const std::uint32_t size = static_cast<std::uint32_t>(payload.size() + 8);
        return std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} + type + payload;
    };
    const std::string movie = box("moov", box("mvhd", std::string(100, '\0')));
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
        std::size_t boxes;
    } cases[] = {
        {"whole", box("ftyp", "isom") + box("mdat", "xxxx") + movie, true, 3},
        {"size past the end", box("ftyp", "isom") + movie + std::string("\x7f\xff\xff\xff" "free", 8), true, 2},
        {"truncated movie", box("ftyp", "isom") + movie.substr(0, 40), false, 1},
        {"size smaller than a header", box("ftyp", "isom") + std::string("\0\0\0\4moov", 8) + movie, false, 1},
        {"not an MP4", "RIFF....AVI LIST", false, 0},
        {"empty", "", false, 0},
        {"64-bit size", box("ftyp", "isom") + std::string("\0\0\0\1mdat\0\0\0\0\0\0\0\x14" "abcd", 20) + movie, true, 3},
        {"size 0: to the end", box("ftyp", "isom") + movie + std::string("\0\0\0\0mdat", 8), true, 3},
    };
    // The cases expect the walk to stop at the first box whose size is under 8 or runs past the
    // end, keeping the boxes before it. The file opens only when a whole moov came before that
    // point. A size of 1 reads a 64-bit size after the type (here 20: a 16-byte header plus
    // "abcd"), and a size of 0 runs to the end of the file.
    for (const Case& c : cases) {
        MemoryByteSource source(c.bytes);
        Mp4File file;
        EXPECT_EQ(file.open(source), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(file.topLevel().size(), c.boxes) << c.name;
        }
    }
}

TEST(Mp4File, ASparseFourGigabyteFileIsWalkedByItsHeadersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("big.mp4").toStdString();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // 4 GiB plus the mdat's own 16-byte header, so the size fits only the 64-bit form and the
    // payload is exactly 4 GiB.
    const std::uint64_t mdatSize = (4ULL << 30) + 16;
    std::string head = std::string("\0\0\0\x10" "ftypisom\0\0\0\0", 16) + std::string("\0\0\0\1mdat", 8);
    for (int i = 7; i >= 0; --i)
        head.push_back(static_cast<char>((mdatSize >> (8 * i)) & 0xff));
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const std::string movie = std::string("\0\0\0\x10moov\0\0\0\x08" "free", 16);
    // Writing the moov at offset 16 + mdatSize leaves the range before it unwritten, so the test
    // needs no 4 GiB of data on disk.
    ASSERT_EQ(::pwrite(fd, movie.data(), movie.size(), static_cast<off_t>(16 + mdatSize)), 16);
    ::close(fd);

    FileByteSource source;
    ASSERT_TRUE(source.open(path.c_str()));
    Mp4File file;
    ASSERT_TRUE(file.open(source));
    ASSERT_EQ(file.topLevel().size(), 3u);
    EXPECT_EQ(file.topLevel()[1].size, mdatSize);
    // Fewer than 1 KiB read shows that the walker seeks over the mdat payload and only reads the
    // box headers.
    EXPECT_LT(source.bytesRead(), 1024u);
}

TEST(ExternalTrack, PlacedByItsUtcAgainstTheRecordingsStartAndTheOffset)
{
    TimedTrack track;
    for (int i = 0; i < 3; ++i) {
        TimedSample s = at(i, TimedSample::Position | TimedSample::Utc);
        s.utcMs = 1714564800000LL + 1000LL * i;
        track.add(s);
    }
    // The recording starts 1 s after the first fix, and the offset is 0.5 s. Sample 0 therefore
    // lands at -1 + 0.5 = -0.5 s, and sample 2 at +1 + 0.5 = 1.5 s.
    ExternalTrack::Place(track, 1714564801000LL, 0.5);
    EXPECT_DOUBLE_EQ(track.samples()[0].seconds, -0.5);
    EXPECT_DOUBLE_EQ(track.samples()[2].seconds, 1.5);

    struct Case {
        const char* name;
        const char* expected;  // nullptr: no date in it
    } cases[] = {
        {"20240501_120000_NF.mp4", "2024-05-01T12:00:00Z"},
        {"2024_0501_120000_0001F.MP4", "2024-05-01T12:00:00Z"},
        {"2024-05-01_12-00-00-front.mp4", "2024-05-01T12:00:00Z"},
        {"FILE240501-120000F.MP4", "2024-05-01T12:00:00Z"},
        {"REC0001.asf", nullptr},
        {"20241301_120000.mp4", nullptr},
    };
    // Each dated naming pattern gives the same instant. A name without a date gives none, and so
    // does 20241301, whose month 13 is no date.
    for (const Case& c : cases) {
        const auto wall = ExternalTrack::NameDateTime(QString::fromLatin1(c.name));
        if (!c.expected)
            EXPECT_FALSE(wall) << c.name;
        else
            EXPECT_EQ(wall ? FormatUtcIso(*wall) : std::string(), c.expected) << c.name;
    }
}

TEST(TrackOffsetStore, RemembersPerRecordingAndSurvivesOddNames)
{
    QTemporaryDir dir;
    // The config subfolder does not exist yet, so remember has to create it for the writes to
    // succeed.
    const QString file = dir.filePath("config/kestrelview/tracks.tsv");
    TrackOffsetStore store(file);
    // The path contains a tab and a newline, the separators of a line-based tab-separated file,
    // yet it must be found again by a fresh store.
    const QString odd = QStringLiteral("/card/with\ttab\nand line/REC.mp4");
    EXPECT_FALSE(store.find(odd));
    ASSERT_TRUE(store.remember(odd, {QStringLiteral("/home/me/ride.gpx"), -2.5}));
    ASSERT_TRUE(store.remember(QStringLiteral("/card/B.mp4"), {QStringLiteral("/x.gpx"), 0.1}));
    // Remembering the same recording again replaces its entry, so the reload finds 3.0, not -2.5.
    ASSERT_TRUE(store.remember(odd, {QStringLiteral("/home/me/ride.gpx"), 3.0}));
    // A second store on the same file sees only what the first one wrote to it.
    TrackOffsetStore again(file);
    const auto found = again.find(odd);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->trackPath, QStringLiteral("/home/me/ride.gpx"));
    EXPECT_DOUBLE_EQ(found->offsetSeconds, 3.0);
    EXPECT_TRUE(again.forget(odd));
    EXPECT_FALSE(again.find(odd));
    EXPECT_TRUE(again.find(QStringLiteral("/card/B.mp4")));
}

TEST(TrackOffsetStore, UserFileLivesInTheConfigFolder)
{
    // The real values are saved so the end of the test can restore them for the tests that follow.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray home = qgetenv("HOME");
    const struct {
        const char* configHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg/", "/home/me", "/cfg/kestrelview/gps-tracks.txt"},
        {"", "/home/me", "/home/me/.config/kestrelview/gps-tracks.txt"},
        {"relative/cfg", "/home/me", "/home/me/.config/kestrelview/gps-tracks.txt"},  // only an absolute one counts
        {"", "", ""},
    };
    // With neither variable usable, the expected path is empty.
    for (const auto& c : cases) {
        qputenv("XDG_CONFIG_HOME", c.configHome);
        qputenv("HOME", c.home);
        EXPECT_EQ(TrackOffsetStore::UserFilePath(), QString::fromUtf8(c.expected)) << c.configHome << " " << c.home;
    }
    qputenv("XDG_CONFIG_HOME", configHome);
    qputenv("HOME", home);
}

TEST(PlayingDateTime, FromTheSamplesUtcMovedOnOrTheLogsOwnClock)
{
    RecordingTelemetry timed;
    timed.durationSeconds = 10;
    TimedSample s = at(2.0, TimedSample::Position | TimedSample::Utc);
    s.utcMs = 1714564800000LL;  // 2024-05-01T12:00:00Z
    timed.track.add(s);
    // The sample at 2.0 s carries 12:00:00Z. Playing at 3.5 s is 1.5 s later, so the result is
    // 12:00:01.500, which is 1714564801500 ms.
    const PlayingClock clock = PlayingDateTime(timed, 3.5);
    ASSERT_TRUE(clock.dateTime.isValid());
    EXPECT_TRUE(clock.fromUtc);
    EXPECT_EQ(clock.dateTime.toMSecsSinceEpoch(), 1714564801500LL);
    // A recording with no samples has no clock to show.
    EXPECT_FALSE(PlayingDateTime(RecordingTelemetry(), 1.0).dateTime.isValid());

    RecordingTelemetry log;
    log.durationSeconds = 20;
    const std::string text =
        "A 2024-05-01 12:00:00.000 GSENSOR=+0.100,-0.200,+0.980 GPS LAT:N 40 25.0000 W 3 42.0000 30.0 OK\r\n"
        "A 2024-05-01 12:00:00.100 GSENSOR=+1.500,-0.200,+0.980 GPS LAT:N 0 0.0000 E 0 0.0000 31.0 OK\r\n";
    auto parsed = std::make_unique<TelemetryTrack>();
    ClearTelemetryTrack(*parsed);
    log.logText.bytes = text;
    // The pass starts go into logText, next to the bytes, so the playing clock can find the record
    // that belongs to a sample.
    ParseTelemetryLog(text.data(), text.size(), *parsed, &log.logReport, &log.logText.passStarts);
    TimedTrackFromLog(*parsed, log.logReport, 20.0, log.track);
    log.log = std::move(parsed);
    const PlayingClock camera = PlayingDateTime(log, 15.0);  // position 750: sample 1
    EXPECT_FALSE(camera.fromUtc);
    // The time is the log record's own 12:00:00.100, taken from the camera's clock and not from
    // any UTC field.
    EXPECT_EQ(camera.dateTime.toString(Qt::ISODateWithMs), QStringLiteral("2024-05-01T12:00:00.100"));
}

TEST(SliceTimedTrack, AClipsSamplesStartAtItsOwnZero)
{
    TimedTrack track;
    track.source = TelemetrySource::Gpmf;
    for (int i = 0; i <= 10; ++i)
        track.add(at(i, TimedSample::Accel, i));
    // Keeps the samples from 2.5 s through 6.0 s inclusive and shifts them by -2.5 s, so sample 3
    // moves to 0.5 s and sample 6 to 3.5 s, with the values unchanged.
    const TimedTrack clip = SliceTimedTrack(track, 2.5, 6.0);
    EXPECT_EQ(clip.source, TelemetrySource::Gpmf);
    ASSERT_EQ(clip.size(), 4u);  // 3, 4, 5, 6
    EXPECT_DOUBLE_EQ(clip.samples()[0].seconds, 0.5);
    EXPECT_DOUBLE_EQ(clip.samples()[0].accelX, 3.0);
    EXPECT_DOUBLE_EQ(clip.samples()[3].seconds, 3.5);
    // A window past the last sample gives an empty track.
    EXPECT_TRUE(SliceTimedTrack(track, 20, 30).empty());
}

TEST(ExternalTrack, WithoutCreationTimeOrDatedNameTheCamerasUtcPlacesIt)
{
    TimedTrack camera;
    TimedSample s = at(4.0, TimedSample::Utc);
    s.utcMs = 1714564804000LL;
    camera.add(s);
    // The name holds no date and no creation time is passed. The camera's UTC of 12:00:04 at 4.0 s
    // gives a start of 12:00:00.
    const auto start = ExternalTrack::RecordingStart(QStringLiteral("/nowhere/GX010001.MP4"), nullptr, &camera);
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, 1714564800000LL);
    // Without the camera's track nothing is left to place the recording by.
    EXPECT_FALSE(ExternalTrack::RecordingStart(QStringLiteral("/nowhere/GX010001.MP4"), nullptr));
}

TEST(ExternalTrack, ReadsGpxOrNmeaByContentWhateverTheName)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* content;
        bool taken;
        TelemetrySource source;
    } cases[] = {
        {"phone.txt", "$GPRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A\r\n"
                      "$GPRMC,120001.00,A,4025.0100,N,00342.0000,W,10.0,0.0,010524,,,A\r\n", true, TelemetrySource::Nmea},
        {"logger.xml", "<gpx version='1.1'><trk><trkseg><trkpt lat='40.4' lon='-3.7'><time>2024-05-01T12:00:00Z</time>"
                       "</trkpt></trkseg></trk></gpx>", true, TelemetrySource::Gpx},
        {"no-date.nmea", "$GPGGA,120000.00,4025.0000,N,00342.0000,W,1,08,0.9,650.0,M,50.0,M,,\r\n", false, TelemetrySource::None},
        {"notes.gpx", "just some text", false, TelemetrySource::None},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        TimedTrack track;
        // encodeName gives the path in the local file name encoding that the reader opens.
        EXPECT_EQ(ExternalTrack::Read(QFile::encodeName(path).toStdString(), track), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(track.source, c.source) << c.name;
            EXPECT_TRUE(track.has(TimedSample::Utc)) << c.name;
        }
    }
    TimedTrack none;
    EXPECT_FALSE(ExternalTrack::Read(dir.filePath("missing.gpx").toStdString(), none));
}

// A value no sensor gives is damage, whichever reader read it: it is dropped and counted, and
// the sample keeps what else it holds. A camera log keeps its passes as read.
TEST(TimedTrack, ValuesNoSensorGivesAreDroppedAndCountedAsDamage)
{
    const double nan = std::nan("");
    const struct {
        const char* name;
        double g, speedKmh, latitude, longitude;
        std::uint8_t kept;  // the fields the sample keeps; 0: none, so not kept at all
    } cases[] = {
        {"plausible", 1.5, 120, 40.4, -3.7, TimedSample::Accel | TimedSample::Speed | TimedSample::Position},
        {"at the limits", -16, 500, -90, 180, TimedSample::Accel | TimedSample::Speed | TimedSample::Position},
        {"G of 2^31 counts / 256", -8388608.0, 120, 40.4, -3.7, TimedSample::Speed | TimedSample::Position},
        {"G past 16 g", 16.5, 120, 40.4, -3.7, TimedSample::Speed | TimedSample::Position},
        {"G not a number", nan, 120, 40.4, -3.7, TimedSample::Speed | TimedSample::Position},
        {"speed past 500 km/h", 0.1, 501, 40.4, -3.7, TimedSample::Accel | TimedSample::Position},
        {"speed below zero", 0.1, -3, 40.4, -3.7, TimedSample::Accel | TimedSample::Position},
        {"latitude off the globe", 0.1, 120, 90.5, -3.7, TimedSample::Accel | TimedSample::Speed},
        {"longitude off the globe", 0.1, 120, 40.4, -181, TimedSample::Accel | TimedSample::Speed},
        {"nothing plausible", 1e9, 1e9, 1e9, 1e9, 0},
    };
    for (const auto& c : cases) {
        TimedSample s;
        s.seconds = 1;
        s.accelX = 0.1;
        s.accelY = c.g;
        s.accelZ = 1.0;
        s.speed = c.speedKmh;
        s.latitude = c.latitude;
        s.longitude = c.longitude;
        s.fields = TimedSample::Accel | TimedSample::Speed | TimedSample::Position;
        const bool damaged = c.kept != s.fields;
        TimedTrack track;
        EXPECT_TRUE(track.add(s)) << c.name;
        EXPECT_EQ(track.damagedSamples, damaged ? 1 : 0) << c.name;
        // When every field is dropped, add still returns true, but no sample is stored; the damage
        // is still counted.
        ASSERT_EQ(track.size(), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_EQ(track.samples()[0].fields, c.kept) << c.name;
        }
        // The camera's own log keeps its passes one for one, as the strip counts them.
        TimedTrack log;
        // A positional track takes the sample exactly as given, so its count stays one-to-one with
        // the log's passes.
        log.positional = true;
        log.add(s);
        EXPECT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log.damagedSamples, 0) << c.name;
    }
}

namespace {

QString writeGpx(const QTemporaryDir& dir, const char* name, int points)
{
    std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n";
    text.reserve(std::size_t(points) * 80 + 100);
    char line[128];
    for (int i = 0; i < points; ++i) {
        // A point a second from 2024-05-01T00:00:00Z on, moving north.
        const int h = i / 3600 % 24, m = i / 60 % 60, s = i % 60, d = 1 + i / 86400;
        std::snprintf(line, sizeof line, "<trkpt lat=\"%.6f\" lon=\"-3.7\"><time>2024-05-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                      40.0 + i * 1e-6, d, h, m, s);
        text += line;
    }
    text += "</trkseg></trk></gpx>\n";
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    // If the open fails, the empty path is still returned and the caller's read then fails.
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), qint64(text.size()));
    return path;
}

}  // namespace

// A logger's track of a whole trip, larger than a recording's telemetry ever is, is read whole;
// a file past the size a track may have is refused as too large, not as "no track".
TEST(ExternalTrack, ALongTrackIsReadWholeAndAFileTooLargeIsSaidToBe)
{
    QTemporaryDir dir;
    // Past the 400,000 samples a recording's own telemetry may hold.
    constexpr int kPoints = 410000;
    const QString trip = writeGpx(dir, "trip.gpx", kPoints);
    TimedTrack added;
    // 1714521600000 is 12 hours before 12:00:00Z on 2024-05-01, which is midnight of that day, the
    // time of the first point, with no offset.
    ASSERT_EQ(ReadAddedTrack(trip, 1714521600000LL, 0, added), AddedTrackResult::Placed);
    EXPECT_EQ(added.size(), std::size_t(kPoints));
    EXPECT_FALSE(added.truncated());
    EXPECT_EQ(FormatUtcIso(added.samples().back().utcMs), "2024-05-05T17:53:19Z");

    // 64 MB and one byte: refused for its size before a byte of it is parsed.
    const QString huge = dir.filePath("huge.gpx");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<gpx>");
        ASSERT_TRUE(file.resize(qint64(kMaxSidecarBytes) + 1));
    }
    ExternalTrack::Problem problem = ExternalTrack::Problem::None;
    TimedTrack none;
    EXPECT_FALSE(ExternalTrack::Read(QFile::encodeName(huge).toStdString(), none, &problem));
    EXPECT_EQ(problem, ExternalTrack::Problem::TooLarge);
    // Both the plain reader and the added-track path report the size and not a missing track.
    EXPECT_EQ(ReadAddedTrack(huge, 1714521600000LL, 0, none), AddedTrackResult::TooLarge);

    // A reader that reaches its capacity says so, and the track is refused as holding too many
    // points rather than cut (the capacity here stands for ExternalTrack::kMaxPoints).
    QFile file(trip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // At about 76 bytes a point, 4000 bytes hold roughly fifty points, well over the capacity of
    // 10. The closing tags are appended so the cut text still ends as a document.
    const QByteArray head = file.read(4000) + "</trkseg></trk></gpx>";
    TimedTrack small;
    small.setCapacity(10);
    ASSERT_TRUE(GpxReader::Parse(std::string_view(head.constData(), std::size_t(head.size())), small));
    EXPECT_TRUE(small.truncated());
    EXPECT_EQ(small.size(), 10u);
}
