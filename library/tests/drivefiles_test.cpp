// Drives on recordings made at test time by tools/make-drive (and ffmpeg): the
// grouping by each clock a camera keeps (names, container creation times, the
// GPS clock, the camera's ASF and its logs), a gap, midnight, a parking
// folder, front and rear paired; the durations of every container beside
// ffprobe's; and the drive summary, read in the background as the record list
// reads it, against the generator's truth.
#include "drivefinder.h"
#include "drivegrouping.h"
#include "drivesummary.h"
#include "recordeventcounter.h"
#include "recordfolderscan.h"
#include "recordingfiles.h"
#include "recordingtiming.h"
#include "containerclock.h"

#include "casename.h"
#include "skiporfail.h"
#include "testdrive.h"
#include "toolrun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// A drive's clock in a case's printout.
inline void PrintTo(DriveClockSource clock, std::ostream* out)
{
    *out << "clock source " << static_cast<int>(clock);
}

namespace {

// Small and short: what is read here is the headers and the telemetry.
const std::vector<std::string> kSmall = {"--size", "64x36", "--fps", "5", "--seconds", "3"};

std::vector<std::string> small(std::vector<std::string> options)
{
    options.insert(options.end(), kSmall.begin(), kSmall.end());
    return options;
}

struct Grouped {
    std::vector<int> sizes;
    std::vector<DriveSpan> spans;
    std::vector<RecordCapture> captures;
    std::vector<RecordingTiming> timings;
};

Grouped groupFolder(const QString& folder)
{
    Grouped g;
    g.captures = ScanRecordCaptures(folder, RecordingExtensions());
    for (const RecordCapture& capture : g.captures)
        g.timings.push_back(ReadDriveTiming(folder + capture.channels.front().file, {}));
    g.spans = GroupDrives(g.timings);
    for (const DriveSpan& span : g.spans)
        g.sizes.push_back(span.count);
    return g;
}

struct ClockCase {
    const char* what;
    std::vector<std::string> options;
    const char* subfolder;  // where the recordings go, "" for the top
    std::vector<int> driveSizes;
    DriveClockSource clock;  // of the first drive
    int channels;            // per recording of the first drive
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << "what " << testing::PrintToString(c.what)
         << ", options " << testing::PrintToString(c.options)
         << ", subfolder " << testing::PrintToString(c.subfolder)
         << ", drive sizes " << testing::PrintToString(c.driveSizes)
         << ", clock " << testing::PrintToString(c.clock)
         << ", channels " << testing::PrintToString(c.channels);
}

const ClockCase kClocks[] = {
    {"names and a gap", {"--files", "3", "--gap-before", "3:30"}, "", {2, 1}, DriveClockSource::Name, 1},
    {"containers and a gap", {"--names", "plain", "--files", "3", "--gap-before", "3:30"}, "", {2, 1},
     DriveClockSource::Container, 1},
    {"the GPS clock and a gap", {"--names", "plain", "--no-creation-time", "--files", "3", "--gap-before", "3:30"}, "",
     {2, 1}, DriveClockSource::Telemetry, 1},
    {"the camera's ASF and its logs", {"--container", "asf", "--files", "3", "--gap-before", "3:30"}, "", {2, 1},
     DriveClockSource::Telemetry, 1},
    {"midnight", {"--files", "3", "--start", "2024-05-01 23:59:54"}, "", {2, 1}, DriveClockSource::Name, 1},
    {"front and rear a second apart", {"--files", "3", "--rear", "--rear-offset", "1"}, "", {3},
     DriveClockSource::Name, 2},
    {"front and rear in folders of their own", {"--files", "2", "--rear", "--names", "mio"}, "", {2},
     DriveClockSource::Name, 2},
    {"H.265 in Matroska", {"--container", "mkv", "--codec", "h265", "--names", "blackvue", "--telemetry", "log",
                           "--files", "2"}, "", {2}, DriveClockSource::Name, 1},
    {"MPEG-TS", {"--container", "ts", "--names", "70mai", "--telemetry", "none", "--files", "2"}, "", {2},
     DriveClockSource::Name, 1},
    {"a parking folder", {"--files", "3"}, "Parking", {1, 1, 1}, DriveClockSource::Name, 1},
    {"a locked events folder", {"--files", "2"}, "RO", {1, 1}, DriveClockSource::Name, 1},
};

class DriveClocks : public testing::TestWithParam<ClockCase> {};

TEST_P(DriveClocks, GroupTheRecordingsAsTheCameraCutThem)
{
    const ClockCase& c = GetParam();
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    if (*c.subfolder)
        folder += QString::fromLatin1(c.subfolder) + u'/';
    if (const std::string why = TestSupport::MakeDrive(folder.toStdString(), small(c.options)); !why.empty())
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    if (std::string(c.what) == "front and rear in folders of their own") {
        // The family's card keeps each camera in a folder beside the other's.
        QDir top(dir.path());
        ASSERT_TRUE(top.mkpath(QStringLiteral("Normal/F")) && top.mkpath(QStringLiteral("Normal/R")));
        for (const QString& name : top.entryList({QStringLiteral("*.MP4")}, QDir::Files)) {
            const QString to = name.contains(QStringLiteral("R.MP4")) ? QStringLiteral("Normal/R/") : QStringLiteral("Normal/F/");
            ASSERT_TRUE(top.rename(name, to + name));
        }
        folder = dir.path() + QStringLiteral("/Normal/F/");
    }
    const Grouped g = groupFolder(folder);
    EXPECT_EQ(g.sizes, c.driveSizes);
    ASSERT_FALSE(g.spans.empty());

    // The drive of any recording, found by itself, is the same one.
    const Drive first = MakeDrive(folder, g.captures, g.timings, g.spans.front());
    EXPECT_EQ(first.clock(), c.clock);
    for (const DriveRecording& r : first.recordings())
        EXPECT_EQ(int(r.capture.channels.size()), c.channels) << r.file().toStdString();
    const DriveRecording& last = first.recordings().back();
    const Drive found = FindDrive(last.capture.channels.back().file);
    ASSERT_EQ(found.count(), first.count());
    for (int i = 0; i < found.count(); ++i) {
        EXPECT_EQ(found.recording(i).file().toStdString(), first.recording(i).file().toStdString());
        EXPECT_NEAR(found.recording(i).durationSeconds, 3.0, 0.2) << found.recording(i).file().toStdString();
        EXPECT_NEAR(found.recording(i).driveStartSeconds, 3.0 * i, 0.4);
    }
    EXPECT_EQ(found.indexOf(last.capture.channels.back().file), found.count() - 1);
}

INSTANTIATE_TEST_SUITE_P(Cards, DriveClocks, testing::ValuesIn(kClocks),
                         [](const testing::TestParamInfo<ClockCase>& info) {
                             return TestSupport::CaseName(info.param.what);
                         });

// ffprobe's duration of a file, nothing when it cannot say.
std::optional<double> probedDuration(const QString& path)
{
    const TestSupport::ToolRun run = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path.toStdString()});
    bool ok = false;
    const double seconds = QString::fromStdString(run.out).trimmed().toDouble(&ok);
    return run.Succeeded() && ok ? std::optional<double>(seconds) : std::nullopt;
}

TEST(ContainerDurations, AreWhatFfprobeReads)
{
    if (!TestSupport::OnPath("ffprobe"))
        KESTREL_GTEST_SKIP_OR_FAIL("ffprobe is not installed, so no duration can be compared");
    QTemporaryDir dir;
    const struct {
        const char* folder;
        std::vector<std::string> options;
    } kinds[] = {
        {"mp4", {"--audio"}},
        {"mov", {"--container", "mov", "--codec", "h265"}},
        {"mkv", {"--container", "mkv", "--audio"}},
        {"ts", {"--container", "ts", "--audio"}},
        {"asf", {"--container", "asf", "--audio"}},
    };
    QStringList files;
    for (const auto& k : kinds) {
        const QString folder = dir.filePath(QString::fromLatin1(k.folder));
        std::vector<std::string> options = {"--files", "1", "--size", "64x36", "--fps", "10", "--seconds", "5"};
        options.insert(options.end(), k.options.begin(), k.options.end());
        if (const std::string why = TestSupport::MakeDrive(folder.toStdString(), options); !why.empty())
            KESTREL_GTEST_SKIP_OR_FAIL(why);
        const auto truth = TestSupport::ReadDriveTruth(folder.toStdString());
        files << folder + u'/' + QString::fromStdString(truth.recordings.front().front);
    }
    // Recordings we did not write.
    for (const char* sample : {"gopro/karma.mp4", "gopro/max-heromode.mp4"}) {
        const QString path = QStringLiteral(KESTREL_SHARED_DIR "/samples/") + QString::fromLatin1(sample);
        if (QFile::exists(path))
            files << path;
    }
    for (const QString& file : files) {
        const std::optional<double> probed = probedDuration(file);
        ASSERT_TRUE(probed.has_value()) << file.toStdString();
        const ContainerTimes times = ReadContainerTimes(file);
        ASSERT_TRUE(times.durationSeconds.has_value()) << file.toStdString();
        // ASF: ffprobe adds what the audio packets run past the play duration;
        // MPEG-TS: the pictures' span, which the sound may outlast by a frame.
        const double tolerance = file.endsWith(QLatin1String(".asf")) ? 0.1
                                 : file.endsWith(QLatin1String(".TS")) ? 0.05
                                                                       : 0.02;
        EXPECT_NEAR(*times.durationSeconds, *probed, tolerance) << file.toStdString();
    }
}

class DriveSummaryOfFiles : public testing::Test {
protected:
    int m_argc = 1;
    char m_name[24] = "library_drive_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
};

// The summary the record list shows, read as it reads it: the rows' timings
// and drives first, then each recording's digest, on its worker thread.
DriveSummary summaryInTheBackground(const QString& folder, int recordAsMile, std::vector<int>& driveSizes)
{
    const std::vector<RecordCapture> captures = ScanRecordCaptures(folder, RecordingExtensions());
    QStringList names;
    std::vector<QStringList> others;
    for (const RecordCapture& capture : captures) {
        names << capture.channels.front().file;
        others.emplace_back();
        for (std::size_t c = 1; c < capture.channels.size(); ++c)
            others.back() << folder + capture.channels[c].file;
    }
    RecordEventCounter counter;
    std::vector<DriveSpan> spans;
    std::vector<RecordingTiming> timings;
    std::vector<std::optional<RecordingDigest>> digests(captures.size());
    QObject::connect(&counter, &RecordEventCounter::drivesGrouped,
                     [&](const std::vector<DriveSpan>& s, const std::vector<RecordingTiming>& t) {
                         spans = s;
                         timings = t;
                     });
    QObject::connect(&counter, &RecordEventCounter::countsReady, [&](const QList<RecordEventCount>& counts) {
        for (const RecordEventCount& c : counts)
            digests[std::size_t(c.row)] = c.digest;
    });
    counter.Start(folder, names, recordAsMile, others);
    QDeadlineTimer deadline(60000);
    while (counter.IsCounting() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const DriveSpan& span : spans)
        driveSizes.push_back(span.count);
    if (spans.empty())
        return {};
    const DriveSpan first = spans.front();
    return SummarizeDrive(std::vector<RecordingTiming>(timings.begin() + first.firstRow,
                                                       timings.begin() + first.firstRow + first.count),
                          std::vector<std::optional<RecordingDigest>>(digests.begin() + first.firstRow,
                                                                      digests.begin() + first.firstRow + first.count));
}

TEST_F(DriveSummaryOfFiles, MatchesTheGeneratorsTruth)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        int recordAsMile;
        DriveClockSource clock;
    } drives[] = {
        {"freeGPS with a rear camera", {"--files", "4", "--seconds", "5", "--rear", "--event", "7", "--event", "15"}, 1,
         DriveClockSource::Name},
        {"the camera's ASF and logs in mph", {"--container", "asf", "--files", "3", "--seconds", "5", "--event", "6"}, 1,
         DriveClockSource::Telemetry},
        {"logs in km/h beside Matroska", {"--container", "mkv", "--telemetry", "log", "--kmh", "--names", "blackvue",
                                          "--files", "2", "--seconds", "5", "--event", "2"}, 0, DriveClockSource::Name},
    };
    for (const auto& d : drives) {
        SCOPED_TRACE(d.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        std::vector<std::string> options = d.options;
        options.insert(options.end(), {"--size", "64x36", "--fps", "5"});
        if (const std::string why = TestSupport::MakeDrive(folder.toStdString(), options); !why.empty())
            KESTREL_GTEST_SKIP_OR_FAIL(why);
        const TestSupport::DriveTruth truth = TestSupport::ReadDriveTruth(folder.toStdString());
        std::vector<int> sizes;
        const DriveSummary s = summaryInTheBackground(folder, d.recordAsMile, sizes);
        EXPECT_EQ(sizes, std::vector<int>{truth.files});
        EXPECT_TRUE(s.complete());
        EXPECT_EQ(s.clock, d.clock);
        EXPECT_EQ(s.eventCount, truth.events);
        EXPECT_EQ(truth.events, int(std::count(d.options.begin(), d.options.end(), std::string("--event"))));
        ASSERT_TRUE(s.distanceMetres.has_value());
        EXPECT_NEAR(*s.distanceMetres, truth.distanceMetres, 0.01);
        ASSERT_TRUE(s.topSpeedKmh.has_value());
        EXPECT_NEAR(*s.topSpeedKmh, truth.topSpeedKmh, 0.001);
        EXPECT_NEAR(s.durationSeconds, truth.durationSeconds, 0.1 * truth.files);
        ASSERT_TRUE(s.startSeconds.has_value());
        EXPECT_NEAR(*s.startSeconds,
                    double(QDateTime::fromString(QString::fromStdString(truth.start) + u'Z', Qt::ISODate).toSecsSinceEpoch()),
                    0.01);
    }
}

// A drive whose middle file plays nothing (the camera lost power: an empty file, or one cut
// before its header was written) is still one drive, but its summary counts the recordings
// that play and the length they hold, and the damaged one apart; a capture whose rear is whole
// plays it, so it is no damaged recording.
TEST_F(DriveSummaryOfFiles, CountsADamagedMiddleFileApart)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        qint64 keepBytes;  // of the middle file; its index (MP4) is written last, the ASF header first
        int damaged;       // a capture whose rear is whole plays it: not damaged
    } drives[] = {
        {"an empty MP4", {}, 0, 1},
        {"an MP4 cut before its index", {}, 1000, 1},
        {"the camera's empty ASF beside its log", {"--container", "asf"}, 0, 1},
        {"the camera's ASF cut inside its header", {"--container", "asf"}, 200, 1},
        {"an empty front beside a whole rear", {"--rear"}, 0, 0},
    };
    for (const auto& d : drives) {
        SCOPED_TRACE(d.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        std::vector<std::string> options = d.options;
        options.insert(options.end(), {"--files", "3", "--seconds", "3", "--size", "64x36", "--fps", "5"});
        if (const std::string why = TestSupport::MakeDrive(folder.toStdString(), options); !why.empty())
            KESTREL_GTEST_SKIP_OR_FAIL(why);
        const TestSupport::DriveTruth truth = TestSupport::ReadDriveTruth(folder.toStdString());
        QFile middle(folder + QString::fromStdString(truth.recordings[1].front));
        ASSERT_GT(middle.size(), d.keepBytes + 500);
        ASSERT_TRUE(middle.resize(d.keepBytes));
        std::vector<int> sizes;
        const DriveSummary s = summaryInTheBackground(folder, 1, sizes);
        EXPECT_EQ(sizes, std::vector<int>{3});
        EXPECT_TRUE(s.complete());
        EXPECT_EQ(s.recordings, 3 - d.damaged);
        EXPECT_EQ(s.damaged, d.damaged);
        EXPECT_NEAR(s.durationSeconds, 9.0 - 3.0 * d.damaged, 0.2);
        // The drive the player plays passes over it: it takes no time on the drive's clock.
        const Drive drive = FindDrive(folder + QString::fromStdString(truth.recordings[2].front));
        ASSERT_EQ(drive.count(), 3);
        EXPECT_EQ(drive.recording(1).timing.damaged, d.damaged == 1);
        EXPECT_NEAR(drive.durationSeconds(), 9.0 - 3.0 * d.damaged, 0.2);
    }
}

}  // namespace
