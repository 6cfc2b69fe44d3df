// The playback engine against recordings the project's generator makes at test
// time. Skips (with the reason) when a GStreamer element is missing; under
// CI=true, where every element is installed, that fails instead.
#include "cdxgraph.h"
#include "codedvideo.h"
#include "gstcomplaints.h"
#include "gstobjectcensus.h"
#include "hiddendecoders.h"
#include "sinkratewatch.h"
#include "skiporfail.h"
#include "testrecording.h"
#include "videosurface.h"
#include "zoombadge.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr double kSeconds = 3.0;
constexpr int kFps = 25;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The generator puts a key frame every fps / 2 frames; the file's index has one
// entry a second, so a key-frame seek lands at most that much before its target.
constexpr double kKeyFrameSpacing = double(kFps / 2) / kFps;
constexpr double kIndexSpacing = 1.0;
constexpr int kSettleMs = 5000;
// What a state change may take on a loaded machine (ctest -j, browser tests beside).
constexpr int kWaitMs = 20000;

// Counts the input that reaches a widget; lets the owner's handling be seen.
class InputProbe : public QObject {
public:
    int doubleClicks = 0;
    int presses = 0;
    int escapes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++doubleClicks;
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++escapes;
        return false;
    }
};

bool isDark(QRgb c)
{
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

int brightPixels(const QImage& image)
{
    int bright = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            bright += isDark(image.pixel(x, y)) ? 0 : 1;
    return bright;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

VideoSurface* topLevelSurface()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* surface = qobject_cast<VideoSurface*>(w); surface && surface->isVisible())
            return surface;
    return nullptr;
}

} // namespace

class TestCDXGraph : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_recording;
    QString m_truncated;
    // Coded recordings (every frame shows its number): a front of 6 s and a
    // rear that starts 1 s after it and ends 3 s before it. Empty, with the
    // reason in m_codedWhy, where ffmpeg cannot make them.
    QString m_codedFront;
    QString m_codedRear;
    // A coded 3 s recording of the generator's size with a key frame every
    // fps / 2 frames, as the generator places them.
    QString m_codedSeek;
    QString m_codedWhy;

    // The number of the frame an engine shows; -1 without one.
    static int shownCode(CDXGraph& engine)
    {
        QImage frame;
        return engine.GetCurrentImage(frame) ? CodedVideo::Read(frame) : -1;
    }

    std::unique_ptr<CDXGraph> openRecording(const QString& path)
    {
        auto engine = std::make_unique<CDXGraph>();
        if (!engine->Create() || !engine->RenderFile(path))
            return nullptr;
        return engine;
    }

    // Waits (bounded) until a seek or step has settled: paused, and two equal
    // position readings in a row.
    static bool settle(CDXGraph& engine, double& position)
    {
        QDeadlineTimer deadline(kSettleMs);
        double previous = -2;
        while (!deadline.hasExpired()) {
            QTest::qWait(30);
            // The position reads as the target as soon as a seek is sent; its frame is on the sink
            // only once the seek has settled.
            if (engine.IsPaused() && engine.WaitUntilSettled(0) && engine.GetCurrentPosition(position)
                && std::exchange(previous, position) == position)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        const QString missing = CDXGraph::MissingPluginsMessage();
        GstComplaints::Instance().Install();
        GstObjectCensus::Instance();
        SinkRateWatch::Instance();
        if (!missing.isEmpty())
            KESTREL_QSKIP_OR_FAIL(missing);
        QVERIFY(m_dir.isValid());
        m_recording = m_dir.filePath(QStringLiteral("REC0001.asf"));
        const std::string notMade = TestSupport::MakeRecording(
            QFile::encodeName(m_recording).toStdString(),
            {"--seconds", QString::number(kSeconds).toStdString(), "--width", std::to_string(kWidth), "--height",
             std::to_string(kHeight), "--fps", std::to_string(kFps), "--no-log"});
        if (!notMade.empty())
            KESTREL_QSKIP_OR_FAIL(notMade);

        // The same recording cut in half, as a card pulled out mid-write leaves it.
        QFile whole(m_recording);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        m_truncated = m_dir.filePath(QStringLiteral("CUT0001.asf"));
        QFile cut(m_truncated);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));

        CodedVideo::Recipe front;
        front.seconds = 6;
        CodedVideo::Recipe rear = front;
        rear.seconds = 2;
        rear.firstCode = front.fps;
        rear.label = QStringLiteral("R");
        m_codedFront = m_dir.filePath(QStringLiteral("FRONT.mp4"));
        m_codedRear = m_dir.filePath(QStringLiteral("REAR.mp4"));
        m_codedWhy = CodedVideo::Make(m_codedFront, front);
        if (m_codedWhy.isEmpty())
            m_codedWhy = CodedVideo::Make(m_codedRear, rear);
        CodedVideo::Recipe seek;
        seek.seconds = kSeconds;
        seek.fps = kFps;
        seek.width = kWidth;
        seek.height = kHeight;
        seek.keyInterval = kFps / 2;
        m_codedSeek = m_dir.filePath(QStringLiteral("SEEK.mp4"));
        if (m_codedWhy.isEmpty())
            m_codedWhy = CodedVideo::Make(m_codedSeek, seek);
    }

    // Any GStreamer or GObject warning or critical during a test fails it.
    void cleanup()
    {
        const QStringList complaints = GstComplaints::Instance().Take();
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(u'\n')));
    }

    void aGstreamerCriticalFailsTheTest()
    {
        // The watch itself: a sample someone else holds cannot take caps.
        GstSample* sample = gst_sample_new(nullptr, nullptr, nullptr, nullptr);
        gst_sample_ref(sample);
        GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
        gst_sample_set_caps(sample, caps);
        gst_caps_unref(caps);
        gst_sample_unref(sample);
        gst_sample_unref(sample);
        const QStringList complaints = GstComplaints::Instance().Take();
        QCOMPARE(complaints.size(), 1);
        QVERIFY2(complaints.first().contains(QStringLiteral("gst_sample_is_writable")), qPrintable(complaints.first()));
    }

    void playAndStopInQuickSuccessionLeaveTheSinkItsSamples()
    {
        // Clicked one after the other, faster than a frame: each start hands
        // the sink new caps for a sample it may still lend to the engine.
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(&target));
        for (int round = 0; round < 40; ++round) {
            // A new picture size is new caps for the sink, as when the window
            // goes to full screen or another recording starts.
            target.resize(round % 2 ? QSize(kWidth, kHeight) : QSize(kWidth * 3 / 2, kHeight * 3 / 2));
            QVERIFY(engine->Run());
            QTest::qWait(round % 4 == 0 ? 40 : round % 3);
            QImage frame;
            engine->GetCurrentImage(frame);
            QVERIFY(engine->Stop());
            QTest::qWait(round % 2);
            if (round % 5 == 0) {
                QVERIFY(engine->RenderFile(m_recording));
                QVERIFY(engine->SetCurrentPosition(kSeconds / 2));
            }
        }
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
        engine->ReleaseAll();
    }

    void recordingAfterRecordingLeavesNoDescriptorOrObjectBehind()
    {
        // As a day of recordings plays: every change of recording is a new
        // engine that shows frames, gives its current image and is released.
        // The first ones make what a process keeps once (a decoder's tables,
        // the converter's threads); after them nothing may grow.
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        const auto playOne = [&] {
            auto engine = openRecording(m_recording);
            QVERIFY(engine);
            QVERIFY(engine->SetDisplayWindow(&target));
            QVERIFY(engine->Run());
            double position = 0;
            QTRY_VERIFY_WITH_TIMEOUT(engine->GetCurrentPosition(position) && position > 0.3, 10000);
            QImage frame;
            QVERIFY(engine->GetCurrentImage(frame));
            QVERIFY(engine->Stop());
            engine.reset();
            // The surface goes later, as in the player's event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        GstObjectCensus& census = GstObjectCensus::Instance();
        for (int i = 0; i < 3; ++i)
            playOne();
        const int descriptors = openDescriptors();
        const QMap<QString, int> objects = census.Settled();
        for (int i = 0; i < 20; ++i) {
            playOne();
            if (QTest::currentTestFailed())
                return;
        }
        const QStringList grown = census.GrownAfterSettling(objects);
        QVERIFY2(grown.isEmpty(), qPrintable(grown.join(QStringLiteral(", "))));
        // Not one more (a few the first ones opened may have gone since).
        QVERIFY2(openDescriptors() <= descriptors,
                 qPrintable(QStringLiteral("%1 open, %2 before").arg(openDescriptors()).arg(descriptors)));
    }

    void secondCreateFailsAndTheFirstGraphKeepsWorking()
    {
        CDXGraph engine;
        QVERIFY(engine.Create());
        QVERIFY(!engine.Create());
        QVERIFY(engine.RenderFile(m_recording));
        double duration = 0;
        QVERIFY(engine.GetDuration(duration));
        QVERIFY(duration > 0);
    }

    void releaseAllIsSafeTwiceAndLeavesNothingWorking()
    {
        CDXGraph engine;
        engine.ReleaseAll();
        QVERIFY(engine.Create());
        QVERIFY(engine.RenderFile(m_recording));
        engine.ReleaseAll();
        engine.ReleaseAll();
        double position = 42;
        QVERIFY(!engine.GetCurrentPosition(position));
        QCOMPARE(position, 42.0);
        // A released engine can be made again.
        QVERIFY(engine.Create());
        QVERIFY(engine.RenderFile(m_recording));
    }

    void everyOperationFailsWithoutCreateAndLeavesOutputsAlone()
    {
        CDXGraph engine;
        QWidget target;
        double position = 7.5;
        double duration = 8.5;
        long width = 11;
        long height = 12;
        const QString snapshot = m_dir.filePath(QStringLiteral("never.bmp"));
        QVERIFY(!engine.RenderFile(m_recording));
        QVERIFY(!engine.SetDisplayWindow(&target));
        QVERIFY(!engine.IsRunning());
        QVERIFY(!engine.IsPaused());
        QVERIFY(!engine.IsStopped());
        QVERIFY(!engine.Run());
        QVERIFY(!engine.Pause());
        QVERIFY(!engine.Stop());
        QVERIFY(!engine.GetCurrentPosition(position));
        QVERIFY(!engine.GetDuration(duration));
        QVERIFY(!engine.SetCurrentPosition(1.0));
        QVERIFY(!engine.SetAudioVolume(0));
        QVERIFY(!engine.StepOneFrame());
        QVERIFY(!engine.GetVideoSize(width, height));
        QVERIFY(!engine.SetFullScreen(true));
        QVERIFY(!engine.SaveSnapshot(snapshot));
        QCOMPARE(position, 7.5);
        QCOMPARE(duration, 8.5);
        QCOMPARE(width, 11L);
        QCOMPARE(height, 12L);
        QVERIFY(!QFile::exists(snapshot));
        QVERIFY(target.children().isEmpty());
    }

    void renderFileRefusesWhatIsNotARecording_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing file") << QStringLiteral("none.asf") << QByteArray() << false;
        QTest::newRow("empty path") << QString() << QByteArray() << false;
        QTest::newRow("folder") << QStringLiteral("folder.asf") << QByteArray() << false;
        QTest::newRow("empty file") << QStringLiteral("empty.asf") << QByteArray() << true;
        QTest::newRow("text file") << QStringLiteral("text.asf") << QByteArray("not a video\n").repeated(50) << true;
        QTest::newRow("asf header only") << QStringLiteral("head.asf")
                                         << QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c") << true;
    }

    void renderFileRefusesWhatIsNotARecording()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QString path = name.isEmpty() ? QString() : m_dir.filePath(name);
        if (name == QLatin1String("folder.asf"))
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        if (create) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        CDXGraph engine;
        QVERIFY(engine.Create());
        QVERIFY(!engine.RenderFile(path));
        // The owner then finds a duration of 0 (its fallback) and ends at once.
        double duration = 0;
        engine.GetDuration(duration);
        QCOMPARE(duration, 0.0);
        engine.Run();
        engine.Stop();
    }

    void commandsMoveBetweenStatesAndRepeatsAreHarmless()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        // A rendered file waits, prerolled, at its first frame.
        QVERIFY(engine->IsPaused());
        QVERIFY(engine->Pause());
        QVERIFY(engine->IsPaused());
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
        QVERIFY(!engine->IsPaused());
        QVERIFY(engine->Run());
        QVERIFY(engine->Pause());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsPaused(), kWaitMs);
        QVERIFY(engine->Pause());
        QVERIFY(engine->Stop());
        QVERIFY(engine->IsStopped());
        QVERIFY(!engine->IsRunning());
        QVERIFY(engine->Stop());
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
    }

    void durationAndSizeAreThoseOfTheRecording()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        double duration = 0;
        QVERIFY(engine->GetDuration(duration));
        QVERIFY2(std::fabs(duration - kSeconds) < 0.2, qPrintable(QString::number(duration)));
        // Whole media units: seconds x 10^7 is an integer.
        QCOMPARE(std::fmod(duration * 1e7, 1.0) < 1e-3 || std::fmod(duration * 1e7, 1.0) > 1 - 1e-3, true);
        long width = -1;
        long height = -1;
        QVERIFY(engine->GetVideoSize(width, height));
        QCOMPARE(width, long(kWidth));
        QCOMPARE(height, long(kHeight));
        double position = -1;
        QVERIFY(engine->GetCurrentPosition(position));
        QCOMPARE(position, 0.0);
    }

    void seekLandsOnTheKeyFrameAtOrBeforeTheTarget_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("expected");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("one second") << 1.0 << 1.0;
        QTest::newRow("between key frames") << 1.75 << 1.75;
        QTest::newRow("before the start goes to 0") << -0.05 << 0.0;
        QTest::newRow("far before the start") << -30.0 << 0.0;
    }

    void seekLandsOnTheKeyFrameAtOrBeforeTheTarget()
    {
        QFETCH(double, target);
        QFETCH(double, expected);
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        double position = -1;
        QVERIFY(engine->SetCurrentPosition(2.5)); // start somewhere else
        QVERIFY(settle(*engine, position));
        QVERIFY(engine->SetCurrentPosition(target));
        QVERIFY(settle(*engine, position));
        QVERIFY2(position <= expected + 1e-6 && position >= expected - kIndexSpacing - kKeyFrameSpacing,
                 qPrintable(QStringLiteral("landed at %1").arg(position)));
    }

    void accurateSeekLandsOnTheFrameOfTheTarget_data()
    {
        QTest::addColumn<double>("target");
        QTest::newRow("between key frames") << 1.75;
        QTest::newRow("just after a key frame") << 1.04;
        QTest::newRow("just before a key frame") << 0.44;
        QTest::newRow("start") << 0.0;
    }

    void accurateSeekLandsOnTheFrameOfTheTarget()
    {
        QFETCH(double, target);
        if (!m_codedWhy.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_codedWhy);
        auto engine = openRecording(m_codedSeek);
        QVERIFY(engine);
        double position = -1;
        QVERIFY(engine->SetCurrentPosition(2.5));
        QVERIFY(settle(*engine, position));
        QVERIFY(engine->SetCurrentPosition(target, CDXGraph::SeekMode::Accurate));
        QVERIFY(settle(*engine, position));
        QVERIFY2(std::fabs(position - target) < 1.0 / kFps,
                 qPrintable(QStringLiteral("landed at %1").arg(position)));
        // The frame on screen is the one at the target, not the key frame before.
        const int expected = int(std::floor(target * kFps + 1e-6));
        QImage frame;
        QVERIFY(engine->GetCurrentImage(frame));
        QCOMPARE(frame.size(), QSize(kWidth, kHeight));
        QVERIFY2(CodedVideo::Read(frame) == expected,
                 qPrintable(QStringLiteral("a seek to %1 s shows frame %2; the frame there is %3 (key frames every %4)")
                                .arg(target)
                                .arg(CodedVideo::Read(frame))
                                .arg(expected)
                                .arg(kFps / 2)));
    }

    void playbackRateIsKeptWithinItsRange_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("quarter") << 0.25 << true;
        QTest::newRow("half") << 0.5 << true;
        QTest::newRow("normal") << 1.0 << true;
        QTest::newRow("four times") << 4.0 << true;
        QTest::newRow("too slow") << 0.2 << false;
        QTest::newRow("too fast") << 4.5 << false;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("backwards") << -1.0 << false;
        QTest::newRow("not a number") << std::nan("") << false;
    }

    void playbackRateIsKeptWithinItsRange()
    {
        QFETCH(double, rate);
        QFETCH(bool, accepted);
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QCOMPARE(engine->SetPlaybackRate(rate), accepted);
        QCOMPARE(engine->PlaybackRate(), accepted ? rate : 1.0);
    }

    // Media time cannot run ahead of what the rate allows: after every way of
    // moving or restarting, the segment each sink plays by carries the slow
    // rate (a sink syncs its frames to it), and media time moves on.
    void slowRateHoldsThroughSeeksStepsAndStops()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        SinkRateWatch& watch = SinkRateWatch::Instance();
        watch.Clear();
        QVERIFY(engine->SetPlaybackRate(0.25));
        auto runsAtTheRate = [&](const char* after) {
            double start = -1;
            QVERIFY2(settle(*engine, start), after);
            QVERIFY(engine->Run());
            QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
            double now = -1;
            QTRY_VERIFY2_WITH_TIMEOUT(engine->GetCurrentPosition(now) && now > start,
                                      qPrintable(QStringLiteral("%1: still at %2 s").arg(after).arg(now)), kWaitMs);
            QVERIFY(engine->Pause());
            QVERIFY2(watch.AllAt(0.25),
                     qPrintable(QStringLiteral("%1: the sinks play at %2").arg(after, QString::fromStdString(watch.Describe()))));
        };
        runsAtTheRate("rate set");
        QVERIFY(engine->SetCurrentPosition(1.0));
        runsAtTheRate("key-frame seek");
        QVERIFY(engine->SetCurrentPosition(1.5, CDXGraph::SeekMode::Accurate));
        runsAtTheRate("accurate seek");
        QVERIFY(engine->StepOneFrame());
        runsAtTheRate("frame step");
        const int segments = watch.Segments();
        QVERIFY(engine->Stop());
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
        QVERIFY(engine->Pause());
        runsAtTheRate("stop and run");
        QVERIFY2(watch.Segments() > segments, "a stop and run starts the sinks' segments anew");
        QCOMPARE(engine->PlaybackRate(), 0.25);
        double duration = 0;
        QVERIFY(engine->GetDuration(duration));
        QVERIFY2(std::fabs(duration - kSeconds) < 0.2, "the duration stays in media time");
    }

    // What cameras write comes from encoders other than ours: each such file
    // opens with its size and duration, plays, and gives its frame.
    void recordingsOfOtherEncodersOpenPlayAndGiveTheirFrame_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<bool>("withAudio");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("wmv1 asf with audio 640x480") << "asf" << "wmv1" << true << 640 << 480;
        QTest::newRow("wmv2 asf silent 1280x720") << "asf" << "wmv2" << false << 1280 << 720;
        QTest::newRow("msmpeg4 asf with audio 720x480") << "asf" << "msmpeg4" << true << 720 << 480;
        QTest::newRow("h264 mp4 with audio 1920x1080") << "mp4" << "libx264" << true << 1920 << 1080;
        QTest::newRow("h265 mp4 silent 2560x1440") << "mp4" << "libx265" << false << 2560 << 1440;
    }

    void recordingsOfOtherEncodersOpenPlayAndGiveTheirFrame()
    {
        QFETCH(QString, container);
        QFETCH(QString, videoCodec);
        QFETCH(bool, withAudio);
        QFETCH(int, width);
        QFETCH(int, height);
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            KESTREL_QSKIP_OR_FAIL("ffmpeg is not installed (scripts/setup.sh installs it)");
        const QString path = m_dir.filePath(QStringLiteral("%1-%2x%3.%4").arg(videoCodec).arg(width).arg(height).arg(container));
        QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=size=%1x%2:rate=30:duration=2").arg(width).arg(height)};
        if (withAudio)
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("sine=duration=2");
        arguments << QStringLiteral("-c:v") << videoCodec << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
        if (videoCodec.startsWith(QStringLiteral("libx26")))
            arguments << QStringLiteral("-preset") << QStringLiteral("ultrafast");
        if (withAudio)
            arguments << QStringLiteral("-c:a") << (container == QStringLiteral("asf") ? QStringLiteral("wmav2") : QStringLiteral("aac"));
        arguments << path;
        QProcess make;
        make.start(ffmpeg, arguments);
        QVERIFY(make.waitForFinished(120000));
        if (make.exitCode() != 0)
            KESTREL_QSKIP_OR_FAIL(QStringLiteral("this ffmpeg cannot write %1: %2").arg(videoCodec, QString::fromLocal8Bit(make.readAllStandardError())));

        auto engine = openRecording(path);
        QVERIFY2(engine, qPrintable(path));
        long w = 0;
        long h = 0;
        QVERIFY(engine->GetVideoSize(w, h));
        QCOMPARE(int(w), width);
        QCOMPARE(int(h), height);
        double duration = 0;
        QVERIFY(engine->GetDuration(duration));
        QVERIFY2(std::abs(duration - 2.0) < 0.15, qPrintable(QString::number(duration)));
        QVERIFY(engine->Run());
        double position = 0;
        QTRY_VERIFY_WITH_TIMEOUT(engine->GetCurrentPosition(position) && position > 0.3, 10000);
        QVERIFY(engine->Pause());
        QImage frame;
        QVERIFY(engine->GetCurrentImage(frame));
        QCOMPARE(frame.size(), QSize(width, height));
    }

    void currentImageIsTheSnapshotsFrameAtNativeSize()
    {
        QWidget target;
        target.resize(2 * kWidth + 17, kHeight);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QImage frame(3, 3, QImage::Format_RGB32);
        QVERIFY(engine->SetDisplayWindow(&target));
        QVERIFY(engine->SetCurrentPosition(1.0));
        double position = -1;
        QVERIFY(settle(*engine, position));
        QVERIFY(engine->GetCurrentImage(frame));
        QCOMPARE(frame.size(), QSize(kWidth, kHeight));
        QVERIFY(brightPixels(frame) > 0);
        const QString path = m_dir.filePath(QStringLiteral("same.bmp"));
        QVERIFY(engine->SaveSnapshot(path));
        QImage saved(path, "BMP");
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), frame.convertToFormat(QImage::Format_RGB32));

        CDXGraph empty;
        QImage untouched(5, 5, QImage::Format_RGB32);
        QVERIFY(!empty.GetCurrentImage(untouched));
        QCOMPARE(untouched.size(), QSize(5, 5));
    }

    // Each ctest run names a path (KESTREL_VIDEO_PATH): the engine must draw
    // through that one, so that both paths really pass these tests.
    void surfaceDrawsThroughThePathAskedFor()
    {
        const QString asked = qEnvironmentVariable("KESTREL_VIDEO_PATH");
        if (asked != QLatin1String("gl") && asked != QLatin1String("software"))
            QSKIP("KESTREL_VIDEO_PATH names no path");
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(&target));
        auto* surface = qobject_cast<VideoSurface*>(engine->SurfaceWidget());
        QVERIFY(surface);
        QCOMPARE(surface->drawsThroughGl(), asked == QLatin1String("gl"));
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > 3, 10000);
        QCOMPARE(surface->frame().isYuv(), asked == QLatin1String("gl"));
    }

    // The picture on screen, at the video's own size, is the frame the
    // snapshot takes: same colours (no swapped or mis-scaled planes), same place.
    void thePictureOnScreenIsTheCurrentImage()
    {
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(&target));
        auto* surface = qobject_cast<VideoSurface*>(engine->SurfaceWidget());
        QVERIFY(surface);
        QVERIFY(engine->SetCurrentPosition(1.0, CDXGraph::SeekMode::Accurate));
        double position = -1;
        QVERIFY(settle(*engine, position));
        QImage frame;
        QVERIFY(engine->GetCurrentImage(frame));
        QCOMPARE(frame.size(), QSize(kWidth, kHeight));
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > 0 && surface->framesPainted() > 0, kWaitMs);
        QImage shot;
        const auto meanDifference = [&] {
            shot = target.grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (shot.size() != frame.size())
                return qint64(-1);
            qint64 difference = 0;
            int samples = 0;
            for (int y = 2; y < kHeight - 2; y += 3)
                for (int x = 2; x < kWidth - 2; x += 3) {
                    const QRgb a = shot.pixel(x, y);
                    const QRgb b = frame.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                    ++samples;
                }
            return difference / samples;
        };
        // On a loaded machine the frame before the seek's may still be the one
        // painted when the first frames are counted: the seek's frame is waited
        // for. Rounding and the chroma filter differ between the CPU and the
        // GPU by a few levels; a wrong matrix, range or plane order by tens,
        // and never settles.
        qint64 difference = -1;
        QTRY_VERIFY2_WITH_TIMEOUT((difference = meanDifference()) >= 0 && difference <= 9,
                                  qPrintable(QStringLiteral("mean difference %1, picture %2x%3")
                                                 .arg(difference).arg(shot.width()).arg(shot.height())),
                                  kWaitMs);
        QVERIFY(brightPixels(shot) > 20);
    }

    // Enlarged 2x about the top left corner, the picture shows the frame's
    // top left quarter, on either drawing path, paused (no new frame comes);
    // the shown image is that quarter; pixels as blocks come in 2x2 blocks.
    void anEnlargedPictureShowsItsPartOfTheFrame()
    {
        // The coded recording: its code band along the top grows with the zoom. Shown at twice
        // its size, which has room for the plate with the factor.
        if (!m_codedWhy.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_codedWhy);
        const int w = 2 * 192;
        const int h = 2 * 108;
        QWidget target;
        target.resize(w, h);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        auto engine = openRecording(m_codedFront);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(&target));
        auto* surface = qobject_cast<VideoSurface*>(engine->SurfaceWidget());
        QVERIFY(surface);
        QVERIFY(engine->SetCurrentPosition(1.0, CDXGraph::SeekMode::Accurate));
        double position = -1;
        QVERIFY(settle(*engine, position));
        QImage frame;
        QVERIFY(engine->GetCurrentImage(frame));
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > 0, kWaitMs);

        PictureView view;
        view.ZoomAbout(2.0, QPointF(surface->pictureRect().topLeft()), QRectF(surface->pictureRect()));
        surface->setView(view);
        QCOMPARE(surface->pictureRect(), QRect(0, 0, w, h));
        const QImage quarter = frame.copy(0, 0, frame.width() / 2, frame.height() / 2)
                                   .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_RGB32);
        const QImage whole = frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
        // The plate with the factor lies over the picture's corner: not the picture.
        const auto* badge = surface->findChild<ZoomBadge*>();
        QVERIFY(badge);
        QTRY_VERIFY_WITH_TIMEOUT(badge->isVisible(), kWaitMs);
        const QRect covered = badge->geometry().adjusted(-1, -1, 1, 1);
        const auto differenceFrom = [&](const QImage& shot, const QImage& expected) {
            qint64 difference = 0;
            int samples = 0;
            for (int y = 4; y < expected.height() - 4; y += 3)
                for (int x = 4; x < expected.width() - 4; x += 3) {
                    if (shot.width() == w && covered.contains(x, y))
                        continue;
                    const QRgb a = shot.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                    ++samples;
                }
            return difference / samples;
        };
        const auto shot = [&] { return target.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QTRY_VERIFY_WITH_TIMEOUT(differenceFrom(shot(), quarter) <= 12, kWaitMs);
        // The whole frame, not enlarged, is far from it.
        QVERIFY(differenceFrom(shot(), whole) > 12);

        QImage shown;
        QVERIFY(engine->GetShownImage(shown));
        QCOMPARE(shown.size(), frame.size());
        QVERIFY(differenceFrom(shown.convertToFormat(QImage::Format_RGB32),
                               quarter.scaled(frame.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                <= 12);

        const auto blockPairsDiffering = [&] {
            const QImage picture = shot();
            int differing = 0;
            for (int y = 0; y < h; y += 2)
                for (int x = 0; x + 1 < w; x += 2)
                    if (!covered.contains(x, y) && !covered.contains(x + 1, y))
                        differing += picture.pixel(x, y) != picture.pixel(x + 1, y) ? 1 : 0;
            return differing;
        };
        const int smooth = blockPairsDiffering();
        surface->setPixelsShown(true);
        QTRY_COMPARE_WITH_TIMEOUT(blockPairsDiffering(), 0, kWaitMs);
        QVERIFY2(smooth > 0, "smoothing leaves no pair of neighbours apart");

        surface->setView({});
        QTRY_VERIFY_WITH_TIMEOUT(differenceFrom(shot(), whole) <= 12, kWaitMs);
        engine->ReleaseAll();
    }

    void aNoteOverTheSurfaceShowsOnTopOfThePicture()
    {
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QCOMPARE(engine->SurfaceWidget(), nullptr);
        QVERIFY(engine->SetDisplayWindow(&target));
        QWidget* surface = engine->SurfaceWidget();
        QVERIFY(surface);
        QCOMPARE(surface->parentWidget(), &target);
        auto* note = new QWidget(surface);
        note->setAutoFillBackground(true);
        QPalette palette = note->palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 255));
        note->setPalette(palette);
        note->setGeometry(10, 10, 40, 20);
        note->show();
        const quint64 shown = qobject_cast<VideoSurface*>(surface)->framesShown();
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<VideoSurface*>(surface)->framesShown() > shown, kWaitMs);
        const QImage shot = target.grab().toImage();
        QCOMPARE(shot.pixel(30, 20), qRgb(255, 0, 255));
        QVERIFY(brightPixels(shot) > 20);

        QVERIFY(engine->SetFullScreen(true));
        QCOMPARE(engine->SurfaceWidget(), surface);
        QVERIFY(surface->isWindow());
        QVERIFY(engine->SetFullScreen(false));
        QCOMPARE(surface->parentWidget(), &target);
        engine->ReleaseAll();
        QCOMPARE(engine->SurfaceWidget(), nullptr);
    }

    void seekPastTheEndReadsAsTheEnd()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        double duration = 0;
        QVERIFY(engine->GetDuration(duration));
        for (const double target : {duration, duration + 10.0}) {
            QVERIFY(engine->SetCurrentPosition(target));
            double position = -1;
            QVERIFY(engine->GetCurrentPosition(position));
            QCOMPARE(position, duration);
        }
        // Back from the end, the position is live again.
        QVERIFY(engine->SetCurrentPosition(1.0));
        double position = -1;
        QVERIFY(settle(*engine, position));
        QVERIFY(position <= 1.0 + 1e-6);
    }

    void stepOneFrameAdvancesByOneFrame()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetCurrentPosition(1.0));
        double before = -1;
        QVERIFY(settle(*engine, before));
        for (int step = 0; step < 3; ++step) {
            QVERIFY(engine->StepOneFrame());
            double after = -1;
            QVERIFY(settle(*engine, after));
            QVERIFY2(std::fabs(after - before - 1.0 / kFps) < 0.25 / kFps,
                     qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
            before = after;
        }
    }

    // The recorder's header says 25 frames a second for its 30: each decoded
    // frame is taken to last 40 ms, so an exact seek to a frame's time shows
    // the tail of the frame before, clipped to the target. A step from there
    // still moves the time on by one frame.
    void stepAfterAnExactSeekMovesOnWhereTheHeaderUnderstatesTheRate()
    {
        constexpr int kRealFps = 30;
        const QString path = m_dir.filePath(QStringLiteral("FAST0001.asf"));
        const std::string notMade = TestSupport::MakeRecording(
            QFile::encodeName(path).toStdString(),
            {"--seconds", "3", "--width", std::to_string(kWidth), "--height", std::to_string(kHeight), "--fps",
             std::to_string(kRealFps), "--no-log"});
        if (!notMade.empty())
            KESTREL_QSKIP_OR_FAIL(notMade);
        auto engine = openRecording(path);
        QVERIFY(engine);
        for (const double target : {1.0, 2.0}) {
            QVERIFY(engine->SetCurrentPosition(target, CDXGraph::SeekMode::Accurate));
            double before = -1;
            QVERIFY(settle(*engine, before));
            QVERIFY(engine->StepOneFrame());
            double after = -1;
            QVERIFY(settle(*engine, after));
            QVERIFY2(after - before > 0.25 / kRealFps && after - before < 1.5 / kRealFps,
                     qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        }
    }

    // A frame back pressed while a seek still settles goes from the seek's
    // frame, not from the place the engine showed before the seek; presses
    // that follow each other go one frame further each.
    void stepBackGoesFromTheFrameOfTheSeek_data()
    {
        QTest::addColumn<bool>("waitForTheSeek");
        QTest::addColumn<int>("presses");
        QTest::newRow("right after the seek") << false << 1;
        QTest::newRow("once the seek's frame is shown") << true << 1;
        QTest::newRow("three presses right after the seek") << false << 3;
    }

    void stepBackGoesFromTheFrameOfTheSeek()
    {
        QFETCH(bool, waitForTheSeek);
        QFETCH(int, presses);
        if (!m_codedWhy.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_codedWhy);
        auto engine = openRecording(m_codedFront);
        QVERIFY(engine);
        // Played for a while first: the engine knows the frames of that place.
        QVERIFY(engine->Run());
        double position = 0;
        QTRY_VERIFY_WITH_TIMEOUT(engine->GetCurrentPosition(position) && position > 1.0, 10000);
        QVERIFY(engine->Pause());
        QVERIFY(settle(*engine, position));
        const int seekFrame = 3 * 25;
        QVERIFY(engine->SetCurrentPosition(3.0, CDXGraph::SeekMode::Accurate));
        if (waitForTheSeek)
            QTRY_COMPARE_WITH_TIMEOUT(shownCode(*engine), seekFrame, kSettleMs);
        for (int press = 0; press < presses; ++press)
            QVERIFY(engine->StepBackOneFrame());
        QVERIFY(engine->WaitUntilSettled(kSettleMs));
        QCOMPARE(shownCode(*engine), seekFrame - presses);
        double start = -1;
        double duration = 0;
        QVERIFY(engine->GetShownFrame(start, duration));
        QVERIFY2(std::fabs(start + duration / 2 - (seekFrame - presses + 0.5) / 25.0) < 0.5 / 25,
                 qPrintable(QStringLiteral("frame from %1 s for %2 s").arg(start).arg(duration)));
    }

    // A second camera follows the lead's clock with its offset: while both
    // run, and after a pause, a rate change and a resume, the two show the
    // frame of one moment; before the second camera's start it waits on its
    // first frame, after its end it keeps its last.
    void aFollowerRunsInStepWithItsLead()
    {
        if (!m_codedWhy.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_codedWhy);
        auto lead = openRecording(m_codedFront);
        auto follower = std::make_unique<CDXGraph>();
        QVERIFY(lead && follower->Create());
        follower->SetAudioEnabled(false);
        QVERIFY(follower->RenderFile(m_codedRear));
        lead->UseCommonClock();
        QVERIFY(!follower->RunInStepWith(*lead, 1.0));  // the lead is not running
        QVERIFY(lead->Run());
        QVERIFY(follower->RunInStepWith(*lead, 1.0));
        // The front is read before and after the rear, so the rear's frame
        // is that of a moment between the two readings however long they
        // take: within a frame of them while both run; its first frame while
        // the front has not yet reached the rear's start. A loaded machine
        // may show one a frame or two late for a moment; a rear out of step
        // stays so, and eight readings in a row out of step fail.
        double position = 0;
        int compared = 0;
        auto compareWhileRunning = [&](double until) {
            int outOfStep = 0;
            while (lead->GetCurrentPosition(position) && position < until) {
                const int before = shownCode(*lead);
                const int b = shownCode(*follower);
                const int after = shownCode(*lead);
                const QString seen = QStringLiteral("front %1 to %2, rear %3").arg(before).arg(after).arg(b);
                if (before >= 0 && after < 24)
                    QVERIFY2(b == 25, qPrintable(seen + QStringLiteral(" before its start")));
                if (before >= 26 && after <= 74) {
                    if (b >= before - 1 && b <= after + 1) {
                        ++compared;
                        outOfStep = 0;
                    } else {
                        QVERIFY2(++outOfStep < 8, qPrintable(seen + QStringLiteral(", out of step 8 readings in a row")));
                    }
                }
                QTest::qWait(37);
            }
        };
        compareWhileRunning(1.8);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(lead->Pause());
        QVERIFY(follower->Pause());
        QVERIFY(lead->WaitUntilSettled(kSettleMs) && follower->WaitUntilSettled(kSettleMs));
        QVERIFY2(std::abs(shownCode(*lead) - shownCode(*follower)) <= 1,
                 qPrintable(QStringLiteral("paused: front %1, rear %2").arg(shownCode(*lead)).arg(shownCode(*follower))));
        // Twice the speed, resumed from where each stands.
        QVERIFY(lead->SetPlaybackRate(2.0) && follower->SetPlaybackRate(2.0));
        QVERIFY(lead->WaitUntilSettled(kSettleMs) && follower->WaitUntilSettled(kSettleMs));
        QVERIFY(lead->Run());
        QVERIFY(lead->WaitUntilSettled(kSettleMs));
        double start = 0;
        double duration = 0;
        QVERIFY(lead->GetShownFrame(start, duration));
        QVERIFY(follower->SetCurrentPosition(start + duration / 2 - 1.0, CDXGraph::SeekMode::Accurate));
        QVERIFY(follower->WaitUntilSettled(kSettleMs));
        QVERIFY(follower->RunInStepWith(*lead, 1.0));
        compareWhileRunning(2.8);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(compared >= 10, qPrintable(QString::number(compared)));
        // Past the rear's end: its last frame stays.
        QTRY_VERIFY_WITH_TIMEOUT(lead->GetCurrentPosition(position) && position > 3.5, 10000);
        QCOMPARE(shownCode(*follower), 74);
    }

    void stepOneFramePausesARunningEngineFirst()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsRunning(), kWaitMs);
        QVERIFY(engine->StepOneFrame());
        QTRY_VERIFY_WITH_TIMEOUT(engine->IsPaused(), kWaitMs);
    }

    void volumeTakesHundredthsOfADecibelDownToSilence_data()
    {
        QTest::addColumn<long>("hundredthsDb");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("full") << 0L << true;
        QTest::newRow("slider low end") << -1000L << true;
        QTest::newRow("middle") << -500L << true;
        QTest::newRow("silence") << -10000L << true;
        QTest::newRow("louder than full") << 1L << false;
        QTest::newRow("below silence") << -10001L << false;
    }

    void volumeTakesHundredthsOfADecibelDownToSilence()
    {
        QFETCH(long, hundredthsDb);
        QFETCH(bool, accepted);
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QCOMPARE(engine->SetAudioVolume(hundredthsDb), accepted);
    }

    void snapshotIsABitmapOfTheVideoSize()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetCurrentPosition(1.0));
        double position = -1;
        QVERIFY(settle(*engine, position));
        const QString path = m_dir.filePath(QStringLiteral("snap.bmp"));
        QVERIFY(engine->SaveSnapshot(path));
        QImage image(path, "BMP");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(kWidth, kHeight));
        QVERIFY(brightPixels(image) > 0);
        // Replaced on the next snapshot; an impossible place fails.
        QVERIFY(engine->SaveSnapshot(path));
        QVERIFY(!engine->SaveSnapshot(m_dir.filePath(QStringLiteral("no/such/folder/snap.bmp"))));
    }

    void positionEqualsDurationExactlyAtTheEnd()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        double duration = 0;
        QVERIFY(engine->GetDuration(duration));
        QVERIFY(engine->SetCurrentPosition(duration - 1.0));
        QVERIFY(engine->Run());
        double position = -1;
        QTRY_VERIFY_WITH_TIMEOUT(engine->GetCurrentPosition(position) && position == duration, 15000);
        // It stays there, still running, as the owner's end check expects.
        QVERIFY(engine->GetCurrentPosition(position));
        QCOMPARE(position, duration);
    }

    // A card pulled out mid-write leaves the first half of a recording: it
    // opens, shows its pictures, plays to the end of the data it has and
    // reads as ended there, and still answers every operation.
    void truncatedRecordingPlaysToItsEndWithoutCrashing()
    {
        CDXGraph engine;
        QVERIFY(engine.Create());
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QVERIFY(engine.RenderFile(m_truncated));
        QVERIFY(engine.SetDisplayWindow(&target));
        auto* surface = qobject_cast<VideoSurface*>(engine.SurfaceWidget());
        QVERIFY(surface);
        double duration = 0;
        QVERIFY(engine.GetDuration(duration));
        QVERIFY2(duration > 0, qPrintable(QString::number(duration)));
        long width = 0;
        long height = 0;
        QVERIFY(engine.GetVideoSize(width, height));
        QCOMPARE(width, long(kWidth));
        QCOMPARE(height, long(kHeight));

        const quint64 shownBefore = surface->framesShown();
        QVERIFY(engine.Run());
        // The owner's end check: the position reaches the duration. Until
        // then it climbs through the half of the recording that is there.
        double position = -1;
        double furthest = 0;
        const bool ended = QTest::qWaitFor([&] {
            if (!engine.GetCurrentPosition(position))
                return false;
            if (position < duration)
                furthest = std::max(furthest, position);
            return position == duration;
        }, 30000);
        QVERIFY2(ended, qPrintable(QStringLiteral("at %1 of %2").arg(position).arg(duration)));
        QVERIFY2(furthest >= kSeconds / 2 - 0.5, qPrintable(QStringLiteral("played to %1 only").arg(furthest)));
        QVERIFY2(surface->framesShown() > shownBefore + 10,
                 qPrintable(QStringLiteral("%1 frames shown").arg(surface->framesShown() - shownBefore)));

        const QString snapshot = m_dir.filePath(QStringLiteral("cut.bmp"));
        QVERIFY(engine.SaveSnapshot(snapshot));
        QCOMPARE(QImage(snapshot, "BMP").size(), QSize(kWidth, kHeight));
        // Back into the data that is there: paused, on the frame of 0.4 s.
        QVERIFY(engine.Pause());
        QVERIFY(engine.SetCurrentPosition(0.4, CDXGraph::SeekMode::Accurate));
        QVERIFY(settle(engine, position));
        QVERIFY2(std::fabs(position - 0.4) < 0.25 / kFps, qPrintable(QString::number(position)));
        const double before = position;
        QVERIFY(engine.StepOneFrame());
        QVERIFY(settle(engine, position));
        QVERIFY2(std::fabs(position - before - 1.0 / kFps) < 0.25 / kFps,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(position)));
        QVERIFY(engine.Stop());
    }

    void surfaceFillsTheTargetShowsFramesAndLetsClicksThrough()
    {
        QWidget target;
        target.resize(2 * kWidth, 2 * kHeight);
        InputProbe probe;
        target.installEventFilter(&probe);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(&target));
        auto* surface = target.findChild<VideoSurface*>();
        QVERIFY(surface);
        QVERIFY(surface->isVisible());
        QCOMPARE(surface->geometry(), target.rect());
        // The prerolled first frame, before Run().
        QTRY_VERIFY_WITH_TIMEOUT(brightPixels(target.grab().toImage()) > 20, kWaitMs);
        const quint64 shown = surface->framesShown();
        const quint64 painted = surface->framesPainted();
        QVERIFY(engine->Run());
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > shown + 5 && surface->framesPainted() > painted, 20000);

        QTest::mouseDClick(&target, Qt::LeftButton, {}, target.rect().center());
        QCOMPARE(probe.doubleClicks, 1);

        // Released: the surface leaves the target.
        engine->ReleaseAll();
        QVERIFY(target.findChild<VideoSurface*>() == nullptr || !target.findChild<VideoSurface*>()->isVisible());
    }

    void nullWindowShowsNothingAndFullScreenNeedsASurface()
    {
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(nullptr));
        QVERIFY(!engine->SetFullScreen(true));
    }

    void fullScreenPassesDoubleClickAndEscapeToTheTargetAndComesBack()
    {
        QDialog owner;
        owner.resize(kWidth + 40, kHeight + 40);
        auto* target = new QWidget(&owner);
        target->setGeometry(20, 20, kWidth, kHeight);
        InputProbe probe;
        target->installEventFilter(&probe);
        QSignalSpy rejected(&owner, &QDialog::rejected);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto engine = openRecording(m_recording);
        QVERIFY(engine);
        QVERIFY(engine->SetDisplayWindow(target));

        QVERIFY(engine->SetFullScreen(true));
        VideoSurface* surface = topLevelSurface();
        QVERIFY(surface);
        QVERIFY(surface->isWindow());
        QVERIFY(surface->windowState() & Qt::WindowFullScreen);
        QVERIFY(surface->windowFlags() & Qt::FramelessWindowHint);

        QTest::mouseDClick(surface, Qt::LeftButton, {}, surface->rect().center());
        QCOMPARE(probe.doubleClicks, 1);
        const int presses = probe.presses;
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(probe.presses, presses + 1);
        QTest::keyClick(surface, Qt::Key_Escape);
        QCOMPARE(probe.escapes, 1);
        // Unhandled by the target, the key climbs to the target's window.
        QCOMPARE(rejected.count(), 1);

        QVERIFY(engine->SetFullScreen(false));
        QVERIFY(!surface->isWindow());
        QCOMPARE(surface->parentWidget(), target);
        QCOMPARE(surface->geometry(), target->rect());
        QVERIFY(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void recordingsOfCurrentCamerasPlay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codec");
        QTest::newRow("H.264 in MP4") << QStringLiteral("CAM0001.mp4") << QStringLiteral("libx264");
        QTest::newRow("H.264 in MOV") << QStringLiteral("CAM0002.MOV") << QStringLiteral("libx264");
        QTest::newRow("H.264 in Matroska") << QStringLiteral("CAM0003.mkv") << QStringLiteral("libx264");
        QTest::newRow("H.264 in MPEG-TS") << QStringLiteral("CAM0004.ts") << QStringLiteral("libx264");
        QTest::newRow("H.265 in MP4") << QStringLiteral("CAM0005.mp4") << QStringLiteral("libx265");
    }

    void recordingsOfCurrentCamerasPlay()
    {
        QFETCH(QString, name);
        QFETCH(QString, codec);
        const QString path = m_dir.filePath(name);
        if (!MakeCameraRecording(path, codec))
            KESTREL_QSKIP_OR_FAIL(QStringLiteral("ffmpeg cannot write %1 with %2").arg(name, codec));
        QWidget target;
        target.resize(kWidth, kHeight);
        target.show();
        auto engine = openRecording(path);
        QVERIFY(engine);
        QVERIFY(engine->MissingDecoder().IsEmpty());
        long width = 0;
        long height = 0;
        QVERIFY(engine->GetVideoSize(width, height));
        QCOMPARE(width, long(kWidth));
        QCOMPARE(height, long(kHeight));
        double duration = 0;
        QVERIFY(engine->GetDuration(duration));
        QVERIFY2(std::abs(duration - 2.0) < 0.2, qPrintable(QString::number(duration)));
        QVERIFY(engine->SetDisplayWindow(&target));
        QVERIFY(engine->Run());
        double position = 0;
        QTRY_VERIFY_WITH_TIMEOUT(engine->GetCurrentPosition(position) && position > 0.5, 10000);
        QImage frame;
        QVERIFY(engine->GetCurrentImage(frame));
        QCOMPARE(frame.size(), QSize(kWidth, kHeight));
        QVERIFY(brightPixels(frame) > 100);
    }

    void aMissingDecoderIsNamedNotLeftBlack()
    {
        const QString path = m_dir.filePath(QStringLiteral("HEVC0001.mp4"));
        if (!MakeCameraRecording(path, QStringLiteral("libx265")))
            KESTREL_QSKIP_OR_FAIL("ffmpeg cannot write H.265");
        CDXGraph engine;
        QVERIFY(engine.Create());
        {
            // As on a system without gstreamer1.0-libav's H.265 decoder.
            HiddenDecoders hidden("video/x-h265");
            QVERIFY(hidden.Count() > 0);
            engine.RenderFile(path);
        }
        const CDXGraph::MissingPlugin missing = engine.MissingDecoder();
        QVERIFY(!missing.IsEmpty());
        QVERIFY2(missing.detail.contains(QStringLiteral("decoder-video/x-h265")), qPrintable(missing.detail));
        QVERIFY2(missing.description.contains(QStringLiteral("H.265")), qPrintable(missing.description));
        // The next file starts with nothing missing.
        QVERIFY(engine.RenderFile(m_recording));
        QVERIFY(engine.MissingDecoder().IsEmpty());
        // With the decoder back (a playbin keeps the list it autoplugs from),
        // the same file plays.
        auto again = openRecording(path);
        QVERIFY(again);
        QVERIFY(again->MissingDecoder().IsEmpty());
    }
};

QTEST_MAIN(TestCDXGraph)
#include "tst_cdxgraph.moc"
