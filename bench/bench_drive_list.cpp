// The record list panel (CRecord) listing a card of 1,000 one-minute MP4
// recordings with freeGPS, front and rear (2,000 files, made by make-drive
// --tiny: one 64x64 picture a second, the container's duration and creation
// time and a freeGPS block a second as a camera writes them), which form one
// drive. Measured in one run: how soon the list is usable (its rows listed,
// row 0 selected and its preview started), how soon the rows are grouped into
// drives, how soon every drive's summary is complete, and the longest the UI
// thread went without handling its events meanwhile (and the CPU time it used,
// which tells its own work from a busy machine's); beside `ls -l` of the
// same folder, so the figures read as ratios.
#include "crecord.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int kRecordings = 1000;
constexpr int kSecondsEach = 60;

// CPU time the calling thread has used, in milliseconds.
double threadCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double lsMilliseconds(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
    ls.waitForFinished(60000);
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --card FOLDER: a card made elsewhere (bench/card-families.sh, one per
    // camera family), listed as it is; it must form one drive.
    const QStringList args = QApplication::arguments();
    const qsizetype cardArg = args.indexOf(QStringLiteral("--card"));
    const QString card = cardArg > 0 && cardArg + 1 < args.size() ? args.at(cardArg + 1) : QString();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_drive_list.XXXXXX"));
    const QString folder = card.isEmpty() ? dir.path() + QStringLiteral("/Movie/") : card;
    QElapsedTimer making;
    making.start();
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!card.isEmpty())
        generator.start(QStringLiteral("true"), {});
    else
        generator.start(QStringLiteral(KESTREL_MAKE_DRIVE),
                        {QStringLiteral("--out"), folder, QStringLiteral("--tiny"), QStringLiteral("--rear"),
                         QStringLiteral("--files"), QString::number(kRecordings), QStringLiteral("--seconds"),
                         QString::number(kSecondsEach), QStringLiteral("--start"), QStringLiteral("2024-05-01 06:00:00")});
    if (!dir.isValid() || !generator.waitForFinished(600000) || generator.exitCode() != 0) {
        std::fprintf(stderr, "bench_drive_list: make-drive could not make the card\n");
        return 1;
    }
    const double madeSeconds = double(making.elapsed()) / 1000.0;
    if (card.isEmpty())
        QFile::remove(folder + QStringLiteral("drive-truth.txt"));

    // Twice, the first run warming the page cache as the card's first look
    // would; the second one is reported.
    const double ls = (lsMilliseconds(folder), lsMilliseconds(folder));

    CRecord panel;
    panel.SetButtonFaces();
    panel.show();
    QApplication::processEvents();

    // The UI thread's longest stretch without handling an event.
    QElapsedTimer sinceTick;
    qint64 longestStallNs = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestStallNs = std::max(longestStallNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    QElapsedTimer timer;
    timer.start();
    const int rows = panel.LoadRecordFolder(folder, RecordingExtensions());
    QApplication::processEvents();
    const double usable = double(timer.nsecsElapsed()) / 1e6;
    const bool previewing = panel.HasPreview();
    const double cpuBefore = threadCpuMilliseconds();
    sinceTick.start();
    tick.start();
    // Waits as the player does, in its event loop, until the last summary.
    double grouped = -1;
    QEventLoop loop;
    QObject::connect(&panel, &CRecord::drivesChanged, [&] {
        if (grouped < 0 && !panel.Drives().empty())
            grouped = double(timer.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&panel, &CRecord::eventCountsFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (panel.IsCountingEvents())
        loop.exec();
    const double summaries = double(timer.nsecsElapsed()) / 1e6;
    tick.stop();
    const double uiCpu = threadCpuMilliseconds() - cpuBefore;
    if (grouped < 0 && !panel.Drives().empty())
        grouped = summaries;

    const std::optional<DriveSummary> summary = panel.DriveSummaryOfRow(0);
    const int expected = card.isEmpty() ? kRecordings : rows;
    const bool right = rows == expected && rows > 0 && panel.Drives().size() == 1 && summary && summary->complete()
                       && summary->recordings == expected;
    if (card.isEmpty())
        std::printf("Card: %d recordings x %d s, front and rear (%d files), made in %.1f s by make-drive --tiny\n",
                    kRecordings, kSecondsEach, 2 * kRecordings, madeSeconds);
    else
        std::printf("Card: %s, %d recordings\n", qPrintable(card), rows);
    std::printf("| Step | ms | x ls -l |\n|---|---:|---:|\n");
    const auto row = [ls](const char* what, double ms) { std::printf("| %s | %.1f | %.1f |\n", what, ms, ms / ls); };
    row("ls -l of the folder", ls);
    row("list usable: rows listed, row 0 selected and previewing", usable);
    row("rows grouped into drives", grouped);
    row("every drive's summary complete", summaries);
    row("longest UI-thread stall while reading", double(longestStallNs) / 1e6);
    row("UI thread's CPU time while reading (all of it)", uiCpu);
    std::printf("Drives: %zu; first drive: %d recordings, %.1f km, top %.0f km/h, %.0f s; preview started: %s\n",
                panel.Drives().size(), summary ? summary->recordings : 0,
                summary && summary->distanceMetres ? *summary->distanceMetres / 1000 : 0.0,
                summary && summary->topSpeedKmh ? *summary->topSpeedKmh : 0.0, summary ? summary->durationSeconds : 0.0,
                previewing ? "yes" : "no");
    panel.StopPreview();
    if (!right) {
        std::fprintf(stderr, "bench_drive_list: the card did not list as one drive of %d recordings\n", expected);
        return 1;
    }
    return 0;
}
