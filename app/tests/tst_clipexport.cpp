// The main window's clip export on generated recordings: I and O mark the span on the
// position slider, Ctrl+E and the window's menu open the export dialog with the span
// (the marks, else the event near the position, else the position), the export runs
// off the UI thread through the dialog's seam, and Cancel stops it.
#include "appmediafixture.h"
#include "sessionprobe.h"
#include "windowmenu.h"
#include "appstate.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "clipexportdialog.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "keytable.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "playingtelemetry.h"
#include "recordlistmodel.h"
#include "skincheckbox.h"
#include "skiporfail.h"
#include "terminationsignals.h"
#include "telemetryrecordformat.h"
#include "testrecording.h"
#include "uiseam.h"
#include "uitexttable.h"
#include "videonote.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>

using namespace PlayerId;

namespace {

constexpr int kSeconds = 12;
constexpr int kRecords = 120;

// A quiet drive with a hard brake on X at samples 60..64 (six seconds in), or none; or of
// `records` records with the brake at eventAt..eventAt+4.
QByteArray driveLog(bool withEvent, int records = kRecords, int eventAt = 60)
{
    // The log is built as one std::string with every record ended by CRLF, then handed back as
    // bytes for writeFile.
    std::string text;
    for (int i = 0; i < records; ++i) {
        TelemetrySample s;
        // Only five records get the hard brake value: with the defaults, records 60 to 64
        // inclusive read -1.5 and every other record reads 0.02. With withEvent false no record is
        // braked, so the whole log stays quiet.
        s.accelX = withEvent && i >= eventAt && i <= eventAt + 4 ? -1.5 : 0.02;
        // Every other field is the same in each record, so accelX is the only thing that tells the
        // event apart.
        s.accelY = -0.03;
        s.accelZ = 0.98;
        s.latitude = 48.87;
        s.longitude = 2.31;
        s.speed = 20;
        // The second argument uses integer division, so each run of ten records shares one value:
        // with 120 records the values run from 0 to 11.
        text += FormatTelemetryRecord(s, i / 10) + "\r\n";
    }
    return QByteArray::fromStdString(text);
}

// What the seam saw, written on the export's thread and read on the test's.
struct SeenRequests {
    // Guards requests, because the runner adds to it on the export's thread while the test reads
    // count and last on its own.
    QMutex mutex;
    std::vector<ClipExportRequest> requests;
    // Appends a copy of the request under the lock.
    void add(const ClipExportRequest& request)
    {
        QMutexLocker lock(&mutex);
        requests.push_back(request);
    }
    // Reads the size under the lock so the count never sees a half-finished push_back.
    std::size_t count()
    {
        QMutexLocker lock(&mutex);
        return requests.size();
    }
    // Returns a copy of the newest request under the lock; it must only be called once count() is
    // at least one.
    ClipExportRequest last()
    {
        QMutexLocker lock(&mutex);
        return requests.back();
    }
};

}  // namespace

// Drives real player windows over recordings generated into a temporary folder. It swaps the
// dialog's runner, folder opener and UI hooks for stubs or wrappers, and puts them back after each
// test.
class ClipExportTest : public QObject {
    Q_OBJECT

private:
    // Every test file lives under this folder (runtime, config, program, card and out), and it is
    // removed when the test object goes.
    QTemporaryDir m_dir;
    // Kept with a trailing slash so file names can be appended directly, as in the window's
    // program path and the ini.
    QString m_programDir;
    // Also kept with a trailing slash; recordings and their .LOG files are written here under
    // matching base names.
    QString m_card;
    QString m_recording;  // with an event six seconds in
    QString m_quiet;      // without events

    // Opens the recording by letting the open hook answer the Open command with that path. It then
    // plays until the display timer runs and pauses, waiting until the lead session reports
    // paused. The hook captures recording by reference, so it is cleared straight after OnCommand
    // and never outlives the call.
    std::unique_ptr<CPlayerDlg> openWindow(const QString& recording)
    {
        auto window = std::make_unique<CPlayerDlg>(m_programDir + QStringLiteral("kestrelview"));
        window->show();
        UiSeam::openHook = [&](QWidget*, const OpenFileRequest&) { return QStringList{recording}; };
        window->OnCommand(kOpenFile);
        UiSeam::openHook = nullptr;
        window->OnCommand(kPlay);
        // The waits sit in a lambda called on the spot because the QTest macros return with no
        // value on failure, which would not compile inside a function that returns a unique_ptr.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), 10000);
            window->OnCommand(kPause);
            // Lead is checked before IsPaused is called, so the wait keeps polling while no lead
            // session exists yet.
            QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                    && SessionProbe::Lead(window->Session())->IsPaused(), 10000);
        }();
        return window;
    }
    static double position(CPlayerDlg* window)
    {
        // Starts at -1, which is what the caller gets if the call leaves the value untouched.
        double seconds = -1;
        SessionProbe::Lead(window->Session())->GetCurrentPosition(seconds);
        return seconds;
    }
    static bool seekTo(CPlayerDlg* window, double seconds)
    {
        // Asks for an accurate seek, then polls the reported position until it is within 0.05 s of
        // the target. It returns false after ten seconds, and callers wrap it in QVERIFY.
        SessionProbe::Lead(window->Session())->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
        return QTest::qWaitFor([&] { return std::fabs(position(window) - seconds) < 0.05; }, 10000);
    }
    static CBitmapSlider* slider(CPlayerDlg* window) { return FindControl<CBitmapSlider>(window, kPositionSlider); }
    // Empty when made, else why not.
    static std::string makeRecording(const QString& out, int seconds = kSeconds)
    {
        // Always asks for a small 320x240 picture, and seconds defaults to kSeconds.
        return TestSupport::MakeRecording(QFile::encodeName(out).toStdString(),
                                          {"--seconds", std::to_string(seconds), "--width", "320", "--height", "240",
                                           "--no-log"});
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        // A failed QVERIFY here returns only from writeFile. The calling test keeps running but is
        // already marked failed.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        // Everything below writes into m_dir, so the test cannot start without it.
        QVERIFY(m_dir.isValid());
        // The runtime folder is pointed into the test's folder as well, so nothing the player puts
        // there escapes the run.
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        // The added GPS tracks the player remembers stay in the test's folder.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        // Creates the four folders the tests expect: runtime, program, card and out.
        for (const char* folder : {"runtime", "program", "card", "out"})
            QVERIFY(QDir().mkpath(m_dir.filePath(QLatin1String(folder))));
        m_programDir = m_dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        m_card = m_dir.filePath(QStringLiteral("card")) + QLatin1Char('/');
        // These copies are not checked; the page files only need to be present beside the program
        // path.
        for (const char* page : {"map.txt", "Google-earth.html"})
            QFile::copy(QStringLiteral(KESTREL_PAGE_DIR "/") + QLatin1String(page), m_programDir + QLatin1String(page));
        // The Ctrl+E test expects language "en" and no miles in its request, which goes with these
        // two settings.
        writeFile(m_programDir + QStringLiteral("ZELPlayer.ini"), "[VEXORAPLAYER]\nDefaultLang=0\nShowKMHMode=1\n");
        m_recording = m_card + QStringLiteral("EVENT.asf");
        m_quiet = m_card + QStringLiteral("QUIET.asf");
        // Without a generated recording no test here can run, so the whole case is skipped or
        // failed with the generator's reason.
        if (const std::string notMade = makeRecording(m_recording); !notMade.empty())
            KESTREL_QSKIP_OR_FAIL(notMade);
        // QUIET.asf is a byte copy of EVENT.asf, so the two recordings differ only in the log
        // written beside each.
        QVERIFY(QFile::copy(m_recording, m_quiet));
        writeFile(m_card + QStringLiteral("EVENT.LOG"), driveLog(true));
        writeFile(m_card + QStringLiteral("QUIET.LOG"), driveLog(false));
        // Every question box during the run is answered No without showing anything.
        UiSeam::questionHook = [](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton) { return QMessageBox::No; };
    }

    // Runs before each test, so no test sees program state left by the previous one.
    void init() { AppMediaFixture::ResetProgramState(); }

    void cleanup()
    {
        // Clears the runner and opener stubs so a later test gets the dialog's own behaviour
        // unless it sets them again.
        ClipExportDialog::runner = nullptr;
        ClipExportDialog::folderOpener = nullptr;
        UiSeam::folderHook = nullptr;
        // What a dialog remembered stays with its test.
        WriteExportFolder(QString());
        WriteExportExaminer(QString());
    }

    // Holds a real export at `stage` until it is cancelled; reached is set when it gets there.
    static ClipExportDialog::Runner heldAt(const char* stage, std::atomic<bool>& reached)
    {
        // stage is captured by value and reached by reference. The atomic must therefore outlive
        // the runner, which holds because callers declare it in the test and cleanup clears the
        // runner.
        return [stage, &reached](const ClipExportRequest& request, const ClipExportProgress& progress) {
            // Wraps the real export with its own progress callback; any stage other than the held
            // one passes straight through to the dialog's progress.
            return RunClipExport(request, [&](double fraction, const std::string& now) {
                if (now != stage)
                    return progress(fraction, now);
                reached = true;
                // At the held stage it keeps reporting the same fraction every 5 ms until progress
                // returns false, the dialog's cancel. Returning false then tells RunClipExport to
                // stop.
                while (progress(fraction, now))
                    QThread::msleep(5);
                return false;
            });
        };
    }
    // Exports into out/<name> of the test's folder, chosen with the dialog's Choose… button (the
    // report left out unless asked for), and waits for the end; the folder, or empty when the
    // export did not end with 0.
    QString exportInto(ClipExportDialog* dialog, const QString& name, bool report)
    {
        // The folder lives under out of the test's folder, so it goes with m_dir.
        const QString out = m_dir.filePath(QStringLiteral("out/") + name);
        // An uncreatable folder gives the empty string, as a failed export does.
        if (!QDir().mkpath(out))
            return {};
        // The Choose… click gets this folder from the hook instead of a real folder picker.
        UiSeam::folderHook = [out](QWidget*, const QString&, const QString&) { return out; };
        QTest::mouseClick(dialog->ChooseFolderButton(), Qt::LeftButton);
        // The report box is only unticked when no report is wanted; otherwise the dialog's own
        // choice stands.
        if (!report)
            dialog->ReportChoice()->setChecked(false);
        // The spy is made before Export is clicked, so a run that finishes quickly is still
        // caught.
        QSignalSpy finished(dialog, &ClipExportDialog::exportFinished);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        // Real exports can be slow, so this waits up to a minute for exactly one exportFinished.
        if (!QTest::qWaitFor([&] { return finished.size() == 1; }, 60000))
            return {};
        // The status is the first argument of the first emission; 0 means the export succeeded.
        const int status = finished.first().first().toInt();
        if (status != 0) {
            qWarning("the export into %s ended with %d", qPrintable(name), status);
            return {};
        }
        return out;
    }

    static QStringList entriesOf(const QString& folder)
    {
        // Hidden entries are included and the dot entries left out, so an empty list proves a
        // folder really is empty.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Clears every UiSeam hook once all tests have run, including the question hook set in
    // initTestCase.
    void cleanupTestCase() { UiSeam::ResetHooks(); }

    void keysIAndOMarkTheSpanOnTheSlider()
    {
        auto window = openWindow(m_recording);
        const double duration = window->DurationSeconds();
        // The duration must come close to the generated kSeconds, or the slider values below mean
        // nothing.
        QVERIFY(duration > kSeconds - 1);
        CBitmapSlider* s = slider(window.get());
        // -1 on both ends means the slider shows no span.
        QCOMPARE(s->SpanIn(), -1);
        QCOMPARE(s->SpanOut(), -1);

        // Slider values are thousandths of the file's duration: twelve seconds
        // of video at 30 frames a second, and its sound runs to 12.028 s. The
        // seeks land on frames (4 s, 7 s, 1.5 s) whose thousandths are past a
        // half, so a value rounded instead of cut shows:
        //   4 s -> 332.56 -> 332,  7 s -> 581.98 -> 581,  1.5 s -> 124.71 -> 124.
        QVERIFY2(std::fabs(duration - 12.028) < 0.002,
                 qPrintable(QStringLiteral("the recording lasts %1 s; the values below are for 12.028 s").arg(duration)));
        // A mark counts as landed only when it exists and lies within 0.002 s of the seek target.
        const auto landed = [](std::optional<double> mark, double at) { return mark && std::fabs(*mark - at) < 0.002; };
        QVERIFY(seekTo(window.get(), 4.0));
        QTest::keyClick(window.get(), Qt::Key_I);
        QVERIFY2(landed(window->ClipMarks().In(), 4.0), qPrintable(QString::number(window->ClipMarks().In().value_or(-1))));
        // Setting a mark also shows a note giving the mark's time to the second.
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"Clip in \u00B7 00:00:04"));
        QVERIFY(seekTo(window.get(), 7.0));
        QTest::keyClick(window.get(), Qt::Key_O);
        QVERIFY2(landed(window->ClipMarks().Out(), 7.0), qPrintable(QString::number(window->ClipMarks().Out().value_or(-1))));
        QCOMPARE(s->SpanIn(), 332);
        QCOMPARE(s->SpanOut(), 581);
        // The event's amber mark stays beside the brackets.
        QCOMPARE(s->Marks().size(), 1);

        // O before the in mark starts a new span: the in mark goes.
        QVERIFY(seekTo(window.get(), 1.5));
        QTest::keyClick(window.get(), Qt::Key_O);
        // The O press at 1.5 s comes before the 4 s in mark, so the in mark is dropped rather than
        // making a reversed span.
        QVERIFY(!window->ClipMarks().In());
        QVERIFY2(landed(window->ClipMarks().Out(), 1.5), qPrintable(QString::number(window->ClipMarks().Out().value_or(-1))));
        // With the in mark gone, only the out bracket stays on the slider.
        QCOMPARE(s->SpanIn(), -1);
        QCOMPARE(s->SpanOut(), 124);

        // Stopped and started again, the recording keeps its marks; another one has none.
        window->OnCommand(kStop);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), 10000);
        QVERIFY(window->ClipMarks().Out());
        window->OnCommand(kStop);
        // A second window on the quiet recording shows the marks are held per recording, not
        // carried across.
        auto other = openWindow(m_quiet);
        QVERIFY(!other->ClipMarks().HasMarks());
        QCOMPARE(slider(other.get())->SpanOut(), -1);
        other->OnCommand(kStop);
    }

    void ctrlEExportsTheMarkedSpanOffTheUiThreadAndOpensTheFolder()
    {
        auto window = openWindow(m_recording);
        QVERIFY(seekTo(window.get(), 2.0));
        QTest::keyClick(window.get(), Qt::Key_I);
        QVERIFY(seekTo(window.get(), 8.0));
        QTest::keyClick(window.get(), Qt::Key_O);

        SeenRequests seen;
        // The UI thread is captured so the runner can tell whether it was called off it.
        QThread* uiThread = QThread::currentThread();
        // Starts true, so a runner that is never called leaves it true and the check further down
        // fails.
        std::atomic<bool> ranOnUiThread{true};
        const QString folder = m_dir.filePath(QStringLiteral("out/EVENT_2-8"));
        // The stub writes nothing: it records its thread and request, reports half way at the
        // "cut" stage, and returns a made-up folder and file.
        ClipExportDialog::runner = [&](const ClipExportRequest& request, const ClipExportProgress& progress) {
            ranOnUiThread = QThread::currentThread() == uiThread;
            seen.add(request);
            progress(0.5, "cut");
            ClipExportResult result;
            result.folder = folder.toStdString();
            result.files = {folder.toStdString() + "/EVENT_2-8.asf"};
            return result;
        };
        QList<QUrl> opened;
        // Collects the URL instead of opening a file manager; returning true reports the opening
        // as done.
        ClipExportDialog::folderOpener = [&](const QUrl& url) { opened << url; return true; };

        QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
        // A QPointer is used because it turns null once the dialog is deleted, which the later
        // wait on !dialog depends on.
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        const ClipExportRequest& asked = dialog->Request();
        QCOMPARE(QString::fromStdString(asked.recording), m_recording);
        // With both marks set, the request carries from and to taken from the marks and no event
        // index.
        QVERIFY(asked.from && asked.to && !asked.event);
        QVERIFY(std::fabs(*asked.from - *window->ClipMarks().In()) < 1e-9);
        QVERIFY(std::fabs(*asked.to - *window->ClipMarks().Out()) < 1e-9);
        // Refers to the ShowKMHMode=1 setting written in initTestCase.
        QVERIFY(!asked.miles);  // the gauge shows km/h
        QCOMPARE(QString::fromStdString(asked.language), QStringLiteral("en"));
        // A second Ctrl+E while the dialog is open opens no second one.
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QCOMPARE(window->findChildren<ClipExportDialog*>().size(), 1);

        // Ticking MP4 here must show up as mp4 in the request the runner receives.
        dialog->Mp4Choice()->setChecked(true);
        QSignalSpy finished(dialog.data(), &ClipExportDialog::exportFinished);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().first().toInt(), 0);
        QCOMPARE(seen.count(), std::size_t(1));
        // Proves the runner was called on another thread than the UI thread.
        QVERIFY(!ranOnUiThread);
        QVERIFY(seen.last().mp4);
        // The report box was left at its default, and the request says it is wanted.
        QVERIFY(seen.last().report);
        // After success the bar stands at 1000, its end, even though the stub only reported half
        // way.
        QCOMPARE(dialog->Progress()->value(), 1000);
        QVERIFY(dialog->StatusText().startsWith(QStringLiteral("Clip saved in ")));
        QVERIFY(dialog->StatusText().endsWith(QStringLiteral("EVENT_2-8")));

        QVERIFY(dialog->OpenFolderButton()->isVisible());
        QTest::mouseClick(dialog->OpenFolderButton(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().isLocalFile());
        // The URL passed to the opener is the local path of the result's folder.
        QCOMPARE(opened.first().toLocalFile(), folder);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);  // now "Close"
        // Closing after a finished export deletes the dialog; the QPointer turns null within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
        // The window also lets go of the dialog once it is gone.
        QVERIFY(!window->ExportDialog());
        window->OnCommand(kStop);
    }

    void menuWithoutMarksExportsTheEventNearThePosition()
    {
        auto window = openWindow(m_recording);
        QVERIFY(seekTo(window.get(), 3.0));
        // The item is found by its visible text, which ends in a single ellipsis character, not
        // three dots.
        QVERIFY(TriggerWindowMenuItem(window.get(), QStringLiteral(u"Export clip\u2026")));
        ClipExportDialog* dialog = window->ExportDialog();
        QVERIFY(dialog);
        // Without marks, the event nearest the 3 s position is picked; index 1 is expected.
        QCOMPARE(dialog->Request().event, std::optional<int>(1));
        // The event's span goes along for the blur's review, which scans it before the export runs.
        QVERIFY(dialog->Request().from && dialog->Request().to);
        // The event's span must take in the 3 s position, from before it to after it.
        QVERIFY(*dialog->Request().from < 3.0 && *dialog->Request().to > 3.0);
        // The event's span reaches ten seconds before and ten after.
        QCOMPARE(dialog->Request().before, 10.0);
        QCOMPARE(dialog->Request().after, 10.0);
        dialog->reject();
        // Waits until the window has let go of the rejected dialog before stopping.
        QTRY_VERIFY_WITH_TIMEOUT(!window->ExportDialog(), 20000);
        window->OnCommand(kStop);
    }

    void withoutEventsItExportsAroundThePositionWithinTheRecording()
    {
        // The quiet recording has no events, so the span must come from the position.
        auto window = openWindow(m_quiet);
        QVERIFY(seekTo(window.get(), 5.0));
        window->OnCommand(PlayerKeyCommand::kExportClip);
        ClipExportDialog* dialog = window->ExportDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->Request().event);
        // With the position at 5 s in a recording of about 12 s, the span is expected to be the
        // whole recording, from exactly 0 to the window's duration.
        QCOMPARE(dialog->Request().from, std::optional<double>(0.0));
        QVERIFY(dialog->Request().to);
        QVERIFY(std::fabs(*dialog->Request().to - window->DurationSeconds()) < 1e-9);
        dialog->reject();
        window->OnCommand(kStop);
    }

    void cancelStopsTheRunningExportAndClosesTheDialog()
    {
        auto window = openWindow(m_quiet);
        std::atomic<bool> sawCancel{false};
        // Keeps reporting progress every 5 ms until the dialog's callback returns false, which
        // Cancel brings about.
        ClipExportDialog::runner = [&](const ClipExportRequest&, const ClipExportProgress& progress) {
            ClipExportResult result;
            // std::min holds the reported fraction at 0.9 or below, so the stub never looks
            // finished before Cancel.
            for (double f = 0.0; progress(std::min(f, 0.9), "cut"); f += 0.01)
                QThread::msleep(5);
            sawCancel = true;
            // Exit code 4 with the error text is what the stub hands back on cancel, and the
            // finished signal must carry the 4.
            result.exitCode = 4;
            result.error = "Cancelled.";
            return result;
        };
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        QSignalSpy finished(dialog.data(), &ClipExportDialog::exportFinished);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        // Checked straight after the click with no event processing between, so starting the
        // export must set the running state at once.
        QVERIFY(dialog->IsRunning());
        QVERIFY(!dialog->ExportButton()->isEnabled());
        // A value above zero shows the runner has reported at least once, so Cancel lands during a
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->Progress()->value() > 0, 10000);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        // Cancel during a run must end the export and delete the dialog by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        QVERIFY(sawCancel);
        // Exactly one exportFinished must come even though the export was cancelled.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 4);
        window->OnCommand(kStop);
    }

    void aRealExportCancelledDuringTheMp4LeavesNothing()
    {
        // The real export, held at its first MP4 step until Cancel is pressed, by then
        // with the cut, the log and the track written into its working folder.
        std::atomic<bool> reachedMp4{false};
        // Same hold as heldAt, but at the "mp4" stage; by then the real export has written its
        // earlier steps.
        ClipExportDialog::runner = [&](const ClipExportRequest& request, const ClipExportProgress& progress) {
            return RunClipExport(request, [&](double fraction, const std::string& stage) {
                if (stage != "mp4")
                    return progress(fraction, stage);
                reachedMp4 = true;
                while (progress(fraction, stage))
                    QThread::msleep(5);
                return false;
            });
        };
        const QString out = m_dir.filePath(QStringLiteral("out/cancelled"));
        // The request is built by hand and the dialog opened with no window, so only the fields
        // set here take part.
        ClipExportRequest request;
        request.recording = m_recording.toStdString();
        request.from = 1.0;
        request.to = 9.0;
        request.outDir = out.toStdString();
        request.mp4 = true;
        QPointer<ClipExportDialog> dialog = new ClipExportDialog(request, QStringLiteral("EVENT.asf"), nullptr);
        // With delete-on-close the dialog frees itself when it closes, so the QPointer wait below
        // ends.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        // The card's listing is taken before the export so the test can prove the export wrote
        // nothing beside the recordings.
        const QStringList cardBefore = QDir(m_card).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        // Waits up to a minute for the real export to reach the held stage.
        QTRY_VERIFY_WITH_TIMEOUT(reachedMp4, 60000);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 60000);
        const QStringList left = QDir(m_dir.filePath(QStringLiteral("out")))
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // out may hold nothing, or only an empty "cancelled" folder. This relies on the tests
        // before it, which run in declaration order, leaving out empty.
        QVERIFY2(left.isEmpty() || (left == QStringList{QStringLiteral("cancelled")}
                                    && QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
                 qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(QDir(m_card).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), cardBefore);
    }

    void aFailedExportSaysWhyAndMayBeTriedAgain()
    {
        auto window = openWindow(m_quiet);
        // This runner fails at once with exit code 3 and a reason, without touching the disk.
        ClipExportDialog::runner = [](const ClipExportRequest&, const ClipExportProgress&) {
            ClipExportResult result;
            result.exitCode = 3;
            result.error = "The folder cannot be written.";
            return result;
        };
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        QSignalSpy finished(dialog.data(), &ClipExportDialog::exportFinished);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // The status is "Export failed: " followed by the result's error text as it stands.
        QCOMPARE(dialog->StatusText(), QStringLiteral("Export failed: The folder cannot be written."));
        // Export is enabled again after the failure, so the same dialog can try once more.
        QVERIFY(dialog->ExportButton()->isEnabled());
        // A failed export shows no Open folder button.
        QVERIFY(!dialog->OpenFolderButton()->isVisible());
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
        window->OnCommand(kStop);
    }
    void theDialogShowsWhereTheClipGoesAndTakesAnotherFolderAndTheExaminer()
    {
        auto window = openWindow(m_quiet);
        QVERIFY(seekTo(window.get(), 5.0));
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        // Before Export: a folder of the clip's own in "Kestrelview clips", named as the export names it.
        const QString clipName = QString::fromStdString(
            ClipName(m_quiet.toStdString(), *dialog->Request().from, *dialog->Request().to));
        QVERIFY2(dialog->DestinationText().endsWith(QStringLiteral("Kestrelview clips/") + clipName),
                 qPrintable(dialog->DestinationText()));
        // Before Export, both the folder choice and the examiner field can be changed.
        QVERIFY(dialog->ChooseFolderButton()->isEnabled());
        QVERIFY(dialog->ExaminerField()->isEnabled());
        // Its choices are drawn by the skin, ticked or not in every state.
        QVERIFY(qobject_cast<SkinCheckBox*>(dialog->Mp4Choice()));
        QVERIFY(qobject_cast<SkinCheckBox*>(dialog->ReportChoice()));

        // A folder on the card is refused, in one sentence, and the destination stays.
        UiSeam::folderHook = [&](QWidget*, const QString&, const QString&) { return m_card + QStringLiteral("clips"); };
        QTest::mouseClick(dialog->ChooseFolderButton(), Qt::LeftButton);
        QVERIFY2(dialog->StatusText().contains(QStringLiteral("never written")), qPrintable(dialog->StatusText()));
        QVERIFY(dialog->DestinationText().endsWith(clipName));
        // A refused folder is not remembered.
        QVERIFY(ReadExportFolder().isEmpty());

        // Another folder is taken, shown and remembered; the export writes into it, naming the examiner.
        const QString claims = m_dir.filePath(QStringLiteral("out/claims"));
        QVERIFY(QDir().mkpath(claims));
        UiSeam::folderHook = [&](QWidget*, const QString&, const QString&) { return claims; };
        QTest::mouseClick(dialog->ChooseFolderButton(), Qt::LeftButton);
        // The destination shows the chosen folder plus the clip's own folder name, in native
        // separators.
        QCOMPARE(dialog->DestinationText(), QDir::toNativeSeparators(claims + QLatin1Char('/') + clipName));
        QCOMPARE(ReadExportFolder(), claims);
        // Extra spaces inside and around the name are put in on purpose; the request and the
        // stored examiner must come out with single spaces and no ends.
        dialog->ExaminerField()->setText(QStringLiteral("  Jane   Doe "));
        SeenRequests seen;
        // The stub answers with the chosen clips folder as its result folder, so the saved message
        // has something to name.
        ClipExportDialog::runner = [&](const ClipExportRequest& request, const ClipExportProgress&) {
            seen.add(request);
            ClipExportResult result;
            result.folder = request.clipsFolder;
            return result;
        };
        QSignalSpy finished(dialog.data(), &ClipExportDialog::exportFinished);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        // Either Choose… is disabled while the export runs, or the stub has already finished
        // before this check.
        QVERIFY(!dialog->ChooseFolderButton()->isEnabled() || finished.size() == 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(QString::fromStdString(seen.last().clipsFolder), claims);
        // A folder chosen in the dialog goes as clipsFolder, and outDir stays empty.
        QVERIFY(seen.last().outDir.empty());
        QCOMPARE(QString::fromStdString(seen.last().examiner), QStringLiteral("Jane Doe"));
        QCOMPARE(ReadExportExaminer(), QStringLiteral("Jane Doe"));
        dialog->reject();
        // Uses the default timeout of QTRY_VERIFY.
        QTRY_VERIFY(!dialog);

        // The next export offers both again.
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QVERIFY(window->ExportDialog());
        QCOMPARE(window->ExportDialog()->ExaminerField()->text(), QStringLiteral("Jane Doe"));
        QVERIFY(window->ExportDialog()->DestinationText().startsWith(QDir::toNativeSeparators(claims + QLatin1Char('/'))));
        window->ExportDialog()->reject();
        window->OnCommand(kStop);
    }

    void tickedBoxesStayVisiblyTickedWhileDisabled()
    {
        // While an export runs its choices are disabled; a ticked one must still read as ticked.
        const auto boxPixels = [](bool checked, bool enabled) {
            SkinCheckBox box(QStringLiteral("Also MP4 for phones"));
            box.setChecked(checked);
            box.setEnabled(enabled);
            box.resize(box.sizeHint());
            const QImage image = box.grab().toImage();
            return image.copy(box.BoxRect().adjusted(2, 2, -2, -2));
        };
        // The same checks run for the enabled box and for the disabled one.
        for (const bool enabled : {true, false}) {
            const QImage ticked = boxPixels(true, enabled);
            const QImage plain = boxPixels(false, enabled);
            int differing = 0;
            int darkest = 255;
            int lightest = 0;
            for (int y = 0; y < ticked.height(); ++y) {
                for (int x = 0; x < ticked.width(); ++x) {
                    const int t = qGray(ticked.pixel(x, y));
                    // A pixel counts as differing when its gray value is more than 40 away from
                    // the unticked box's pixel at the same spot.
                    differing += std::abs(t - qGray(plain.pixel(x, y))) > 40 ? 1 : 0;
                    darkest = std::min(darkest, t);
                    lightest = std::max(lightest, t);
                }
            }
            // Filled unlike an empty box, and a tick that stands out from the fill.
            QVERIFY2(differing > ticked.width() * ticked.height() / 3, enabled ? "enabled" : "disabled");
            // Inside the ticked box, the lightest and darkest gray must be more than 80 apart, so
            // the tick stands out from the fill.
            QVERIFY2(lightest - darkest > 80, enabled ? "enabled" : "disabled");
        }
    }

    void aPhoneCopyThatFailedIsSaidBesideTheSavedClip()
    {
        auto window = openWindow(m_quiet);
        ClipExportDialog::runner = [&](const ClipExportRequest&, const ClipExportProgress&) {
            ClipExportResult result;
            result.folder = m_dir.filePath(QStringLiteral("out/QUIET_0.0-10.0")).toStdString();
            // The result has a folder, so the clip counts as saved, and it carries a separate
            // error for the phone copy.
            result.phoneCopyError = "The H.264 encoder is missing (install gstreamer1.0-plugins-ugly).";
            return result;
        };
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        dialog->Mp4Choice()->setChecked(true);
        QSignalSpy finished(dialog.data(), &ClipExportDialog::exportFinished);
        QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(dialog->StatusText().startsWith(QStringLiteral("Clip saved in ")));
        // The phone copy's message follows the saved line after a line break.
        QVERIFY2(dialog->StatusText().contains(
                     QStringLiteral("\nThe MP4 for phones could not be made: The H.264 encoder is missing")),
                 qPrintable(dialog->StatusText()));
        // The clip itself was saved, so its folder can still be opened.
        QVERIFY(dialog->OpenFolderButton()->isVisible());
        dialog->reject();
        window->OnCommand(kStop);
    }

    void aRecordingWithoutALogExportsFromThePlayer()
    {
        // No NOLOG.LOG is ever written, so this recording has no log beside it.
        const QString nolog = m_card + QStringLiteral("NOLOG.asf");
        // The copy is only made when the file is not there yet, so a repeated run in the same
        // folder still passes.
        QVERIFY(QFile::exists(nolog) || QFile::copy(m_quiet, nolog));
        auto window = openWindow(nolog);
        QVERIFY(seekTo(window.get(), 5.0));
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        // A real export, with the report.
        const QString out = exportInto(dialog, QStringLiteral("nolog"), true);
        QVERIFY(!out.isEmpty());
        // A folder of the clip's own in the folder chosen.
        QCOMPARE(entriesOf(out).size(), 1);
        const QStringList files = entriesOf(QString::fromStdString(dialog->Result().folder));
        // The result folder sits directly inside the chosen one.
        QCOMPARE(QFileInfo(QString::fromStdString(dialog->Result().folder)).absolutePath(), out);
        // Exactly two files: the cut recording and its report.
        QCOMPARE(files.size(), 2);
        QVERIFY(files.filter(QStringLiteral(".asf")).size() == 1);
        QVERIFY(files.filter(QStringLiteral("-report.pdf")).size() == 1);
        dialog->reject();
        window->OnCommand(kStop);
    }

    void anAddedGpsTrackGoesWithTheClipAtItsOffset()
    {
        // A recording without a log, its start in its name, and a phone's GPX of the same drive:
        // north by 0.0001 degrees a second.
        const QString dated = m_card + QStringLiteral("2024_0501_120000_0001F.asf");
        QVERIFY(QFile::exists(dated) || QFile::copy(m_quiet, dated));
        // Local time made from the same start the file name gives, so the track's times line up
        // with the recording.
        const QDateTime start(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::LocalTime);
        QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                         "<trk><trkseg>\n";
        // Points run from two seconds before the start to two after the end, one a second, with
        // latitude 48 + i * 0.0001; the point of second 5 is at 48.0005.
        for (int i = -2; i <= kSeconds + 2; ++i)
            gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"2.300000\"><time>%2</time></trkpt>\n")
                       .arg(48.0 + i * 0.0001, 0, 'f', 6)
                       .arg(start.addSecs(i).toUTC().toString(Qt::ISODate))
                       .toUtf8();
        gpx += "</trkseg></trk></gpx>\n";
        const QString track = m_dir.filePath(QStringLiteral("phone.gpx"));
        writeFile(track, gpx);

        auto window = openWindow(dated);
        // The telemetry must be final before the export, or the request could be built from an
        // unfinished state.
        QTRY_VERIFY_WITH_TIMEOUT(window->Telemetry().IsFinal(), 10000);
        QVERIFY(seekTo(window.get(), 5.0));
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        // Before a track is loaded the request names none.
        QVERIFY(dialog->Request().addedTrack.empty());
        dialog->reject();
        QTRY_VERIFY(!dialog);

        // The open hook answers the menu item's file question with the GPX path, and is cleared
        // straight afterwards.
        UiSeam::openHook = [&](QWidget*, const OpenFileRequest&) { return QStringList{track}; };
        const bool loaded = TriggerWindowMenuItem(window.get(), PlayerText(kPlayerTextLoadGpsTrack));
        UiSeam::openHook = nullptr;
        QVERIFY(loaded);
        QVERIFY(window->Telemetry().HasAddedTrack());
        // Alt+] a second later on the picture, Shift+Alt+[ a tenth back.
        QTest::keyClick(window.get(), Qt::Key_BracketRight, Qt::AltModifier);
        QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ShiftModifier | Qt::AltModifier);
        // One second forward, then a tenth back: 1.0 - 0.1 gives 0.9.
        QCOMPARE(window->Telemetry().TrackOffsetSeconds(), 0.9);

        window->OnCommand(PlayerKeyCommand::kExportClip);
        dialog = window->ExportDialog();
        QVERIFY(dialog);
        // The track's path goes in the request in the file system's encoding.
        QCOMPARE(dialog->Request().addedTrack, QFile::encodeName(track).toStdString());
        QCOMPARE(dialog->Request().addedTrackOffsetSeconds, 0.9);
        // A real export without the report.
        QVERIFY(!exportInto(dialog, QStringLiteral("track"), false).isEmpty());

        // The clip's samples are the phone's points where the player showed them: the point of
        // second i at i + 0.9 s of the recording.
        const ClipExportResult result = dialog->Result();
        QString csv;
        // The result's .csv file is looked for; if there is none, csv stays empty and the open
        // below fails.
        for (const std::string& file : result.files)
            if (QString::fromStdString(file).endsWith(QStringLiteral(".csv")))
                csv = QString::fromStdString(file);
        QFile csvFile(csv);
        QVERIFY2(csvFile.open(QIODevice::ReadOnly), qPrintable(csv));
        const QList<QByteArray> rows = csvFile.readAll().split('\n');
        int positions = 0;
        // mid(1) skips the header row.
        for (const QByteArray& row : rows.mid(1)) {
            const QList<QByteArray> cells = row.split(',');
            // Rows with fewer than three cells, or no latitude in the second cell, are skipped.
            if (cells.size() < 3 || cells[1].isEmpty())
                continue;
            // Turns the clip time back into the phone's second. With cutStart 0, a row at 5.9 s
            // gives 5.9 - 0.9 = 5.0, whose expected latitude is 48.0005.
            const double logged = result.cutStart + cells[0].toDouble() - 0.9;
            // Each position must fall within 0.002 s of a whole phone second.
            QVERIFY2(std::fabs(logged - std::round(logged)) < 0.002, row.constData());
            QVERIFY2(std::fabs(cells[1].toDouble() - (48.0 + std::round(logged) * 0.0001)) < 1e-7, row.constData());
            ++positions;
        }
        // Nearly every second of the clip must carry a position: at least the cut's length in
        // seconds, less one.
        QVERIFY(positions >= int(result.to - result.cutStart) - 1);
        dialog->reject();
        window->OnCommand(kStop);
    }

    void theDialogNamesTheEventsFolderAsTheExportDoes()
    {
        // One mapping from a sample to a time: the span the dialog names around an event is the
        // span the export cuts, to the tenth of a second of its folder's name. Thirty seconds,
        // so the span is not held to the recording's ends, with the brake at sample 150 of 301
        // passes: 151 * 30 / 301 = 15.05 s (the strip's slider step would give 15.06).
        const QString longer = m_card + QStringLiteral("LONG.asf");
        // The 30 s recording and its log are made only once per folder, so a later run reuses
        // them.
        if (!QFile::exists(longer)) {
            const std::string notMade = makeRecording(longer, 30);
            QVERIFY2(notMade.empty(), notMade.c_str());
            // 300 records with the brake at 150 to 154.
            writeFile(m_card + QStringLiteral("LONG.LOG"), driveLog(true, 300, 150));
        }
        auto window = openWindow(longer);
        // Seeks to 14 s, near the event at 15.05 s.
        QVERIFY(seekTo(window.get(), 14.0));
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->Request().event);
        // The clip's name is the last section of the destination text.
        const QString shown = dialog->DestinationText().section(QLatin1Char('/'), -1);
        // Ten seconds each side of 15.05 s is 5.05 to 25.05, which the name shows to a tenth as
        // 5.0 and 25.0.
        QCOMPARE(shown, QStringLiteral("LONG_5.0-25.0"));
        QVERIFY(!exportInto(dialog, QStringLiteral("event"), false).isEmpty());
        QVERIFY(!dialog->Result().files.empty());
        // The first file the export writes carries that same name as its base name.
        QCOMPARE(QFileInfo(QString::fromStdString(dialog->Result().files.front())).completeBaseName(), shown);
        dialog->reject();
        window->OnCommand(kStop);
    }

    void closingTheWindowDuringAnExportCancelsItAndLeavesNothing()
    {
        const QString out = m_dir.filePath(QStringLiteral("out/closing"));
        QVERIFY(QDir().mkpath(out));
        std::atomic<bool> reached{false};
        // The real export is held at its "log" stage, by which time the cut is already written.
        ClipExportDialog::runner = heldAt("log", reached);
        auto window = openWindow(m_quiet);
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QVERIFY(window->ExportDialog());
        UiSeam::folderHook = [&](QWidget*, const QString&, const QString&) { return out; };
        // out is chosen through the dialog, so the working folder lands where the test can see it.
        QTest::mouseClick(window->ExportDialog()->ChooseFolderButton(), Qt::LeftButton);
        QTest::mouseClick(window->ExportDialog()->ExportButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reached, 60000);
        QCOMPARE(entriesOf(out).size(), 1);  // the working folder, with the cut in it
        // Destroying the window must cancel the held export and remove its working folder before
        // it returns, since the check below does not wait.
        window.reset();
        QVERIFY2(entriesOf(out).isEmpty(), qPrintable(entriesOf(out).join(QLatin1Char(' '))));
    }

    // Last: the signal ends every event loop of the test too, as it ends the player's.
    void sigtermDuringAnExportEndsThePlayerAndItsWorkingFolderGoes()
    {
        const QString out = m_dir.filePath(QStringLiteral("out/sigterm"));
        QVERIFY(QDir().mkpath(out));
        std::atomic<bool> reached{false};
        ClipExportDialog::runner = heldAt("log", reached);
        // Made before the window, so SIGTERM is caught by it rather than ending the process at
        // once.
        TerminationSignals termination;
        auto window = openWindow(m_quiet);
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QVERIFY(window->ExportDialog());
        UiSeam::folderHook = [&](QWidget*, const QString&, const QString&) { return out; };
        QTest::mouseClick(window->ExportDialog()->ChooseFolderButton(), Qt::LeftButton);
        QTest::mouseClick(window->ExportDialog()->ExportButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reached, 60000);
        QCOMPARE(entriesOf(out).size(), 1);
        // The window's loop, as CPlayerApp runs it, ends with the signal's code.
        QEventLoop loop;
        // The signal is raised from inside the loop once exec has started.
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        // Exit code 128 + SIGTERM, so 143 where SIGTERM is 15.
        QCOMPARE(loop.exec(), 128 + SIGTERM);
        // The signal is also recorded as received.
        QCOMPARE(termination.Received(), SIGTERM);
        // Destroying the window after the signal must cancel the held export and remove its
        // working folder.
        window.reset();
        // Checked straight away, with no wait.
        QVERIFY2(entriesOf(out).isEmpty(), qPrintable(entriesOf(out).join(QLatin1Char(' '))));
    }
};

// QTEST_MAIN supplies main: it makes the application and runs the private slots in the order they
// are declared.
QTEST_MAIN(ClipExportTest)
#include "tst_clipexport.moc"
