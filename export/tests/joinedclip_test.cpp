// A span across the files of a drive cut into one clip without re-encoding: the files' frames
// follow one another in the clip, each once and in order, on one time line without a gap or an
// overlap at a boundary, in every container and codec cameras write; files whose streams differ
// are refused with the difference named.

#include "clipcutter.h"
#include "framegrabber.h"
#include "codeddrive.h"
#include "casename.h"
#include "skiporfail.h"

#include <cmath>

using namespace exporttest;

namespace {

constexpr int kFileSeconds = 2;

}  // namespace

namespace exporttest {
void PrintTo(const DriveFormat& format, std::ostream* out) { *out << format.name; }
}  // namespace exporttest

namespace {

class JoinedClip : public testing::TestWithParam<DriveFormat> {
protected:
    void SetUp() override
    {
        if (!onPath("ffmpeg") || !onPath("ffprobe"))
            KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg and ffprobe (Debian package ffmpeg) are needed.");
        m_dir = fs::temp_directory_path()
            / ("kestrel-joined-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(m_dir);
        m_drive = MakeCodedDrive(m_dir, "drive", GetParam(), 3, kFileSeconds);
        if (!m_drive.why.empty())
            KESTREL_GTEST_SKIP_OR_FAIL(m_drive.why);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The part of file from `from` to `to` seconds of its own (to beyond its end: to its end).
    ClipCutter::Part part(std::size_t file, double from, double to)
    {
        std::string why;
        const std::string source = m_drive.files[file].string();
        const auto scan = ClipCutter::Scan(source, from, to, {}, &why);
        EXPECT_TRUE(scan) << why;
        if (!scan)
            return {};
        return {source, *scan, std::min(to, scan->videoEndSeconds)};
    }

    fs::path m_dir;
    CodedDrive m_drive;
};

TEST_P(JoinedClip, FramesOfThreeFilesFollowOneAnotherOnOneTimeLine)
{
    // From 1.3 s of the first file to 0.7 s into the third.
    const std::vector<ClipCutter::Part> parts = {part(0, 1.3, 1e9), part(1, 0, 1e9), part(2, 0, 0.7)};
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> sources;
    for (const fs::path& file : m_drive.files)
        sources.push_back(file.string());
    EXPECT_EQ(ClipCutter::WhyNotJoinable(sources), "");
    const fs::path clip = m_dir / (std::string("clip") + GetParam().extension);
    std::string why;
    ASSERT_TRUE(ClipCutter::Join(parts, clip.string(), {}, &why)) << why;

    // Containers may start a file's video a little after 0 (ffmpeg's ASF and Matroska do); the
    // second file's start (its first key frame) tells by how much.
    const double startOffset = parts[1].scan.keyFrameSeconds;
    const auto frameAt = [&](double seconds) { return int(std::lround((seconds - startOffset) * m_drive.fps)); };
    const int first = frameAt(parts[0].scan.keyFrameSeconds);
    SCOPED_TRACE("key frames at " + std::to_string(parts[0].scan.keyFrameSeconds) + ", "
                 + std::to_string(parts[1].scan.keyFrameSeconds) + " and " + std::to_string(parts[2].scan.keyFrameSeconds));
    EXPECT_LE(first, frameAt(1.3));
    // The last frame shown before 0.7 s of the third file; frames decoded before it and shown
    // after it come along where the frames are reordered (up to half a second of them where the
    // container keeps no decode times).
    const int last = 100 + int(std::ceil((0.7 - startOffset) * m_drive.fps)) - 1;
    const std::vector<int> codes = FrameCodes(clip, m_drive.width, m_drive.height, m_dir);
    ASSERT_FALSE(codes.empty());
    EXPECT_GE(codes.back(), last);
    EXPECT_LE(codes.back(), last + (parts[2].scan.reordered ? m_drive.fps / 2 + 1 : 0));
    EXPECT_EQ(RunBreak(codes, first, codes.back()), "");

    // One frame period between every two frames: no gap, no overlap at either boundary.
    const std::vector<double> times = PacketTimes(clip, m_dir);
    ASSERT_EQ(times.size(), codes.size());
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[i - 1], 1.0 / m_drive.fps, 0.0015) << "between frames " << i - 1 << " and " << i;
    EXPECT_NEAR(ffprobeDuration(clip, m_dir), double(codes.size()) / m_drive.fps, 0.1);

    // GStreamer reads the same frames back (and the one past an edit list's end, where the
    // muxer kept a frame decoded before the span's end but shown after it).
    const auto back = ClipCutter::Scan(clip.string(), 0, 1e9, {}, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_GE(back->videoFrames, int(codes.size()));
    EXPECT_LE(back->videoFrames, int(codes.size()) + 1);
}

// The report's frame is the one shown at the moment: the last frame that starts at or before it.
// Moments in the middle of a frame's time, in the containers whose first frame lies at 0 on the
// player's clock (ffmpeg's Matroska, MPEG-TS and ASF start theirs a little later).
class GrabbedFrame : public JoinedClip {};

std::vector<DriveFormat> FormatsStartingAtZero()
{
    std::vector<DriveFormat> formats;
    for (const DriveFormat& format : DriveFormats())
        if (std::string(format.extension) == ".mp4" || std::string(format.extension) == ".mov")
            formats.push_back(format);
    return formats;
}

TEST_P(GrabbedFrame, IsTheOneShownAtTheMoment)
{
    const std::string source = m_drive.files[0].string();
    for (const int frame : {0, 12, 13, 25, 37, kFileSeconds * 25 - 1}) {
        const double moment = (frame + 0.5) / m_drive.fps;
        std::string why;
        const QImage image = FrameGrabber::Grab(source, moment, 0, &why);
        ASSERT_FALSE(image.isNull()) << why;
        EXPECT_EQ(CodedVideo::Read(image), frame) << "at " << moment << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, JoinedClip, testing::ValuesIn(DriveFormats()),
                         [](const testing::TestParamInfo<DriveFormat>& info) {
                             return TestSupport::CaseName(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Formats, GrabbedFrame, testing::ValuesIn(FormatsStartingAtZero()),
                         [](const testing::TestParamInfo<DriveFormat>& info) {
                             return TestSupport::CaseName(info.param.name);
                         });

class UnjoinableFiles : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("ffmpeg"))
            KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg (Debian package ffmpeg) is needed.");
        m_dir = fs::temp_directory_path() / ("kestrel-unjoinable-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string make(const std::string& name, const DriveFormat& format, int width = 256, int height = 144)
    {
        const CodedDrive drive = MakeCodedDrive(m_dir / name, name, format, 1, 1.0, width, height);
        if (!drive.why.empty())
            ADD_FAILURE() << drive.why;
        return drive.files.empty() ? std::string() : drive.files.front().string();
    }

    fs::path m_dir;
};

TEST_F(UnjoinableFiles, AreRefusedWithTheirDifferenceNamed)
{
    const auto& formats = DriveFormats();
    const std::string h264 = make("plain", formats[1]);
    const std::string h265 = make("hevc", formats[2]);
    const std::string larger = make("larger", formats[1], 320, 176);
    const std::string mov = make("mov", formats[3]);
    ASSERT_FALSE(HasFailure());
    const struct {
        std::vector<std::string> sources;
        const char* says;
    } cases[] = {
        {{h264, h265}, "one holds H.264, another H.265"},
        {{h264, larger}, "one's picture is 256\u00D7144, another's 320\u00D7176"},
        {{h264, mov}, "the recordings are kept in different containers"},
        {{h264, (m_dir / "gone.mp4").string()}, "the video cannot be read"},
    };
    for (const auto& c : cases)
        EXPECT_NE(ClipCutter::WhyNotJoinable(c.sources).find(c.says), std::string::npos)
            << ClipCutter::WhyNotJoinable(c.sources);
}

}  // namespace
