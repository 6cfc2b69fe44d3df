// One clock for a recording's picture and its log: the records carry the date
// and time the picture is stamped with, in the recordings make-recording
// writes and across the three recordings of the demo card.
#include "cameraclock.h"
#include "telemetrylogparser.h"
#include "telemetrylogtext.h"
#include "telemetrytrack.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> recordTimes(const QString& log)
{
    QFile file(log);
    std::vector<std::string> times;
    if (!file.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            times.push_back(RecordDateTime(std::string_view(line.constData(), std::size_t(line.size())))
                                .value_or("<none>"));
    return times;
}

// Waits up to 300000 ms (five minutes); a timeout, a crash or a non-zero exit adds a non-fatal
// failure carrying the program's standard error and returns false, so callers wrap it in
// ASSERT_TRUE. Standard output is stored only on success and only when a pointer is given.
bool run(const char* program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

// The three moments cover a whole second, a millisecond part, and a rollover: 23:59:59.900 on the
// last day of the year plus 100 ms must read back as 00:00:00.000 of the next year.
TEST(CameraClock, ARecordTellsItsMomentAndReadsBackTheSameSample)
{
    TelemetrySample sample;
    sample.accelX = 0.012;
    sample.accelY = -0.034;
    sample.accelZ = 0.981;
    sample.latitude = 48.86763;
    sample.longitude = -2.31458;
    sample.speed = 29.1;
    const struct {
        QDateTime when;
        const char* time;
    } cases[] = {
        {QDateTime(QDate(2026, 6, 12), QTime(14, 5, 0), Qt::UTC), "2026-06-12T14:05:00.000"},
        {QDateTime(QDate(2026, 6, 12), QTime(14, 5, 7, 300), Qt::UTC), "2026-06-12T14:05:07.300"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 900), Qt::UTC).addMSecs(100), "2027-01-01T00:00:00.000"},
    };
    for (const auto& c : cases) {
        const std::string record = TelemetryRecordAt(sample, c.when);
        EXPECT_EQ(RecordDateTime(record).value_or("<none>"), c.time) << record;
        // The rest of the record is the formatter's, so the reader takes the sample back.
        const std::string log = record + "\r\n";
        auto track = std::make_unique<TelemetryTrack>();
        TelemetryParseReport report;
        ParseTelemetryLog(log.data(), log.size(), *track, &report);
        // Exactly one whole record must parse from the single CRLF-terminated line, or the track
        // has no sample zero to compare.
        ASSERT_EQ(report.wholeRecords, 1) << record;
        EXPECT_EQ(track->speed[0], sample.speed);
        EXPECT_EQ(track->longitude[0], sample.longitude);
        // Everything from " GSENSOR=" on must equal the plain formatter's record past its first 25
        // characters, so only the leading time part differs between the two.
        EXPECT_EQ(record.substr(record.find(" GSENSOR=")), FormatTelemetryRecord(sample).substr(25)) << record;
    }
}

TEST(CameraClock, TheGeneratorsLogFollowsThePicturesStartTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("REC0001.asf"));
    ASSERT_TRUE(run(KESTREL_MAKE_RECORDING, {QStringLiteral("--out"), out, QStringLiteral("--seconds"),
                                             QStringLiteral("1.5"), QStringLiteral("--start-time"),
                                             QStringLiteral("2026-06-12 23:59:59"), QStringLiteral("--log-only")}));
    const std::vector<std::string> times = recordTimes(dir.filePath(QStringLiteral("REC0001.LOG")));
    // 1.5 seconds at ten records a second gives 15 records: index 3 is 0.3 s in, and index 10 is
    // 1.0 s in, which is past midnight and so on the next day.
    ASSERT_EQ(times.size(), 15u);
    EXPECT_EQ(times[0], "2026-06-12T23:59:59.000");
    EXPECT_EQ(times[3], "2026-06-12T23:59:59.300");
    EXPECT_EQ(times[10], "2026-06-13T00:00:00.000");
}

TEST(CameraClock, TheDemoCardsLogsTellTheTimeItsPicturesAreStampedWith)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(run(KESTREL_MAKE_DEMO_CARD, {dir.path(), QStringLiteral("--make-recording"),
                                             QStringLiteral(KESTREL_MAKE_RECORDING), QStringLiteral("--seconds"),
                                             QStringLiteral("2"), QStringLiteral("--ball")}));
    // The pictures start at 2026-06-12 14:05:00 and each recording where the one before ended.
    const char* firsts[] = {"2026-06-12T14:05:00.000", "2026-06-12T14:05:02.000", "2026-06-12T14:05:04.000"};
    // Each clip is 2 seconds at ten records a second, so 20 records. "yyyy-MM-ddTHH:mm:ss." is 20
    // characters, so substr(20) of record 7 (0.7 s in) is its milliseconds.
    for (int clip = 0; clip < 3; ++clip) {
        const QString log = dir.filePath(QStringLiteral("REC000%1.LOG").arg(clip + 1));
        const std::vector<std::string> times = recordTimes(log);
        ASSERT_EQ(times.size(), 20u) << log.toStdString();
        EXPECT_EQ(times.front(), firsts[clip]) << log.toStdString();
        EXPECT_EQ(times[7].substr(20), "700") << log.toStdString();  // ten records a second
        // What the tools make of the log (GPX for a map, the clip report) tells the same time.
        QString gpx;
        // The GPX output must carry the clip's first record time as a <time> element, so the track
        // tool reads the same clock as the log.
        ASSERT_TRUE(run(KESTRELTRACK_PATH, {QStringLiteral("--format"), QStringLiteral("gpx"), log}, &gpx));
        EXPECT_TRUE(gpx.contains(QStringLiteral("<time>%1</time>").arg(QString::fromLatin1(firsts[clip]))))
            << gpx.left(600).toStdString();
    }
}

}  // namespace
