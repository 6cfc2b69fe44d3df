// kestreltrack --drive on coded drives made by make-drive: the drive's track is
// the single recordings' tracks one after the other, each moved to where its
// recording begins on the drive's clock, whichever recording of the drive is
// named (a rear camera's too); in every format; beside exiftool's reading of
// the same freeGPS blocks; and a recording on its own is a drive of one.

#include "skiporfail.h"
#include "testdrive.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::RunTool;
using TestSupport::ToolRun;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

ToolRun track(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {KESTRELTRACK_PATH, "--no-exiftool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

// A samples row with its time moved by `shift` seconds, as the drive writes it.
std::string shifted(const std::string& row, double shift)
{
    const std::size_t comma = row.find(',');
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", std::strtod(row.c_str(), nullptr) + shift);
    return time + row.substr(comma);
}

double durationOf(const std::string& path)
{
    const ToolRun probe =
        RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    return std::strtod(probe.out.c_str(), nullptr);
}

class DriveTrack : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestreltrack-drive-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
    }
    void TearDown() override { RunTool({"rm", "-rf", m_dir}); }

    // Makes the drive in a folder of its own and reads its truth.
    bool make(const std::string& name, std::vector<std::string> options, TestSupport::DriveTruth& truth)
    {
        const std::string folder = m_dir + "/" + name;
        options.insert(options.end(), {"--size", "64x36", "--fps", "5"});
        if (const std::string why = TestSupport::MakeDrive(folder, options); !why.empty()) {
            m_skip = why;
            return false;
        }
        truth = TestSupport::ReadDriveTruth(folder);
        return truth.files > 0;
    }

    std::string m_dir;
    std::string m_skip;
};

TEST_F(DriveTrack, IsTheRecordingsTracksOnTheDrivesClock)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        bool fixedLength;  // the container's duration is the generator's seconds exactly
    } drives[] = {
        {"freeGPS", {"--files", "3", "--seconds", "4", "--rear"}, true},
        {"the camera's ASF and logs", {"--container", "asf", "--files", "3", "--seconds", "4"}, false},
    };
    for (const auto& d : drives) {
        SCOPED_TRACE(d.what);
        TestSupport::DriveTruth truth;
        if (!make(d.what, d.options, truth))
            KESTREL_GTEST_SKIP_OR_FAIL(m_skip);
        const std::string folder = m_dir + "/" + d.what + "/";
        // Named by the middle recording (the rear camera's where there is one).
        const TestSupport::DriveFileTruth& middle = truth.recordings[1];
        const ToolRun drive = track({"--drive", "--format", "samples", folder + (middle.rear.empty() ? middle.front : middle.rear)});
        ASSERT_TRUE(drive.Succeeded()) << drive.Summary();
        EXPECT_NE(drive.err.find("3 recordings"), std::string::npos) << drive.err;

        std::vector<std::string> expected;
        double start = 0;
        for (const auto& file : truth.recordings) {
            const ToolRun single = track({"--format", "samples", folder + file.front});
            ASSERT_TRUE(single.Succeeded()) << single.Summary();
            const std::vector<std::string> rows = lines(single.out);
            ASSERT_GT(rows.size(), 1u);
            if (expected.empty())
                expected.push_back(rows.front());
            for (std::size_t i = 1; i < rows.size(); ++i)
                expected.push_back(shifted(rows[i], start));
            start += d.fixedLength ? truth.secondsPerFile : durationOf(folder + file.front);
        }
        const std::vector<std::string> got = lines(drive.out);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::size_t comma = got[i].find(','), expectedComma = expected[i].find(',');
            EXPECT_EQ(got[i].substr(comma), expected[i].substr(expectedComma)) << "row " << i;
            // An ASF's duration is its header's, which ffprobe reads a few
            // hundredths longer: the times agree to a tenth.
            if (d.fixedLength) {
                EXPECT_EQ(got[i].substr(0, comma), expected[i].substr(0, expectedComma)) << "row " << i;
            } else if (i > 0) {
                EXPECT_NEAR(std::strtod(got[i].c_str(), nullptr), std::strtod(expected[i].c_str(), nullptr), 0.1)
                    << "row " << i;
            }
        }
        // Every other format carries the same samples: one CSV row, one point each.
        const std::size_t samples = got.size() - 1;
        const ToolRun csv = track({"--drive", folder + middle.front});
        EXPECT_EQ(lines(csv.out).size(), samples + 1);
        const ToolRun gpx = track({"--drive", "--format", "gpx", folder + middle.front});
        std::size_t points = 0, times = 0;
        for (std::size_t at = gpx.out.find("<trkpt"); at != std::string::npos; at = gpx.out.find("<trkpt", at + 1))
            ++points;
        for (std::size_t at = gpx.out.find("<time>"); at != std::string::npos; at = gpx.out.find("<time>", at + 1))
            ++times;
        EXPECT_EQ(points, samples);
        // UTC from freeGPS, the camera's clock from a log: every point has its time.
        EXPECT_EQ(times, samples);
        const ToolRun geojson = track({"--drive", "--format", "geojson", folder + middle.front});
        EXPECT_NE(geojson.out.find("\"points\":" + std::to_string(samples)), std::string::npos);
    }
}

TEST_F(DriveTrack, HoldsThePositionsExiftoolReads)
{
    if (!TestSupport::OnPath("exiftool"))
        KESTREL_GTEST_SKIP_OR_FAIL("exiftool is not installed, so the comparison with it is skipped.");
    TestSupport::DriveTruth truth;
    if (!make("exif", {"--files", "2", "--seconds", "4"}, truth))
        KESTREL_GTEST_SKIP_OR_FAIL(m_skip);
    const std::string folder = m_dir + "/exif/";
    std::vector<std::pair<double, double>> expected;
    for (const auto& file : truth.recordings) {
        const ToolRun exif =
            RunTool({"exiftool", "-ee", "-n", "-p", "$GPSLatitude,$GPSLongitude", folder + file.front});
        for (const std::string& row : lines(exif.out)) {
            const std::size_t comma = row.find(',');
            if (comma != std::string::npos)
                expected.emplace_back(std::strtod(row.c_str(), nullptr), std::strtod(row.c_str() + comma + 1, nullptr));
        }
    }
    const ToolRun drive = track({"--drive", "--format", "samples", folder + truth.recordings[0].front});
    const std::vector<std::string> rows = lines(drive.out);
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& row = rows[i + 1];
        const std::size_t a = row.find(','), b = row.find(',', a + 1);
        EXPECT_NEAR(std::strtod(row.c_str() + a + 1, nullptr), expected[i].first, 1e-6) << row;
        EXPECT_NEAR(std::strtod(row.c_str() + b + 1, nullptr), expected[i].second, 1e-6) << row;
    }
}

// A card whose folder, or a recording's name, holds a byte that is no UTF-8 (copied from an old
// system) reads as the same card under a plain name: the same drive, the same rows.
TEST_F(DriveTrack, NamesThatAreNoUtf8ReadAsPlainOnes)
{
    TestSupport::DriveTruth truth;
    if (!make("plain", {"--files", "2", "--seconds", "4"}, truth))
        KESTREL_GTEST_SKIP_OR_FAIL(m_skip);
    const std::string plain = m_dir + "/plain/";
    const ToolRun plainDrive = track({"--drive", "--format", "samples", plain + truth.recordings[1].front});
    const ToolRun plainOne = track({"--format", "samples", plain + truth.recordings[0].front});
    ASSERT_TRUE(plainDrive.Succeeded()) << plainDrive.Summary();
    ASSERT_GT(lines(plainOne.out).size(), 1u);

    const std::string odd = m_dir + "/caf\xff/";
    ASSERT_EQ(std::rename(plain.c_str(), odd.c_str()), 0);
    const ToolRun drive = track({"--drive", "--format", "samples", odd + truth.recordings[1].front});
    ASSERT_TRUE(drive.Succeeded()) << drive.Summary();
    EXPECT_NE(drive.err.find("2 recordings"), std::string::npos) << drive.err;
    EXPECT_EQ(drive.out, plainDrive.out);
    const std::string renamed = odd + "REC\xff" + truth.recordings[0].front;
    ASSERT_EQ(std::rename((odd + truth.recordings[0].front).c_str(), renamed.c_str()), 0);
    const ToolRun one = track({"--format", "samples", renamed});
    ASSERT_TRUE(one.Succeeded()) << one.Summary();
    EXPECT_EQ(one.out, plainOne.out);
}

TEST_F(DriveTrack, OfARecordingOnItsOwnIsItsTrackAndBadRequestsFail)
{
    TestSupport::DriveTruth truth;
    if (!make("lone", {"--files", "1", "--seconds", "3"}, truth))
        KESTREL_GTEST_SKIP_OR_FAIL(m_skip);
    const std::string file = m_dir + "/lone/" + truth.recordings[0].front;
    const ToolRun drive = track({"--drive", "--format", "samples", file});
    const ToolRun single = track({"--format", "samples", file});
    ASSERT_TRUE(drive.Succeeded()) << drive.Summary();
    EXPECT_EQ(drive.out, single.out);

    const ToolRun missing = track({"--drive", m_dir + "/lone/nothing.MP4"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_EQ(track({"--drive", "--events", file}).exitCode, 2);
}

}  // namespace
