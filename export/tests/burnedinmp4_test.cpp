// The burned-in MP4: the readouts' texts and placement, and real files written from
// generated recordings, checked with GStreamer and ffprobe/ffmpeg.
#include "burnedinmp4.h"
#include "burninoverlay.h"

#include <gtest/gtest.h>
#include <gst/gst.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Only the time, x force, speed and fix vary; y is always -0.5 and z 1.0, and the position and
// clock are fixed, which is why later tests expect ForceText('Y', -0.5), ForceText('Z', 1.0) and
// "GPS 48.869800, 2.307500" from it.
BurnInSample Sample(double seconds, double x, double speedKmh, bool fix = true)
{
    return BurnInSample{seconds, x, -0.5, 1.0, 48.8698, 2.3075, speedKmh, fix, "2024-05-01T12:00:07.000"};
}

// Mean absolute difference per colour channel over the area, from 0 to 255. For example, a single
// pixel whose red differs by 30 and whose other channels match gives 30 / 3 = 10. QRect's bottom
// and right are inclusive, so the loops visit every pixel of the area. An empty area returns 0
// instead of dividing by zero.
double MeanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double total = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    }
    return count ? total / (3.0 * count) : 0.0;
}

// Waits up to 120 s. A program that cannot start, times out, crashes or exits non-zero gives
// false. Standard output is read only on success, so a failed run leaves output untouched.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// The edges' strength in area: the mean absolute difference between neighbouring pixels' greys.
double EdgeStrength(const QImage& image, const QRect& area)
{
    // Only horizontal neighbours are compared. The inner loop stops one column short of right so
    // that x + 1 stays inside the area, and count advances with x in the loop header. For example,
    // a row alternating grey 0 and 255 scores 255, and a flat area scores 0.
    double total = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x, ++count)
            total += std::abs(qGray(image.pixel(x + 1, y)) - qGray(image.pixel(x, y)));
    return count ? total / count : 0.0;
}

QImage FrameAt(const QString& file, double seconds, const QString& png)
{
    // The old PNG is removed first, so a failed ffmpeg run cannot leave a frame from an earlier
    // call to be read back as this one. A null image comes back both on that failure and when the
    // file cannot be loaded.
    QFile::remove(png);
    // -ss before -i seeks in the input, so the frame is the one at that time of the file.
    if (!RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                        QString::number(seconds), QStringLiteral("-i"), file, QStringLiteral("-frames:v"),
                                        QStringLiteral("1"), QStringLiteral("-y"), png}))
        return {};
    // Converting to RGB32 lets pixel() and the qRed/qGreen/qBlue comparisons work the same for
    // frames from any file.
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The cases show that a moment before the first sample (0.0) still gets the first sample. Between
// samples the earlier one is taken (1.05 gives 1.0, 1.19 gives 1.1), and past the end the last one
// is taken. Only an empty list gives null.
TEST(BurnInSampleAt, TakesTheLastSampleAtOrBeforeTheMoment)
{
    const std::vector<BurnInSample> samples{Sample(1.0, 0.1, 10), Sample(1.1, 0.2, 11), Sample(1.2, 0.3, 12)};
    const struct {
        double seconds;
        double expected;
    } cases[] = {{0.0, 1.0}, {1.0, 1.0}, {1.05, 1.0}, {1.1, 1.1}, {1.19, 1.1}, {1.2, 1.2}, {99.0, 1.2}};
    for (const auto& c : cases) {
        const BurnInSample* sample = BurnInSampleAt(samples, c.seconds);
        ASSERT_NE(sample, nullptr) << c.seconds;
        EXPECT_DOUBLE_EQ(sample->seconds, c.expected) << c.seconds;
    }
    EXPECT_EQ(BurnInSampleAt({}, 1.0), nullptr);
}

TEST(BurnInOverlay, ShowsSpeedInTheChosenUnitAndSignedForces)
{
    // The sample's x force of -1.234 is what ForceText is checked with below.
    const BurnInSample sample = Sample(0, -1.234, 100.0);
    EXPECT_EQ(BurnInOverlay(QSize(640, 480), false).SpeedText(&sample), QStringLiteral("100 km/h"));
    // The bool chooses miles: 100 km/h divided by about 1.609 is 62.1, shown rounded as 62.
    EXPECT_EQ(BurnInOverlay(QSize(640, 480), true).SpeedText(&sample), QStringLiteral("62 mph"));
    // Negative forces use the Unicode minus sign U+2212, positive ones an explicit plus, both with
    // two decimals, so -1.234 shows as −1.23.
    EXPECT_EQ(BurnInOverlay::ForceText('X', -1.234), QStringLiteral("X \u22121.23 g"));
    EXPECT_EQ(BurnInOverlay::ForceText('Z', 1.0), QStringLiteral("Z +1.00 g"));
    EXPECT_EQ(BurnInOverlay::PositionText(&sample), QStringLiteral("GPS 48.869800, 2.307500"));
    const BurnInSample noFix = Sample(0, 0, 0, false);
    EXPECT_EQ(BurnInOverlay::PositionText(&noFix), QStringLiteral("GPS: no fix"));
    // 3725.44 s is 3600 + 120 + 5.44, shown as 01:02:05.4 with one decimal.
    EXPECT_EQ(BurnInOverlay::TimeText(3725.44), QStringLiteral("01:02:05.4"));
    // The clock drops its fraction and the T between date and time; without clockIsUtc no zone is
    // added.
    EXPECT_EQ(BurnInOverlay::ClockText(&sample), QStringLiteral("2024-05-01 12:00:07"));
    // A GPS time says so: the camera burns its own wall clock along the bottom.
    BurnInSample utc = sample;
    utc.clock = "2024-05-01T10:00:07.250";
    utc.clockIsUtc = true;
    EXPECT_EQ(BurnInOverlay::ClockText(&utc), QStringLiteral("2024-05-01 10:00:07 UTC"));
    BurnInSample noClock = sample;
    noClock.clock.clear();
    // An empty clock gives an empty text rather than a placeholder.
    EXPECT_EQ(BurnInOverlay::ClockText(&noClock), QString());
}

TEST(BurnInOverlay, DrawsInsideItsPanelOnly)
{
    // Three sizes from small to full HD; the panel must scale with each.
    for (const QSize size : {QSize(320, 240), QSize(640, 480), QSize(1920, 1080)}) {
        QImage frame(size, QImage::Format_RGBX8888);
        frame.fill(QColor(90, 140, 200));
        const QImage before = frame.copy();
        const BurnInOverlay overlay(size, false);
        const BurnInSample sample = Sample(0, 0.8, 57);
        overlay.Draw(frame, &sample, 12.3);
        const QRect panel = overlay.PanelRect();
        ASSERT_TRUE(QRect(QPoint(0, 0), size).contains(panel)) << size.width();
        // The panel's height must stay between an eighth and a third of the frame's.
        EXPECT_GT(panel.height(), size.height() / 8) << "readable at " << size.width();
        EXPECT_LT(panel.height(), size.height() / 3) << "the picture stays the main thing";
        // Drawing must visibly change the panel against a flat blue frame, not just fit the
        // rectangle.
        EXPECT_GT(MeanDifference(frame, before, panel), 20.0);
        // Outside the panel every fifth pixel in each direction must be untouched; the
        // small-picture test below checks every pixel.
        for (int y = 0; y < size.height(); y += 5) {
            for (int x = 0; x < size.width(); x += 5) {
                if (!panel.contains(x, y)) {
                    ASSERT_EQ(frame.pixel(x, y), before.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// A copy of a small source (a 192x108 camera, a thumbnail-sized clip) keeps most of its picture:
// the panel takes at most a third of its height and half its width, and still shows the speed
// and the three forces whole, none over another.
TEST(BurnInOverlay, OnASmallPictureThePanelKeepsToACorner)
{
    // A sample with a negative x force, so the widest force text with its minus sign has to fit.
    const BurnInSample sample = Sample(0, -1.4, 57.0);
    for (const QSize size : {QSize(192, 108), QSize(176, 144), QSize(256, 144), QSize(320, 180)}) {
        const BurnInOverlay overlay(size, false);
        const QRect panel = overlay.PanelRect();
        const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(QRect(QPoint(0, 0), size).contains(panel)) << where.toStdString();
        EXPECT_LE(panel.height(), size.height() / 3) << where.toStdString();
        // The panel's area may be at most a quarter of the frame's.
        EXPECT_LE(panel.width() * panel.height(), size.width() * size.height() / 4) << where.toStdString();
        // Items are the measured texts with their boxes. Each must lie inside the panel and no two
        // may intersect.
        const std::vector<BurnInOverlay::Item> items = overlay.Items(&sample, 4.2);
        for (const QString& shown : {QStringLiteral("57 km/h"), BurnInOverlay::ForceText('X', -1.4),
                                     BurnInOverlay::ForceText('Y', -0.5), BurnInOverlay::ForceText('Z', 1.0)})
            EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.text == shown; }))
                << where.toStdString() << ": " << shown.toStdString();
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(panel.contains(items[i].box)) << where.toStdString() << ": " << items[i].text.toStdString();
            for (std::size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(items[i].box.intersects(items[j].box))
                    << where.toStdString() << ": " << items[i].text.toStdString() << " / " << items[j].text.toStdString();
        }
        // Drawn, nothing lands outside the panel.
        QImage frame(size, QImage::Format_RGBX8888);
        frame.fill(QColor(90, 140, 200));
        const QImage before = frame.copy();
        overlay.Draw(frame, &sample, 4.2);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (!panel.contains(x, y))
                    ASSERT_EQ(frame.pixel(x, y), before.pixel(x, y)) << where.toStdString() << " " << x << "," << y;
    }
}

// At every size a copy is made at, no text of the panel runs into another or out of
// the panel, whatever figures it shows: the letters' boxes are measured with the font
// that draws them.
TEST(BurnInOverlay, TextsNeverOverlapAtAnySize)
{
    // The widest figures: a three-digit speed, negative two-digit forces, a negative latitude and
    // a three-digit negative longitude, and a clock marked UTC so the zone is added to its text.
    BurnInSample worst = Sample(0, -8.88, 388.0);
    worst.y = -12.34;
    worst.z = 16.0;
    worst.latitude = -33.856789;
    worst.longitude = -151.215123;
    worst.clock = "2024-12-31T23:59:59.900";
    worst.clockIsUtc = true;
    const BurnInSample plain = Sample(0, 0.1, 5.0);
    const struct {
        const char* what;
        const BurnInSample* sample;
        double seconds;
    } moments[] = {{"widest figures, a GPS clock", &worst, 3599.95}, {"plain figures", &plain, 10.5},
                   {"no telemetry", nullptr, 0.0}};
    // Twelve frame sizes, from 320x240 up to 3840x2160, each laid out anew by its own overlay.
    const QSize sizes[] = {QSize(320, 240),  QSize(352, 288),   QSize(640, 360),   QSize(640, 480),
                           QSize(720, 576),  QSize(854, 480),   QSize(1280, 720),  QSize(1440, 1080),
                           QSize(1920, 1080), QSize(2560, 1440), QSize(2880, 2160), QSize(3840, 2160)};
    for (const QSize size : sizes) {
        const BurnInOverlay overlay(size, false);
        const QRect panel = overlay.PanelRect();
        ASSERT_TRUE(QRect(QPoint(0, 0), size).contains(panel)) << size.width() << "x" << size.height();
        for (const auto& moment : moments) {
            const std::vector<BurnInOverlay::Item> items = overlay.Items(moment.sample, moment.seconds);
            const QString where = QStringLiteral("%1x%2, %3").arg(size.width()).arg(size.height()).arg(moment.what);
            for (std::size_t i = 0; i < items.size(); ++i) {
                const BurnInOverlay::Item& a = items[i];
                EXPECT_TRUE(panel.contains(a.box)) << where.toStdString() << ": " << a.text.toStdString();
                // Every figure shown whole: nothing cut short at the sizes cameras record.
                EXPECT_FALSE(a.text.contains(QChar(0x2026))) << where.toStdString() << ": " << a.text.toStdString();
                for (std::size_t j = i + 1; j < items.size(); ++j) {
                    const BurnInOverlay::Item& b = items[j];
                    EXPECT_FALSE(a.box.intersects(b.box))
                        << where.toStdString() << ": \"" << a.text.toStdString() << "\" and \"" << b.text.toStdString()
                        << "\"";
                }
            }
        }
        // The clock and the clip's time both show, the clock with its UTC.
        const std::vector<BurnInOverlay::Item> items = overlay.Items(&worst, 10.5);
        EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                                [](const auto& item) { return item.text == QStringLiteral("2024-12-31 23:59:59 UTC"); }));
        EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                                [](const auto& item) { return item.text == QStringLiteral("00:00:10.5"); }));
    }
}

// The letters drawn stay in the boxes measured for them: on a black frame no light
// pixel lies outside every box.
TEST(BurnInOverlay, EachTextIsDrawnInsideItsBox)
{
    // A negative speed-sensitive force and a UTC clock make the panel show its longest clock text.
    BurnInSample sample = Sample(0, -1.5, 123.0);
    sample.clock = "2024-05-01T10:00:07.250";
    sample.clockIsUtc = true;
    for (const QSize size : {QSize(320, 240), QSize(854, 480), QSize(1920, 1080)}) {
        const BurnInOverlay overlay(size, false);
        QImage frame(size, QImage::Format_RGBX8888);
        // A black frame makes every light pixel one that the overlay drew.
        frame.fill(Qt::black);
        overlay.Draw(frame, &sample, 10.5);
        // Light letters outside every box of a text or a bar are none.
        const std::vector<BurnInOverlay::Item> items = overlay.Items(&sample, 10.5);
        int stray = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // A grey of 110 or more counts as light; anti-aliased edges darker than that are
                // not counted.
                if (qGray(frame.pixel(x, y)) < 110)
                    continue;
                const bool inBox = std::any_of(items.begin(), items.end(), [&](const auto& item) {
                    // Each box is widened by one column on each side and two rows above and below,
                    // so stray pixels just beside a glyph are tolerated.
                    return item.box.adjusted(-1, -2, 1, 2).contains(x, y);
                });
                stray += inBox ? 0 : 1;
            }
        }
        EXPECT_EQ(stray, 0) << size.width() << "x" << size.height();
    }
}

// A recording is generated once for the whole suite into a temporary directory that every test
// writes its outputs into. s_ok records whether generating it worked, and SetUp skips each test if
// not. s_ffmpeg is checked only by the steps that need ffprobe or ffmpeg.
class BurnedInMp4 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_recording = s_dir->filePath(QStringLiteral("REC0001.asf"));
        s_ok = RunTool(QStringLiteral(KESTREL_MAKE_RECORDING),
                   {QStringLiteral("--out"), s_recording, QStringLiteral("--seconds"), QStringLiteral("6"),
                    QStringLiteral("--width"), QStringLiteral("320"), QStringLiteral("--height"),
                    QStringLiteral("240"), QStringLiteral("--no-log")});
        s_ffmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() &&
                   !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    }
    // Deleting the QTemporaryDir removes the directory with every file the tests wrote.
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        if (!s_ok)
            GTEST_SKIP() << "the recording generator could not make a recording (GStreamer plugins missing?)";
        // Encoding the MP4 needs both GStreamer factories; without either one the test is skipped,
        // not failed.
        for (const char* element : {"x264enc", "mp4mux"})
            if (!gst_element_factory_find(element))
                GTEST_SKIP() << element << " is missing";
    }

    // 60 samples at ten a second from 0.0 to 5.9 s, so every span used here has telemetry. The x
    // force swings as sin(i / 7) and the speed climbs from 40 to 99 km/h.
    static std::vector<BurnInSample> Drive()
    {
        std::vector<BurnInSample> samples;
        for (int i = 0; i < 60; ++i)
            samples.push_back(Sample(i / 10.0, std::sin(i / 7.0), 40 + i));
        return samples;
    }

    // Streams of file as ffprobe sees them: codec names and the container's duration.
    static QJsonObject Probe(const QString& file)
    {
        QByteArray json;
        // When ffprobe fails, an empty object is returned. Codecs then gives an empty list and the
        // duration reads as 0, so the expectations fail instead of the test crashing.
        if (!RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                             QStringLiteral("json"), QStringLiteral("-show_streams"),
                                             QStringLiteral("-show_format"), file},
                 &json))
            return {};
        return QJsonDocument::fromJson(json).object();
    }

    static QStringList Codecs(const QJsonObject& probe)
    {
        QStringList codecs;
        for (const QJsonValue stream : probe.value(QStringLiteral("streams")).toArray())
            codecs << stream.toObject().value(QStringLiteral("codec_name")).toString();
        // Sorted, so the order of streams in the file does not matter to the comparison.
        codecs.sort();
        return codecs;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_recording;
    static inline bool s_ok = false;
    static inline bool s_ffmpeg = false;
};

TEST_F(BurnedInMp4, WritesH264AndAacOfTheSpanThatGStreamerAndFfmpegPlay)
{
    // The source span is 1.5 to 4.5 s, so the copy should last 3 s.
    const QString out = s_dir->filePath(QStringLiteral("REC0001_1.5-4.5.mp4"));
    std::vector<double> fractions;
    std::string error;
    // The progress callback records each fraction and returns true to let the writing go on.
    ASSERT_TRUE(WriteBurnedInMp4(s_recording.toStdString(), 1.5, 4.5, Drive(), false, out.toStdString(),
                                 [&](double f) { fractions.push_back(f); return true; }, &error))
        << error;
    // No file named with .part may be left beside the finished copy.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

    // GStreamer plays it to its end without an error.
    GError* gerror = nullptr;
    // decodebin feeds two branches, each into a queue and a fakesink, so both the video and the
    // audio stream are decoded to the end.
    const std::string description = "filesrc location=\"" + out.toStdString() +
                                    "\" ! decodebin name=d d. ! queue ! fakesink d. ! queue ! fakesink";
    GstElement* player = gst_parse_launch(description.c_str(), &gerror);
    ASSERT_NE(player, nullptr);
    gst_element_set_state(player, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(player);
    // Waits up to 60 s for whichever comes first, end of stream or an error; a timeout gives null
    // and fails the assertion.
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                 GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(player, GST_STATE_NULL);
    gst_object_unref(player);

    if (!s_ffmpeg)
        GTEST_SKIP() << "ffprobe/ffmpeg are not installed";
    const QJsonObject probe = Probe(out);
    EXPECT_EQ(Codecs(probe), (QStringList{QStringLiteral("aac"), QStringLiteral("h264")}));
    const double duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration"))
                                .toString().toDouble();
    EXPECT_NEAR(duration, 3.0, 0.15);

    // One second into the clip is 2.5 s into the source: the same picture around the
    // panel, the readouts inside it.
    const QImage burned = FrameAt(out, 1.0, s_dir->filePath(QStringLiteral("burned.png")));
    const QImage original = FrameAt(s_recording, 2.5, s_dir->filePath(QStringLiteral("original.png")));
    ASSERT_FALSE(burned.isNull());
    ASSERT_EQ(burned.size(), original.size());
    const QRect panel = BurnInOverlay(burned.size(), false).PanelRect();
    // The band from just below the panel to the frame's bottom, which should hold the source's
    // picture unchanged apart from re-encoding.
    const QRect below(0, panel.bottom() + 1, burned.width(), burned.height() - panel.bottom() - 1);
    EXPECT_GT(MeanDifference(burned, original, panel), 25.0);
    // A mean difference under 8 allows for the loss from decoding and encoding again.
    EXPECT_LT(MeanDifference(burned, original, below), 8.0);
}

TEST_F(BurnedInMp4, GivesASourceWithoutSoundASilentTrack)
{
    if (!s_ffmpeg)
        GTEST_SKIP() << "ffmpeg is needed to make a recording without sound";
    const QString silent = s_dir->filePath(QStringLiteral("silent.mkv"));
    // -an drops the sound and -c:v copy keeps the video as it is, giving a source with no audio
    // stream.
    ASSERT_TRUE(RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                               QStringLiteral("-i"), s_recording, QStringLiteral("-an"),
                                               QStringLiteral("-c:v"), QStringLiteral("copy"), silent}));
    const QString out = s_dir->filePath(QStringLiteral("silent.mp4"));
    std::string error;
    ASSERT_TRUE(WriteBurnedInMp4(silent.toStdString(), 0.0, 2.0, Drive(), true, out.toStdString(), {}, &error))
        << error;
    const QJsonObject probe = Probe(out);
    // The copy still carries an AAC stream: WriteBurnedInMp4 adds a silent track when the source
    // has none.
    EXPECT_EQ(Codecs(probe), (QStringList{QStringLiteral("aac"), QStringLiteral("h264")}));
    EXPECT_NEAR(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                2.0, 0.15);
}

TEST_F(BurnedInMp4, CancelAndFailureLeaveNothingBehind)
{
    const QString out = s_dir->filePath(QStringLiteral("cancelled.mp4"));
    int calls = 0;
    std::string error;
    // The callback returns false on its tenth call, which must cancel the writing.
    EXPECT_FALSE(WriteBurnedInMp4(s_recording.toStdString(), 0.5, 5.5, Drive(), false, out.toStdString(),
                                  [&](double) { return ++calls < 10; }, &error));
    // Exactly ten calls: after a false the writer must not call again.
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(error.empty());

    const QString broken = s_dir->filePath(QStringLiteral("broken.asf"));
    QFile source(s_recording);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile damaged(broken);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The first 4096 bytes are overwritten with 0x5a and the file is cut at 20000 bytes, so the
    // container cannot be read.
    damaged.write(QByteArray(4096, '\x5a') + source.read(20000).mid(4096));
    damaged.close();
    const QString brokenOut = s_dir->filePath(QStringLiteral("broken.mp4"));
    const QString missingOut = s_dir->filePath(QStringLiteral("missing.mp4"));
    error.clear();
    EXPECT_FALSE(WriteBurnedInMp4(broken.toStdString(), 0.0, 2.0, Drive(), false, brokenOut.toStdString(), {}, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(WriteBurnedInMp4(s_dir->filePath(QStringLiteral("none.asf")).toStdString(), 0.0, 2.0, Drive(),
                                  false, missingOut.toStdString(), {}, &error));
    EXPECT_FALSE(error.empty());
    // An empty span, from 3.0 to 3.0, must be refused as well.
    EXPECT_FALSE(WriteBurnedInMp4(s_recording.toStdString(), 3.0, 3.0, Drive(), false, missingOut.toStdString(),
                                  {}, &error));

    // Patterns with * match any partial file left by a failed or cancelled run, as well as the
    // finished names.
    QStringList left = QDir(s_dir->path()).entryList({QStringLiteral("cancelled*"), QStringLiteral("broken.mp4*"),
                                                      QStringLiteral("missing*")});
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(BurnedInMp4, ACameraThatDoesNotDecodeStaysBlackWithItsName)
{
    if (!s_ffmpeg)
        GTEST_SKIP() << "ffmpeg is needed to read the copy back";
    const QString junk = s_dir->filePath(QStringLiteral("junk_R.mp4"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 64 KiB of the same byte: a file named like a camera that no decoder can read.
    file.write(QByteArray(65536, '\x5a'));
    file.close();
    // One inset comes from an undecodable file and one from a file that does not exist; both must
    // still produce a copy.
    const std::vector<BurnInCamera> others{{junk.toStdString(), "Rear", 0.0},
                                           {s_dir->filePath(QStringLiteral("gone_I.mp4")).toStdString(), "Interior", 0.5}};
    const QString out = s_dir->filePath(QStringLiteral("others.mp4"));
    std::string error;
    ASSERT_TRUE(WriteBurnedInMp4(s_recording.toStdString(), others, ChannelLayout{}, 1.0, 3.0, Drive(), false,
                                 out.toStdString(), {}, &error))
        << error;
    const QImage burned = FrameAt(out, 1.0, s_dir->filePath(QStringLiteral("others.png")));
    const QImage original = FrameAt(s_recording, 2.0, s_dir->filePath(QStringLiteral("others-original.png")));
    ASSERT_EQ(burned.size(), QSize(320, 240));
    // Two insets of unknown proportions (16:9) stacked in the top-right corner: black, each with
    // its name in light letters.
    for (const QRect& inset : {QRect(209, 7, 104, 59), QRect(209, 74, 104, 59)}) {
        // Two pixels are skipped at each edge so an inset's border does not count.
        int light = 0, dark = 0;
        for (int y = inset.top() + 2; y < inset.bottom() - 1; ++y) {
            for (int x = inset.left() + 2; x < inset.right() - 1; ++x) {
                const int grey = qGray(burned.pixel(x, y));
                light += grey > 150;
                dark += grey < 30;
            }
        }
        EXPECT_GT(light, 20) << inset.y();
        // At least 80% of the roughly 100 by 55 interior must stay black.
        EXPECT_GT(dark, 100 * 55 * 8 / 10) << inset.y();
    }
    // The front as it was below the panel and beside the insets.
    const QRect panel = BurnInOverlay(burned.size(), false).PanelRect();
    // The first 200 columns stop short of the insets at x 209, so only the front's own picture is
    // compared.
    EXPECT_LT(MeanDifference(burned, original, QRect(0, panel.bottom() + 1, 200, 240 - panel.bottom() - 1)), 8.0);
}

// The boxes asked for are blurred on the front, alone (on the decoder's own planes) or beside
// another camera (in RGB, before the layout), at the front's frame times on the source's time line.
TEST_F(BurnedInMp4, BlursTheFrontsBoxesAloneAndBesideAnotherCamera)
{
    if (!s_ffmpeg)
        GTEST_SKIP() << "ffmpeg is needed to read the copy back";
    // The camera's date stamp in the lower left: letters, the sharpest edges of the picture.
    const QRect stamp(14, 196, 84, 26);
    // An area away from the stamp, which the blur must leave as it was.
    const QRect beside(110, 150, 100, 80);
    const QImage original = FrameAt(s_recording, 2.0, s_dir->filePath(QStringLiteral("blur-original.png")));
    ASSERT_FALSE(original.isNull());
    // Guards the test's own assumption: if the stamp has no sharp edges there, a weaker blur could
    // not be detected.
    ASSERT_GT(EdgeStrength(original, stamp), 10.0) << "the stamp is where the test expects it";
    const struct {
        const char* what;
        std::vector<BurnInCamera> others;
    } cases[] = {{"front alone", {}}, {"beside the rear", {{s_recording.toStdString(), "Rear", 0.0}}}};
    for (const auto& c : cases) {
        std::vector<double> frontTimes;
        // The blur boxes are asked for per camera and frame time. Only camera 0, the front, gets
        // the stamp's box, and each of its times is recorded to be checked below.
        const BurnInBlurBoxes blur = [&](int camera, double seconds) {
            if (camera != 0)
                return std::vector<PrivacyBox>{};
            frontTimes.push_back(seconds);
            return std::vector<PrivacyBox>{{1, PrivacyKind::Plate, QRectF(stamp), false}};
        };
        const QString out = s_dir->filePath(QStringLiteral("blurred-%1.mp4").arg(c.others.size()));
        std::string error;
        ASSERT_TRUE(WriteBurnedInMp4(s_recording.toStdString(), c.others, ChannelLayout{}, 1.0, 3.0, Drive(), false,
                                     out.toStdString(), {}, &error, blur))
            << c.what << ": " << error;
        const QImage burned = FrameAt(out, 1.0, s_dir->filePath(QStringLiteral("blurred.png")));
        ASSERT_EQ(burned.size(), original.size()) << c.what;
        // The blur must cut the stamp's edge strength below 30% of the original's.
        EXPECT_LT(EdgeStrength(burned, stamp), 0.3 * EdgeStrength(original, stamp)) << c.what;
        EXPECT_LT(MeanDifference(burned, original, beside), 8.0) << c.what;
        // Every frame of the 2 s at 25 frames a second, by its time in the source.
        EXPECT_GE(frontTimes.size(), 48u) << c.what;
        // The times are on the source's time line, within the span [1, 3), not counted from the
        // copy's start.
        EXPECT_TRUE(std::all_of(frontTimes.begin(), frontTimes.end(), [](double t) { return t >= 1.0 - 1e-6 && t < 3.0; }))
            << c.what << ": first " << (frontTimes.empty() ? -1.0 : frontTimes.front());
    }
}

int main(int argc, char** argv)
{
    // The readouts' text needs a font database, which a QGuiApplication brings.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Must run before any test calls gst_element_factory_find or builds a pipeline.
    gst_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
