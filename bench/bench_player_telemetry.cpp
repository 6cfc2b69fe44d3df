// The player's start of a recording by where its telemetry lies: the UI
// thread's time for StartPlayback and the first display tick, for a camera
// log beside an ASF (the design's path, read on the UI thread by that tick)
// and for MP4s whose telemetry the loader reads off the UI thread. The
// counter "delivered_ms" is how long after the start the loader's last word
// came (the strip shows the curves from then on). Recordings of 30 s at
// 640x360 are made once by make-recording and make-telemetry.
#include "cplayerdlg.h"
#include "cwebbrowser2.h"
#include "uiseam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>

namespace {
QTemporaryDir* g_dir = nullptr;
CPlayerDlg* g_window = nullptr;

const char* const kSources[] = {"log", "novatek", "gpmf", "sei", "blackvue", "nmea", "text-track", "none"};

// The recording for a source, made on first use; empty when the generator failed.
QString Recording(const std::string& source)
{
    static std::map<std::string, QString> made;
    if (const auto found = made.find(source); found != made.end())
        return found->second;
    QProcess generator;
    QString out;
    if (source == "log") {
        out = g_dir->filePath(QStringLiteral("REC0001.asf"));
        generator.start(QStringLiteral(KESTREL_MAKE_RECORDING),
                        {QStringLiteral("--out"), out, QStringLiteral("--seconds"), QStringLiteral("30"),
                         QStringLiteral("--width"), QStringLiteral("640"), QStringLiteral("--height"),
                         QStringLiteral("360")});
    } else {
        out = g_dir->filePath(QString::fromStdString(source) + QStringLiteral(".mp4"));
        generator.start(QStringLiteral(KESTREL_MAKE_TELEMETRY),
                        {QStringLiteral("--source"), QString::fromStdString(source), QStringLiteral("--out"), out,
                         QStringLiteral("--seconds"), QStringLiteral("30"), QStringLiteral("--size"),
                         QStringLiteral("640x360")});
    }
    const bool ok = generator.waitForFinished(300000) && generator.exitCode() == 0 && QFileInfo::exists(out);
    return made[source] = ok ? out : QString();
}

void BM_StartAndFirstTick(benchmark::State& state)
{
    const std::string source = kSources[state.range(0)];
    state.SetLabel(source);
    const QString recording = Recording(source);
    if (recording.isEmpty()) {
        state.SkipWithError("the generator could not make the recording");
        return;
    }
    double deliveredMs = 0;
    for (auto _ : state) {
        g_window->SetCurrentVideoPath(recording);
        QElapsedTimer since;
        since.start();
        g_window->StartPlayback();
        g_window->DisplayTick();
        state.PauseTiming();
        while (!g_window->Telemetry().IsFinal() && since.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        deliveredMs += static_cast<double>(since.elapsed());
        g_window->ReleaseEngine();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["delivered_ms"] = deliveredMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartAndFirstTick)
    ->DenseRange(0, static_cast<int>(std::size(kSources)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    UiSeam::warnHook = [](QWidget*, const QString&, const QString&) {};
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    CPlayerDlg window(dir.filePath(QStringLiteral("program/kestrelview")));
    window.show();
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
