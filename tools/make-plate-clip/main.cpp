// make-plate-clip: writes an H.264 MP4 of a number plate moving over a wall (see platescene.h),
// encoded by ffmpeg as a camera would (crf 28 to 32), and beside it what a test or benchmark
// needs to judge a still: the plate's region at the moment and its true look at 4x.
//
//   make-plate-clip --out clip.mp4 [--size 1280x720] [--plate-width 60] [--motion drift|shake|fast]
//                   [--fps 30] [--frames 90] [--crf 30] [--seed 1] [--noise 4] [--moment-frame 45]
//                   [--truth truth.png] [--frame-png frame.png]
//
// Prints "region X,Y,W,H seconds S" (the region at the moment frame, and its time). --frame-png
// keeps the moment's frame as drawn (with noise, before encoding).
#include "platescene.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
int fail(const std::string& why)
{
    std::fprintf(stderr, "make-plate-clip: %s\n", why.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes (an unset XDG_RUNTIME_DIR) would mix into the output tests and benchmarks read.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "make-plate-clip: %s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);
    PlateSceneOptions options;
    QString out;
    QString truth;
    QString framePng;
    int frames = 90;
    int crf = 30;
    int moment = 45;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return fail("missing value after " + arg);
        ++i;
        if (arg == "--out") {
            out = QString::fromLocal8Bit(value);
        } else if (arg == "--truth") {
            truth = QString::fromLocal8Bit(value);
        } else if (arg == "--size") {
            int w = 0, h = 0;
            if (std::sscanf(value, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w % 2 || h % 2)
                return fail("--size needs WxH, even, at least 64x64");
            options.frameSize = QSize(w, h);
        } else if (arg == "--plate-width") {
            options.plateWidth = std::atoi(value);
        } else if (arg == "--motion") {
            const std::string m = value;
            options.motion = m == "shake"  ? PlateSceneOptions::Motion::Shake
                             : m == "fast" ? PlateSceneOptions::Motion::Fast
                                           : PlateSceneOptions::Motion::Drift;
        } else if (arg == "--fps") {
            options.fps = std::atoi(value);
        } else if (arg == "--frames") {
            frames = std::atoi(value);
        } else if (arg == "--crf") {
            crf = std::atoi(value);
        } else if (arg == "--seed") {
            options.seed = unsigned(std::strtoul(value, nullptr, 10));
        } else if (arg == "--noise") {
            options.noiseSigma = std::atof(value);
        } else if (arg == "--frame-png") {
            framePng = QString::fromLocal8Bit(value);
        } else if (arg == "--moment-frame") {
            moment = std::atoi(value);
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (out.isEmpty() || options.fps < 1 || frames < 1 || moment < 0 || moment >= frames || options.plateWidth < 8)
        return fail("usage: make-plate-clip --out FILE.mp4 [options] (see main.cpp)");

    PlateScene scene(options);
    const QSize size = options.frameSize;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-r", QString::number(options.fps),
                  "-i", "-", "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-colorspace", "bt709", "-color_primaries",
                  "bt709", "-color_trc", "bt709", "-color_range", "tv", "-c:v", "libx264", "-preset", "veryfast", "-crf", QString::number(crf), "-g",
                  QString::number(options.fps), "-pix_fmt", "yuv420p", "-movflags", "+faststart", out});
    if (!ffmpeg.waitForStarted(10000))
        return fail("cannot start ffmpeg");
    for (int n = 0; n < frames; ++n) {
        const QImage frame = scene.Frame(n);
        if (n == moment && !framePng.isEmpty())
            frame.save(framePng, "PNG");
        for (int y = 0; y < frame.height(); ++y)
            ffmpeg.write(reinterpret_cast<const char*>(frame.constScanLine(y)), qint64(frame.width()) * 3);
        while (ffmpeg.bytesToWrite() > 0)
            if (!ffmpeg.waitForBytesWritten(30000))
                return fail("ffmpeg stopped taking frames");
    }
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return fail("ffmpeg failed");
    const QRect region = scene.RegionAt(moment);
    if (!truth.isEmpty() && !scene.TruthAt(moment, region).save(truth, "PNG"))
        return fail("cannot write the truth");
    std::printf("region %d,%d,%d,%d seconds %.6f\n", region.x(), region.y(), region.width(), region.height(),
                double(moment) / options.fps);
    return 0;
}
