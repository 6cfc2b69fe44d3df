// Events of a folder's recordings: the limits from its settings file, the
// Event cell's text and the background count for the record list.

#include "recordeventcounter.h"
#include "recordingevents.h"
#include "telemetryrecordformat.h"

#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// A log of `records` quiet samples with X set to `x` at the given samples.
std::string logWith(int records, const std::vector<std::pair<int, double>>& xs)
{
    // Every sample starts at the same quiet reading, so Y (0.03) and Z (0.97) stay under the
    // default limits of 1 and 2 g; only accelX is changed afterwards.
    std::vector<TelemetrySample> samples(static_cast<std::size_t>(records));
    for (TelemetrySample& s : samples) {
        s.accelX = 0.02;
        s.accelY = 0.03;
        s.accelZ = 0.97;
    }
    // Each index is used as given, so it must be below `records`.
    for (const auto& [i, x] : xs)
        samples[static_cast<std::size_t>(i)].accelX = x;
    std::string text;
    for (std::size_t i = 0; i < samples.size(); ++i)
        text += FormatTelemetryRecord(samples[i], static_cast<int>(i)) + "\r\n";
    return text;
}

void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper, so a failed open marks the test
    // failed but the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class RecordingEventsTest : public testing::Test {
protected:
    // The folder ends in a separator because the tests build every path by appending a bare file
    // name to it.
    void SetUp() override { m_folder = m_dir.path() + QLatin1Char('/'); }

    // REC0001: two events over 1 g, one of 0.7 g; REC0002: quiet; REC0003: no log.
    void writeCard()
    {
        // The videos are empty files; only the .LOG beside each carries samples, and REC0003 gets
        // no log at all.
        writeFile(m_folder + QStringLiteral("REC0001.asf"), "");
        // With the default X limit of 1.0, samples 10 (1.3) and 40 (-1.6, counted by size) cross
        // it and sample 60 (0.7) does not; at an X limit of 0.5 all three cross.
        writeFile(m_folder + QStringLiteral("REC0001.LOG"), logWith(80, {{10, 1.3}, {40, -1.6}, {60, 0.7}}));
        writeFile(m_folder + QStringLiteral("REC0002.asf"), "");
        writeFile(m_folder + QStringLiteral("REC0002.LOG"), logWith(80, {}));
        writeFile(m_folder + QStringLiteral("REC0003.asf"), "");
    }

    // Each test gets a fresh temporary directory, removed with the fixture.
    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(RecordingEventsTest, LimitsComeFromTheFoldersSettingsFile)
{
    // With no settings file in the folder yet, the limits are 1, 1 and 2 g.
    const GSensorLimits defaults = EventLimitsForFolder(m_folder);
    EXPECT_EQ(defaults.x, 1.0);
    EXPECT_EQ(defaults.y, 1.0);
    EXPECT_EQ(defaults.z, 2.0);

    // A key missing from the file keeps its default, so Y stays 1.0; the Z value of 9.5 comes back
    // as 8.0.
    writeFile(m_folder + QStringLiteral("setup.bak"), "[G_LIMITX=0.50]\r\n[G_LIMITZ=9.5]\r\n");
    GSensorLimits limits = EventLimitsForFolder(m_folder);
    EXPECT_FLOAT_EQ(limits.x, 0.5);
    EXPECT_FLOAT_EQ(limits.y, 1.0);
    EXPECT_FLOAT_EQ(limits.z, 8.0);  // the reader's bounds

    // setup.ini wins over setup.bak.
    writeFile(m_folder + QStringLiteral("setup.ini"), "[G_LIMITY=0.25]\r\n");
    // Once setup.ini exists, setup.bak is not read: X falls back to 1.0 instead of the 0.50 from
    // setup.bak.
    limits = EventLimitsForFolder(m_folder);
    EXPECT_FLOAT_EQ(limits.x, 1.0);
    EXPECT_FLOAT_EQ(limits.y, 0.25);
}

TEST_F(RecordingEventsTest, RecordingEventsFollowTheLimits)
{
    writeCard();
    const QString video = m_folder + QStringLiteral("REC0001.asf");
    // With the empty limits, two of the three samples count, which matches an X limit between 0.7
    // and 1.3, as with the defaults.
    ASSERT_TRUE(RecordingEvents(video, {}));
    EXPECT_EQ(RecordingEvents(video, {})->size(), 2u);
    EXPECT_EQ(RecordingEvents(video, {0.5, 1.0, 2.0})->size(), 3u);
    // A video without a log gives a result that tests false, not a list of size zero.
    EXPECT_FALSE(RecordingEvents(m_folder + QStringLiteral("REC0003.asf"), {}));
}

TEST_F(RecordingEventsTest, TheEventColumnCountsEverySource)
{
    writeCard();
    // A camera log as before; an NMEA sidecar whose sensor lines go over the
    // X limit twice, seconds apart; a recording with neither.
    QString nmea;
    // Six RMC fixes one second apart (times 120000 to 120005), each followed by a GSENSOR line;
    // only i = 1 and i = 4 put 1.5 on X, so the default X limit sees two crossings.
    for (int i = 0; i < 6; ++i) {
        const double x = (i == 1 || i == 4) ? 1.5 : 0.1;
        nmea += QStringLiteral("$GNRMC,1200%1.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A\r\n$GSENSOR,%2,0.0,1.0\r\n")
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(x);
    }
    writeFile(m_folder + QStringLiteral("FILE240501-120000F.MP4"), "");
    writeFile(m_folder + QStringLiteral("FILE240501-120000F.NMEA"), nmea.toStdString());
    writeFile(m_folder + QStringLiteral("plain.mp4"), "");
    // One track is reused as working storage for every count below.
    auto scratch = std::make_unique<TelemetryTrack>();
    EXPECT_EQ(RecordingEventCount(m_folder + QStringLiteral("REC0001.asf"), {}, *scratch), 2);
    // This MP4 has no camera log, so its two events come from the NMEA file with the same base
    // name.
    EXPECT_EQ(RecordingEventCount(m_folder + QStringLiteral("FILE240501-120000F.MP4"), {}, *scratch), 2);
    // With an X limit of 2.0, both 1.5 readings stay under it: the result is 0, not an absent
    // count.
    EXPECT_EQ(RecordingEventCount(m_folder + QStringLiteral("FILE240501-120000F.MP4"), {2.0, 1.0, 2.0}, *scratch), 0);
    // With neither a log nor a sidecar, the result tests false rather than being 0.
    EXPECT_FALSE(RecordingEventCount(m_folder + QStringLiteral("plain.mp4"), {}, *scratch));
}

TEST(EventCountText, BlankWhileUnknownAndForNone)
{
    // Both unknown (-1) and zero give an empty cell; positive counts are plain decimal digits.
    EXPECT_EQ(EventCountText(-1), QString());
    EXPECT_EQ(EventCountText(0), QString());
    EXPECT_EQ(EventCountText(1), QStringLiteral("1"));
    EXPECT_EQ(EventCountText(12), QStringLiteral("12"));
}

class RecordEventCounterTest : public RecordingEventsTest {
protected:
    // Runs the event loop until the counter reports its job done.
    static bool waitFor(RecordEventCounter& counter)
    {
        // A twenty-second cap in milliseconds, so a stuck worker fails the test instead of hanging
        // it.
        QDeadlineTimer deadline(20000);
        // Events are processed in slices of at most 20 ms so the worker's queued signals are
        // delivered to the connected lambdas.
        while (counter.IsCounting() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // False only when the deadline passed while the job was still running.
        return !counter.IsCounting();
    }

    // QCoreApplication keeps a reference to argc, so argc and argv are members declared before
    // m_app; they are built before it and outlive it.
    int m_argc = 1;
    char m_name[16] = "library_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app{m_argc, m_argv};
};

TEST_F(RecordEventCounterTest, CountsEveryRowInTheBackground)
{
    writeCard();
    // An X limit of 0.5 makes all three REC0001 samples count, so row 0 expects 3 instead of the
    // default 2.
    writeFile(m_folder + QStringLiteral("setup.ini"), "[G_LIMITX=0.50]\r\n");
    RecordEventCounter counter;
    QList<RecordEventCount> got;
    int finished = 0;
    // Counts may come in several batches, so each batch is appended.
    QObject::connect(&counter, &RecordEventCounter::countsReady, [&](const QList<RecordEventCount>& c) { got += c; });
    QObject::connect(&counter, &RecordEventCounter::finished, [&] { ++finished; });
    counter.Start(m_folder, {QStringLiteral("REC0001.asf"), QStringLiteral("REC0002.asf"), QStringLiteral("REC0003.asf")});
    ASSERT_TRUE(waitFor(counter));
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(got.size(), 3);
    // Row 1 has a quiet log and gives 0; row 2 has no log and gives -1, the unknown value.
    const int expected[] = {3, 0, -1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].row, i);
        EXPECT_EQ(got[i].count, expected[i]) << got[i].fileName.toStdString();
    }
    EXPECT_EQ(got[2].fileName, QStringLiteral("REC0003.asf"));
}

TEST_F(RecordEventCounterTest, StartingAgainOrCancellingDropsTheOldJob)
{
    writeCard();
    RecordEventCounter counter;
    QList<RecordEventCount> got;
    QObject::connect(&counter, &RecordEventCounter::countsReady, [&](const QList<RecordEventCount>& c) { got += c; });
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("REC0001.asf");
    // A list of 300 rows makes it likely that the first job is still running when Start is called
    // again.
    counter.Start(m_folder, many);
    counter.Start(m_folder, {QStringLiteral("REC0002.asf")});
    ASSERT_TRUE(waitFor(counter));
    // Whatever the first job had counted is never reported.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].fileName, QStringLiteral("REC0002.asf"));

    got.clear();
    counter.Start(m_folder, many);
    // Cancel stops the job at once: IsCounting is already false, and the events processed next
    // must deliver no countsReady.
    counter.Cancel();
    EXPECT_FALSE(counter.IsCounting());
    QCoreApplication::processEvents();
    for (const RecordEventCount& c : got)
        ADD_FAILURE() << "reported after cancel: row " << c.row;
    // An empty list finishes at once; destroying a counter mid-job waits for its worker.
    counter.Start(m_folder, {});
    ASSERT_TRUE(waitFor(counter));
    auto busy = std::make_unique<RecordEventCounter>();
    busy->Start(m_folder, many);
    // Nothing is asserted here; the test only has to get through the reset without crashing or
    // hanging.
    busy.reset();
}

}  // namespace
