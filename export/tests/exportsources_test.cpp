// Clips of recordings we did not write: ffmpeg's ASF, MP4 (H.264 and H.265, with and without
// B-frames), MOV, MKV and MPEG-TS, each cut from its start, from a key frame in the middle and to
// its end, decoded back by ffmpeg and GStreamer; the phone copy beside the evidence clip; files
// cut short; and every event of the demo card with its phone copy.

#include "burninoverlay.h"
#include "cameralogtelemetry.h"
#include "exporttool.h"
#include "skiporfail.h"
#include "textmatch.h"

#include <gst/gst.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace exporttest;

namespace {

constexpr int kFps = 25;
constexpr double kSourceSeconds = 8;

// Frames of the first video stream GStreamer decodes to the end; -1 when it fails on the way.
int gstreamerDecodedFrames(const fs::path& file)
{
    GError* error = nullptr;
    const std::string description = "filesrc location=\"" + file.string()
        + "\" ! decodebin ! video/x-raw ! identity name=count silent=true ! fakesink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return -1;
    }
    int frames = 0;
    GstElement* identity = gst_bin_get_by_name(GST_BIN(pipeline), "count");
    GstPad* pad = gst_element_get_static_pad(identity, "src");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            ++*static_cast<int*>(data);
            return GST_PAD_PROBE_OK;
        },
        &frames, nullptr);
    gst_object_unref(pad);
    gst_object_unref(identity);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool clean = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return clean ? frames : -1;
}

// Where the clip's video starts in the recording, as kestrelexport says it (or the span's start).
double cutStartOf(const ToolRun& run, double from)
{
    const auto early = TestSupport::FirstMatch(run.err, R"(at the key frame at ([0-9.]+) s)");
    return early.empty() ? from : std::stod(early[1]);
}

struct SourceCase {
    const char* name;
    const char* extension;
    std::vector<std::string> encode;  // ffmpeg's output options
};

void PrintTo(const SourceCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", extension " << testing::PrintToString(c.extension)
         << ", encode " << testing::PrintToString(c.encode);
}

const std::vector<std::string> kX264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", "-sc_threshold", "0"};
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const SourceCase kSources[] = {
    {"AsfWmv2", "asf", {"-c:v", "wmv2", "-g", "25", "-c:a", "wmav2"}},
    {"Mp4H264", "mp4", with(kX264, {"-bf", "0", "-c:a", "aac"})},
    {"Mp4H264BFrames", "mp4", with(kX264, {"-bf", "3", "-c:a", "aac"})},
    {"Mp4H265", "mp4",
     {"-c:v", "libx265", "-pix_fmt", "yuv420p", "-tag:v", "hvc1", "-x265-params",
      "keyint=25:min-keyint=25:scenecut=0:bframes=0:log-level=error", "-c:a", "aac"}},
    // x265's defaults: B-frames and open GOPs, whose leading frames refer to the GOP before.
    {"Mp4H265BFrames", "mp4",
     {"-c:v", "libx265", "-pix_fmt", "yuv420p", "-tag:v", "hvc1", "-x265-params",
      "keyint=25:min-keyint=25:scenecut=0:log-level=error", "-c:a", "aac"}},
    {"MovH264BFrames", "mov", with(kX264, {"-bf", "2", "-c:a", "aac"})},
    {"MkvH264BFrames", "mkv", with(kX264, {"-bf", "2", "-c:a", "aac"})},
    {"TsH264BFrames", "ts", with(kX264, {"-bf", "2", "-c:a", "aac"})},
};

struct Span {
    double from, to;
};
// From the start, from inside the GOP of the key frame at 3 s, and to the end.
const Span kSpans[] = {{0, 3}, {3.4, 6}, {5.5, kSourceSeconds}};

class ExportFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("ffmpeg") || !onPath("ffprobe"))
            KESTREL_GTEST_SKIP_OR_FAIL("ffmpeg and ffprobe (Debian package ffmpeg) are not installed.");
        m_dir = testFolder("export-source");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // An ffmpeg recording with the generator's log for the same seconds beside it.
    fs::path makeRecording(const std::string& name, const std::vector<std::string>& encode, bool log = true)
    {
        fs::create_directories(m_dir / "card");
        const fs::path video = m_dir / "card" / name;
        std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440",
                                         "-t", std::to_string(int(kSourceSeconds))};
        args.insert(args.end(), encode.begin(), encode.end());
        args.push_back(video.string());
        EXPECT_EQ(spawn(args, m_dir).status, 0) << name;
        if (log) {
            fs::path logName = video;
            logName.replace_extension(".asf");
            EXPECT_EQ(spawn({KESTREL_MAKE_RECORDING, "--out", logName.string(), "--seconds",
                             std::to_string(int(kSourceSeconds)), "--log-only"},
                            m_dir)
                          .status,
                      0);
        }
        return video;
    }

    ToolRun exportClip(std::vector<std::string> args)
    {
        args.insert(args.begin(), KESTRELEXPORT_PATH);
        args.insert(args.end(), {"--language", "en"});
        return spawn(args, m_dir);
    }

    fs::path m_dir;
};

class ExportSource : public ExportFixture, public testing::WithParamInterface<SourceCase> {};

TEST_P(ExportSource, EachSpanDecodesToItsEndAndHoldsVideoForTheSpan)
{
    const SourceCase& c = GetParam();
    const fs::path video = makeRecording(std::string("FF0001.") + c.extension, c.encode);
    for (const Span& span : kSpans) {
        const fs::path out = m_dir / ("out-" + std::to_string(span.from));
        char fromText[16], toText[16];
        std::snprintf(fromText, sizeof fromText, "%.1f", span.from);
        std::snprintf(toText, sizeof toText, "%.1f", span.to);
        const ToolRun run = exportClip({video.string(), "--from", fromText, "--to", toText, "--out", out.string(),
                                        "--no-report"});
        ASSERT_EQ(run.status, 0) << c.name << " " << fromText << ": " << run.err;
        const fs::path clip = out / ("FF0001_" + std::string(fromText) + "-" + toText + "." + c.extension);
        ASSERT_TRUE(fs::is_regular_file(clip)) << run.out;
        const double cutStart = cutStartOf(run, span.from);
        EXPECT_LE(cutStart, span.from + 1e-9);
        EXPECT_GT(cutStart, span.from - 1.0 - 1e-9) << "more than a key interval early";

        std::string complaints;
        const std::vector<double> times = ffmpegFrameTimes(clip, m_dir, &complaints);
        EXPECT_EQ(complaints, "") << c.name << " " << fromText;
        ASSERT_FALSE(times.empty()) << c.name << " " << fromText << ": no video in the clip";
        const auto [first, last] = std::minmax_element(times.begin(), times.end());
        // Video from the key frame through the span's end: every frame of it is there.
        EXPECT_GE(*last - *first + 1.0 / kFps, span.to - cutStart - 0.05) << c.name << " " << fromText;
        EXPECT_GE(int(times.size()), int(std::lround((span.to - cutStart) * kFps)) - 1) << c.name << " " << fromText;
        EXPECT_LE(int(times.size()), int(std::lround((span.to - cutStart) * kFps)) + 4) << c.name << " " << fromText;
        // GStreamer, the player's engine, decodes the same clip to its end.
        EXPECT_GE(gstreamerDecodedFrames(clip), int(times.size()) - 1) << c.name << " " << fromText;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExportSource, testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

class ExportOtherFiles : public ExportFixture {};

TEST_F(ExportOtherFiles, ThePhoneCopyIsAFileOfItsOwnBesideTheEvidence)
{
    for (const char* element : {"x264enc", "mp4mux"})
        if (GstElementFactory* factory = gst_element_factory_find(element))
            gst_object_unref(factory);
        else
            KESTREL_GTEST_SKIP_OR_FAIL(std::string(element) + " (GStreamer's ugly or good plugins) is missing.");
    const fs::path video = makeRecording("FF0002.mp4", with(kX264, {"-bf", "3", "-c:a", "aac"}));
    const fs::path out = m_dir / "out";
    const ToolRun run = exportClip({video.string(), "--from", "2", "--to", "5", "--out", out.string(), "--mp4"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path evidence = out / "FF0002_2.0-5.0.mp4";
    const fs::path phone = out / "FF0002_2.0-5.0-overlay.mp4";
    ASSERT_TRUE(fs::is_regular_file(evidence));
    ASSERT_TRUE(fs::is_regular_file(phone));
    // The evidence is the camera's own stream: the encoder's profile and its packets' bytes.
    const auto profile = [&](const fs::path& file) {
        return spawn({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=profile", "-of",
                      "csv=p=0", file.string()},
                     m_dir)
            .out;
    };
    EXPECT_EQ(profile(evidence), profile(video));
    EXPECT_NE(profile(phone), profile(video));
    const auto packetHash = [&](const fs::path& file, const char* from) {
        return spawn({"ffmpeg", "-v", "error", "-ss", from, "-i", file.string(), "-map", "0:v", "-c", "copy",
                      "-frames:v", "10", "-f", "hash", "-"},
                     m_dir)
            .out;
    };
    EXPECT_EQ(packetHash(evidence, "0"), packetHash(video, "2"));
    // Each file is in the report with its own hash, as what it is.
    const std::string text = pdfText(out / "FF0002_2.0-5.0-report.pdf", m_dir);
    const std::string evidenceHash = sha256sum(evidence, m_dir);
    const std::string phoneHash = sha256sum(phone, m_dir);
    EXPECT_NE(evidenceHash, phoneHash);
    EXPECT_NE(text.find(evidenceHash), std::string::npos);
    EXPECT_NE(text.find(phoneHash), std::string::npos);
    EXPECT_TRUE(TestSupport::Matches(text, "Evidence clip +FF0002_2\\.0-5\\.0\\.mp4 "));
    EXPECT_TRUE(TestSupport::Matches(text, "Phone copy +FF0002_2\\.0-5\\.0-overlay\\.mp4 "));
    EXPECT_EQ(text.find("stream copy of the source (no re-encoding)"), std::string::npos);
    // The phone copy starts at the span's start, on its own clean time line.
    std::string complaints;
    const std::vector<double> times = ffmpegFrameTimes(phone, m_dir, &complaints);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.front(), 0.0, 1e-3);
    EXPECT_TRUE(std::adjacent_find(times.begin(), times.end(), std::greater_equal<double>()) == times.end());
    EXPECT_NEAR(double(times.size()), 3.0 * kFps, 1);
}

#if KESTREL_HAVE_SHARED_SAMPLES
// A real camera's recording (29.97 frames a second, B-frames, data tracks beside the picture)
// from the shared samples.
TEST_F(ExportOtherFiles, ARealCamerasRecordingExportsWithItsPhoneCopy)
{
    const fs::path karma = fs::path(KESTREL_SAMPLES_DIR) / "gopro" / "karma.mp4";
    ASSERT_TRUE(fs::is_regular_file(karma)) << karma;
    fs::create_directories(m_dir / "card");
    fs::copy_file(karma, m_dir / "card" / "KARMA.mp4");
    const fs::path out = m_dir / "out";
    const ToolRun run = exportClip({(m_dir / "card" / "KARMA.mp4").string(), "--from", "4.3", "--to", "8", "--out",
                                    out.string(), "--mp4"});
    ASSERT_EQ(run.status, 0) << run.err;
    const double cutStart = cutStartOf(run, 4.3);
    std::string complaints;
    const std::vector<double> evidence = ffmpegFrameTimes(out / "KARMA_4.3-8.0.mp4", m_dir, &complaints);
    EXPECT_EQ(complaints, "");
    const double fps = 30000.0 / 1001.0;
    EXPECT_GE(double(evidence.size()), (8 - cutStart) * fps - 1);
    EXPECT_GE(gstreamerDecodedFrames(out / "KARMA_4.3-8.0.mp4"), int(evidence.size()) - 1);
    const std::vector<double> phone = ffmpegFrameTimes(out / "KARMA_4.3-8.0-overlay.mp4", m_dir, &complaints);
    ASSERT_FALSE(phone.empty());
    EXPECT_NEAR(phone.front(), 0.0, 1e-3);
    EXPECT_TRUE(std::adjacent_find(phone.begin(), phone.end(), std::greater_equal<double>()) == phone.end());
    EXPECT_NEAR(double(phone.size()), 3.7 * fps, 2);
    // The drone's fixes carry their GPS time (its clock pairs): the route's points and the
    // report's moment are in UTC, seconds after 2017-04-17 19:27:57, not the camera's clock.
    const std::string gpx = readAll(out / "KARMA_4.3-8.0.gpx");
    EXPECT_NE(gpx.find("<time>2017-04-17T19:28:0"), std::string::npos) << gpx.substr(0, 600);
    if (onPath("pdftotext")) {
        const std::string report = pdfText(out / "KARMA_4.3-8.0-report.pdf", m_dir);
        EXPECT_NE(report.find("2017-04-17 19:28:0"), std::string::npos) << report;
    }
}
#else
// Without the real recordings their cases are not built; say so, and fail where every tool is due.
TEST(RealCameraSamples, AreThere)
{
    KESTREL_GTEST_SKIP_OR_FAIL("The shared samples folder (../shared/samples) is absent, so the real camera "
                               "recordings are not tested.");
}
#endif

// Recordings cut short, as a card pulled while the camera writes leaves them: the span is
// checked against what the file really holds.
struct TruncatedCase {
    const char* name;
    const char* extension;
    std::vector<std::string> encode;
};

const TruncatedCase kTruncated[] = {
    {"Asf", "asf", {"-c:v", "wmv2", "-g", "25", "-c:a", "wmav2"}},
    {"Mp4IndexFirst", "mp4", with(kX264, {"-bf", "2", "-c:a", "aac", "-movflags", "+faststart"})},
    {"Ts", "ts", with(kX264, {"-bf", "2", "-c:a", "aac"})},
};

class ExportTruncated : public ExportFixture {};

TEST_F(ExportTruncated, ASpanPastTheDataFailsSayingHowMuchTheRecordingHolds)
{
    for (const TruncatedCase& c : kTruncated) {
        const fs::path video = makeRecording(std::string("CUT") + c.name + "." + c.extension, c.encode);
        fs::resize_file(video, fs::file_size(video) * 2 / 5);
        const fs::path out = m_dir / (std::string("out-") + c.name);
        fs::create_directories(out);
        const ToolRun past = exportClip({video.string(), "--from", "5", "--to", "7", "--out", out.string()});
        EXPECT_EQ(past.status, 1) << c.name << ": " << past.err;
        // A file whose index tells its length says so; one that is read to find it (MPEG-TS) says
        // how long it is.
        EXPECT_TRUE(past.err.find("holds video only up to") != std::string::npos
                    || past.err.find("lies outside the recording, which lasts 3.") != std::string::npos)
            << c.name << ": " << past.err;
        EXPECT_TRUE(entries(out).empty()) << c.name;
        // What it holds still exports, and the clip holds it all.
        const ToolRun within = exportClip({video.string(), "--from", "0.5", "--to", "2", "--out", out.string(),
                                           "--no-report"});
        EXPECT_EQ(within.status, 0) << c.name << ": " << within.err;
        std::string complaints;
        const fs::path clip = out / (std::string("CUT") + c.name + "_0.5-2.0." + c.extension);
        const std::vector<double> times = ffmpegFrameTimes(clip, m_dir, &complaints);
        EXPECT_GE(int(times.size()), 2 * kFps - 1) << c.name;
    }
}

// The demo card, as README's own example hands it over: every G-sensor event with the phone copy.
TEST_F(ExportOtherFiles, EveryEventOfTheDemoCardExportsWithItsPhoneCopy)
{
    if (GstElementFactory* factory = gst_element_factory_find("x264enc"))
        gst_object_unref(factory);
    else
        KESTREL_GTEST_SKIP_OR_FAIL("x264enc (gstreamer1.0-plugins-ugly) is missing.");
    const fs::path card = m_dir / "demo-card";
    ASSERT_EQ(spawn({KESTREL_MAKE_DEMO_CARD, card.string(), "--ball", "--make-recording", KESTREL_MAKE_RECORDING},
                    m_dir)
                  .status,
              0);
    int exported = 0;
    for (const char* name : {"REC0001.asf", "REC0002.asf", "REC0003.asf"}) {
        for (int event = 1;; ++event) {
            const fs::path out = m_dir / ("out-" + std::string(name) + "-" + std::to_string(event));
            const ToolRun run = exportClip({(card / name).string(), "--event", std::to_string(event), "--mp4",
                                            "--out", out.string(), "--no-report"});
            if (run.status == 1 && run.err.find("there is no event") != std::string::npos)
                break;
            ASSERT_EQ(run.status, 0) << name << " event " << event << ": " << run.err;
            ++exported;
            fs::path phone;
            for (const std::string& entry : entries(out))
                if (entry.find("-overlay.mp4") != std::string::npos)
                    phone = out / entry;
            ASSERT_FALSE(phone.empty());
            const std::string phoneName = phone.filename().string();
            const auto match = TestSupport::FirstMatch(phoneName, R"(_([0-9.]+)-([0-9.]+)-overlay)");
            ASSERT_FALSE(match.empty()) << phone;
            const double span = std::stod(match[2]) - std::stod(match[1]);
            std::string complaints;
            const std::vector<double> times = ffmpegFrameTimes(phone, m_dir, &complaints);
            EXPECT_EQ(complaints, "");
            ASSERT_FALSE(times.empty());
            EXPECT_NEAR(times.front(), 0.0, 1e-3) << phoneName;
            EXPECT_TRUE(std::adjacent_find(times.begin(), times.end(), std::greater_equal<double>()) == times.end())
                << phoneName << ": time stamps repeat or go back";
            EXPECT_NEAR(double(times.size()), span * 30, 2) << phoneName;  // the card's 30 frames a second
            EXPECT_NEAR(ffprobeDuration(phone, m_dir), span, 0.1) << phoneName;
        }
    }
    EXPECT_EQ(exported, 2);  // the turn in REC0002 and the brake in REC0003
}

// The phone copy's speed in the unit asked for: its speed row matches the readouts drawn for
// that unit on the same picture better than those of the other unit.
TEST_F(ExportOtherFiles, ThePhoneCopyShowsTheSpeedInTheUnitAskedFor)
{
    if (GstElementFactory* factory = gst_element_factory_find("x264enc"))
        gst_object_unref(factory);
    else
        KESTREL_GTEST_SKIP_OR_FAIL("x264enc (gstreamer1.0-plugins-ugly) is missing.");
    const fs::path video = makeRecording("FF0003.mp4", with(kX264, {"-bf", "0", "-c:a", "aac"}));
    CameraLogTelemetry log;
    ASSERT_TRUE(log.Read(QByteArray::fromStdString((m_dir / "card" / "FF0003.LOG").string()), 1));
    const std::vector<ClipSample> samples = log.Samples(ffprobeDuration(video, m_dir));
    std::vector<BurnInSample> burnIn;
    for (const ClipSample& s : samples)
        burnIn.push_back({s.seconds, s.x, s.y, s.z, s.latitude, s.longitude, s.speedKmh, s.hasFix, s.clock});
    const auto frameAt = [&](const fs::path& file, double seconds) {
        const fs::path png = m_dir / "frame.png";
        fs::remove(png);
        spawn({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", file.string(), "-frames:v", "1", "-y",
               png.string()},
              m_dir);
        return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGBX8888);
    };
    const QImage source = frameAt(video, 3.0);
    ASSERT_FALSE(source.isNull());
    for (const bool miles : {false, true}) {
        const fs::path out = m_dir / (miles ? "mph" : "kmh");
        std::vector<std::string> args = {video.string(), "--from", "2", "--to", "4", "--out", out.string(), "--mp4",
                                         "--no-report"};
        if (miles)
            args.push_back("--mph");
        ASSERT_EQ(exportClip(args).status, 0);
        const QImage phone = frameAt(out / "FF0003_2.0-4.0-overlay.mp4", 1.0);
        ASSERT_EQ(phone.size(), source.size());
        const auto difference = [&](bool drawnInMiles) {
            QImage expected = source.copy();
            const BurnInOverlay overlay(expected.size(), drawnInMiles);
            overlay.Draw(expected, BurnInSampleAt(burnIn, 3.0), 3.0);
            const QRect panel = overlay.PanelRect();
            const QRect speedRow(panel.left(), panel.top(), panel.width(), panel.height() / 4);
            double total = 0;
            for (int y = speedRow.top(); y <= speedRow.bottom(); ++y)
                for (int x = speedRow.left(); x <= speedRow.right(); ++x)
                    total += std::abs(qGray(expected.pixel(x, y)) - qGray(phone.pixel(x, y)));
            return total;
        };
        EXPECT_LT(difference(miles), difference(!miles)) << (miles ? "--mph" : "km/h");
    }
}

}  // namespace
