// Clips across the files of a drive, exported by kestrelexport from coded drives of make-drive
// (every frame showing its number, the numbers running on from file to file, front and rear):
// the evidence of each camera is one clip whose frames follow one another across one and two
// boundaries, each once and in order, on one time line; the phone copy holds exactly the span's
// frames; the camera log, the GPX and the CSV run on across the boundaries and the log plays
// back with its picture; the report names every recording with its SHA-256, the span on the
// camera's clock and the drive; files that cannot be joined give a clip each and say so; and a
// span past the named recording's end runs on into the drive, or fails past the drive's end.

#include "clipcutter.h"
#include "clipexport.h"
#include "codeddrive.h"
#include "markstore.h"
#include "privacyfinder.h"
#include "privacyplan.h"
#include "casename.h"
#include "skiporfail.h"
#include "telemetrylogtext.h"
#include "telemetrystrip.h"
#include "testdrive.h"

#include <QRect>

#include <cmath>
#include <map>
#include <memory>
#include <regex>

using namespace exporttest;

namespace {

constexpr int kFps = 25;
constexpr int kSeconds = 4;  // of each file
constexpr int kWidth = 320, kHeight = 180;
// Where the phone copy shows the front with --layout 2 (the rear large, the front inset in the
// upper right, clear of the readouts' panel).
const QRect kFrontInset(209, 7, 104, 59);

const char* const kMp4Files[] = {"2024_0501_120000_0001F.MP4", "2024_0501_120004_0002F.MP4",
                                 "2024_0501_120008_0003F.MP4"};
const char* const kMp4Rears[] = {"2024_0501_120000_0001R.MP4", "2024_0501_120004_0002R.MP4",
                                 "2024_0501_120008_0003R.MP4"};
const char* const kAsfFiles[] = {"REC0001.asf", "REC0002.asf", "REC0003.asf"};

// Seconds of the camera's clock in "... 12:00:04.100 ..." after 12:00:00; -1 without one.
double clockSeconds(const std::string& text)
{
    static const std::regex kTime(R"(12:([0-9]{2}):([0-9]{2}(\.[0-9]+)?))");
    std::smatch match;
    if (!std::regex_search(text, match, kTime))
        return -1;
    return std::stoi(match[1]) * 60 + std::stod(match[2]);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line != "\r")
            lines.push_back(line);
    return lines;
}

class DriveExport : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("kestrelexport-drive-" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        const std::vector<std::string> common = {"--files", "3", "--seconds", std::to_string(kSeconds), "--size",
                                                 std::to_string(kWidth) + "x" + std::to_string(kHeight), "--audio"};
        std::vector<std::string> mp4 = common;
        mp4.push_back("--rear");
        s_why = TestSupport::MakeDrive((s_dir / "mp4").string(), mp4);
        if (s_why.empty()) {
            std::vector<std::string> asf = common;
            asf.insert(asf.end(), {"--container", "asf", "--telemetry", "log", "--event", "6"});
            s_why = TestSupport::MakeDrive((s_dir / "asf").string(), asf);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override
    {
        if (!s_why.empty())
            KESTREL_GTEST_SKIP_OR_FAIL(s_why);
        if (!onPath("ffprobe") || !onPath("pdftotext") || !onPath("sha256sum"))
            KESTREL_GTEST_SKIP_OR_FAIL("ffprobe, pdftotext and sha256sum (Debian packages ffmpeg, poppler-utils, "
                                       "coreutils) are needed.");
    }

    // kestrelexport into a folder of the test's own, named by tag.
    static ToolRun exportInto(const std::string& tag, const fs::path& recording, std::vector<std::string> options)
    {
        const fs::path out = s_dir / ("out-" + tag);
        fs::remove_all(out);
        std::vector<std::string> args{KESTRELEXPORT_PATH, "--quiet", "--out", out.string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(recording.string());
        return spawn(args, s_dir);
    }
    static fs::path out(const std::string& tag) { return s_dir / ("out-" + tag); }

    static inline fs::path s_dir;
    static inline std::string s_why;
};

struct AcrossCase {
    const char* name;
    bool asf;  // the camera's own ASF with its log; else MP4 front and rear with freeGPS
    const char* from;
    const char* to;
    int boundaries;
};

const AcrossCase kAcross[] = {
    {"mp4_one_boundary", false, "2.5", "6.5", 1},
    {"mp4_two_boundaries", false, "2.5", "10.5", 2},
    // The last share a tenth of a second: the rear's clip is joined as the front's, with as many frames.
    {"mp4_a_tenth_into_the_last", false, "2.5", "8.1", 2},
    {"asf_one_boundary", true, "2.5", "6.5", 1},
    {"asf_two_boundaries", true, "2.5", "10.5", 2},
};

void PrintTo(const AcrossCase& c, std::ostream* out) { *out << c.name; }

class DriveExportAcross : public DriveExport, public testing::WithParamInterface<AcrossCase> {
protected:
    void SetUp() override
    {
        DriveExport::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const AcrossCase& c = GetParam();
        // Each case is exported once, for all the checks below.
        static std::map<std::string, ToolRun> runs;
        if (!runs.count(c.name))
            runs[c.name] = exportInto(c.name, recording(0), {"--from", c.from, "--to", c.to, "--mp4", "--layout", "2"});
        m_run = runs[c.name];
        ASSERT_EQ(m_run.status, 0) << m_run.err;
        m_base = (c.asf ? std::string("REC0001") : std::string("2024_0501_120000_0001F")) + "_" + c.from + "-" + c.to;
    }

    fs::path recording(int i) const
    {
        const AcrossCase& c = GetParam();
        return s_dir / (c.asf ? "asf" : "mp4") / (c.asf ? kAsfFiles[i] : kMp4Files[i]);
    }
    fs::path clip(const std::string& suffix) const { return out(GetParam().name) / (m_base + suffix); }
    std::string extension() const { return GetParam().asf ? ".asf" : ".MP4"; }
    // The number of the first frame shown at or after `seconds` of the drive's clock: the files
    // end to end by their containers' durations, each one's frames from where its video starts
    // (ffmpeg's ASF starts it 43 ms in), as the player places them.
    int frameAtOrAfter(double seconds) const
    {
        double start = 0;
        for (int i = 0; i < 3; ++i) {
            const ToolRun probe = spawn({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=start_time,duration", "-of", "csv=p=0", recording(i).string()},
                                        s_dir);
            const double offset = std::atof(probe.out.c_str());
            const double duration = std::atof(probe.out.substr(probe.out.find(',') + 1).c_str());
            if (seconds < start + duration || i == 2)
                return i * kSeconds * kFps + int(std::ceil((seconds - start - offset) * kFps - 1e-6));
            start += duration;
        }
        return -1;
    }
    // The first frame at or after the span's start and the last one before its end.
    int firstOfSpan() const { return frameAtOrAfter(std::stod(GetParam().from)); }
    int lastOfSpan() const { return frameAtOrAfter(std::stod(GetParam().to)) - 1; }

    // A clip's frames run from the key frame at or before the span's start to the span's end (a
    // few frames on where frames are reordered), each once and in order, one frame period apart.
    void expectWholeRun(const fs::path& file)
    {
        SCOPED_TRACE(file.filename().string());
        const std::vector<int> codes = FrameCodes(file, kWidth, kHeight, s_dir);
        ASSERT_FALSE(codes.empty());
        EXPECT_LE(codes.front(), firstOfSpan());
        EXPECT_GT(codes.front(), firstOfSpan() - 2 * kFps);
        EXPECT_GE(codes.back(), lastOfSpan());
        EXPECT_LE(codes.back(), lastOfSpan() + kFps / 2);
        EXPECT_EQ(RunBreak(codes, codes.front(), codes.back()), "");
        const std::vector<double> times = PacketTimes(file, s_dir);
        ASSERT_EQ(times.size(), codes.size());
        for (std::size_t i = 1; i < times.size(); ++i)
            ASSERT_NEAR(times[i] - times[i - 1], 1.0 / kFps, 0.0015) << "between frames " << i - 1 << " and " << i;
        EXPECT_NEAR(ffprobeDuration(file, s_dir), double(codes.size()) / kFps, 0.1);
    }

    ToolRun m_run;
    std::string m_base;
};

TEST_P(DriveExportAcross, EveryFrameOfEachCameraFollowsInOrderInTheEvidenceClip)
{
    const fs::path front = clip(extension());
    ASSERT_TRUE(fs::exists(front)) << m_run.out;
    expectWholeRun(front);
    if (!GetParam().asf) {
        const fs::path rear = clip("-rear" + extension());
        ASSERT_TRUE(fs::exists(rear)) << m_run.out;
        expectWholeRun(rear);
    }
    // One clip, not one per recording.
    EXPECT_EQ(m_run.err.find("one clip per recording"), std::string::npos) << m_run.err;
}

TEST_P(DriveExportAcross, ThePhoneCopyHoldsEveryFrameOfTheSpanOnceAndInOrder)
{
    const fs::path copy = clip("-overlay.mp4");
    ASSERT_TRUE(fs::exists(copy)) << m_run.out;
    const std::vector<double> times = PacketTimes(copy, s_dir);
    EXPECT_EQ(int(times.size()), lastOfSpan() - firstOfSpan() + 1);
    // A front without a rear fills the copy, its code under the readouts' panel; with a rear
    // the front is the inset.
    if (!GetParam().asf) {
        EXPECT_EQ(RunBreak(FrameCodes(copy, kWidth, kHeight, s_dir, kFrontInset), firstOfSpan(), lastOfSpan()), "");
    }
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[i - 1], 1.0 / kFps, 0.0015) << "between frames " << i - 1 << " and " << i;
}

TEST_P(DriveExportAcross, TheReportNamesEveryRecordingWithItsHashTheSpanOnTheCamerasClockAndTheDrive)
{
    const fs::path report = clip("-report.pdf");
    ASSERT_TRUE(fs::exists(report)) << m_run.out;
    const ToolRun text = spawn({"pdftotext", "-layout", report.string(), "-"}, s_dir);
    ASSERT_EQ(text.status, 0);
    const AcrossCase& c = GetParam();
    std::vector<fs::path> sources;
    for (int i = 0; i <= c.boundaries; ++i) {
        sources.push_back(recording(i));
        sources.push_back(c.asf ? recording(i).replace_extension(".LOG") : s_dir / "mp4" / kMp4Rears[i]);
    }
    for (const fs::path& source : sources) {
        EXPECT_NE(text.out.find(source.filename().string()), std::string::npos) << source;
        EXPECT_NE(text.out.find(sha256sum(source, s_dir)), std::string::npos) << source;
    }
    // A recording the span does not reach is no source.
    if (c.boundaries < 2) {
        EXPECT_EQ(text.out.find(recording(2).filename().string()), std::string::npos);
    }
    for (const auto& entry : fs::directory_iterator(out(c.name))) {
        if (entry.path() != report) {
            EXPECT_NE(text.out.find(sha256sum(entry.path(), s_dir)), std::string::npos) << entry.path();
            // Named whole, however long the camera's names make it.
            EXPECT_NE(text.out.find(entry.path().filename().string()), std::string::npos) << entry.path();
        }
    }
    // The span on the camera's clock (freeGPS gives UTC) from its first sample to its last.
    const std::string clockLabel = c.asf ? "Span (camera clock)" : "Span (UTC)";
    const std::size_t span = text.out.find(clockLabel);
    ASSERT_NE(span, std::string::npos) << text.out;
    const std::string line = text.out.substr(span, text.out.find('\n', span) - span);
    const std::size_t dash = line.find("\u2013");
    ASSERT_NE(dash, std::string::npos) << line;
    EXPECT_NEAR(clockSeconds(line.substr(0, dash)), std::floor(std::stod(c.from) - 0.5), 1.0) << line;
    EXPECT_NEAR(clockSeconds(line.substr(dash)), std::floor(std::stod(c.to)), 1.0) << line;
    EXPECT_NE(text.out.find("3 recordings from 2024-05-01 12:00:00"), std::string::npos) << text.out;
}

INSTANTIATE_TEST_SUITE_P(Spans, DriveExportAcross, testing::ValuesIn(kAcross),
                         [](const testing::TestParamInfo<AcrossCase>& info) {
                             return TestSupport::CaseName(info.param.name);
                         });

TEST_F(DriveExport, TheCameraLogOfAJoinedClipRunsOnAndPlaysEachRecordWithItsPicture)
{
    const ToolRun run = exportInto("log", s_dir / "asf" / kAsfFiles[0], {"--from", "2.5", "--to", "10.5", "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path log = out("log") / "REC0001_2.5-10.5.LOG";
    const fs::path video = out("log") / "REC0001_2.5-10.5.asf";
    const std::vector<std::string> records = linesOf(readAll(log));
    ASSERT_GT(records.size(), 70u);
    // Ten records a second, each once, across both boundaries.
    for (std::size_t i = 1; i < records.size(); ++i)
        ASSERT_NEAR(clockSeconds(records[i]) - clockSeconds(records[i - 1]), 0.1, 0.001)
            << records[i - 1] << " / " << records[i];

    // As the player plays the clip with its log: pass j shows at SampleSeconds(j) of the clip's
    // duration; the frame there carries the number of its moment on the drive's clock, which is
    // the record's moment within a record and a frame.
    TelemetryLogText text;
    TelemetryTrack track;
    ASSERT_TRUE(ReadTelemetryLogText(log.string().c_str(), text, track));
    std::string why;
    const auto scan = ClipCutter::Scan(video.string(), 0, 1e9, {}, &why);
    ASSERT_TRUE(scan) << why;
    const std::vector<int> codes = FrameCodes(video, kWidth, kHeight, s_dir);
    ASSERT_FALSE(codes.empty());
    for (int j = 0; j < int(records.size()); ++j) {
        const double at = SampleSeconds(j, track.sampleCount, scan->durationSeconds);
        const std::size_t frame = std::min(codes.size() - 1, std::size_t(at * kFps + 1e-6));
        EXPECT_NEAR(clockSeconds(records[std::size_t(j)]), codes[frame] / double(kFps), 0.1 + 1.0 / kFps)
            << "pass " << j << " at " << at << " s of the clip";
    }
    // GPX and CSV run on as the log does.
    const std::vector<std::vector<std::string>> rows = csvRows(readAll(out("log") / "REC0001_2.5-10.5.csv"));
    EXPECT_EQ(rows.size(), records.size());
    const std::string gpx = readAll(out("log") / "REC0001_2.5-10.5.gpx");
    std::size_t points = 0;
    for (std::size_t at = gpx.find("<trkpt"); at != std::string::npos; at = gpx.find("<trkpt", at + 1))
        ++points;
    EXPECT_EQ(points, records.size());
}

TEST_F(DriveExport, TheRouteOfAJoinedClipIsTheDrivesTrackOverItsSpan)
{
    const ToolRun run = exportInto("route", s_dir / "mp4" / kMp4Files[0],
                                   {"--from", "2.5", "--to", "10.5", "--front-only", "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path video = out("route") / "2024_0501_120000_0001F_2.5-10.5.MP4";
    const std::vector<int> codes = FrameCodes(video, kWidth, kHeight, s_dir);
    ASSERT_FALSE(codes.empty());
    const double cutStart = codes.front() / double(kFps);
    const double clipEnd = cutStart + double(codes.size()) / kFps;
    const ToolRun track = spawn({KESTRELTRACK_PATH, "--no-exiftool", "--drive", "--format", "samples",
                                 (s_dir / "mp4" / kMp4Files[0]).string()},
                                s_dir);
    ASSERT_EQ(track.status, 0) << track.err;
    // The drive's samples inside the clip, timed from its first frame.
    std::vector<std::vector<std::string>> expected;
    for (std::vector<std::string> row : csvRows(track.out)) {
        const double t = std::stod(row[0]);
        if (t < cutStart - 1e-6 || t > clipEnd + 1e-6)
            continue;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", t - cutStart);
        row[0] = time;
        expected.push_back(row);
    }
    ASSERT_GE(expected.size(), 8u);
    EXPECT_EQ(csvRows(readAll(out("route") / "2024_0501_120000_0001F_2.5-10.5.csv")), expected);
    const std::string gpx = readAll(out("route") / "2024_0501_120000_0001F_2.5-10.5.gpx");
    std::size_t points = 0;
    for (std::size_t at = gpx.find("<trkpt"); at != std::string::npos; at = gpx.find("<trkpt", at + 1))
        ++points;
    EXPECT_EQ(points, expected.size());
}

TEST_F(DriveExport, RecordingsThatCannotBeJoinedGiveAClipEachAndSaySo)
{
    // A drive whose second recording (front and rear) has another picture size.
    const fs::path folder = s_dir / "mixed";
    const fs::path other = s_dir / "mixed-other";
    fs::remove_all(folder);
    fs::remove_all(other);
    for (const auto& [path, size] : {std::pair{folder, std::string("320x180")}, {other, std::string("256x144")}}) {
        const std::string why = TestSupport::MakeDrive(path.string(), {"--files", "2", "--seconds",
                                                                      std::to_string(kSeconds), "--size", size, "--rear"});
        ASSERT_EQ(why, "");
    }
    for (const char* name : {kMp4Files[1], kMp4Rears[1]})
        fs::copy_file(other / name, folder / name, fs::copy_options::overwrite_existing);
    const ToolRun run = exportInto("mixed", folder / kMp4Files[0], {"--from", "2.5", "--to", "6.5", "--mp4", "--layout",
                                                                    "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("one clip per recording"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("320\u00D7180"), std::string::npos) << run.err;
    const fs::path dir = out("mixed");
    // Each recording's clip of each camera, with its own route files, numbered on its own clock.
    const struct {
        std::string file;
        int width, height, first, last;
    } clips[] = {
        {"2024_0501_120000_0001F_2.5-4.0.MP4", 320, 180, 62, 99},
        {"2024_0501_120000_0001F_2.5-4.0-rear.MP4", 320, 180, 62, 99},
        {"2024_0501_120004_0002F_0.0-2.5.MP4", 256, 144, 100, 162},
        {"2024_0501_120004_0002F_0.0-2.5-rear.MP4", 256, 144, 100, 162},
    };
    for (const auto& c : clips) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(fs::exists(dir / c.file)) << run.out;
        const std::vector<int> codes = FrameCodes(dir / c.file, c.width, c.height, s_dir);
        ASSERT_FALSE(codes.empty());
        EXPECT_LE(codes.front(), c.first);
        EXPECT_GE(codes.back(), c.last);
        EXPECT_EQ(RunBreak(codes, codes.front(), codes.back()), "");
    }
    for (const char* name : {"2024_0501_120000_0001F_2.5-4.0.csv", "2024_0501_120004_0002F_0.0-2.5.csv"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "2024_0501_120000_0001F_2.5-6.5.MP4"));
    // The phone copy is still one: the second recording's picture fitted into the first's.
    const std::vector<int> copy =
        FrameCodes(dir / "2024_0501_120000_0001F_2.5-6.5-overlay.mp4", kWidth, kHeight, s_dir, kFrontInset);
    EXPECT_EQ(RunBreak(copy, 63, 162), "");
    const ToolRun text = spawn({"pdftotext", (dir / "2024_0501_120000_0001F_2.5-6.5-report.pdf").string(), "-"}, s_dir);
    EXPECT_NE(text.out.find("cannot be joined"), std::string::npos) << text.out;
    fs::remove_all(folder);
    fs::remove_all(other);
}

// A drive whose second recording starts 3 s after the first one's end: the clip runs on over the
// gap, and the program and the report name it.
TEST_F(DriveExport, AGapBetweenRecordingsIsNamed)
{
    const fs::path folder = s_dir / "gap";
    fs::remove_all(folder);
    ASSERT_EQ(TestSupport::MakeDrive(folder.string(), {"--files", "2", "--seconds", std::to_string(kSeconds),
                                                       "--gap-before", "2:3"}),
              "");
    const ToolRun run = exportInto("gap", folder / kMp4Files[0], {"--from", "2", "--to", "6"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string said = "The camera recorded nothing for 3.0 s before 2024_0501_120007_0002F.MP4, which the "
                             "clip runs over without a break.";
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    const ToolRun text = spawn({"pdftotext", (out("gap") / "2024_0501_120000_0001F_2.0-6.0-report.pdf").string(), "-"},
                               s_dir);
    EXPECT_NE(text.out.find("Gaps"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("recorded nothing for 3.0 s"), std::string::npos) << text.out;
    fs::remove_all(folder);
}

// A card whose folder holds a byte that is no UTF-8 exports as one with a plain name: the rear,
// the telemetry and the drive's next recording are all found; so does a recording so named.
TEST_F(DriveExport, NamesThatAreNoUtf8ExportWholly)
{
    const fs::path folder = s_dir / "caf\xff";
    fs::remove_all(folder);
    fs::copy(s_dir / "mp4", folder);
    const ToolRun run = exportInto("odd-folder", folder / kMp4Files[0], {"--from", "2", "--to", "6", "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("recorded nothing"), std::string::npos) << "no gap between these files: " << run.err;
    const fs::path dir = out("odd-folder");
    for (const char* name : {"2024_0501_120000_0001F_2.0-6.0.MP4", "2024_0501_120000_0001F_2.0-6.0-rear.MP4",
                             "2024_0501_120000_0001F_2.0-6.0.gpx"})
        EXPECT_TRUE(fs::exists(dir / name)) << name << "\n" << run.out;

    const fs::path lone = folder / "trip\xff.MP4";
    fs::copy_file(folder / kMp4Files[0], lone);
    const ToolRun named = exportInto("odd-name", lone, {"--from", "1", "--to", "3", "--no-report"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(fs::exists(out("odd-name") / "trip\xff_1.0-3.0.gpx")) << named.out;
    fs::remove_all(folder);
}

// A rear whose middle piece cannot be cut (its file holds sound only): the rear's other pieces are
// exported, the seconds it lacks are said on the span's clock, and the status says a camera was
// left out, as for a rear missing whole.
TEST_F(DriveExport, ACameraLackingPartOfTheSpanSaysWhichSecondsWithItsStatus)
{
    const fs::path folder = s_dir / "rear-gap";
    fs::remove_all(folder);
    fs::copy(s_dir / "mp4", folder);
    fs::remove(folder / kMp4Rears[1]);
    const ToolRun made = spawn({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=duration=4", "-c:a", "aac",
                                (folder / kMp4Rears[1]).string()},
                               s_dir);
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun run = exportInto("rear-gap", folder / kMp4Files[0], {"--from", "2", "--to", "10", "--no-report"});
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find("The rear camera lacks 4.0–8.0 s of the span; the rest of it is exported."),
              std::string::npos)
        << run.err;
    // The front's evidence is whole; the rear's pieces of the first and the third recording are there.
    EXPECT_TRUE(fs::exists(out("rear-gap") / "2024_0501_120000_0001F_2.0-10.0.MP4")) << run.out;
    int rears = 0;
    for (const auto& entry : fs::directory_iterator(out("rear-gap")))
        rears += entry.path().filename().string().find("-rear.") != std::string::npos ? 1 : 0;
    EXPECT_EQ(rears, 2) << run.out;
    fs::remove_all(folder);
}

// A middle recording that is empty or cut short is refused before any work, by its name, with how
// far the drive runs whole, as a span past the drive's end is.
TEST_F(DriveExport, ADamagedMiddleRecordingIsRefusedUpFrontByName)
{
    const struct {
        const char* name;
        bool indexFirst;  // the movie box before the pictures: the header survives the cut
        double keep;      // share of the file's bytes kept
    } cases[] = {{"empty", false, 0.0}, {"cut-short", false, 0.5}, {"cut-short-index-first", true, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = s_dir / (std::string("damaged-") + c.name);
        fs::remove_all(folder);
        fs::copy(s_dir / "mp4", folder);
        const fs::path middle = folder / kMp4Files[1];
        if (c.indexFirst) {
            const fs::path moved = folder / "moved.mp4";
            ASSERT_EQ(spawn({"ffmpeg", "-v", "error", "-i", middle.string(), "-c", "copy", "-map", "0", "-movflags",
                             "+faststart", moved.string()},
                            s_dir).status,
                      0);
            fs::rename(moved, middle);
        }
        fs::resize_file(middle, std::uintmax_t(double(fs::file_size(middle)) * c.keep));
        const ToolRun run = exportInto(std::string("damaged-") + c.name, folder / kMp4Files[0],
                                       {"--from", "2", "--to", "10", "--front-only"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(kMp4Files[1]), std::string::npos) << run.err;
        // Up to the damaged file's start, or into it as far as its pictures reach.
        const std::smatch whole = [&] {
            std::smatch m;
            std::regex_search(run.err, m, std::regex("runs whole only up to ([0-9.]+) s"));
            return m;
        }();
        ASSERT_FALSE(whole.empty()) << run.err;
        if (c.indexFirst) {
            EXPECT_GT(std::stod(whole[1]), 4.0) << run.err;
            EXPECT_LT(std::stod(whole[1]), 8.0) << run.err;
        } else {
            EXPECT_EQ(whole[1], "4.0") << run.err;
        }
        EXPECT_TRUE(!fs::exists(out(std::string("damaged-") + c.name))
                    || fs::is_empty(out(std::string("damaged-") + c.name)));
        fs::remove_all(folder);
    }
}

// The marks the user made in the player (kept per recording on its front's clock in the user's
// data folder) go into kestrelexport's report and CSV as into the player's export, unless
// --no-marks; a rear camera exported alone has them on its own clock, its start offset earlier.
TEST_F(DriveExport, TheUsersMarksGoIntoTheReportAndCsvOnTheExportedCamerasClock)
{
    const fs::path folder = s_dir / "marks";
    fs::remove_all(folder);
    if (const std::string why = TestSupport::MakeDrive(
            folder.string(), {"--files", "2", "--seconds", "4", "--size", "160x90", "--rear", "--rear-offset", "1",
                              "--telemetry", "log"});
        !why.empty())
        GTEST_FAIL() << why;
    const TestSupport::DriveTruth truth = TestSupport::ReadDriveTruth(folder.string());
    ASSERT_EQ(truth.recordings.size(), 2u);
    // Each rear logs as its front does (as cameras whose sidecar serves both), so its clip has a CSV.
    for (const auto& r : truth.recordings) {
        const auto base = [](const std::string& name) { return name.substr(0, name.rfind('.')); };
        fs::copy_file(folder / (base(r.front) + ".LOG"), folder / (base(r.rear) + ".LOG"));
    }
    const fs::path data = s_dir / "marks-data";
    fs::remove_all(data);
    {
        MarkStore store(QString::fromStdString((data / "kestrelview" / "marks.json").string()));
        const auto front = [&](int i) { return QString::fromStdString((folder / truth.recordings[std::size_t(i)].front).string()); };
        ASSERT_TRUE(store.Add(front(0), {0, 2.0, QStringLiteral("Cyclist, close")}));
        ASSERT_TRUE(store.Add(front(1), {0, 1.5, QStringLiteral("Across the boundary")}));
        ASSERT_TRUE(store.Add(front(1), {0, 3.8, QStringLiteral("Outside the span")}));
    }
    const std::string storeBefore = readAll(data / "kestrelview" / "marks.json");
    const ToolOptions env{{"XDG_DATA_HOME=" + data.string()}};
    const auto run = [&](const std::string& tag, const fs::path& recording, std::vector<std::string> options) {
        const fs::path into = out(tag);
        fs::remove_all(into);
        std::vector<std::string> args{KESTRELEXPORT_PATH, "--quiet", "--out", into.string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(recording.string());
        return spawn(args, s_dir, env);
    };
    const auto fileEndingIn = [](const fs::path& dir, const std::string& end) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().size() >= end.size()
                && entry.path().filename().string().compare(entry.path().filename().string().size() - end.size(),
                                                            end.size(), end) == 0)
                return entry.path();
        return fs::path();
    };
    const struct {
        const char* tag;
        bool rear;                  // the rear named alone (--front-only), else the front with its capture
        bool marks;                 // without --no-marks
        const char* from;
        const char* to;
        std::vector<std::string> shown;  // each mark's time in the clip and its note, as the CSV writes it
    } cases[] = {
        {"marks-front", false, true, "0", "7", {"2.0 s ", "Cyclist, close", "5.5 s ", "Across the boundary"}},
        {"marks-none", false, false, "0", "7", {}},
        // The rear starts a second after its front: its clock is a second behind the marks'.
        {"marks-rear", true, true, "0", "6", {"1.0 s ", "Cyclist, close", "4.5 s ", "Across the boundary"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto& first = truth.recordings.front();
        const fs::path named = folder / (c.rear ? first.rear : first.front);
        std::vector<std::string> options{"--from", c.from, "--to", c.to};
        if (c.rear)
            options.push_back("--front-only");
        if (!c.marks)
            options.push_back("--no-marks");
        const ToolRun result = run(c.tag, named, options);
        ASSERT_EQ(result.status, 0) << result.err;
        const fs::path csv = fileEndingIn(out(c.tag), ".csv");
        ASSERT_FALSE(csv.empty());
        const std::string rows = readAll(csv);
        const std::string words = pdfText(fileEndingIn(out(c.tag), "-report.pdf"), s_dir);
        EXPECT_EQ(rows.substr(0, rows.find('\n')).ends_with(",mark"), c.marks) << rows;
        EXPECT_EQ(words.find("Outside the span"), std::string::npos);
        EXPECT_EQ(rows.find("Outside the span"), std::string::npos);
        if (!c.marks) {
            EXPECT_EQ(words.find("Cyclist"), std::string::npos) << words;
            continue;
        }
        // Each mark with its time from the clip's first frame (FROM is 0: the cut starts there).
        for (std::size_t i = 0; i + 1 < c.shown.size(); i += 2) {
            const std::regex mark(R"((,"?| \| ))" + c.shown[i] + "[0-9T:.-]* ?" + c.shown[i + 1]);
            EXPECT_TRUE(std::regex_search(rows, mark)) << c.shown[i] << c.shown[i + 1] << "\n" << rows;
            EXPECT_NE(words.find(c.shown[i + 1]), std::string::npos) << words;
        }
    }
    // The store is only read.
    EXPECT_EQ(readAll(data / "kestrelview" / "marks.json"), storeBefore);
}

TEST_F(DriveExport, LongSharesJoinWithoutWaitingForever)
{
    // The later files' buffers lie far ahead on the clip's time line of anything their queues had
    // passed on; bound by time, the queues counted them full before the concat took any, a file's
    // demuxer stopped with one stream's data behind the other's, and the export waited for ever.
    // Three 20 s files, the span from 14.5 s into the first to 6.5 s into the third.
    const fs::path folder = s_dir / "long";
    fs::remove_all(folder);
    ASSERT_EQ(TestSupport::MakeDrive(folder.string(), {"--files", "3", "--seconds", "20", "--audio"}), "");
    const fs::path out = s_dir / "out-long";
    fs::remove_all(out);
    const ToolRun run = spawn({"timeout", "120", KESTRELEXPORT_PATH, "--quiet", "--front-only", "--no-report", "--out",
                               out.string(), "--from", "14.5", "--to", "46.5", (folder / kMp4Files[0]).string()},
                              s_dir);
    ASSERT_EQ(run.status, 0) << (run.status == 124 ? "the export did not finish within 120 s" : run.err);
    // The numbers count to 511 and start again.
    std::vector<int> codes = FrameCodes(out / "2024_0501_120000_0001F_14.5-46.5.MP4", 192, 108, s_dir);
    ASSERT_FALSE(codes.empty());
    for (std::size_t i = 1; i < codes.size(); ++i)
        while (codes[i] >= 0 && codes[i] < codes[i - 1])
            codes[i] += 512;
    EXPECT_GE(codes.back(), 46 * kFps + kFps / 2 - 1);
    EXPECT_EQ(RunBreak(codes, codes.front(), codes.back()), "");
    fs::remove_all(folder);
}

TEST_F(DriveExport, RecordingsWithoutTelemetryStillGiveTheirClipAndReport)
{
    const fs::path folder = s_dir / "bare";
    fs::remove_all(folder);
    ASSERT_EQ(TestSupport::MakeDrive(folder.string(), {"--files", "2", "--seconds", std::to_string(kSeconds),
                                                      "--telemetry", "none", "--no-creation-time"}),
              "");
    const ToolRun run = exportInto("bare", folder / kMp4Files[0], {"--from", "2.5", "--to", "6.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(out("bare") / "2024_0501_120000_0001F_2.5-6.5.MP4"));
    EXPECT_FALSE(fs::exists(out("bare") / "2024_0501_120000_0001F_2.5-6.5.csv"));
    const ToolRun text =
        spawn({"pdftotext", (out("bare") / "2024_0501_120000_0001F_2.5-6.5-report.pdf").string(), "-"}, s_dir);
    EXPECT_NE(text.out.find("No telemetry was recorded"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(sha256sum(folder / kMp4Files[1], s_dir)), std::string::npos);
    fs::remove_all(folder);
}

// A span given on the named recording: past its end it runs on into the recordings after it in
// its drive; past the drive's end it fails.
struct SpanCase {
    const char* name;
    int file;  // of the MP4 drive
    const char* from;
    const char* to;
    int status;
    const char* says;   // on standard error, for a failure
    const char* clip;   // the front's clip, for a success
};

const SpanCase kSpans[] = {
    {"runs into the next recording", 0, "2.5", "6.5", 0, "", "2024_0501_120000_0001F_2.5-6.5.MP4"},
    {"starts in the next recording", 0, "5", "7", 0, "", "2024_0501_120000_0001F_5.0-7.0.MP4"},
    {"ends at the drive's end", 1, "6", "8", 0, "", "2024_0501_120004_0002F_6.0-8.0.MP4"},
    {"runs past the drive's end", 0, "10", "12.5", 1,
     "lies outside the recording and the 2 that follow it in its drive, which last 12.0 s together", ""},
    {"runs past the last recording's end", 2, "2", "5", 1, "lies outside the recording, which lasts 4.0 s", ""},
};

void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }

class DriveExportSpans : public DriveExport, public testing::WithParamInterface<SpanCase> {};

TEST_P(DriveExportSpans, RunOnIntoTheDriveOrFailPastItsEnd)
{
    const SpanCase& c = GetParam();
    const std::string tag = "span-" + TestSupport::CaseName(c.name);
    const ToolRun run = exportInto(tag, s_dir / "mp4" / kMp4Files[c.file],
                                   {"--from", c.from, "--to", c.to, "--front-only", "--no-report"});
    ASSERT_EQ(run.status, c.status) << run.err;
    if (c.status != 0) {
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out(tag)) && !fs::is_empty(out(tag)));
        return;
    }
    const fs::path clip = out(tag) / c.clip;
    ASSERT_TRUE(fs::exists(clip)) << run.out;
    // The span, from the key frame at or before its start (at most a second before it).
    const double span = std::stod(c.to) - std::stod(c.from);
    EXPECT_GE(ffprobeDuration(clip, s_dir), span - 0.05);
    EXPECT_LE(ffprobeDuration(clip, s_dir), span + 1.05);
}

INSTANTIATE_TEST_SUITE_P(Table, DriveExportSpans, testing::ValuesIn(kSpans),
                         [](const testing::TestParamInfo<SpanCase>& info) {
                             return TestSupport::CaseName(info.param.name);
                         });

TEST_F(DriveExport, AnEventsSpanRunsOnIntoTheNextRecording)
{
    // make-drive's brake lies in the middle of the second recording (from 2 s of it on): 1 s before
    // its peak to 4 s after runs on into the third.
    const ToolRun run = exportInto("event", s_dir / "asf" / kAsfFiles[1],
                                   {"--event", "1", "--before", "1", "--after", "4", "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    fs::path clip;
    for (const auto& entry : fs::directory_iterator(out("event")))
        if (entry.path().extension() == ".asf")
            clip = entry.path();
    ASSERT_FALSE(clip.empty()) << run.out;
    const std::vector<int> codes = FrameCodes(clip, kWidth, kHeight, s_dir);
    ASSERT_FALSE(codes.empty());
    EXPECT_GE(codes.back(), 2 * kSeconds * kFps + 2 * kFps - 1);
    EXPECT_EQ(RunBreak(codes, codes.front(), codes.back()), "");
}

// A blurred phone copy across a boundary follows each recording's own plan: the player's reviewed
// plan (here a box over the whole front picture of every frame of the first recording) in the
// first recording's share only, and a plan found in the next one's (where the coded frames hold no
// face or plate). A plan applied to the wrong share, or none, shows in the front's codes.
TEST_F(DriveExport, ABlurredCopyAcrossABoundaryFollowsEachRecordingsOwnPlan)
{
    if (const PrivacyFinder finder; !finder.Error().empty())
        KESTREL_GTEST_SKIP_OR_FAIL(finder.Error());
    const fs::path folder = s_dir / "mp4";
    const auto plan = std::make_shared<PrivacyPlan>();
    plan->cameras.resize(2);  // the front and the rear, as the request lists them
    for (PrivacyCamera& camera : plan->cameras) {
        camera.pictureSize = QSize(kWidth, kHeight);
        for (int frame = 0; frame < kSeconds * kFps; ++frame)
            camera.frameSeconds.push_back(double(frame) / kFps);
    }
    PrivacyTrack whole;
    whole.kind = PrivacyKind::Face;
    whole.drawn = true;
    for (int frame = 0; frame < kSeconds * kFps; ++frame)
        whole.boxes[frame] = QRectF(0, 0, kWidth, kHeight);
    plan->AddTrack(0, whole);

    ClipExportRequest request;
    request.recording = (folder / kMp4Files[0]).string();
    request.from = 2.5;
    request.to = 6.5;
    request.channels = {{(folder / kMp4Rears[0]).string(), "rear", 0}};
    for (int i = 1; i < 3; ++i)
        request.following.push_back({(folder / kMp4Files[i]).string(), {{(folder / kMp4Rears[i]).string(), "rear", 0}}});
    request.blur = true;
    request.blurPlan = plan;
    request.report = false;
    request.channelLayout = 2;  // the rear large, the front inset
    request.outDir = out("blur-across").string();
    fs::remove_all(request.outDir);
    const ClipExportResult result = RunClipExport(request);
    ASSERT_EQ(result.exitCode, 0) << result.error;
    ASSERT_TRUE(result.phoneCopyError.empty()) << result.phoneCopyError;
    ASSERT_TRUE(result.blurred);
    // What the copy covers counts the box drawn in the first recording's plan (the finder may see a
    // face or a plate in the coded pictures of the next; the front's codes below say where).
    EXPECT_EQ(result.blurred->drawn, 1);
    EXPECT_GE(result.blurred->faces, 1);

    // Frames 63 (2.5 s) to 162: the first recording's up to 99, the next one's from 100.
    const std::vector<int> codes =
        FrameCodes(out("blur-across") / "2024_0501_120000_0001F_2.5-6.5-overlay.mp4", kWidth, kHeight, s_dir, kFrontInset);
    ASSERT_EQ(codes.size(), std::size_t(100));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int frame = 63 + int(i);
        if (frame < kSeconds * kFps)
            EXPECT_NE(codes[i], frame) << "frame " << frame << " of the first recording is not blurred";
        else
            EXPECT_EQ(codes[i], frame) << "frame " << frame << " of the next recording";
    }
}

}  // namespace
