// The shell around the picture: what leaves the program for the desktop and
// the keys that must work whatever has the focus.
#include "appmediafixture.h"
#include "appstate.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "cwebbrowser2.h"
#include "gstcomplaints.h"
#include "hiddendecoders.h"
#include "playerids.h"
#include "playertexts.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "testrecording.h"
#include "uiseam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace PlayerId;

// Drives the player window only through OnCommand and records what would reach the desktop: URLs
// passed to openUrl, questions asked and warnings shown. The hooks are installed once in
// initTestCase and the records are emptied in init before each test.
class ShellTest : public QObject {
    Q_OBJECT

public slots:
    // The desktop's side of QDesktopServices::openUrl.
    void openUrl(const QUrl& url) { m_opened << url; }

private:
    // Temporary root holding the runtime, config and program folders made in initTestCase.
    QTemporaryDir m_dir;
    // Ends in a slash, so file names can be appended directly; tests pass it plus a name as the
    // window's argv0.
    QString m_programDir;
    // Working directory at start, restored after each test because the help test moves into the
    // program folder.
    QString m_savedCurrent;
    // Filled by the openUrl slot; the help test expects exactly one entry.
    QList<QUrl> m_opened;
    // Counted by questionHook, so tests can assert that Escape asked nothing.
    int m_questions = 0;
    // Warning texts caught by warnHook; the decoder test expects one over three opens.
    QStringList m_warnings;

    // Returns ownership, so the window is destroyed when the test's scope ends.
    std::unique_ptr<CPlayerDlg> makeWindow(const QString& argv0)
    {
        auto window = std::make_unique<CPlayerDlg>(argv0);
        window->show();
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the XDG runtime and config folders into the temporary root, so code that follows
        // these variables starts with empty settings and writes nothing outside it.
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("program")));
        m_programDir = m_dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        // Puts the page files beside the program path that is passed as argv0.
        for (const char* page : {"map.txt", "Google-earth.html"})
            QFile::copy(QStringLiteral(KESTREL_PAGE_DIR "/") + QLatin1String(page), m_programDir + QLatin1String(page));
        QFile help(m_programDir + QStringLiteral("help.html"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("<html><body>help</body></html>\n");
        help.close();
        // With this handler for the file scheme, QDesktopServices::openUrl calls the openUrl slot
        // instead of starting a desktop application.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        // Every question is answered No, so no modal box blocks a test; the count shows whether
        // one was asked.
        UiSeam::questionHook = [this](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) {
            ++m_questions;
            return QMessageBox::No;
        };
        UiSeam::warnHook = [this](QWidget*, const QString&, const QString& text) { m_warnings << text; };
        m_savedCurrent = QDir::currentPath();
        // GStreamer is initialised before the complaint collector is installed; cleanup then fails
        // any test after which the collector holds complaints.
        gst_init(nullptr, nullptr);
        GstComplaints::Instance().Install();
    }

    void cleanupTestCase()
    {
        // Nothing may still call into this object once it is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        UiSeam::ResetHooks();
    }

    void init()
    {
        m_opened.clear();
        m_questions = 0;
        m_warnings.clear();
        // Each test starts from the same program-wide state, whatever the previous test left.
        AppMediaFixture::ResetProgramState();
    }

    void cleanup()
    {
        QDir::setCurrent(m_savedCurrent);
        // The open hooks capture test locals by reference, so they must not outlive the test.
        UiSeam::openHook = nullptr;
        // Take empties the collector, so each test is judged only on the complaints raised while
        // it ran.
        const QStringList complaints = GstComplaints::Instance().Take();
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(u'\n')));
    }

    void playAndStopClickedQuicklyLeaveGStreamerQuiet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("camera's ASF") << QStringLiteral("REC0001.asf");
        QTest::newRow("H.264 MP4") << QStringLiteral("2026_0101_0900.mp4");
    }

    // Sixteen rounds of Play then Stop with short, varying waits. Rounds 0, 3, 6, 9, 12 and 15
    // wait 120 ms and the others 10 plus the round number (round 4 waits 14 ms). After Stop, odd
    // rounds wait 5 ms and even rounds none, so Stop lands at different points of startup.
    void playAndStopClickedQuicklyLeaveGStreamerQuiet()
    {
        QFETCH(QString, name);
        const QString card = m_dir.filePath(QStringLiteral("quick"));
        QDir().mkpath(card);
        const QString recording = card + u'/' + name;
        // The ASF comes from the test generator; the MP4 is a three-second H.264 file written
        // through ffmpeg.
        if (name.endsWith(QLatin1String(".asf"))) {
            const std::string notMade = TestSupport::MakeRecording(QFile::encodeName(recording).toStdString(),
                                                                   {"--seconds", "3", "--width", "320", "--height", "240"});
            if (!notMade.empty())
                KESTREL_QSKIP_OR_FAIL(notMade);
        } else if (!MakeCameraRecording(recording, QStringLiteral("libx264"), 3)) {
            KESTREL_QSKIP_OR_FAIL("ffmpeg cannot write H.264");
        }
        auto window = makeWindow(m_programDir + QStringLiteral("kestrelview"));
        // The open dialog answers with the recording, so kOpenFile loads it without any user
        // interface.
        UiSeam::openHook = [&](QWidget*, const OpenFileRequest&) { return QStringList{recording}; };
        window->OnCommand(kOpenFile);
        for (int round = 0; round < 16; ++round) {
            window->OnCommand(kPlay);
            QVERIFY(SessionProbe::Lead(window->Session()));
            QTest::qWait(round % 3 == 0 ? 120 : 10 + round);
            window->OnCommand(kStop);
            QTest::qWait(round % 2 ? 5 : 0);
        }
        window->OnCommand(kPlay);
        // After the churn, one more Play must still start the display timer; 20 s allows for slow
        // pipeline startup.
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), 20000);
        window->OnCommand(kStop);
    }

    void helpStartedAsDotSlashOpensItsDocumentByFullPath()
    {
        // Started as ./kestrelview from the program folder: the module
        // directory is "./", but the desktop needs a full path.
        QVERIFY(QDir::setCurrent(m_programDir));
        // The profile beside the program names the help document relatively, as help.html.
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("HelpFile"),
                                    QStringLiteral("help.html"), m_programDir + QStringLiteral("ZELPlayer.ini"));
        auto window = makeWindow(QStringLiteral("./kestrelview"));
        QCOMPARE(window->ModuleDirectory(), QStringLiteral("./"));
        // The about box follows the document; close it once it is up.
        bool aboutShown = false;
        // kHelp shows a modal about box, and OnCommand does not return while it is open. The timer
        // polls every 20 ms and closes whatever modal widget is up.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                aboutShown = true;
                modal->close();
            }
        });
        closer.start(20);
        window->OnCommand(kHelp);
        closer.stop();
        QVERIFY(aboutShown);
        QCOMPARE(m_opened.size(), 1);
        const QUrl url = m_opened.first();
        QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
        QVERIFY2(QDir::isAbsolutePath(url.toLocalFile()), qPrintable(url.toString()));
        // Both compare the same file and then the exact URL, which must be absolute and free of
        // any "./" component.
        QCOMPARE(QFileInfo(url.toLocalFile()).canonicalFilePath(),
                 QFileInfo(m_programDir + QStringLiteral("help.html")).canonicalFilePath());
        QCOMPARE(url.toString(), QUrl::fromLocalFile(QDir(m_programDir).absoluteFilePath("help.html")).toString());
    }

    void escapeLeavesFullScreenWhileASliderHasTheFocus_data()
    {
        QTest::addColumn<int>("slider");
        QTest::newRow("position") << int(kPositionSlider);
        QTest::newRow("volume") << int(kVolumeSlider);
    }

    void escapeLeavesFullScreenWhileASliderHasTheFocus()
    {
        QFETCH(int, slider);
        auto window = makeWindow(m_programDir + QStringLiteral("kestrelview"));
        auto* control = FindControl<CBitmapSlider>(window.get(), slider);
        QVERIFY(control);
        control->show();
        control->setFocus();
        // The global flag is set directly instead of going through a full-screen command.
        FullScreenActive = true;
        QTest::keyClick(control, Qt::Key_Escape);
        QVERIFY(!FullScreenActive);
        QCOMPARE(m_questions, 0);
        // Out of full screen the slider keeps Escape to itself, as before.
        QTest::keyClick(control, Qt::Key_Escape);
        QCOMPARE(m_questions, 0);
        QVERIFY(window->isVisible());
        // And its other keys stay its own in full screen.
        FullScreenActive = true;
        // From position 500, Right must move the slider up and leave full screen on.
        control->SetPos(500);
        QTest::keyClick(control, Qt::Key_Right);
        QVERIFY(control->GetPos() > 500);
        QVERIFY(FullScreenActive);
        // The flag is global, so it is cleared for the tests that follow.
        FullScreenActive = false;
    }

    void aMissingDecoderIsToldOnceWithItsPackage()
    {
        const QString card = m_dir.filePath(QStringLiteral("card"));
        QDir().mkpath(card);
        const QString first = card + QStringLiteral("/2026_0101_0800.mp4");
        const QString second = card + QStringLiteral("/2026_0101_0801.mp4");
        // The second file is a byte copy, so the decoder missing for the first is missing for it
        // too.
        if (!MakeCameraRecording(first, QStringLiteral("libx265")) || !QFile::copy(first, second))
            KESTREL_QSKIP_OR_FAIL("ffmpeg cannot write H.265");
        gst_init(nullptr, nullptr);
        // While this object lives, the H.265 decoders are hidden; a count above zero shows there
        // were some to hide.
        HiddenDecoders hidden("video/x-h265");
        QVERIFY(hidden.Count() > 0);
        auto window = makeWindow(m_programDir + QStringLiteral("kestrelview"));
        // Three opens over two files, one of them repeated; one warning is expected in all.
        for (const QString& recording : {first, second, first}) {
            UiSeam::openHook = [&](QWidget*, const OpenFileRequest&) { return QStringList{recording}; };
            window->OnCommand(kOpenFile);
            // Cleared at once because the hook captures the loop variable by reference.
            UiSeam::openHook = nullptr;
            window->OnCommand(kPlay);
            QVERIFY(SessionProbe::Lead(window->Session()));
            // Stopped only once the engine has found the decoder missing and
            // what that posted has been delivered: a warning for it is in by then.
            QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                    && !SessionProbe::Lead(window->Session())->MissingDecoder().IsEmpty(), 20000);
            QCoreApplication::sendPostedEvents();
            // In later rounds the count is already one, so this passes at once; the check after
            // the loop catches any second warning.
            QTRY_COMPARE_WITH_TIMEOUT(m_warnings.size(), 1, 20000);
            window->OnCommand(kStop);
        }
        QCOMPARE(m_warnings.size(), 1);
        const QString& text = m_warnings.first();
        QVERIFY2(text.contains(QStringLiteral("gstreamer1.0-libav")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("H.265")), qPrintable(text));
        // In the language in use (a first start shows German).
        QVERIFY2(text.startsWith(QStringLiteral("Diese Aufnahme kann nicht dekodiert werden:")), qPrintable(text));
    }
};

int main(int argc, char** argv)
{
    // Runs before the QApplication is constructed, so what it prepares is in place when the
    // application starts.
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shell.moc"
