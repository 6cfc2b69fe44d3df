// Runs kestrelexport on recordings made at test time (the project's generator, and ffmpeg) and
// checks what it hands over: the cut's duration and that it decodes to the end in GStreamer and
// ffmpeg, the log read back by the player's reader, the GPX, the one-page report with the
// sources' SHA-256, the exit codes of bad input and that nothing is left behind.

#include "asfpacketlengths.h"
#include "exporttool.h"
#include "skiporfail.h"
#include "textmatch.h"
#include "clipexport.h"
#include "filebytes.h"
#include "framegrabber.h"
#include "telemetrylogparser.h"
#include "telemetrystrip.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace exporttest;

// Frames of the first video stream that ffmpeg decodes, and whether it complained.
int ffmpegDecodedFrames(const fs::path& file, const fs::path& dir, std::string* complaints)
{
    // ffprobe with -count_frames decodes the whole first video stream to count its frames, and -of
    // csv=p=0 prints that count bare, so standard output parses as one integer. Whatever it logs
    // at level error lands on standard error.
    const ToolRun run = spawn({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=nb_read_frames", "-of", "csv=p=0", file.string()},
                          dir);
    *complaints = run.err;
    // A nonzero exit gives -1, which no test expects as a frame count. The complaints are handed
    // back either way, so the caller can print why.
    return run.status == 0 ? std::atoi(run.out.c_str()) : -1;
}

// Reads a LOG with the player's own reader, so these tests see the file as the player sees it.
std::unique_ptr<TelemetryTrack> readLog(const fs::path& path)
{
    auto track = std::make_unique<TelemetryTrack>();
    ClearTelemetryTrack(*track);
    // A log the reader rejects comes back with sampleCount -1. That fails the count checks below,
    // for example ASSERT_GT(..., 2), instead of passing for an empty track.
    if (!ReadTelemetryLogFile(path.string().c_str(), *track))
        track->sampleCount = -1;
    return track;
}

// Compares sample i of a with sample j of b using == on each of the six channels. Only
// bit-identical values match; no rounding tolerance is allowed.
bool sameSample(const TelemetryTrack& a, int i, const TelemetryTrack& b, int j)
{
    return a.accelX[i] == b.accelX[j] && a.accelY[i] == b.accelY[j] && a.accelZ[i] == b.accelZ[j]
        && a.latitude[i] == b.latitude[j] && a.longitude[i] == b.longitude[j] && a.speed[i] == b.speed[j];
}

// Fixture of the export tests. One recording is made per suite run, and each test gets an output
// folder of its own under the suite's folder.
class ClipExportRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps two test runs on one machine out of each other's
        // folders.
        s_dir = fs::temp_directory_path() / ("kestrelexport-test-" + std::to_string(::getpid()));
        // "card" plays the camera's card: the recording, its LOG and setup.ini end up here, and
        // later tests expect exactly these 3 entries in it.
        fs::create_directories(s_dir / "card");
        // 20 s at 10 fps; key frames twice a second.
        s_made = spawn({KESTREL_MAKE_RECORDING, "--out", (s_dir / "card" / "REC0001.asf").string(), "--seconds", "20",
                        "--width", "320", "--height", "240", "--fps", "10"},
                       s_dir)
                     .status
            == 0;
        // Limits low enough that the generated drive has events.
        std::ofstream(s_dir / "card" / "setup.ini", std::ios::binary) << "[G_LIMITX=0.2]\r\n[G_LIMITY=0.25]\r\n[G_LIMITZ=2]\r\n";
    }
    // Everything the suite made goes with the folder, the generated recordings included.
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    void SetUp() override
    {
        // A failed generator leaves s_made false, so each test of this fixture and of its
        // parameterised subclasses skips rather than failing on a missing file.
        if (!s_made)
            GTEST_SKIP() << "make-recording could not write a recording (GStreamer plugins missing?)";
        // The folder is named after the running test, so no two tests share output.
        m_out = s_dir / ("out-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Cleared first, so checks on its entries see only what this test's exports wrote.
        fs::remove_all(m_out);
    }

    // Runs kestrelexport with the given arguments. env holds extra "NAME=value" entries for the
    // child, and the result carries the exit status and both output streams.
    ToolRun exportClip(std::vector<std::string> args, const std::vector<std::string>& env = {})
    {
        // The tool's path goes in front as argv[0].
        args.insert(args.begin(), KESTRELEXPORT_PATH);
        return spawn(args, s_dir, {env});
    }

    static fs::path recording() { return s_dir / "card" / "REC0001.asf"; }

    // Shared by every test of the fixture. inline lets the static members need no definition
    // outside the class.
    static inline fs::path s_dir;
    static inline bool s_made = false;
    fs::path m_out;
};

TEST_F(ClipExportRun, CutsTheSpanWithoutReencodingAndHandsOverEveryFile)
{
    // A span of 5.3 to 12.4 s in a recording whose key frames fall every 0.5 s.
    const ToolRun run = exportClip({recording().string(), "--from", "5.3", "--to", "12.4", "--out", m_out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Files are named after the recording's stem and the span, each end printed with one decimal.
    const std::string name = "REC0001_5.3-12.4";
    for (const char* suffix : {".asf", ".LOG", ".gpx", ".csv", "-report.pdf"})
        EXPECT_TRUE(fs::is_regular_file(m_out / (name + suffix))) << suffix;
    // The card's limits go with the clip, so its event marks stay the same.
    EXPECT_EQ(readAll(m_out / "setup.ini"), readAll(s_dir / "card" / "setup.ini"));
    // The five files named above plus setup.ini make 6; nothing else may appear.
    EXPECT_EQ(entries(m_out).size(), 6u);
    // Standard error says how far before --from the cut begins: 5.3 - 5.0 = 0.30 s.
    EXPECT_NE(run.err.find("0.30 s early"), std::string::npos) << run.err;  // key frame at 5.0 s
    // Standard output carries one line per handed-over file, six as counted above.
    EXPECT_EQ(count(run.out, "\n"), 6);
}

TEST_F(ClipExportRun, TheCutLastsTheSpanAndDecodesToItsEndInGStreamerAndFfmpeg)
{
    if (!onPath("ffprobe"))
        GTEST_SKIP() << "ffprobe (Debian package ffmpeg) is not installed";
    const ToolRun run = exportClip({recording().string(), "--from", "5.3", "--to", "12.4", "--out", m_out.string(),
                                "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path clip = m_out / "REC0001_5.3-12.4.asf";
    // The key interval made in SetUpTestSuite. The cut may begin up to this much before --from.
    const double keyInterval = 0.5;
    const double duration = ffprobeDuration(clip, s_dir);
    // The span is 7.1 s. With 0.11 s of slack the duration must lie between 6.99 s and 7.1 + 0.5 +
    // 0.11 = 7.71 s.
    EXPECT_GE(duration, 12.4 - 5.3 - 0.11);
    EXPECT_LE(duration, 12.4 - 5.3 + keyInterval + 0.11);
    // Every frame from the key frame at 5.0 s up to 12.4 s: 74 at 10 fps, none lost at the end.
    std::string complaints;
    // The count comes from a full decode rather than the container's header, so a damaged tail
    // shows up as fewer than 74.
    EXPECT_EQ(ffmpegDecodedFrames(clip, s_dir, &complaints), 74);
    // An empty string means ffprobe logged nothing at level error while decoding.
    EXPECT_EQ(complaints, "");
    std::string why;
    // The player's grabber must give a real picture 0.15 s before the reported end, about a frame
    // and a half at 10 fps.
    const QImage last = FrameGrabber::Grab(clip.string(), duration - 0.15, 0, &why);
    EXPECT_FALSE(last.isNull()) << why;
    EXPECT_EQ(last.width(), 320);
}

TEST_F(ClipExportRun, TheLogHoldsExactlyTheSpansSamplesWhereThePlayerShowsThem)
{
    const ToolRun run = exportClip({recording().string(), "--from", "5.3", "--to", "12.4", "--out", m_out.string(),
                                "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto whole = readLog(s_dir / "card" / "REC0001.LOG");
    const auto clip = readLog(m_out / "REC0001_5.3-12.4.LOG");
    // The generated 20 s recording carries 201 samples; the rate below is derived from this count.
    ASSERT_EQ(whole->sampleCount, 201);
    ASSERT_GT(clip->sampleCount, 2);
    // The clip's samples are a run of the recording's, every value bit for bit.
    int first = -1;
    // Tries each start i at which the clip's compared samples still fit in the recording, and
    // stops at the first match. The clip's last sample is never compared, because j stops at count
    // - 2.
    for (int i = 0; i + clip->sampleCount - 1 <= whole->sampleCount - 1 && first < 0; ++i) {
        bool all = true;
        for (int j = 0; j < clip->sampleCount - 1 && all; ++j)
            all = sameSample(*whole, i + j, *clip, j);
        if (all)
            first = i;
    }
    ASSERT_GE(first, 0) << "the clip's samples are not a run of the recording's";
    // The player spreads samples evenly over a video (about 10 per second here): the run starts
    // at the key frame (5.0 s) and spans the clip's own duration.
    const double rate = whole->sampleCount / 20.0;
    // At 10.05 samples/s the key frame at 5.0 s sits at about sample 50.25, so the run must start
    // between 49.25 and 51.25.
    EXPECT_NEAR(first, 5.0 * rate, 1.0);
    // 7.4 s × 10.05 ≈ 74.4 samples, with 1.5 samples of slack.
    EXPECT_NEAR(clip->sampleCount, (12.4 - 5.0) * rate, 1.5);
    // At each slider position the clip shows the sample the recording shows at that moment.
    const double clipSeconds = (clip->sampleCount) / rate;
    // Slider positions 0 to 1000 in steps of 50, 21 positions in all.
    for (int k = 0; k <= 1000; k += 50) {
        const int inClip = SampleIndex(k, clip->sampleCount);
        // The recording time that slider position k of the clip stands for, counted from the cut
        // start at 5.0 s.
        const double t = 5.0 + k / 1000.0 * clipSeconds;
        // The same time as a slider position over the 20 s recording. For example, k = 500 with
        // 7.36 s gives t = 8.68 s and position lround(434) = 434.
        const int inWhole = SampleIndex(int(std::lround(t / 20.0 * 1000)), whole->sampleCount);
        // Each index is rounded from its own slider position, so a difference of one sample is
        // allowed.
        EXPECT_NEAR(first + inClip, inWhole, 1) << "k=" << k;
    }
}

TEST_F(ClipExportRun, TheGpxIsValidXmlWithAPointAndTheCamerasClockPerRecord)
{
    if (!onPath("xmllint"))
        GTEST_SKIP() << "xmllint (Debian package libxml2-utils) is not installed";
    // Whole seconds are given here; they appear in the file names as 2.0 and 9.0.
    const ToolRun run = exportClip({recording().string(), "--from", "2", "--to", "9", "--out", m_out.string(),
                                "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path gpx = m_out / "REC0001_2.0-9.0.gpx";
    // With --noout, xmllint only parses, so exit status 0 means the GPX is well-formed XML.
    const ToolRun lint = spawn({"xmllint", "--noout", gpx.string()}, s_dir);
    EXPECT_EQ(lint.status, 0) << lint.err;
    const auto clip = readLog(m_out / "REC0001_2.0-9.0.LOG");
    const std::string text = readAll(gpx);
    // One track point per record. The reader's count is one more than the records, the same
    // relation the CSV check below relies on.
    EXPECT_EQ(count(text, "<trkpt "), clip->sampleCount - 1);
    // Each point's <time> carries the camera's clock. The fixed prefix is counted, so every point
    // must carry it.
    EXPECT_EQ(count(text, "<time>2026-05-01T12:00:0"), clip->sampleCount - 1);  // the picture's clock
    const std::string csv = readAll(m_out / "REC0001_2.0-9.0.csv");
    // A header plus sampleCount - 1 records gives sampleCount newlines.
    EXPECT_EQ(count(csv, "\n"), clip->sampleCount);  // header and one line per record
}

TEST_F(ClipExportRun, TheReportIsOnePageWithTheSourcesAndExportsHashes)
{
    if (!onPath("pdftotext") || !onPath("pdfinfo"))
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is not installed";
    // Event 3, from 4 s before its peak to 3 s after. The span's name is not fixed here, so the
    // report is found by its suffix below.
    const ToolRun run = exportClip({recording().string(), "--event", "3", "--before", "4", "--after", "3", "--out",
                                m_out.string(), "--examiner", "Jane Examiner", "--language", "en"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string pdf;
    // "-report.pdf" is 11 characters. If more than one name ended with it, the last listed would
    // win.
    for (const std::string& name : entries(m_out))
        if (name.size() > 11 && name.substr(name.size() - 11) == "-report.pdf")
            pdf = (m_out / name).string();
    ASSERT_FALSE(pdf.empty());
    const ToolRun info = spawn({"pdfinfo", pdf}, s_dir);
    // pdfinfo pads its labels with spaces; this exact line demands a page count of 1.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    // -layout keeps table columns on their lines, and "-" sends the text to standard output.
    const ToolRun text = spawn({"pdftotext", "-layout", pdf, "-"}, s_dir);
    ASSERT_EQ(text.status, 0);
    // The hashes of the source video and of the source LOG, as sha256sum computes them.
    EXPECT_NE(text.out.find(sha256sum(recording(), s_dir)), std::string::npos);
    EXPECT_NE(text.out.find(sha256sum(s_dir / "card" / "REC0001.LOG", s_dir)), std::string::npos);
    // Every other file handed over, setup.ini included, must have its SHA-256 listed in the
    // report.
    for (const std::string& name : entries(m_out)) {
        if (name.find("-report.pdf") == std::string::npos) {
            EXPECT_NE(text.out.find(sha256sum(m_out / name, s_dir)), std::string::npos) << name;
        }
    }
    // "3/3" counts this event among the three the generated drive has.
    EXPECT_NE(text.out.find("Event 3/3"), std::string::npos);
    // The speed appears in both units.
    EXPECT_NE(text.out.find("km/h"), std::string::npos);
    EXPECT_NE(text.out.find("mph"), std::string::npos);

    // When: the camera's clock in the record the event peaks in (kestreltrack names its sample,
    // and the log holds one record a line).
    const ToolRun events = spawn({KESTRELTRACK_PATH, "--events", (s_dir / "card" / "REC0001.LOG").string()}, s_dir);
    // Skips past the first three newlines of kestreltrack's output and keeps the rest. The number
    // after the first comma of that line is read as the peak's sample index.
    const std::string third = events.out.substr(events.out.find('\n', events.out.find('\n', events.out.find('\n') + 1) + 1) + 1);
    const int peak = std::atoi(third.c_str() + third.find(',') + 1);
    std::ifstream log(s_dir / "card" / "REC0001.LOG");
    std::string record;
    // Reads peak + 1 lines, so record is the line at index peak counted from 0. For example, a
    // peak of 70 leaves the 71st line.
    for (int i = 0; i <= peak; ++i)
        std::getline(log, record);
    // Characters 2 to 11 and 13 to 20 of the record are taken as date and time, joined with \s+ so
    // any spacing in the report's layout matches.
    const std::string clock = record.substr(2, 10) + "\\s+" + record.substr(13, 8);  // "2024-05-01 12:00:07"
    EXPECT_TRUE(TestSupport::Matches(text.out, "Date and time of the incident\\s+" + clock))
        << clock << "\n" << text.out;
    // Where: the position there, in degrees with their hemispheres.
    EXPECT_TRUE(TestSupport::Matches(text.out, R"(Place\s+[0-9]+\.[0-9]{6}° [NS] +[0-9]+\.[0-9]{6}° [EW])"));
    // Who and with what: the examiner, the account, the computer, the source and its folder.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_NE(text.out.find("Examiner: Jane Examiner"), std::string::npos);
    // The account is that of the effective user, the same one the child tool runs under.
    EXPECT_NE(text.out.find(std::string("Account: ") + ::getpwuid(::geteuid())->pw_name), std::string::npos);
    // host was zero-filled and gethostname was given one byte less than its size, so the name
    // stays terminated even when cut short.
    EXPECT_NE(text.out.find(std::string("Computer: ") + host), std::string::npos);
    EXPECT_NE(text.out.find("REC0001.asf"), std::string::npos);
    // The report gives the source's full folder path, not just its file name.
    EXPECT_NE(text.out.find((s_dir / "card").string()), std::string::npos);
    // The tool names itself in the report.
    EXPECT_NE(text.out.find("kestrelexport "), std::string::npos);
}

// The report's words in a few languages, as a speaker of each writes them.
struct ReportWords {
    // The value handed to --language.
    const char* code;
    const char* event;      // before "2/3"
    const char* videoFile;  // the heading of the picture
    const char* fileName;   // the label of the files' table
    const char* speed;      // the label of the speed at the incident
};

// gtest prints parameters through PrintTo, so a failing instance reads as the option that chose
// it.
void PrintTo(const ReportWords& w, std::ostream* out)
{
    *out << "--language " << w.code;
}

// One row per language, each run as its own instance below.
const ReportWords kReportWords[] = {
    {"en", "Event", "Video file", "File name", "Speed"},
    {"de", "Ereignis", "Videodatei", "Dateiname", "Geschwindigkeit"},
    {"fr", "\u00C9v\u00E9nement", "Fichier vid\u00E9o", "Nom fichier", "Vitesse"},
    {"ja", "\u30A4\u30D9\u30F3\u30C8", "\u52D5\u753B\u30D5\u30A1\u30A4\u30EB", "\u30D5\u30A1\u30A4\u30EB\u540D",
     "\u901F\u5EA6"},
};

// The export fixture with one ReportWords row per instance; SetUp and the shared recording work as
// for ClipExportRun.
class ClipExportLanguage : public ClipExportRun, public testing::WithParamInterface<ReportWords> {};

TEST_P(ClipExportLanguage, TheReportSpeaksTheLanguageAskedFor)
{
    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is not installed.");
    const ReportWords& words = GetParam();
    // Event 2 with the default span. Without --no-report a report is written, which this test
    // needs.
    const ToolRun run = exportClip({recording().string(), "--event", "2", "--out", m_out.string(), "--language", words.code});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string pdf;
    for (const std::string& name : entries(m_out))
        if (name.find("-report.pdf") != std::string::npos)
            pdf = (m_out / name).string();
    const std::string text = pdfText(pdf, s_dir);
    // "2/3" is event 2 of the drive's three events, prefixed by the language's word for event.
    for (const std::string word : {std::string(words.event) + " 2/3", std::string(words.videoFile),
                                   std::string(words.fileName), std::string(words.speed)})
        EXPECT_NE(text.find(word), std::string::npos) << "no \"" << word << "\" in the report:\n" << text;
}

// Each instance is named by its language code, so a result reads for example
// Table/ClipExportLanguage.TheReportSpeaksTheLanguageAskedFor/de.
INSTANTIATE_TEST_SUITE_P(Table, ClipExportLanguage, testing::ValuesIn(kReportWords),
                         [](const auto& info) { return std::string(info.param.code); });

TEST_F(ClipExportRun, AnEventSpanIsCentredOnItsPeakAndHeldToTheRecording)
{
    // Event 1 peaks at sample 29, about 3 s in: 10 s before is held to 0.
    const ToolRun run = exportClip({recording().string(), "--event", "1", "--out", m_out.string(), "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    // 201 / 20.016 ≈ 10.042 samples per second, so sample 29, counted from 1 as 30, lies at about
    // 2.987 s.
    const double peak = (29 + 1) / (201 / 20.016);
    char name[64];
    // 2.987 + 10 = 12.987, printed with one decimal as 13.0, so the expected name is
    // REC0001_0.0-13.0.asf. The start is 0.0 because 2.987 - 10 falls below zero.
    std::snprintf(name, sizeof name, "REC0001_0.0-%.1f.asf", peak + 10);
    EXPECT_TRUE(fs::is_regular_file(m_out / name)) << run.out;
}

// With a phone copy the report's frame is the one the copy decoded, and it is the very frame a
// decode of its own finds at the moment: the middle of a span, and an event's peak.
TEST_F(ClipExportRun, TheReportShowsTheSameFrameWhetherThePhoneCopyDecodedItOrNot)
{
    if (!onPath("pdfimages"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdfimages (Debian package poppler-utils) is needed.");
    // One span given by times and one given by an event. Each is exported twice.
    const std::vector<std::vector<std::string>> spans = {{"--from", "5.3", "--to", "12.4"},
                                                         {"--event", "1", "--before", "2", "--after", "2"}};
    for (const std::vector<std::string>& span : spans) {
        // Failures are labelled with the span's first option, --from or --event.
        SCOPED_TRACE(span.front());
        std::vector<std::string> frames;
        // Without --mp4 first, then with it. frames collects the two report pictures in that
        // order.
        for (const bool copy : {false, true}) {
            const fs::path out = m_out / (copy ? "copied" : "decoded");
            std::vector<std::string> args = {recording().string(), "--out", out.string()};
            args.insert(args.end(), span.begin(), span.end());
            if (copy)
                args.push_back("--mp4");
            const ToolRun run = exportClip(args);
            ASSERT_EQ(run.status, 0) << run.err;
            fs::path pdf;
            for (const std::string& entry : entries(out))
                if (entry.ends_with("-report.pdf"))
                    pdf = out / entry;
            ASSERT_FALSE(pdf.empty()) << run.out;
            // pdfimages writes each image as <root>-NNN.png counting from 000, so frame-000.png is
            // the report's first picture.
            ASSERT_EQ(spawn({"pdfimages", "-png", pdf.string(), (out / "frame").string()}, s_dir).status, 0);
            frames.push_back(readAll(out / "frame-000.png"));
            EXPECT_FALSE(frames.back().empty());
            // The folder is removed so the next span starts from the same empty names.
            fs::remove_all(out);
        }
        // The two PNGs are compared byte for byte, so a difference in a single pixel fails.
        EXPECT_TRUE(frames[0] == frames[1]) << "the report's frames differ";
    }
}

TEST_F(ClipExportRun, TheDefaultFolderLiesBesideThePicturesNeverOnTheCard)
{
    const fs::path home = s_dir / "home";
    fs::create_directories(home / "Pictures");
    // HOME and the XDG folders point into the test folder, so nothing lands in the real home of
    // the user running the tests.
    const ToolRun run = exportClip({recording().string(), "--from", "1", "--to", "3", "--no-report", "--quiet"},
                               {"HOME=" + home.string(), "XDG_PICTURES_DIR=" + (home / "Pictures").string(),
                                "XDG_CONFIG_HOME=" + (home / ".config").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // --quiet
    // With no --out, the clip lands in a folder named after the span, inside "Kestrelview clips"
    // directly under HOME, beside Pictures and not in it.
    EXPECT_TRUE(fs::is_regular_file(home / "Kestrelview clips" / "REC0001_1.0-3.0" / "REC0001_1.0-3.0.asf"));
    // A second export of the same span gets a folder of its own.
    ASSERT_EQ(exportClip({recording().string(), "--from", "1", "--to", "3", "--no-report"}, {"HOME=" + home.string()}).status, 0);
    // The second export of one span gets " (2)" appended instead of reusing the first folder.
    EXPECT_TRUE(fs::is_directory(home / "Kestrelview clips" / "REC0001_1.0-3.0 (2)"));
    EXPECT_EQ(entries(home / "Kestrelview clips").size(), 2u);
    // Two exports later the card still holds only its three files.
    EXPECT_EQ(entries(s_dir / "card").size(), 3u);  // REC0001.asf, REC0001.LOG, setup.ini
}

struct BadInput {
    // The instance's name in the test results.
    const char* name;
    std::vector<std::string> args;  // after the recording; "@missing" replaces it
    // The expected exit status: 2 for the missing recording, 1 for each other row of the table
    // below.
    int status;
    // Text the error message must contain.
    const char* says;
};

void PrintTo(const BadInput& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", args " << testing::PrintToString(c.args)
         << ", status " << testing::PrintToString(c.status)
         << ", says " << testing::PrintToString(c.says);
}

const BadInput kBadInputs[] = {
    {"MissingRecording", {"@missing", "--from", "1", "--to", "2"}, 2, "does not exist"},
    {"FromNotBeforeTo", {"--from", "8", "--to", "8"}, 1, "must lie before its end"},
    {"SpanPastTheEnd", {"--from", "15", "--to", "26"}, 1, "lies outside the recording"},
    {"SpanBeforeTheStart", {"--from", "-3", "--to", "2"}, 1, "lies outside the recording"},
    {"NoSuchEvent", {"--event", "9"}, 1, "there is no event 9"},
    {"EventZero", {"--event", "0"}, 1, "there is no event 0"},
    {"EventWithoutSeconds", {"--event", "2", "--before", "0", "--after", "0"}, 1, "is empty"},
    {"NoSpan", {"--from", "3"}, 1, "give the span"},
    {"NotANumber", {"--from", "abc", "--to", "4"}, 1, "needs a number"},
    {"UnknownOption", {"--from", "1", "--to", "2", "--fast"}, 1, "unknown option"},
    {"LayoutOutOfRange", {"--from", "1", "--to", "2", "--layout", "4"}, 1, "--layout needs 0, 1, 2 or 3"},
    {"LayoutWithoutValue", {"--from", "1", "--to", "2", "--layout"}, 1, "--layout needs 0, 1, 2 or 3"},
    // Seconds are decimal seconds: no hexadecimal, no exponent, no infinity.
    {"HexadecimalSeconds", {"--from", "0x2", "--to", "4"}, 1, "needs a number"},
    {"ExponentSeconds", {"--from", "1", "--to", "1e308"}, 1, "needs a number"},
    {"InfiniteSeconds", {"--from", "1", "--to", "inf"}, 1, "needs a number"},
    {"FractionalEvent", {"--event", "1.5"}, 1, "needs an event number"},
    {"SpanShorterThanATenth", {"--from", "0", "--to", "0.01"}, 1, "at least 0.1 s"},
    {"OutInsideTheCard", {"--from", "1", "--to", "2", "--out", "@card/sub"}, 1, "never written"},
};

class ClipExportBadInput : public ClipExportRun, public testing::WithParamInterface<BadInput> {};

TEST_P(ClipExportBadInput, SaysWhyInOneSentenceAndLeavesNothing)
{
    const BadInput& c = GetParam();
    std::vector<std::string> args;
    // "@missing" stands for a file that is never created.
    args.push_back(c.args.front() == "@missing" ? (s_dir / "card" / "REC9999.asf").string() : recording().string());
    // Starting at 1 drops the placeholder, so it is not passed on as an argument.
    for (std::size_t i = c.args.front() == "@missing" ? 1 : 0; i < c.args.size(); ++i)
        args.push_back(c.args[i]);
    // "@card" at the start of an argument becomes the card's path and keeps what follows, so
    // "@card/sub" turns into <s_dir>/card/sub.
    for (std::string& arg : args)
        if (arg.rfind("@card", 0) == 0)
            arg = (s_dir / "card").string() + arg.substr(5);
    // SetUp removed the folder; it is made here so entries() below can list it empty.
    fs::create_directories(m_out);
    // Rows that give their own --out keep it; only the others write to m_out.
    if (std::find(args.begin(), args.end(), "--out") == args.end())
        args.insert(args.end(), {"--out", m_out.string()});
    const ToolRun run = exportClip(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // One sentence, ending in one period.
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first.back(), '.') << first;
    // Two periods at the end, as in a trailing "..", fail.
    EXPECT_NE(first.substr(first.size() - 2), "..") << first;
    // No path is printed, since no file was handed over.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(entries(m_out).empty());
    // Even a refused run must leave the card as it was.
    EXPECT_EQ(entries(s_dir / "card").size(), 3u);  // the card as the camera left it
}

INSTANTIATE_TEST_SUITE_P(Table, ClipExportBadInput, testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipExportRun, ARecordingWithoutALogExportsItsClipHashesAndAReportWithoutCurves)
{
    // A folder holding only the video, with no LOG and no setup.ini beside it.
    fs::create_directories(s_dir / "nolog");
    fs::copy_file(recording(), s_dir / "nolog" / "REC0002.asf", fs::copy_options::overwrite_existing);
    const fs::path video = s_dir / "nolog" / "REC0002.asf";
    const ToolRun run = exportClip({video.string(), "--from", "1", "--to", "4", "--out", m_out.string(), "--language", "en"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> names = entries(m_out);
    // Only the clip and its report are made: no LOG, GPX, CSV or setup.ini.
    EXPECT_EQ(names.size(), 2u) << run.out;
    EXPECT_TRUE(fs::is_regular_file(m_out / "REC0002_1.0-4.0.asf"));
    // Without telemetry there are no events to name.
    const ToolRun event = exportClip({video.string(), "--event", "1", "--out", (m_out / "event").string()});
    EXPECT_EQ(event.status, 1);
    EXPECT_NE(event.err.find("no telemetry"), std::string::npos) << event.err;
    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is not installed.");
    const std::string text = pdfText(m_out / "REC0002_1.0-4.0-report.pdf", s_dir);
    EXPECT_NE(text.find("No telemetry was recorded for this recording"), std::string::npos) << text;
    EXPECT_NE(text.find(sha256sum(video, s_dir)), std::string::npos);
    EXPECT_NE(text.find(sha256sum(m_out / "REC0002_1.0-4.0.asf", s_dir)), std::string::npos);
    // The g-sensor section's heading is absent from the report.
    EXPECT_EQ(text.find("G-SENSOR OVER THE SPAN"), std::string::npos);
}

// The 64-digit hex words of a text (the hashes a report lists), for a message.
std::string hexWords(const std::string& text)
{
    std::string found;
    // hash[0] is the whole 64-digit match; each one goes on its own line.
    for (const auto& hash : TestSupport::AllMatches(text, "[0-9a-f]{64}"))
        found += hash[0] + "\n";
    // An empty result is replaced by a phrase, so the failure message never ends blank.
    return found.empty() ? "no hash at all" : found;
}

// Files of sizes around the hash's read chunks, each byte a function of its place (no run of the
// file repeats another), against sha256sum.
TEST(FileBytes, TheHashIsThatOfSha256sumWhateverTheFilesSize)
{
    if (!onPath("sha256sum"))
        KESTREL_GTEST_SKIP_OR_FAIL("sha256sum (Debian package coreutils) is not installed.");
    const fs::path dir = testFolder("hash");
    constexpr std::size_t kMiB = 1 << 20;
    // The empty and one-byte files, sizes just below, at and just above 1 MiB, and one over 5 MiB
    // that is not a whole number of MiB.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), kMiB - 1, kMiB, kMiB + 1, 5 * kMiB + 77}) {
        std::string bytes(size, '\0');
        // A 32-bit xorshift state. Its three shift-and-xor steps run once per byte, so
        // neighbouring bytes differ.
        std::uint32_t state = 2463534242u;
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Only the low byte of the state is kept.
            byte = char(state);
        }
        const fs::path file = dir / ("bytes-" + std::to_string(size));
        writeAll(file, bytes);
        // Sha256 gets the file's path as a QByteArray, and its text must equal the hex digest
        // sha256sum prints.
        EXPECT_EQ(filebytes::Sha256(QByteArray::fromStdString(file.string())).toStdString(), sha256sum(file, dir))
            << "a file of " << size << " bytes";
    }
}

// A source of several MiB is hashed whole in the report, as sha256sum hashes it.
TEST_F(ClipExportRun, TheReportHashesASourceOfSeveralMebibytesWhole)
{
    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is not installed.");
    const fs::path big = s_dir / "big" / "REC0003.asf";
    fs::create_directories(big.parent_path());
    // 640×480 at 30 fps with --busy and no LOG, to give a source of several MiB.
    const ToolRun made = spawn({KESTREL_MAKE_RECORDING, "--out", big.string(), "--seconds", "8", "--width", "640",
                                "--height", "480", "--fps", "30", "--busy", "--no-log"},
                               s_dir);
    ASSERT_EQ(made.status, 0) << made.err;
    // Over 3 MiB, so hashing only the file's start would give a different digest.
    ASSERT_GT(fs::file_size(big), 3u << 20) << "the source is too small to show a partial hash";
    const ToolRun run = exportClip({big.string(), "--from", "1", "--to", "3", "--out", m_out.string(), "--language", "en"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = pdfText(m_out / "REC0003_1.0-3.0-report.pdf", s_dir);
    const std::string whole = sha256sum(big, s_dir);
    // On failure the message lists every 64-digit hex word in the report, to show which hash it
    // gave instead.
    EXPECT_NE(text.find(whole), std::string::npos)
        << "sha256sum gives " << whole << " for the " << fs::file_size(big) << " bytes of the source; the report lists\n"
        << hexWords(text);
}

TEST_F(ClipExportRun, ANameStartingWithADashFollowsTheEndOfTheOptions)
{
    const fs::path folder = s_dir / "dash";
    fs::create_directories(folder);
    // A file name that begins with a dash, copied into a folder of its own.
    fs::copy_file(recording(), folder / "-REC.asf", fs::copy_options::overwrite_existing);
    const fs::path previous = fs::current_path();
    // The test's working folder is switched to the copy's folder around the run, and put back
    // right after, before any assertion can return early.
    fs::current_path(folder);
    // "--" ends the options, so the relative name "-REC.asf" that follows is taken as the
    // recording, not as an option.
    const ToolRun run = exportClip({"--from", "1", "--to", "2", "--out", m_out.string(), "--no-report", "--", "-REC.asf"});
    fs::current_path(previous);
    EXPECT_EQ(run.status, 0) << run.err;
    // The dash stays at the start of the clip's name.
    EXPECT_TRUE(fs::is_regular_file(m_out / "-REC_1.0-2.0.asf"));
}

TEST_F(ClipExportRun, FileNamesAreBytesFromTheCommandLineToTheDisk)
{
    // Names of an old system's card: Latin-1, not UTF-8.
    const fs::path folder = s_dir / "card\xe9";
    // The folder's name holds a byte that is not valid UTF-8 on its own.
    fs::create_directories(folder);
    fs::copy_file(recording(), folder / "REC\xff.asf", fs::copy_options::overwrite_existing);
    // The LOG keeps the video's stem, so the export finds it beside the video and hands on a LOG
    // too.
    fs::copy_file(s_dir / "card" / "REC0001.LOG", folder / "REC\xff.LOG", fs::copy_options::overwrite_existing);
    const fs::path out = s_dir / "out\xfe";
    fs::remove_all(out);
    const ToolRun run = exportClip({(folder / "REC\xff.asf").string(), "--from", "1", "--to", "2", "--out", out.string(),
                                    "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The output names keep the source's bytes unchanged.
    EXPECT_TRUE(fs::is_regular_file(out / "REC\xff_1.0-2.0.asf"));
    EXPECT_TRUE(fs::is_regular_file(out / "REC\xff_1.0-2.0.LOG"));
    // Every path printed names a file that is there.
    std::istringstream printed(run.out);
    int lines = 0;
    // Each printed line must name an existing file, so no byte may be re-encoded between disk and
    // output.
    for (std::string line; std::getline(printed, line); ++lines)
        EXPECT_TRUE(fs::is_regular_file(line)) << line;
    // Four lines: clip, LOG, GPX and CSV. There is no report, and the folder holds no setup.ini.
    EXPECT_EQ(lines, 4);
    fs::remove_all(out);
}

// The card stays as the camera left it, whichever way the destination is named.
TEST_F(ClipExportRun, NothingIsEverWrittenOntoTheCard)
{
    // A card as cameras lay it out: settings at its root, recordings in a folder below.
    const fs::path card = s_dir / "sdcard";
    fs::create_directories(card / "DCIM" / "100DRIVE");
    fs::copy_file(recording(), card / "DCIM" / "100DRIVE" / "REC0001.asf", fs::copy_options::overwrite_existing);
    fs::copy_file(s_dir / "card" / "setup.ini", card / "setup.ini", fs::copy_options::overwrite_existing);
    const fs::path onCard = card / "DCIM" / "100DRIVE" / "REC0001.asf";
    const fs::path link = s_dir / "card-link";
    // fs::remove on a missing path returns false without throwing, so the first run also gets
    // here.
    fs::remove(link);
    // The link lets the cases reach the card under another path.
    fs::create_directory_symlink(card, link);
    // Each case names the card's folders differently: through the link, inside the recording's
    // folder, or at the card's root.
    const struct {
        const char* name;
        fs::path video;
        fs::path out;
    } cases[] = {
        {"a link to the card's folder", onCard, link / "DCIM" / "100DRIVE"},
        {"the recording through a linked folder", link / "DCIM" / "100DRIVE" / "REC0001.asf", card / "DCIM" / "100DRIVE"},
        {"a new folder inside the recording's", onCard, card / "DCIM" / "100DRIVE" / "clips"},
        {"another folder on the card", onCard, link / "export"},
        {"the card's root", onCard, card},
    };
    // A full recursive listing, sorted so that two listings compare equal whatever the iteration
    // order.
    const auto snapshot = [&] {
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(card))
            all.push_back(entry.path().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = snapshot();
    for (const auto& c : cases) {
        const ToolRun run = exportClip({c.video.string(), "--from", "1", "--to", "2", "--out", c.out.string()});
        // Each case must be refused with status 1 and "never written", and the card's listing must
        // be unchanged afterwards.
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("never written"), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // Next to the card is fine.
    EXPECT_EQ(exportClip({onCard.string(), "--from", "1", "--to", "2", "--out", (s_dir / "beside-card").string(),
                          "--no-report"})
                  .status,
              0);
}

TEST_F(ClipExportRun, AChosenClipsFolderGivesEachClipAFolderOfItsOwn)
{
    // As the player's dialog asks: clips of different cards, each with its setup.ini, never meet.
    const fs::path other = s_dir / "other-card";
    fs::create_directories(other);
    fs::copy_file(recording(), other / "REC0001.asf", fs::copy_options::overwrite_existing);
    fs::copy_file(s_dir / "card" / "REC0001.LOG", other / "REC0001.LOG", fs::copy_options::overwrite_existing);
    // The second card's setup.ini differs from the first, so a copy from the wrong card would
    // show.
    writeAll(other / "setup.ini", "[G_LIMITX=1.5]\r\n");
    for (const fs::path& video : {recording(), other / "REC0001.asf"}) {
        ClipExportRequest request;
        request.recording = video.string();
        request.from = 1;
        request.to = 3;
        // clipsFolder rather than outDir: the export makes a folder per clip inside it and reports
        // that folder in result.folder.
        request.clipsFolder = m_out.string();
        request.report = false;
        const ClipExportResult result = RunClipExport(request);
        ASSERT_EQ(result.exitCode, 0) << result.error;
        EXPECT_EQ(fs::path(result.folder).parent_path(), m_out);
        // Each clip's setup.ini is the one from its own recording's folder.
        EXPECT_EQ(readAll(fs::path(result.folder) / "setup.ini"), readAll(video.parent_path() / "setup.ini"));
    }
    // Both exports cover 1 to 3 s, so the second folder gets " (2)".
    EXPECT_TRUE(fs::is_directory(m_out / "REC0001_1.0-3.0"));
    EXPECT_TRUE(fs::is_directory(m_out / "REC0001_1.0-3.0 (2)"));
}

TEST_F(ClipExportRun, TwoExportsOfOneSpanAtOnceTakeTwoFolders)
{
    const fs::path home = s_dir / "home-twice";
    fs::remove_all(home);
    fs::create_directories(home);
    // Both runs get the same HOME, so they compete for the same default folder.
    const ToolOptions options{{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()}};
    const std::vector<std::string> args = {KESTRELEXPORT_PATH, recording().string(), "--from", "3", "--to", "6",
                                           "--no-report", "--quiet"};
    // The first stops before it moves its files into place; the second makes the folder meanwhile.
    ToolOptions held = options;
    // With KESTRELEXPORT_HOLD_AT=log the child is found stopped at the log stage, and stays there
    // until SIGCONT.
    held.env.push_back("KESTRELEXPORT_HOLD_AT=log");
    Child first = start(args, s_dir, held);
    ASSERT_TRUE(waitStopped(first));
    // The second run completes while the first is held, so it takes the plain folder name.
    const ToolRun second = spawn(args, s_dir, options);
    EXPECT_EQ(second.status, 0) << second.err;
    ::kill(first.pid, SIGCONT);
    // The first run was resumed by SIGCONT; finish collects its status and output.
    const ToolRun run = finish(first);
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path clips = home / "Kestrelview clips";
    EXPECT_TRUE(fs::is_regular_file(clips / "REC0001_3.0-6.0" / "REC0001_3.0-6.0.asf"));
    EXPECT_TRUE(fs::is_regular_file(clips / "REC0001_3.0-6.0 (2)" / "REC0001_3.0-6.0.asf"));
    EXPECT_EQ(entries(clips).size(), 2u);
    // The held export ends up in " (2)" because the second run already took the plain name.
    EXPECT_NE(run.out.find("REC0001_3.0-6.0 (2)/"), std::string::npos) << run.out;
}

TEST_F(ClipExportRun, AWorkingFolderLeftByAKilledExportGoesButOneInUseStays)
{
    fs::create_directories(m_out);
    // Left by an export that was killed an hour ago.
    const fs::path stale = m_out / ".kestrelexport-Ab12Cd";
    // The stale working folder holds an empty .lock and a partial clip.
    fs::create_directories(stale);
    writeAll(stale / ".lock", "");
    writeAll(stale / "REC0001_1.0-2.0.asf", std::string(1000, 'x'));
    // The lock, the clip and the folder are each backdated by an hour with touch -d.
    for (const fs::path& p : {stale / ".lock", stale / "REC0001_1.0-2.0.asf", stale}) {
        const std::string touch = "touch -d '-1 hour' '" + p.string() + "'";
        ASSERT_EQ(std::system(touch.c_str()), 0);
    }
    // Someone else's folder of the same look and a running export's stay.
    const fs::path foreign = m_out / ".kestrelexport-Zz9sub";
    // A folder with the same prefix but holding a subfolder and no .lock. It is backdated too, yet
    // must stay.
    fs::create_directories(foreign / "sub");
    ASSERT_EQ(std::system(("touch -d '-1 hour' '" + foreign.string() + "'").c_str()), 0);
    Child running = start({KESTRELEXPORT_PATH, recording().string(), "--from", "5", "--to", "8", "--out", m_out.string(),
                           "--no-report", "--quiet"},
                          s_dir, {{"KESTRELEXPORT_HOLD_AT=log"}});
    // The held export has made its working folder by the time it is found stopped.
    ASSERT_TRUE(waitStopped(running));
    std::string inUse;
    // The running export's folder is the one entry with the prefix that was not planted here.
    for (const std::string& name : entries(m_out))
        if (name.rfind(".kestrelexport-", 0) == 0 && name != ".kestrelexport-Ab12Cd" && name != ".kestrelexport-Zz9sub")
            inUse = name;
    ASSERT_FALSE(inUse.empty());
    // Backdated like the stale one, so its age alone cannot tell the two apart.
    ASSERT_EQ(std::system(("touch -d '-1 hour' '" + (m_out / inUse).string() + "'").c_str()), 0);

    const ToolRun run = exportClip({recording().string(), "--from", "1", "--to", "2", "--out", m_out.string(), "--no-report"});
    EXPECT_EQ(run.status, 0) << run.err;
    // After this export the killed export's folder is gone, while the foreign folder and the
    // in-use one stay.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::is_directory(foreign));
    EXPECT_TRUE(fs::is_directory(m_out / inUse));
    ::kill(running.pid, SIGCONT);
    EXPECT_EQ(finish(running).status, 0);
    // Once resumed, the held export finishes and its own working folder is gone.
    EXPECT_FALSE(fs::exists(m_out / inUse));
}

// The progress line: for work that lasts, on standard error, stage by stage up to 100 %; none
// with --quiet, and never on standard output.
TEST_F(ClipExportRun, AProgressLineShowsForLastingWorkUnlessQuiet)
{
    for (const bool quiet : {false, true}) {
        fs::remove_all(m_out);
        std::vector<std::string> args = {KESTRELEXPORT_PATH, recording().string(), "--from", "2", "--to", "12",
                                         "--out", m_out.string(), "--language", "en"};
        if (quiet)
            args.push_back("--quiet");
        // Held for a while in the log stage, so the export lasts more than a second.
        Child child = start(args, s_dir, {{"KESTRELEXPORT_HOLD_AT=log"}});
        ASSERT_TRUE(waitStopped(child));
        // The child stays stopped for 1.2 s before SIGCONT, so this time counts toward the run's
        // length.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        ::kill(child.pid, SIGCONT);
        const ToolRun run = finish(child);
        ASSERT_EQ(run.status, 0) << run.err;
        // Six paths on standard output whether or not --quiet is given.
        EXPECT_EQ(count(run.out, "\n"), 6);
        if (quiet) {
            EXPECT_EQ(run.err, "");
            continue;
        }
        std::vector<std::pair<std::string, int>> lines;
        // Each match yields the stage word and its percentage; only lines prefixed
        // "kestrelexport:" count.
        for (const auto& line : TestSupport::AllMatches(run.err, R"(kestrelexport: (\w+) +([0-9]+)%)"))
            lines.emplace_back(line[1], std::stoi(line[2]));
        ASSERT_FALSE(lines.empty()) << run.err;
        EXPECT_EQ(lines.front().first, "log") << run.err;
        EXPECT_EQ(lines.back(), std::make_pair(std::string("report"), 100)) << run.err;
        // Percentages never drop from one line to the next, stage changes included.
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_GE(lines[i].second, lines[i - 1].second) << run.err;
    }
}

TEST_F(ClipExportRun, AnEventInAFileCutShortIsHeldToItsDataOrSaidToLiePastIt)
{
    const fs::path card = s_dir / "cut-short";
    fs::create_directories(card);
    fs::copy_file(recording(), card / "REC0001.asf", fs::copy_options::overwrite_existing);
    fs::copy_file(s_dir / "card" / "REC0001.LOG", card / "REC0001.LOG", fs::copy_options::overwrite_existing);
    fs::copy_file(s_dir / "card" / "setup.ini", card / "setup.ini", fs::copy_options::overwrite_existing);
    // Only two fifths of the video's bytes are left, while the LOG stays whole, so the telemetry
    // runs past the video's data.
    fs::resize_file(card / "REC0001.asf", fs::file_size(card / "REC0001.asf") * 2 / 5);
    // Event 1 peaks about 3 s in: its span ends where the video does.
    const ToolRun first = exportClip({(card / "REC0001.asf").string(), "--event", "1", "--out", m_out.string(),
                                      "--no-report"});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto match = TestSupport::FirstMatch(first.out, R"(REC0001_0\.0-([0-9.]+)\.asf)");
    ASSERT_FALSE(match.empty()) << first.out;
    // The span's end, read from the printed clip name, must fall between 6 and 9 s.
    EXPECT_LT(std::stod(match[1]), 9.0);
    EXPECT_GT(std::stod(match[1]), 6.0);
    // Event 3 lies past the data.
    const ToolRun third = exportClip({(card / "REC0001.asf").string(), "--event", "3", "--out", (m_out / "3").string()});
    EXPECT_EQ(third.status, 1);
    EXPECT_NE(third.err.find("event 3 at"), std::string::npos) << third.err;
    EXPECT_NE(third.err.find("lies past it"), std::string::npos) << third.err;
    // A refused event leaves no output folder behind.
    EXPECT_FALSE(fs::exists(m_out / "3"));
}

TEST_F(ClipExportRun, ExistingFilesInTheOutputFolderAreNeverReplaced)
{
    fs::create_directories(m_out);
    // A file already occupying one of the names the export would write.
    std::ofstream(m_out / "REC0001_1.0-2.0.LOG") << "mine";
    const ToolRun run = exportClip({recording().string(), "--from", "1", "--to", "2", "--out", m_out.string()});
    // Exit status 3 when a name is already taken. The file's content and the folder's single entry
    // show nothing was replaced or added.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(readAll(m_out / "REC0001_1.0-2.0.LOG"), "mine");
    EXPECT_EQ(entries(m_out).size(), 1u);
}

TEST_F(ClipExportRun, ACancelInEachStageLeavesNothingBehind)
{
    for (const char* stage : {"scan", "cut", "log", "mp4", "report"}) {
        fs::remove_all(m_out);
        fs::create_directories(m_out);
        ClipExportRequest request;
        request.recording = recording().string();
        request.from = 4;
        request.to = 9;
        request.outDir = m_out.string();
        // mp4 is set so the "mp4" stage runs and can be cancelled.
        request.mp4 = true;
        request.recordAsMile = 1;
        bool reached = false;
        // The callback returns true until it is called with the named stage, then false from then
        // on. reached records that the stage came up at all.
        const ClipExportResult result = RunClipExport(request, [&](double, const std::string& now) {
            reached = reached || now == stage;
            return !reached;
        });
        EXPECT_TRUE(reached) << stage;
        // A cancelled export ends with exit code 4, returns no files and leaves the folder empty.
        EXPECT_EQ(result.exitCode, 4) << stage;
        EXPECT_TRUE(result.files.empty());
        EXPECT_TRUE(entries(m_out).empty()) << stage;
    }
}

TEST_F(ClipExportRun, ACancelAtAnyStageLeavesNothingBehind)
{
    for (const double stopAt : {0.0, 0.3, 0.9}) {
        fs::remove_all(m_out);
        fs::create_directories(m_out);
        ClipExportRequest request;
        request.recording = recording().string();
        request.from = 4;
        request.to = 14;
        request.outDir = m_out.string();
        request.report = false;
        std::vector<std::string> stages;
        // With stopAt 0.0 the first call with a fraction of 0 or more returns false. With 0.3 and
        // 0.9 the export is cancelled once the fraction reaches that value.
        const ClipExportResult result = RunClipExport(request, [&](double fraction, const std::string& stage) {
            stages.push_back(stage);
            return fraction < stopAt;
        });
        EXPECT_EQ(result.exitCode, 4) << stopAt;
        EXPECT_TRUE(result.files.empty());
        EXPECT_TRUE(entries(m_out).empty()) << stopAt;
        // The callback must have been called at least once, so a cancel was possible.
        EXPECT_FALSE(stages.empty());
    }
}

TEST_F(ClipExportRun, TheResultNamesTheSpanTheCutStartAndTheFiles)
{
    ClipExportRequest request;
    request.recording = recording().string();
    request.from = 6.7;
    request.to = 8.2;
    request.outDir = m_out.string();
    request.report = false;
    double last = -1;
    bool rising = true;
    const ClipExportResult result = RunClipExport(request, [&](double fraction, const std::string&) {
        // rising stays true only while each fraction is at least the one before.
        rising = rising && fraction >= last;
        last = fraction;
        return true;
    });
    ASSERT_EQ(result.exitCode, 0) << result.error;
    // The requested span comes back exactly as given.
    EXPECT_DOUBLE_EQ(result.from, 6.7);
    EXPECT_DOUBLE_EQ(result.to, 8.2);
    // Key frames fall every 0.5 s, so a cut for 6.7 s starts at the one at 6.5 s.
    EXPECT_NEAR(result.cutStart, 6.5, 1e-6);
    EXPECT_EQ(result.files.size(), 5u);  // clip, LOG, GPX, CSV and setup.ini
    EXPECT_EQ(fs::path(result.folder), m_out);
    EXPECT_TRUE(rising);
    // The last progress call reports 1.0.
    EXPECT_DOUBLE_EQ(last, 1.0);
}

// Recordings written by ffmpeg: H.264 with B-frames and AAC in MP4, and WMV2/WMA2 in ASF.
struct ForeignCase {
    const char* name;
    // Name of the source file; its extension chooses the container ffmpeg writes.
    const char* file;
    std::vector<std::string> encode;  // ffmpeg's output options
    double keyInterval;               // of the encoding, seconds
};

void PrintTo(const ForeignCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", file " << testing::PrintToString(c.file)
         << ", encode " << testing::PrintToString(c.encode)
         << ", key interval " << testing::PrintToString(c.keyInterval);
}

// -g 25 at testsrc's 25 fps puts a key frame every second, the 1.0 in each row. The MP4 row adds
// two B-frames.
const ForeignCase kForeign[] = {
    {"Mp4H264Aac", "FF0001.mp4", {"-c:v", "libx264", "-g", "25", "-bf", "2", "-c:a", "aac"}, 1.0},
    {"AsfWmv2Wma2", "FF0002.asf", {"-c:v", "wmv2", "-g", "25", "-c:a", "wmav2"}, 1.0},
    {"MkvH264", "FF0003.mkv", {"-c:v", "libx264", "-g", "25", "-c:a", "aac"}, 1.0},
    {"TsH264", "FF0004.ts", {"-c:v", "libx264", "-g", "25", "-c:a", "aac"}, 1.0},
};

class ClipExportForeign : public ClipExportRun, public testing::WithParamInterface<ForeignCase> {};

TEST_P(ClipExportForeign, KeepsTheContainerAndCutsToTheSpan)
{
    if (!onPath("ffmpeg") || !onPath("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const ForeignCase& c = GetParam();
    const fs::path folder = s_dir / "ffmpeg";
    fs::create_directories(folder);
    const fs::path video = folder / c.file;
    // 12 s of lavfi's test picture at 320×240 and 25 fps, with a 440 Hz tone as audio.
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i", "sine=frequency=440",
                                     "-t", "12"};
    args.insert(args.end(), c.encode.begin(), c.encode.end());
    args.push_back(video.string());
    ASSERT_EQ(spawn(args, s_dir).status, 0);
    // The generator's log for the same twelve seconds.
    fs::path asfName = video;
    // The generator gets a .asf name with the video's stem. With --log-only it supplies the LOG
    // that the export finds beside the video.
    asfName.replace_extension(".asf");
    ASSERT_EQ(spawn({KESTREL_MAKE_RECORDING, "--out", asfName.string(), "--seconds", "12", "--log-only"}, s_dir).status, 0);

    const ToolRun run = exportClip({video.string(), "--from", "3.5", "--to", "9", "--out", m_out.string(), "--no-report"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The clip keeps the source's extension, so FF0001.mp4 gives FF0001_3.5-9.0.mp4.
    fs::path clip = m_out / (video.stem().string() + "_3.5-9.0" + video.extension().string());
    ASSERT_TRUE(fs::is_regular_file(clip)) << run.out;
    const double duration = ffprobeDuration(clip, s_dir);
    // The span is 5.5 s. With a 1 s key interval the clip may last from 5.4 s to 6.6 s.
    EXPECT_GE(duration, 9 - 3.5 - 0.1);
    EXPECT_LE(duration, 9 - 3.5 + c.keyInterval + 0.1);
    std::string complaints;
    // At 25 fps the 5 frames allowed below make 0.2 s.
    const int frames = ffmpegDecodedFrames(clip, s_dir, &complaints);
    // Decoded to the end: frames for all but at most 0.2 s of the container's duration (an
    // MPEG-TS counts its muxing delay in the duration).
    EXPECT_NEAR(frames, duration * 25, 5);
    std::string why;
    EXPECT_FALSE(FrameGrabber::Grab(clip.string(), duration - 0.1, 0, &why).isNull()) << why;
    // The clip's LOG must hold more than 50 samples.
    EXPECT_GT(readLog(m_out / (video.stem().string() + "_3.5-9.0.LOG"))->sampleCount, 50);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipExportForeign, testing::ValuesIn(kForeign),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AsfPacketLengths, LeavesAFileThatIsNoAsfAlone)
{
    // A 4096-byte file of 'x' characters in the temp folder, named with the process id.
    const fs::path path = fs::temp_directory_path() / ("not-asf-" + std::to_string(::getpid()));
    const std::string bytes(4096, 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    // -1 for a file that is not ASF, and the bytes must stay as written.
    EXPECT_EQ(NormalizeAsfPacketLengths(path.string()), -1);
    EXPECT_EQ(readAll(path), bytes);
    fs::remove(path);
    // Once the file is removed, the missing path also gives -1.
    EXPECT_EQ(NormalizeAsfPacketLengths(path.string()), -1);
}

}  // namespace
