// The window's keys, wheel and drops on the real main window: every key of the
// key table reaching its command, none while a modal dialog is open, the
// controls that keep their own keys, Return on a list row, the rows' tooltips,
// opening what the command line or a drop names, and the help document.
#include "appmediafixture.h"
#include "appstate.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "controlid.h"
#include "cplayerapp.h"
#include "cplayerdlg.h"
#include "crecord.h"
#include "keyoverlay.h"
#include "keytable.h"
#include "playerids.h"
#include "playersettings.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "testrecording.h"
#include "uiseam.h"
#include "videonote.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <memory>

using namespace PlayerId;
using namespace PlayerKeyCommand;

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL passed to open, in arrival order; the help test checks both how many there are and
    // which ones.
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler calls the handler's slot by the name given, here "open",
    // with the URL. It only records the URL, so no file is really launched.
    void open(const QUrl& url) { urls << url; }
};

// Qt Test runs each private slot as a case in declaration order. initTestCase runs once first,
// init runs before every case, and cleanupTestCase runs after the last one.
class PlayerKeysTest : public QObject {
    Q_OBJECT

private:
    // What a state change may take on a loaded machine (ctest -j, browsers beside).
    static constexpr int kWaitMs = 20000;

    // Root of the runtime, program, card and other folders. It is removed when the test object
    // goes away, so recordings and settings last only for the run.
    QTemporaryDir m_dir;
    // Ends with '/', so settingsPath, makeWindow and the help test append file names directly.
    QString m_programDir;
    QString m_card;   // ends with '/'
    QString m_other;  // a second folder, ends with '/'
    // Holds the first failure from initTestCase. While it is non-empty, init skips or fails every
    // case instead of running it against missing recordings.
    QString m_notMade;  // why the recordings could not be made
    // Filled by the UiSeam hooks installed in initTestCase and reset in init, so each case counts
    // only its own dialogs.
    int m_questions = 0;
    QStringList m_warnings;
    QList<OpenFileRequest> m_openRequests;
    // What the open hook returns. init clears it, so every open dialog answers with an empty list.
    QStringList m_openAnswer;
    int m_saves = 0;
    int m_prints = 0;

    // init deletes this file before each case, so no setting written by one case reaches the next.
    QString settingsPath() const { return m_programDir + QStringLiteral("ZELPlayer.ini"); }
    QString setting(const QString& key) const
    {
        // Reads a key from the player's section. A missing key yields "<absent>", so comparing it
        // with a folder fails visibly.
        return PrivateProfile::GetString(QStringLiteral("VEXORAPLAYER"), key, QStringLiteral("<absent>"),
                                         settingsPath());
    }
    // Empty when made, else why not.
    static QString makeRecording(const QString& out, int seconds)
    {
        // Asks TestSupport::MakeRecording for a small 160×120 clip of the given length.
        // QFile::encodeName turns the path into local 8-bit form for the std::string call.
        return QString::fromStdString(TestSupport::MakeRecording(
            QFile::encodeName(out).toStdString(), {"--seconds", std::to_string(seconds), "--width", "160", "--height", "120"}));
    }
    std::unique_ptr<CPlayerDlg> makeWindow(const QString& listed)
    {
        // The settings are written before the CPlayerDlg is built. With an empty listed,
        // LastLoadPath stays unwritten, and because init removed the file, the window starts with
        // no remembered folder.
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                    settingsPath());
        if (!listed.isEmpty())
            PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("LastLoadPath"), listed,
                                        settingsPath());
        // The argument is built from the same program folder that holds the settings file and the
        // help documents.
        auto window = std::make_unique<CPlayerDlg>(m_programDir + QStringLiteral("kestrelview"));
        window->show();
        window->activateWindow();
        // Key clicks sent to the window depend on it being active. A timeout only warns, so the
        // case's own checks report what went wrong.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        // Returned as unique_ptr, so each case's window is destroyed when the case ends.
        return window;
    }
    QString rowName(CPlayerDlg* window, int row) const
    {
        // Text of the file-name column; the tests build a full path as folder plus this name.
        return window->RecordPanel()->cell(row, RecordRowStore::kFileNameColumn);
    }
    QTreeWidget* list(CPlayerDlg* window) const
    {
        // Looks the list up by its control id inside the record panel, not by object name.
        return FindControl<QTreeWidget>(window->RecordPanel(), CRecord::kRecordList);
    }
    // Plays the list's first row and waits for the start tick's seek and run.
    bool playFirstRow(CPlayerDlg* window)
    {
        // The open button plays the selected row, which is row 0 right after a folder is listed.
        // qWaitFor polls until the display timer runs and a running lead exists, and returns false
        // after kWaitMs.
        FindControl<QAbstractButton>(window->RecordPanel(), CRecord::kOpenButton)->click();
        return QTest::qWaitFor([&] { return window->IsDisplayTimerActive() && SessionProbe::Lead(window->Session())
                                            && SessionProbe::Lead(window->Session())->IsRunning(); }, kWaitMs);
    }
    static double position(CPlayerDlg* window)
    {
        // Stays -1 when there is no lead, so near() fails against every target the tests use (|−1
        // − 0| = 1 > 0.35).
        double seconds = -1.0;
        if (SessionProbe::Lead(window->Session()))
            SessionProbe::Lead(window->Session())->GetCurrentPosition(seconds);
        return seconds;
    }
    // Tolerance of 0.35 s: a 3 s skip passes anywhere from 2.65 to 3.35.
    static bool near(double a, double b) { return std::abs(a - b) < 0.35; }
    static void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
    }
    static int volume(CPlayerDlg* window) { return FindControl<CBitmapSlider>(window, kVolumeSlider)->GetPos(); }
    // Pixels of the volume slider in the lit bars' cyan.
    static int litVolumeBars(CPlayerDlg* window)
    {
        // Grabs the slider as it is drawn and counts pixels with saturation and value above 120
        // and a hue from 180 to 210. The mute check expects 0, and the same count again after
        // unmuting.
        const QImage look = FindControl<CBitmapSlider>(window, kVolumeSlider)->grab().toImage();
        int lit = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) {
                const QColor c = look.pixelColor(x, y);
                lit += c.hsvSaturation() > 120 && c.value() > 120 && c.hsvHue() >= 180 && c.hsvHue() <= 210;
            }
        return lit;
    }
    static void sendDrop(CPlayerDlg* window, const QStringList& paths, bool* entered = nullptr)
    {
        // Wraps each path as a file URL, then sends an enter and a drop at (300,250) directly. The
        // drop is sent even if the enter was refused.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at(300, 250);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        if (entered)
            *entered = enter.isAccepted();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        // Runs whatever the drop queued before the caller starts checking.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the runtime directory inside the temporary root; it is created by the loop that
        // follows.
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        for (const char* folder : {"runtime", "program", "card", "other"})
            QDir().mkpath(m_dir.filePath(QLatin1String(folder)));
        m_programDir = m_dir.filePath(QStringLiteral("program")) + u'/';
        m_card = m_dir.filePath(QStringLiteral("card")) + u'/';
        m_other = m_dir.filePath(QStringLiteral("other")) + u'/';
        // Copies the two page files from KESTREL_PAGE_DIR into the program folder. The copy
        // results are not checked.
        for (const char* page : {"map.txt", "Google-earth.html"})
            QFile::copy(QStringLiteral(KESTREL_PAGE_DIR "/") + QLatin1String(page), m_programDir + QLatin1String(page));
        // Every question is counted and answered No, so the exit question never closes the window
        // during a case.
        UiSeam::questionHook = [this](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) {
            ++m_questions;
            return QMessageBox::No;
        };
        UiSeam::warnHook = [this](QWidget*, const QString&, const QString& text) { m_warnings << text; };
        // Records each open request, with its directory and multiple flag, and returns
        // m_openAnswer.
        UiSeam::openHook = [this](QWidget*, const OpenFileRequest& request) {
            m_openRequests << request;
            return m_openAnswer;
        };
        // The save dialog answers with an empty name and printing returns false; only the number
        // of calls is checked.
        UiSeam::saveHook = [this](QWidget*, const SaveFileRequest&) {
            ++m_saves;
            return QString();
        };
        UiSeam::printHook = [this](QWidget*, QPrinter*) {
            ++m_prints;
            return false;
        };
        // 40 s, so 30 s skips fit inside; the others are short.
        m_notMade = makeRecording(m_card + QStringLiteral("REC0001.asf"), 40);
        if (m_notMade.isEmpty())
            m_notMade = makeRecording(m_card + QStringLiteral("REC0002.asf"), 2);
        if (m_notMade.isEmpty())
            m_notMade = makeRecording(m_other + QStringLiteral("REC0007.asf"), 2);
        if (m_notMade.isEmpty()
            && !QFile::copy(m_other + QStringLiteral("REC0007.asf"),
                            m_other + QStringLiteral("2026_12_11_083015_front_camera_parking_event.asf")))
            m_notMade = QStringLiteral("could not copy a recording under a camera's long name");
    }

    // Restores the UiSeam hooks, whose lambdas capture this, before the test object goes away.
    void cleanupTestCase() { UiSeam::ResetHooks(); }

    void init()
    {
        // Every case needs the recordings, so none runs without them.
        if (!m_notMade.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_notMade);
        QFile::remove(settingsPath());
        // The settings file is removed before the program-wide reset, then every hook counter and
        // the open answer go back to empty.
        AppMediaFixture::ResetProgramState();
        m_questions = 0;
        m_warnings.clear();
        m_openRequests.clear();
        m_openAnswer.clear();
        m_saves = 0;
        m_prints = 0;
    }

    void playingKeysReachTheirCommands()
    {
        auto window = makeWindow(m_card);
        // Two rows, because card holds REC0001 and REC0002.
        QCOMPARE(RecordCount, 2);
        QVERIFY(playFirstRow(window.get()));
        CPlayerDlg* w = window.get();

        // Space toggles the lead between paused and running, and the pause or play button shows
        // pushed to match.
        press(w, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session())
                && !SessionProbe::Lead(w->Session())->IsRunning(), kWaitMs);
        QVERIFY(FindControl<CBitmapButton>(w, kPause)->PushedState());
        press(w, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session())
                && SessionProbe::Lead(w->Session())->IsRunning(), kWaitMs);
        QVERIFY(FindControl<CBitmapButton>(w, kPlay)->PushedState());

        // The seeks: each lands exactly and pauses, as the buttons' do.
        press(w, Qt::Key_Home);
        // Home goes to 0 and pauses. The trace after it is Right +3 → 3, Shift+Right +30 → 33,
        // Left −3 → 30, Shift+Left −30 → 0, Shift+Right → 30, all inside the 40 s recording.
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 0.0), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session())
                && !SessionProbe::Lead(w->Session())->IsRunning(), kWaitMs);
        press(w, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 3.0), kWaitMs);
        press(w, Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 33.0), kWaitMs);
        press(w, Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 30.0), kWaitMs);
        press(w, Qt::Key_Left, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 0.0), kWaitMs);
        press(w, Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 30.0), kWaitMs);
        // Period and comma move by a small step: more than 0.01 s and less than 0.2 s each way,
        // without a fixed size.
        const double before = position(w);
        press(w, Qt::Key_Period);
        QTRY_VERIFY_WITH_TIMEOUT(position(w) > before + 0.01, kWaitMs);
        QVERIFY(position(w) < before + 0.2);
        const double stepped = position(w);
        press(w, Qt::Key_Comma);
        QTRY_VERIFY_WITH_TIMEOUT(position(w) < stepped - 0.01, kWaitMs);
        QVERIFY(position(w) > stepped - 0.2);

        // Sound: mute, and the volume by arrows, + and − (each a twentieth).
        // M says what it did, crosses the speaker out and unlights the volume.
        QVERIFY(!w->IsMuted());
        // The crossed-out speaker is found by object name and must be hidden before mute.
        auto* speakerOff = w->findChild<QLabel*>(QStringLiteral("speakerOff"));
        QVERIFY(speakerOff);
        QVERIFY(!speakerOff->isVisible());
        const int lit = litVolumeBars(w);
        QVERIFY(lit > 0);
        press(w, Qt::Key_M);
        QVERIFY(w->IsMuted());
        QCOMPARE(w->Note()->NoteText(), QStringLiteral("Sound off"));
        QVERIFY(speakerOff->isVisible());
        QCOMPARE(litVolumeBars(w), 0);
        press(w, Qt::Key_M);
        QVERIFY(!w->IsMuted());
        QCOMPARE(w->Note()->NoteText(), QStringLiteral("Sound on"));
        QVERIFY(!speakerOff->isVisible());
        QCOMPARE(litVolumeBars(w), lit);
        // Up and Plus add VolumeStep, Down and Minus take it away: start + 2·step − 3·step = start
        // − step.
        const int start = volume(w);
        const int step = w->VolumeStep();
        press(w, Qt::Key_Up);
        QCOMPARE(volume(w), start + step);
        press(w, Qt::Key_Plus);
        QCOMPARE(volume(w), start + 2 * step);
        press(w, Qt::Key_Down);
        press(w, Qt::Key_Minus);
        press(w, Qt::Key_Minus);
        QCOMPARE(volume(w), start - step);
        // Muting and then raising the volume ends mute, with the "Sound on" note and the speaker
        // shown again.
        press(w, Qt::Key_M);
        press(w, Qt::Key_Up);
        QVERIFY2(!w->IsMuted(), "turning the volume up leaves mute");
        QCOMPARE(w->Note()->NoteText(), QStringLiteral("Sound on"));
        QVERIFY(!speakerOff->isVisible());

        // Full screen and back: F on the window, then F on the picture.
        press(w, Qt::Key_F);
        // FullScreenActive is a program-wide flag. The surface becomes its own top-level window,
        // and F pressed there leaves full screen.
        QVERIFY(FullScreenActive);
        QWidget* surface = SessionProbe::Lead(w->Session())->SurfaceWidget();
        QVERIFY(surface && surface->isWindow());
        press(surface, Qt::Key_F);
        QVERIFY(!FullScreenActive);

        // The files and the frame: every dialog starts in the card's folder.
        activate(w);
        // Ctrl+O asks for several files and Ctrl+L for one. Every request opens in m_card because
        // that is the remembered folder.
        press(w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_openRequests.size(), 1);
        QVERIFY(m_openRequests[0].multiple);
        QCOMPARE(m_openRequests[0].directory, m_card);
        activate(w);
        press(w, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(m_openRequests.size(), 2);
        QVERIFY(!m_openRequests[1].multiple);
        QCOMPARE(m_openRequests[1].directory, m_card);
        activate(w);
        // The configuration command is run directly, not by key, and also opens in the card's
        // folder.
        w->OnCommand(kConfiguration);
        QCOMPARE(m_openRequests.size(), 3);
        QCOMPARE(m_openRequests[2].directory, m_card);
        activate(w);
        press(w, Qt::Key_S, Qt::ControlModifier);
        // Polled, because the save request may come after the key event returns.
        QTRY_COMPARE_WITH_TIMEOUT(m_saves, 1, kWaitMs);
        activate(w);
        press(w, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_prints, 1);
        activate(w);

        // The next and previous recordings of the list play.
        press(w, Qt::Key_N);
        QTRY_COMPARE_WITH_TIMEOUT(w->CurrentVideoPath(), m_card + rowName(w, 1), kWaitMs);
        press(w, Qt::Key_P);
        QTRY_COMPARE_WITH_TIMEOUT(w->CurrentVideoPath(), m_card + rowName(w, 0), kWaitMs);

        // The exit question, asked and answered No.
        press(w, Qt::Key_Q, Qt::ControlModifier);
        // Only one question is asked, and because it is answered No the window stays visible.
        QTRY_COMPARE_WITH_TIMEOUT(m_questions, 1, kWaitMs);
        QVERIFY(w->isVisible());
    }

    void keyOverlayOpensAndClosesWithoutTheExitQuestion()
    {
        auto window = makeWindow(m_card);
        KeyOverlay* overlay = window->KeysOverlay();
        QVERIFY(!overlay->isVisible());
        press(window.get(), Qt::Key_F1);
        QVERIFY(overlay->isVisible());
        // The overlay covers the window's whole client rectangle.
        QCOMPARE(overlay->geometry(), window->rect());
        // Every line of the key table is on it, the volume keys on one line.
        QCOMPARE(overlay->Lines().size() >= int(PlayerKeyHelpLines().size()), true);
        QCOMPARE(overlay->Lines().constFirst().first, QStringLiteral("Space"));
        bool volumeLine = false;
        for (const auto& line : overlay->Lines())
            volumeLine = volumeLine || line.first == QStringLiteral(u"\u2191 / \u2193 / + / \u2212");
        QVERIFY(volumeLine);
        // Shift+? on the overlay closes it and ? on the window opens it again. Escape closes it
        // without counting a question.
        press(overlay, Qt::Key_Question, Qt::ShiftModifier);
        QVERIFY(!overlay->isVisible());
        press(window.get(), Qt::Key_Question);
        QVERIFY(overlay->isVisible());
        press(overlay, Qt::Key_Escape);
        QVERIFY(!overlay->isVisible());
        QCOMPARE(m_questions, 0);
        press(window.get(), Qt::Key_F1);
        QVERIFY(overlay->isVisible());
        // A click anywhere on the overlay also closes it.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!overlay->isVisible());
        // Escape once it is gone asks, as it always did.
        press(window.get(), Qt::Key_Escape);
        // With the overlay closed, Escape goes to the window and asks the exit question.
        QCOMPARE(m_questions, 1);
    }

    void noKeyWhileAModalDialogIsOpen()
    {
        auto window = makeWindow(m_card);
        CPlayerDlg* w = window.get();
        const int start = volume(w);
        bool tried = false;
        // A zero-delay timer fires inside dialog.exec's event loop. Only when some other modal
        // widget is active does it send the keys, check that RunKeyCommand refuses, and close the
        // modal. If the timer fires first, tried stays false and the case fails.
        QTimer::singleShot(0, w, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != w) {
                for (Qt::Key key : {Qt::Key_M, Qt::Key_Up, Qt::Key_F1, Qt::Key_F, Qt::Key_Space, Qt::Key_N})
                    press(w, key);
                press(w, Qt::Key_Q, Qt::ControlModifier);
                tried = !w->RunKeyCommand(kToggleMute);
                modal->close();
            }
        });
        QDialog dialog(w);
        dialog.setWindowTitle(QStringLiteral("a dialog"));
        dialog.exec();
        QVERIFY(tried);
        QCoreApplication::processEvents();
        // None of the keys took effect: not mute, volume, overlay, full screen, play or next
        // (there is still no lead), nor the exit question.
        QVERIFY(!w->IsMuted());
        QCOMPARE(volume(w), start);
        QVERIFY(!w->KeysOverlay()->isVisible());
        QVERIFY(!FullScreenActive);
        QVERIFY(!SessionProbe::Lead(w->Session()));
        QCOMPARE(m_questions, 0);
    }

    void listKeepsUpAndDownAndReturnOpensTheSelectedRow()
    {
        auto window = makeWindow(m_card);
        CPlayerDlg* w = window.get();
        QTreeWidget* rows = list(w);
        rows->setFocus();
        // The list must own focus so the keys go to it before the window.
        QVERIFY(rows->hasFocus());
        QCOMPARE(CurrentRecordIndex, 0);
        const int start = volume(w);
        // Down and Up move the list's current row and leave the volume alone.
        press(rows, Qt::Key_Down);
        QCOMPARE(CurrentRecordIndex, 1);
        press(rows, Qt::Key_Up);
        QCOMPARE(CurrentRecordIndex, 0);
        QCOMPARE(volume(w), start);
        // Keys the list has no use for still work there.
        press(rows, Qt::Key_M);
        QVERIFY(w->IsMuted());
        press(rows, Qt::Key_Down);
        QCOMPARE(CurrentRecordIndex, 1);
        // Return plays the selected row. It does not open the file dialog and does not trigger the
        // window's own Return.
        press(rows, Qt::Key_Return);
        QVERIFY(SessionProbe::Lead(w->Session()));
        QCOMPARE(w->CurrentVideoPath(), m_card + rowName(w, 1));
        QCOMPARE(m_openRequests.size(), 0);  // not LOAD
        QCOMPARE(m_questions, 0);            // nor the window's Return
    }

    void positionSliderKeepsItsKeysAndTheWheelSeeks()
    {
        auto window = makeWindow(m_card);
        CPlayerDlg* w = window.get();
        QVERIFY(playFirstRow(w));
        auto* slider = FindControl<CBitmapSlider>(w, kPositionSlider);
        slider->setFocus();
        QVERIFY(slider->hasFocus());
        const int at = slider->GetPos();
        press(slider, Qt::Key_Right);
        // The focused slider steps itself by under 10 and the lead keeps running; a skip command
        // would have paused it.
        QVERIFY2(slider->GetPos() > at && slider->GetPos() < at + 10, "the slider steps by itself");
        QVERIFY2(SessionProbe::Lead(w->Session())->IsRunning(), "no skip, which would pause");
        // A key the slider has no use for is the window's.
        press(slider, Qt::Key_M);
        QVERIFY(w->IsMuted());

        // The wheel: a notch forward over the video is a 3 s skip.
        press(w, Qt::Key_Home);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 0.0), kWaitMs);
        QWidget* video = FindControl(w, kVideoArea);
        const QPoint inside(100, 100);
        // An angle delta of 120 is one notch; forward over the video area moves 3 s, 0 → 3.
        QWheelEvent forward(QPointF(inside), QPointF(video->mapToGlobal(inside)), QPoint(), QPoint(0, 120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(video, &forward);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 3.0), kWaitMs);
        // Half notches add up, as a touchpad sends them.
        QWheelEvent half(QPointF(10, 10), QPointF(slider->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 60),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &half);
        QApplication::sendEvent(slider, &half);
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 6.0), kWaitMs);
        auto* volumeSlider = FindControl<CBitmapSlider>(w, kVolumeSlider);
        const int start = volume(w);
        // A delta of −240 is two notches down on the volume slider, so the volume drops by
        // 2·VolumeStep. The position check afterwards shows no seek happened.
        QWheelEvent down(QPointF(10, 5), QPointF(volumeSlider->mapToGlobal(QPoint(10, 5))), QPoint(), QPoint(0, -240),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(volumeSlider, &down);
        QCOMPARE(volume(w), start - 2 * w->VolumeStep());
        QTRY_VERIFY_WITH_TIMEOUT(near(position(w), 6.0), kWaitMs);
    }

    void dropsOpenFoldersAndRecordings()
    {
        // Starts without a remembered folder, so the drop alone sets what is listed.
        auto window = makeWindow(QString());
        CPlayerDlg* w = window.get();
        bool entered = false;
        // The folder path has no trailing '/', yet RecordFolder and LastLoadPath come out as
        // m_other with one. A dropped folder is listed but nothing plays.
        sendDrop(w, {m_dir.filePath(QStringLiteral("other"))}, &entered);
        QVERIFY(entered);
        QTRY_COMPARE_WITH_TIMEOUT(RecordFolder, m_other, kWaitMs);
        QCOMPARE(RecordCount, 2);
        QCOMPARE(setting(QStringLiteral("LastLoadPath")), m_other);
        QVERIFY(!SessionProbe::Lead(w->Session()));

        // One recording: its folder, its row selected, playing.
        sendDrop(w, {m_card + QStringLiteral("REC0002.asf")});
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session()) != nullptr, kWaitMs);
        QCOMPARE(RecordFolder, m_card);
        QCOMPARE(RecordCount, 2);
        QCOMPARE(w->CurrentVideoPath(), m_card + QStringLiteral("REC0002.asf"));
        QCOMPARE(list(w)->currentIndex().row(), 1);
        QCOMPARE(setting(QStringLiteral("LastLoadPath")), m_card);

        // Several: listed as the open-file command lists them.
        sendDrop(w, {m_other + QStringLiteral("REC0007.asf"), m_card + QStringLiteral("REC0001.asf")});
        QTRY_COMPARE_WITH_TIMEOUT(RecordCount, 2, kWaitMs);
        QCOMPARE(rowName(w, 0), QStringLiteral("REC0007.asf"));
        QCOMPARE(w->CurrentVideoPath(), m_card + QStringLiteral("REC0001.asf"));
        QVERIFY(m_warnings.isEmpty());

        // Text that is no file is refused at the door.
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        // Data carrying only text is refused at the enter, before any drop.
        QVERIFY(!enter.isAccepted());
    }

    void aDroppedFolderListsEveryKindOfRecordingAsLoadDoes()
    {
        const QString mixed = m_dir.filePath(QStringLiteral("mixed")) + u'/';
        QVERIFY(QDir().mkpath(mixed));
        QVERIFY(QFile::copy(m_card + QStringLiteral("REC0001.asf"), mixed + QStringLiteral("A.asf")));
        QVERIFY(QFile::copy(m_card + QStringLiteral("REC0002.asf"), mixed + QStringLiteral("B.mp4")));
        auto window = makeWindow(QString());
        CPlayerDlg* w = window.get();
        // .asf and .mp4 are both listed from the same folder, B.mp4 as the second row.
        w->OpenPaths({mixed});
        QCOMPARE(RecordFolder, mixed);
        QCOMPARE(RecordCount, 2);
        QCOMPARE(rowName(w, 1), QStringLiteral("B.mp4"));
    }

    void aNamedOrDroppedPathListsWhatLoadListsAndLeavesNoOldPreview()
    {
        const QString mixed = m_dir.filePath(QStringLiteral("mixed2")) + u'/';
        const QString empty = m_dir.filePath(QStringLiteral("no recordings")) + u'/';
        QVERIFY(QDir().mkpath(mixed));
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(QFile::copy(m_card + QStringLiteral("REC0001.asf"), mixed + QStringLiteral("A.asf")));
        QVERIFY(QFile::copy(m_card + QStringLiteral("REC0002.asf"), mixed + QStringLiteral("B.mp4")));
        QVERIFY(QFile::copy(m_card + QStringLiteral("REC0002.asf"), mixed + QStringLiteral("C.mkv")));
        auto window = makeWindow(m_other);
        CPlayerDlg* w = window.get();
        CRecord* panel = w->RecordPanel();
        // Waits for the preview of the remembered folder's first row before anything else is
        // opened.
        QTRY_VERIFY_WITH_TIMEOUT(panel->HasPreview(), 10000);

        // One recording of any kind: its folder listed as LOAD lists it, its row played.
        w->OpenPaths({mixed + QStringLiteral("B.mp4")});
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(w->Session()) != nullptr, 10000);
        QCOMPARE(RecordFolder, mixed);
        QCOMPARE(RecordCount, 3);
        QCOMPARE(list(w)->currentIndex().row(), 1);
        QCOMPARE(w->CurrentVideoPath(), mixed + QStringLiteral("B.mp4"));
        // Playback is stopped and the panel shown before the next folder opens.
        w->OnCommand(kStop);

        // Another card: its first row is previewed, not the last card's.
        w->ShowRecordPanel();
        w->OpenPaths({m_other});
        QCOMPARE(RecordFolder, m_other);
        // The preview follows the new folder's first row rather than the last folder's selection.
        QTRY_COMPARE_WITH_TIMEOUT(panel->SelectedRecordPath(), m_other + rowName(w, 0), 10000);
        QVERIFY(panel->HasPreview());

        // A folder without recordings: an empty list, no preview of another
        // card, and a word why.
        m_warnings.clear();
        w->OpenPaths({empty});
        QCOMPARE(RecordFolder, empty);
        QCOMPARE(RecordCount, 0);
        // An empty folder clears the old preview and gives exactly one warning naming both the
        // reason and the folder.
        QVERIFY(!panel->HasPreview());
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings[0].contains(QStringLiteral("No recordings in this folder"))
                     && m_warnings[0].contains(empty),
                 qPrintable(m_warnings[0]));
        m_warnings.clear();
    }

    void commandLinePathsOpenAndMissingOnesAreNamedOnce()
    {
        auto window = makeWindow(m_other);
        CPlayerDlg* w = window.get();
        // A missing recording and a text file give a single warning, which names REC0404.asf.
        w->OpenPaths({m_card + QStringLiteral("REC0404.asf"), m_card + QStringLiteral("notes.txt")});
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY(m_warnings[0].contains(QStringLiteral("REC0404.asf")));
        // The program starts as usual: the remembered folder stays listed.
        QCOMPARE(RecordFolder, m_other);
        QCOMPARE(RecordCount, 2);
        QVERIFY(!SessionProbe::Lead(w->Session()));

        m_warnings.clear();
        // An existing recording lists its folder, selects row 0 and plays, with no warning.
        w->OpenPaths({m_card + QStringLiteral("REC0001.asf")});
        QVERIFY(SessionProbe::Lead(w->Session()));
        QCOMPARE(RecordFolder, m_card);
        QCOMPARE(list(w)->currentIndex().row(), 0);
        QCOMPARE(w->CurrentVideoPath(), m_card + QStringLiteral("REC0001.asf"));
        QVERIFY(m_warnings.isEmpty());
    }

    void cutNamesShowWholeAsTooltip()
    {
        auto window = makeWindow(m_other);
        CPlayerDlg* w = window.get();
        QTreeWidget* rows = list(w);
        int longRow = -1;
        int shortRow = -1;
        for (int row = 0; row < RecordCount; ++row)
            (rowName(w, row).size() > 20 ? longRow : shortRow) = row;
        QVERIFY(longRow >= 0 && shortRow >= 0);
        const auto pointOf = [&](int row) {
            return rows->visualRect(rows->model()->index(row, RecordRowStore::kFileNameColumn)).center();
        };
        // CutNameAt gives the whole name for a long row and an empty string for a short one.
        QCOMPARE(w->RecordPanel()->CutNameAt(pointOf(longRow)), rowName(w, longRow));
        QCOMPARE(w->RecordPanel()->CutNameAt(pointOf(shortRow)), QString());
        // On the number cell too, the row's cut name shows.
        const QPoint numberCell = rows->visualRect(rows->model()->index(longRow, 0)).center();
        // The number column (0) of the long row also reports the row's name.
        QCOMPARE(w->RecordPanel()->CutNameAt(numberCell), rowName(w, longRow));

        // A tooltip event sent to the viewport at the long row shows the whole name; it is hidden
        // again so later cases start clean.
        QHelpEvent help(QEvent::ToolTip, pointOf(longRow), rows->viewport()->mapToGlobal(pointOf(longRow)));
        QApplication::sendEvent(rows->viewport(), &help);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kWaitMs);
        QCOMPARE(QToolTip::text(), rowName(w, longRow));
        QToolTip::hideText();
    }

    void helpOpensTheShippedDocumentUnlessHelpFileNamesOne()
    {
        UrlCatcher catcher;
        // File URLs that would open on the desktop go to catcher.open instead, until the handler
        // is unset at the end.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // No help document at first, so the first press has nothing to open.
        QFile::remove(m_programDir + QStringLiteral("help.html"));
        auto window = makeWindow(QString());
        const auto helpButton = [&] {
            // The about box follows the document; it is closed as it shows.
            QTimer::singleShot(0, window.get(), [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
            window->OnCommand(kHelp);
        };
        helpButton();
        QVERIFY2(catcher.urls.isEmpty(), "no document to open");
        // Even an empty help.html in the program folder is opened as a file URL.
        QFile shipped(m_programDir + QStringLiteral("help.html"));
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        shipped.close();
        helpButton();
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0], QUrl::fromLocalFile(m_programDir + QStringLiteral("help.html")));
        QFile own(m_programDir + QStringLiteral("manual.pdf"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        // HelpFile names a document in the program folder, and that document is opened instead of
        // help.html.
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("HelpFile"),
                                    QStringLiteral("manual.pdf"), settingsPath());
        helpButton();
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[1], QUrl::fromLocalFile(m_programDir + QStringLiteral("manual.pdf")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void tooltipsHaveTheDarkLook()
    {
        // Dark tooltips: a base lightness under 60 and text lightness over 180.
        ApplyDarkLook(*qApp);
        QVERIFY(QToolTip::palette().color(QPalette::ToolTipBase).lightness() < 60);
        QVERIFY(QToolTip::palette().color(QPalette::ToolTipText).lightness() > 180);
    }

private:
    static void activate(QWidget* window)
    {
        window->activateWindow();
        // The result is ignored on purpose; a shortcut sent to an inactive window fails its own
        // check.
        static_cast<void>(QTest::qWaitForWindowActive(window));
    }
};

// QTEST_MAIN builds the application object and runs every case. The moc include is needed because
// both Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(PlayerKeysTest)
#include "tst_playerkeys.moc"
