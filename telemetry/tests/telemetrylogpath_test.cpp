// Where the log of a recording is, and the program-wide read of it.

#include "casename.h"
#include "telemetrylogfixtures.h"
#include "telemetrylogpath.h"
#include "telemetrytrack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <unistd.h>

namespace {

using fixtures::MakeLog;
using fixtures::SampleFor;

struct PathCase {
    const char* record;
    const char* log;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << "record " << testing::PrintToString(c.record)
         << ", log " << testing::PrintToString(c.log);
}

// The path is cut after the last dot in the whole text, folder names included, and "LOG" is
// appended. With no dot at all, the result is ".LOG". So "/media/card.1/CLIP0001" cuts at "card."
// and gives "/media/card.LOG".
const PathCase kPathCases[] = {
    {"/media/card/DCIM/20240501_120000.asf", "/media/card/DCIM/20240501_120000.LOG"},
    {"/media/card/clip.ASF", "/media/card/clip.LOG"},
    {"/media/card/clip.v2.asf", "/media/card/clip.v2.LOG"},
    {"/media/card.1/CLIP0001", "/media/card.LOG"},  // the dot of the folder counts
    {"CLIP0001.asf", "CLIP0001.LOG"},
    {"CLIP0001", ".LOG"},
    {"", ".LOG"},
    {"clip.", "clip.LOG"},
    {".hidden", ".LOG"},
    {"/media/ka\u0308rte/fahrt.asf", "/media/ka\u0308rte/fahrt.LOG"},
};

class TelemetryLogPathCase : public testing::TestWithParam<PathCase> {};

TEST_P(TelemetryLogPathCase, CutsAtTheLastDotOfTheWholeText)
{
    EXPECT_EQ(TelemetryLogPath(QString::fromUtf8(GetParam().record)), QString::fromUtf8(GetParam().log));
}

INSTANTIATE_TEST_SUITE_P(Table, TelemetryLogPathCase, testing::ValuesIn(kPathCases),
                         [](const auto& info) {
                             // When TestSupport::CaseName gives "empty" for the record, the
                             // instance is named with a fixed phrase instead.
                             const bool blank = TestSupport::CaseName(info.param.record) == "empty";
                             return TestSupport::CaseNameOf(info.index, blank ? "no letter or digit" : info.param.record);
                         });

void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes the exact byte count, so NUL bytes inside the string are kept.
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Runs the body with the current folder set to dir, as a bare record name
// resolves against it.
class CurrentFolder {
public:
    // Saves the current folder and switches to dir. The destructor switches back, and it also runs
    // when an assertion ends the test early.
    explicit CurrentFolder(const QString& dir) : m_previous(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// TelemetryReloadPending and TheTelemetryTrack() are program-wide, so this test sets what it
// relies on first. A missing log must reset sampleCount from 12 to 0 and keep the flag up. Once
// clip.LOG exists, the read succeeds and clears the flag, with 4 records + 1 = 5 passes.
TEST(TelemetryReadLog, MissingLogLeavesNoSamplesAndKeepsTheReloadPending)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TelemetryReloadPending = true;
    TheTelemetryTrack().sampleCount = 12;
    // A missing log is retried at every refresh: the flag stays up each time.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(ReadTelemetryLog(dir.filePath("clip.asf")));
        EXPECT_EQ(TheTelemetryTrack().sampleCount, 0);
        EXPECT_TRUE(TelemetryReloadPending);
    }
    writeFile(dir.filePath("clip.LOG"), MakeLog(4));
    EXPECT_TRUE(ReadTelemetryLog(dir.filePath("clip.asf")));
    EXPECT_FALSE(TelemetryReloadPending);
    EXPECT_EQ(TheTelemetryTrack().sampleCount, 5);
}

// 5 records with no final break give 5 passes. Samples 5 and 19 of the earlier 20-record log read
// 0, showing that each read here starts from a cleared track.
TEST(TelemetryReadLog, SecondShorterLogLeavesNothingOfTheFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("long.LOG"), MakeLog(20));
    writeFile(dir.filePath("short.LOG"), MakeLog(5, "\r\n", false));
    ASSERT_TRUE(ReadTelemetryLog(dir.filePath("long.asf")));
    ASSERT_TRUE(ReadTelemetryLog(dir.filePath("short.asf")));
    const TelemetryTrack& track = TheTelemetryTrack();
    EXPECT_EQ(track.sampleCount, 5);
    EXPECT_TRUE(track.holdsTelemetry);
    EXPECT_EQ(track.longitude[4], SampleFor(4).longitude);
    EXPECT_EQ(track.longitude[5], 0.0);
    EXPECT_EQ(track.longitude[19], 0.0);
}

// A log in which nothing converts (a power loss leaves NUL bytes, or garbage)
// must not show the values of the recording played before it: each read starts
// from a cleared track, and such a log holds no telemetry, though its passes
// are counted as ever.
TEST(TelemetryReadLog, LogWithoutAnyNumberShowsNothingOfTheLogBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("good.LOG"), MakeLog(20));
    const std::pair<const char*, std::string> unreadable[] = {
        {"nul", std::string(4096, '\0')},
        {"garbage", std::string("\x01\xfe GSENSOR=\x80 ,,, GPS \xff OK\r\n")},
        {"run", std::string(990, 'Q')},
        {"empty", std::string()},
    };
    for (const auto& [name, bytes] : unreadable) {
        SCOPED_TRACE(name);
        writeFile(dir.filePath(QString::fromLatin1(name) + ".LOG"), bytes);
        // The good log is read first in every round, so holdsTelemetry and nonzero values are in
        // place before the unreadable log must clear them.
        ASSERT_TRUE(ReadTelemetryLog(dir.filePath("good.asf")));
        ASSERT_TRUE(TheTelemetryTrack().holdsTelemetry);
        ASSERT_TRUE(ReadTelemetryLog(dir.filePath(QString::fromLatin1(name) + ".asf")));
        const TelemetryTrack& track = TheTelemetryTrack();
        EXPECT_FALSE(track.holdsTelemetry);
        // Passes are still counted even though nothing converted; the empty log counts one pass.
        EXPECT_GE(track.sampleCount, 1);
        for (int i = 0; i < kTelemetryCapacity; ++i) {
            for (const double* values : {track.accelX, track.accelY, track.accelZ, track.latitude, track.longitude,
                                         track.speed})
                ASSERT_EQ(values[i], 0.0) << i;
        }
    }
}

// "CLIP.asf" maps to CLIP.LOG, whose 2 records give 3 passes. "CLIP" has no dot and maps to
// ".LOG", whose 6 records give 7 passes.
TEST(TelemetryReadLog, BareNamesResolveAgainstTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("CLIP.LOG"), MakeLog(2));
    writeFile(dir.filePath(".LOG"), MakeLog(6));
    CurrentFolder inDir(dir.path());
    ASSERT_TRUE(ReadTelemetryLog(QStringLiteral("CLIP.asf")));
    EXPECT_EQ(TheTelemetryTrack().sampleCount, 3);
    ASSERT_TRUE(ReadTelemetryLog(QStringLiteral("CLIP")));  // no dot: ".LOG"
    EXPECT_EQ(TheTelemetryTrack().sampleCount, 7);
}

TEST(TelemetryReadLog, LogThatIsAFolderCountsAsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("clip.LOG")));
    // A folder named clip.LOG is treated like a missing log: false, the reload stays pending, and
    // there are no samples.
    EXPECT_FALSE(ReadTelemetryLog(dir.filePath("clip.asf")));
    EXPECT_TRUE(TelemetryReloadPending);
    EXPECT_EQ(TheTelemetryTrack().sampleCount, 0);
}

}  // namespace
