// The list's drive summaries and the drive's track read each recording's
// telemetry once between them, through the program's telemetry cache.

#include "drive.h"
#include "drivesummary.h"
#include "drivetrack.h"
#include "telemetrycache.h"
#include "telemetryrecordformat.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a log of `records` identical lines, each with the given speed and a fixed position, so
// the only difference between recordings is the speed that the top-speed check looks for.
std::string logOf(int records, double speed)
{
    TelemetrySample sample;
    sample.accelZ = 0.98;
    sample.latitude = 48.87;
    sample.longitude = 2.30;
    sample.speed = speed;
    std::string text;
    for (int i = 0; i < records; ++i)
        text += FormatTelemetryRecord(sample, i) + "\r\n";
    return text;
}

// Truncates any earlier file at the path. The ASSERT fails this helper alone, and the test itself
// goes on running.
void writeFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

class SharedTelemetry : public testing::Test {
protected:
    void SetUp() override
    {
        // These files were written just now: trusted at once, as a card's are.
        TelemetryCache::Bounds bounds;
        bounds.settleSeconds = 0;
        bounds.patienceSeconds = 120;
        TelemetryCache::Shared().SetBounds(bounds);
        // Clearing empties the shared cache, so no entry left by an earlier test can answer these
        // paths and hide a read.
        TelemetryCache::Shared().Clear();
    }
    void TearDown() override
    {
        // Restores the default bounds and empties the cache, so later tests in the process see the
        // shared cache as it started.
        TelemetryCache::Shared().SetBounds(TelemetryCache::Bounds());
        TelemetryCache::Shared().Clear();
    }
    QTemporaryDir m_dir;
};

TEST_F(SharedTelemetry, TheListsSummariesAndTheDrivesTrackReadEachRecordingOnce)
{
    std::vector<DriveRecording> recordings;
    for (int i = 0; i < 3; ++i) {
        const QString video = m_dir.filePath(QStringLiteral("REC000%1.asf").arg(i + 1));
        writeFile(video, std::string(64, 'v'));
        // Each video's log sits beside it under the same stem, with 250 records at 30, 31 and 32
        // in turn.
        writeFile(m_dir.filePath(QStringLiteral("REC000%1.LOG").arg(i + 1)), logOf(250, 30.0 + i));
        DriveRecording r;
        r.capture.channels = {{video, ChannelRole::Front}};
        r.durationSeconds = 25;
        // The three 25-second recordings lie back to back in the drive, starting at 0, 25 and 50
        // seconds.
        r.driveStartSeconds = 25.0 * i;
        recordings.push_back(r);
    }
    const Drive drive(std::move(recordings));
    // Reads are counted from this point on, so whatever building the drive did is not charged to
    // the digests.
    const std::uint64_t before = TelemetryCache::Shared().Reads();

    DigestOptions digest;
    digest.durationSeconds = 25;
    for (int i = 0; i < drive.count(); ++i)
        EXPECT_NEAR(DigestRecording(drive.recording(i).file(), digest).topSpeedKmh.value_or(0), (30.0 + i) * 1.609344, 0.01);
    EXPECT_EQ(TelemetryCache::Shared().Reads() - before, 3u);

    DriveTrackOptions options;
    options.logsOnRecordingDuration = true;
    const DriveTrack track = ReadDriveTrack(drive, options);
    // One track point for each record of each log: 3 × 250 = 750.
    EXPECT_EQ(track.track.size(), 3u * 250u);
    for (int i = 0; i < drive.count(); ++i)
        DigestRecording(drive.recording(i).file(), digest);
    // Neither the track nor the second round of digests adds a read: the count is still one for
    // each recording.
    EXPECT_EQ(TelemetryCache::Shared().Reads() - before, 3u);
}

}  // namespace
