// The main window as a user meets it: first start, the exit question, full
// screen, units, languages, and a generated recording played end to end.
#include "appmediafixture.h"
#include "appstate.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "sessionprobe.h"
#include "telemetrypanel.h"
#include "creadout.h"
#include "crecord.h"
#include "cwebbrowser2.h"
#include "filenamecodec.h"
#include "telemetrystrip.h"
#include "playerids.h"
#include "playersettings.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "skiporfail.h"
#include "telemetrytrack.h"
#include "testrecording.h"
#include "uiseam.h"
#include "uitexttable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <memory>
#include <utility>

#include <cstdio>

using namespace PlayerId;

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    // Parenting the counter to the widget ties its lifetime to that widget, so tests that create
    // one never delete it themselves.
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    // Tests may read this and set it back to zero between two checks, so each check counts only
    // the paints that came after the reset.
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints; the filter only counts.
        return false;
    }
};

// Drives the real main window through its commands, keys and emitted signals, with every message
// box replaced by the hooks set in initTestCase, so no test stops on a modal question. Each test
// slot makes its own window in a temporary tree that holds a program folder, a card folder and a
// runtime folder. init removes the settings file and resets program-wide state, so each window
// starts as a first start would. Recordings come from TestSupport::MakeRecording or from ffmpeg,
// and a test skips or fails with the reason when one cannot be made.
class PlayerDlgTest : public QObject {
    Q_OBJECT

private:
    // What a state change may take on a loaded machine (ctest -j, browsers beside).
    static constexpr int kWaitMs = 20000;

    // Holds the runtime, program and card folders set up in initTestCase; all of it is removed
    // with the object, except files Qt cannot name (see RemoveByBytes).
    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_recording;
    // Set by every makeRecordingIn call: empty when the recording was made, otherwise the reason,
    // which callers hand to KESTREL_QSKIP_OR_FAIL.
    QString m_notMade;  // why the last recording could not be made
    // Raised by questionHook each time the window asks before closing; init sets it back to zero.
    int m_questions = 0;
    // What questionHook answers; init sets it back to No, so a close question keeps the window
    // unless a test asks for Yes.
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    // The text of every warning the window raises through warnHook, in order; a test with no
    // warnings expects this to stay empty.
    QStringList m_warnings;

    // init deletes this file before every test, so each window reads no earlier choices and writes
    // its defaults again.
    QString settingsPath() const { return m_programDir + QStringLiteral("ZELPlayer.ini"); }
    // The window gets a program path inside the program folder, which is where the copied pages
    // and the test's cleanup script are put.
    std::unique_ptr<CPlayerDlg> makeWindow()
    {
        // Program-wide state starts as a program start leaves it, whatever the
        // test before left behind.
        LastSliderPosition = 0;
        auto window = std::make_unique<CPlayerDlg>(m_programDir + QStringLiteral("kestrelview"));
        window->show();
        return window;
    }
    QString settingText(const QString& key) const
    {
        // The "<absent>" default lets a check tell a missing key apart from one that holds an
        // empty value.
        return PrivateProfile::GetString(QStringLiteral("VEXORAPLAYER"), key, QStringLiteral("<absent>"), settingsPath());
    }
    QString makeRecording(const QString& name, int seconds)
    {
        return makeRecordingIn(QStringLiteral("card/"), name, seconds);
    }
    QString makeRecordingIn(const QString& folder, const QString& name, int seconds)
    {
        QDir().mkpath(m_dir.filePath(folder));
        const QString out = m_dir.filePath(folder + name);
        // An empty message means the file was made; any other text makes makeRecordingIn return an
        // empty path and keep the message in m_notMade.
        m_notMade = QString::fromStdString(TestSupport::MakeRecording(
            QFile::encodeName(out).toStdString(), {"--seconds", std::to_string(seconds), "--width", "320", "--height", "240"}));
        return m_notMade.isEmpty() ? out : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before any window or QApplication work that reads it; the folder it names is created
        // on the next line.
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("program")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("card")));
        m_programDir = m_dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        // These pages are copied next to the program path every window is given; the language test
        // reads the map page the window writes afterwards.
        for (const char* page : {"map.txt", "Google-earth.html"}) {
            QFile::copy(QStringLiteral(KESTREL_PAGE_DIR "/") + QLatin1String(page),
                        m_programDir + QLatin1String(page));
        }
        // Replaces the exit question: no dialog is shown, the call is counted and the answer
        // chosen by the test is returned.
        UiSeam::questionHook = [this](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) {
            ++m_questions;
            return m_answer;
        };
        // Warnings are only collected, never shown, so a test can check their text or check that
        // there were none.
        UiSeam::warnHook = [this](QWidget*, const QString&, const QString& text) { m_warnings << text; };
    }

    // Puts the default message boxes back once all slots have run, so the hooks do not outlive
    // this test object.
    void cleanupTestCase() { UiSeam::ResetHooks(); }

    void init()
    {
        // With the settings file gone, every window starts as a first start
        // (firstStartWritesGermanAndMph depends on this).
        QFile::remove(settingsPath());
        m_questions = 0;
        m_answer = QMessageBox::No;
        m_warnings.clear();
        AppMediaFixture::ResetProgramState();
    }

    // A first start, with no settings file, chooses language 3 and mph and writes the language at
    // once; the tooltips then show German text.
    void firstStartWritesGermanAndMph()
    {
        auto window = makeWindow();
        QCOMPARE(CurrentLanguage, 3);
        QCOMPARE(settingText(QStringLiteral("DefaultLang")), QStringLiteral("3"));
        QVERIFY(FindControl<QRadioButton>(window.get(), kUnitMph)->isChecked());
        QCOMPARE(FindControl(window.get(), kPlay)->toolTip(), QStringLiteral("Wiedergabe"));
        QCOMPARE(FindControl(window.get(), kLanguage)->toolTip(), QStringLiteral("Sprache ändern"));
        QVERIFY(m_warnings.isEmpty());
    }

    void windowKeepsItsFixedPlaces()
    {
        auto window = makeWindow();
        // Fixed sizes and places, in pixels, of the window and its controls, compared exactly.
        QCOMPARE(window->size(), QSize(1024, 724));
        QCOMPARE(window->windowTitle(), QStringLiteral("Dashtrail"));
        QCOMPARE(FindControl(window.get(), kPlay)->size(), QSize(34, 28));
        QCOMPARE(FindControl(window.get(), kToEnd)->pos(), QPoint(128 + 35 * 8, 649));
        QCOMPARE(FindControl(window.get(), kRecordTab)->size(), QSize(147, 26));
        QCOMPARE(FindControl(window.get(), kPositionSlider)->size(), QSize(597, 37));
        QCOMPARE(FindControl(window.get(), kVolumeSlider)->size(), QSize(157, 18));
        // Before anything plays, the position slider is hidden and the information tab is
        // disabled.
        QVERIFY(!FindControl(window.get(), kPositionSlider)->isVisible());
        QVERIFY(!FindControl(window.get(), kInformationTab)->isEnabled());
        QCOMPARE(FindControl<CBitmapSlider>(window.get(), kVolumeSlider)->GetPos(), 500);
    }

    void answeringNoKeepsTheWindowAndYesEndsIt()
    {
        auto window = makeWindow();
        // The default answer No keeps the window; the second Cancel, answered Yes, hides it and
        // ends the dialog as Rejected.
        window->OnCommand(kCancel);
        QCOMPARE(m_questions, 1);
        QVERIFY(window->isVisible());
        m_answer = QMessageBox::Yes;
        window->OnCommand(kCancel);
        QCOMPARE(m_questions, 2);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
    }

    void enterAndEscapeBothAskBeforeClosing()
    {
        auto window = makeWindow();
        // Return does not press a default button: it reaches the same exit question as Escape, and
        // the No answer keeps the window.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(m_questions, 1);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(m_questions, 2);
        QVERIFY(window->isVisible());
    }

    void escapeInFullScreenLeavesItFirst()
    {
        auto window = makeWindow();
        // Set directly as full screen would set it; the first Escape only leaves full screen and
        // asks nothing, and the second one asks.
        FullScreenActive = true;
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(m_questions, 0);
        QVERIFY(!FullScreenActive);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(m_questions, 1);
    }

    void unitRadiosWriteOnlyWhenTheUnitChanges()
    {
        auto window = makeWindow();
        window->OnCommand(kUnitKmh);
        QCOMPARE(ShowKMHMode, 1);
        QCOMPARE(settingText(QStringLiteral("ShowKMHMode")), QStringLiteral("1"));
        // The settings file is removed, so if choosing the same unit again wrote anything, the
        // file would exist again.
        QFile::remove(settingsPath());
        window->OnCommand(kUnitKmh);
        QVERIFY(!QFile::exists(settingsPath()));
        window->OnCommand(kUnitMph);
        QCOMPARE(ShowKMHMode, 0);
        QCOMPARE(settingText(QStringLiteral("ShowKMHMode")), QStringLiteral("0"));
    }

    void theListsDriveLinesFollowTheUnit()
    {
        // The drive summaries under the list's rows are written in the unit at each
        // paint: a switch must paint the rows again, as it does the speed box.
        auto window = makeWindow();
        auto* list = window->findChild<CRecord*>()->findChild<QTreeWidget*>();
        QVERIFY(list && list->isVisible());
        QTRY_VERIFY(list->viewport()->isVisible());
        // Paints already queued are handled before the counter is installed, so only paints caused
        // by the unit switch are counted.
        QApplication::processEvents();
        auto* counter = new PaintCounter(list->viewport());
        window->OnCommand(kUnitKmh);
        QTRY_VERIFY_WITH_TIMEOUT(counter->paints > 0, kWaitMs);
        counter->paints = 0;
        window->OnCommand(kUnitMph);
        QTRY_VERIFY_WITH_TIMEOUT(counter->paints > 0, kWaitMs);
    }

    void languageCommandRelabelsEverythingAndRemembersIt()
    {
        auto window = makeWindow();
        // Language 0 gives English tooltips and writes "0"; language 25 is checked against the
        // caption table instead of a literal string.
        window->OnCommand(kFirstLanguageMenuCommand + 0);
        QCOMPARE(CurrentLanguage, 0);
        QCOMPARE(settingText(QStringLiteral("DefaultLang")), QStringLiteral("0"));
        QCOMPARE(FindControl(window.get(), kPlay)->toolTip(), QStringLiteral("Play"));
        QCOMPARE(FindControl(window.get(), kConfiguration)->toolTip(), QStringLiteral("Configuration"));
        QCOMPARE(FindControl(window.get(), kLanguage)->toolTip(), QStringLiteral("Change Language"));
        window->OnCommand(kFirstLanguageMenuCommand + 25);
        QCOMPARE(settingText(QStringLiteral("DefaultLang")), QStringLiteral("25"));
        QCOMPARE(FindControl(window.get(), kLanguage)->toolTip(), QString::fromUtf16(ChangeLanguageCaptions[25]));
        // The map page is made again in the new language.
        QFile page(window->InformationPanel()->mapPagePath());
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The page written again must carry the language attribute that belongs to the newly
        // chosen language.
        QVERIFY(page.readAll().contains("lang=\"el\""));
    }

    // The window's menu names its about item in the language in use, never
    // in the bytes the design stores it as ("\u00B9\u00D8\u00D3\u00DA player(&A)...").
    void theMenusAboutItemReadsInTheLanguageInUse()
    {
        auto window = makeWindow();
        // The single shot is queued before the event is sent; it reads the popup's first action
        // and closes it, and the test expects sendEvent to return only after that close, with text
        // already filled in.
        const auto firstItem = [&] {
            QString text;
            QTimer::singleShot(0, window.get(), [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                text = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), window->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(window.get(), &event);
            return text;
        };
        const struct {
            int language;
            const char16_t* text;
        } cases[] = {{0, u"About\u2026"}, {1, u"\u5173\u4E8E\u2026"}, {3, u"\u00DCber\u2026"}, {19, nullptr}, {25, nullptr}};
        for (const auto& c : cases) {
            window->OnCommand(kFirstLanguageMenuCommand + c.language);
            const QString shown = firstItem();
            // Rejects the text as the design stores it, which the comment above quotes, whatever
            // the language.
            QVERIFY2(!shown.contains(QChar(0x00B9)) && !shown.contains(QStringLiteral("player(")), qPrintable(shown));
            if (c.text)
                QCOMPARE(shown, QString::fromUtf16(c.text));
            else
                QVERIFY2(shown.startsWith(UiTextIn(c.language, kTextAbout).remove(QStringLiteral("...")).trimmed()),
                         qPrintable(shown));
        }
    }

    void noTelemetryOfThisRecordingShowsNothingOfTheOneBefore()
    {
        auto window = makeWindow();
        const QString card = m_dir.filePath(QStringLiteral("logs/"));
        QVERIFY(QDir().mkpath(card));
        // The three logs sit beside the .asf names that drawFor uses; missing.asf gets no log at
        // all, so "missing" covers a log that does not exist.
        const auto writeLog = [&](const char* name, const QByteArray& bytes) {
            QFile file(card + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        QByteArray good;
        for (int i = 0; i < 50; ++i)
            good += "A 2024-05-01 12:00:07.000 GSENSOR=+0.512,-0.734,+0.981 GPS LAT:N 22 30.1234 E 114 5.6789 35.2 OK\r\n";
        writeLog("good.LOG", good);
        // A log of 4096 zero bytes, and after it one of unreadable bytes: neither holds a sample
        // that can be read.
        writeLog("powerloss.LOG", QByteArray(4096, '\0'));
        writeLog("garbage.LOG", QByteArray("\x01\xfe GSENSOR=\x80 ,,, GPS \xff OK\r\n"));
        auto* speed = FindControl<CReadout>(window.get(), kSpeedText);
        QImage surface(600, 95, QImage::Format_RGB32);
        const auto drawFor = [&](const char* record) {
            CurrentRecordName = card + QLatin1String(record);
            // Makes the next draw read the log of the new record again instead of keeping the
            // samples loaded before.
            TelemetryReloadPending = true;
            window->DrawTelemetry(surface);
        };
        const auto litPixels = [&] {
            int lit = 0;
            for (int y = 0; y < surface.height(); ++y)
                for (int x = 0; x < surface.width(); ++x)
                    lit += (surface.pixel(x, y) & 0xffffff) != 0 ? 1 : 0;
            return lit;
        };

        // And it says so, once, in the strip's place (the map too: no position).
        TelemetryPanel* strip = window->TelemetryStrip();
        const int language = CurrentLanguage;
        // The absence text is compared in English below; the language saved here is put back after
        // the German check.
        CurrentLanguage = kLanguageEnglish;
        for (const char* record : {"powerloss.asf", "garbage.asf", "missing.asf"}) {
            // Each bad log follows a good one, so speed, strip pixels and position are all present
            // before the switch and must be cleared by it.
            drawFor("good.asf");
            QVERIFY(!speed->text().isEmpty());
            QVERIFY(litPixels() > 0);
            QVERIFY(strip->AbsenceText().isEmpty());
            QVERIFY(!window->InformationPanel()->ShowsNoPosition());
            drawFor(record);
            QVERIFY2(speed->text().isEmpty(), record);
            QVERIFY2(litPixels() == 0, record);
            QCOMPARE(strip->AbsenceText(), QStringLiteral("No telemetry for this recording"));
            QVERIFY(window->InformationPanel()->ShowsNoPosition());
            // The reload flag is still false here, so this draw shows what a later display tick
            // does with no new log.
            window->DrawTelemetry(surface);  // and on the next tick
            QVERIFY2(speed->text().isEmpty(), record);
            QCOMPARE(strip->ShownAbsence(), TelemetryPanel::Absence::Telemetry);
        }
        // In the language of the moment.
        CurrentLanguage = kLanguageGerman;
        QCOMPARE(strip->AbsenceText(), QStringLiteral("Keine Telemetrie f\u00fcr diese Aufnahme"));
        CurrentLanguage = language;
        // Shown on the strip: its words stand out of the black.
        strip->resize(600, 97);
        const QImage shown = strip->grab().toImage();
        int words = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                words += qGray(shown.pixel(x, y)) > 100;
        QVERIFY(words > 50);
        // CurrentRecordName is program-wide state, so it is cleared to keep later tests from
        // seeing this card.
        CurrentRecordName.clear();
    }

    void playsAGeneratedRecordingEndToEnd()
    {
        const QString recording = makeRecording(QStringLiteral("drive.asf"), 6);
        // Long enough that a loaded machine does not reach the end before the
        // transport checks below.
        if (recording.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_notMade);
        auto window = makeWindow();
        // Stands in for the open dialog by returning the recording as the user's choice; it is
        // cleared right after, so later opens get no answer from it.
        UiSeam::openHook = [&](QWidget*, const OpenFileRequest&) { return QStringList{recording}; };
        window->OnCommand(kOpenFile);
        UiSeam::openHook = nullptr;
        QCOMPARE(window->CurrentVideoPath(), recording);
        QCOMPARE(RecordCount, 1);

        window->OnCommand(kPlay);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        auto* slider = FindControl<CBitmapSlider>(window.get(), kPositionSlider);
        auto* time = FindControl<CReadout>(window.get(), kTimeText);
        QVERIFY(slider->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(slider->GetPos() > 0, kWaitMs);
        // The part after the slash is the total length of the 6 s recording.
        QVERIFY(time->text().endsWith(QStringLiteral("/00:00:06")));

        window->OnCommand(kToStart);
        // A jump to the start leaves the recording paused, which shows as the Pause button
        // pressed.
        QVERIFY(FindControl<CBitmapButton>(window.get(), kPause)->PushedState());
        QTRY_COMPARE_WITH_TIMEOUT(slider->GetPos(), 0, kWaitMs);
        window->OnCommand(kFrameForward);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->IsPaused(), kWaitMs);

        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->IsRunning(), kWaitMs);
        // Printing pauses at the printed frame, also when the dialog is cancelled.
        UiSeam::printHook = [](QWidget*, QPrinter*) { return false; };
        window->OnCommand(kPrint);
        UiSeam::printHook = nullptr;
        QVERIFY(!SessionProbe::Lead(window->Session())->IsRunning());
        QVERIFY(FindControl<CBitmapButton>(window.get(), kPause)->PushedState());
        window->OnCommand(kPlay);
        // Play resumes from the pause and the recording runs to its end; the lead engine is
        // released there and the slider is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), 20000);
        QVERIFY(!slider->isVisible());
        // The looks agree with the last frame left on the picture: nothing
        // lit, the time of the end, the speed there; later ticks keep them.
        QVERIFY(!FindControl<CBitmapButton>(window.get(), kPlay)->PushedState());
        QVERIFY(!FindControl<CBitmapButton>(window.get(), kPause)->PushedState());
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("00:00:06/00:00:06"), kWaitMs);
        auto* speed = FindControl<CReadout>(window.get(), kSpeedText);
        const QString speedAtTheEnd = speed->text();
        QVERIFY(!speedAtTheEnd.isEmpty());
        // After 600 ms of further display ticks the time and speed still show the end.
        QTest::qWait(600);
        QCOMPARE(time->text(), QStringLiteral("00:00:06/00:00:06"));
        QCOMPARE(speed->text(), speedAtTheEnd);

        window->OnCommand(kPlay);
        QVERIFY(SessionProbe::Lead(window->Session()));
        // Stop after a new start releases the engine, hides the video area and goes back to the
        // record tab.
        window->OnCommand(kStop);
        QVERIFY(!SessionProbe::Lead(window->Session()));
        QVERIFY(!FindControl(window.get(), kVideoArea)->isVisible());
        QVERIFY(FindControl<CBitmapButton>(window.get(), kRecordTab)->PushedState());
    }

    // Cards copied from old systems hold names in Latin-1: listed, previewed,
    // played, and their logs read, all by the bytes on disk.
    void nameThatIsNoUtf8IsListedPreviewedPlayedAndItsLogRead()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("card/latin"))));
        // Long enough to play through the waits below.
        const QString made = makeRecording(QStringLiteral("latin/plain.asf"), 10);
        if (made.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_notMade);
        const QString folder = m_dir.filePath(QStringLiteral("card/latin/"));
        const QByteArray native = QFile::encodeName(folder);
        // QTemporaryDir cannot remove what Qt cannot name: these go by their bytes.
        struct RemoveByBytes {
            QByteArray base;
            ~RemoveByBytes()
            {
                for (const char* extension : {".asf", ".LOG"})
                    std::remove((base + extension).constData());
            }
        } latinFiles{native + "\xc9tape-\xe9t\xe9"};
        for (const char* extension : {".asf", ".LOG"})
            QCOMPARE(::rename((native + "plain" + extension).constData(), (latinFiles.base + extension).constData()), 0);

        auto window = makeWindow();
        CRecord* panel = window->RecordPanel();
        QCOMPARE(panel->LoadRecordFolder(folder, QStringLiteral(".asf")), 1);
        // The selected path, encoded back, must give the exact bytes on disk, so the name survived
        // its trip through QString.
        QCOMPARE(EncodeFileName(panel->SelectedRecordPath()), native + "\xc9tape-\xe9t\xe9.asf");
        QVERIFY(!FindControl(panel, CRecord::kPreviewArea)->isHidden());

        // With the flag cleared first, a true value later proves this log was read under its
        // non-UTF-8 name.
        TheTelemetryTrack().holdsTelemetry = false;  // nothing left from an earlier test
        window->OpenRecord();
        QVERIFY(SessionProbe::Lead(window->Session()));
        QCOMPARE(FindControl<QLineEdit>(window->InformationPanel(), CInformation::kResolutionText)->text(),
                 QStringLiteral("320*240"));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!FindControl<CReadout>(window.get(), kSpeedText)->text().isEmpty(), kWaitMs);
        QVERIFY(TheTelemetryTrack().holdsTelemetry);
        QVERIFY(TheTelemetryTrack().sampleCount > 2);
        QTRY_VERIFY_WITH_TIMEOUT(FindControl<CBitmapSlider>(window.get(), kPositionSlider)->GetPos() > 0, kWaitMs);
        window->OnCommand(kStop);
    }

    void aClickOnTheMapSeeksHereOrOpensTheNeighbourThere()
    {
        // Long enough that playing on could never pass for a seek.
        const QString first = makeRecordingIn(QStringLiteral("trip/"), QStringLiteral("REC0001.asf"), 12);
        const QString second = makeRecordingIn(QStringLiteral("trip/"), QStringLiteral("REC0002.asf"), 12);
        if (first.isEmpty() || second.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_notMade);
        // 12 s at 10 samples a second gives 120 samples; the final pass makes 121.
        const int samples = 121;  // 10 a second, and the pass after the final line break
        auto window = makeWindow();
        CRecord* list = window->RecordPanel();
        QCOMPARE(list->LoadRecordFolder(m_dir.filePath(QStringLiteral("trip")), QStringLiteral(".asf")), 2);
        // The row of REC0001.asf is taken from the list rather than assumed, and the neighbour is
        // 1 - firstRow.
        const int firstRow = list->cell(0, 1) == QStringLiteral("REC0001.asf") ? 0 : 1;
        // The position once path has started and was paused; -1 when it did not
        // start or gave no position in time.
        const auto startedAndPaused = [&](const QString& path) {
            // The start is over once the path is current, the display timer runs and the start
            // timer has stopped; only then is the pause sent.
            if (!QTest::qWaitFor([&] { return window->CurrentVideoPath() == path && window->IsDisplayTimerActive()
                                              && !window->IsStartTimerActive(); }, kWaitMs))
                return -1.0;
            window->OnCommand(kPause);
            double seconds = -1;
            // Polls until the paused engine gives a position above zero, so a reading taken before
            // any frame was decoded is not returned.
            if (!QTest::qWaitFor([&] { return SessionProbe::Lead(window->Session())
                    && SessionProbe::Lead(window->Session())->GetCurrentPosition(seconds) && seconds > 0; },
                                 kWaitMs))
                return -1.0;
            return seconds;
        };
        list->SelectRecord(firstRow);
        const double started = startedAndPaused(first);
        // Below 5 s means the recording began at its start, not at a route place.
        QVERIFY2(started >= 0 && started < 5.0, qPrintable(QString::number(started)));
        auto* slider = FindControl<CBitmapSlider>(window.get(), kPositionSlider);
        CInformation* map = window->InformationPanel();

        // The playing recording: the slider and the engine go to the sample at once, still paused.
        // Slider value k shows sample k * 121 / 1000 - 1 (rounded down); sample
        // 100 first shows at k = ceil(1000 * 101 / 121) = ceil(834.7) = 835.
        emit map->RouteSampleClicked(first, 100, samples);
        QCOMPARE(slider->GetPos(), 835);
        double seconds = 0;
        // The engine is paused and began under 5 s, so only the seek can bring it to 8 s or more;
        // sample 100 at 10 a second is about 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->GetCurrentPosition(seconds) && seconds >= 8.0, kWaitMs);
        QVERIFY(!SessionProbe::Lead(window->Session())->IsRunning());
        QCOMPARE(window->CurrentVideoPath(), first);

        // A neighbour opens there.
        emit map->RouteSampleClicked(second, 100, samples);
        const double there = startedAndPaused(second);
        // The neighbour opens at the clicked place, so it must already be past 8 s when it first
        // settles.
        QVERIFY2(there >= 8.0, qPrintable(QString::number(there)));
        QCOMPARE(CurrentRecordIndex, 1 - firstRow);
        // Opening the neighbour at the place uses the saved position up, so it reads 0 again
        // afterwards.
        QCOMPARE(window->SavedPosition(), 0);

        // Only that start: the next one begins at the beginning.
        list->SelectRecord(firstRow);
        const double again = startedAndPaused(first);
        QVERIFY2(again >= 0 && again < 5.0, qPrintable(QString::number(again)));

        // A recording that is no row of the list opens nothing: no start is
        // under way, and the paused engine stays where it was.
        double before = -1;
        QVERIFY(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->GetCurrentPosition(before));
        emit map->RouteSampleClicked(m_dir.filePath(QStringLiteral("trip/OTHER.asf")), 3, samples);
        // An open goes through a posted event: deliver what was posted first.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!window->IsStartTimerActive());
        QCOMPARE(window->CurrentVideoPath(), first);
        QVERIFY(SessionProbe::Lead(window->Session()) && !SessionProbe::Lead(window->Session())->IsRunning());
        double after = -2;
        QVERIFY(SessionProbe::Lead(window->Session())->GetCurrentPosition(after));
        QCOMPARE(after, before);
        window->OnCommand(kStop);
    }

    // On a camera-like file (30 fps, a key frame every 12 frames) the transport
    // lands where it says: frame back one frame earlier from inside a group of
    // frames, the skips three seconds away, not on the key frame before.
    void transportSeeksLandExactlyBetweenKeyFrames()
    {
        // The recording is made by ffmpeg itself, so without it the test is skipped or failed at
        // once.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            KESTREL_QSKIP_OR_FAIL("ffmpeg is not installed (scripts/setup.sh installs it)");
        const QString recording = m_dir.filePath(QStringLiteral("card/gop12.asf"));
        QProcess make;
        // An 8 s lavfi test pattern, 320x240 at 30 fps, encoded as wmv2 in ASF with a key frame
        // every 12 frames, so most frames lie between key frames.
        make.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=size=320x240:rate=30:duration=8"), QStringLiteral("-c:v"),
                            QStringLiteral("wmv2"), QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-f"),
                            QStringLiteral("asf"), recording});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        auto window = makeWindow();
        UiSeam::openHook = [&](QWidget*, const OpenFileRequest&) { return QStringList{recording}; };
        window->OnCommand(kOpenFile);
        UiSeam::openHook = nullptr;
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        window->OnCommand(kPause);

        // The frame shown, from a settled position: a reading lies inside the
        // frame's time, which the file stores to the millisecond.
        auto frameAt = [&](int& frame) {
            QDeadlineTimer deadline(kWaitMs);
            double previous = -1;
            double position = -2;
            while (!deadline.hasExpired()) {
                QTest::qWait(40);
                if (SessionProbe::Lead(window->Session()) && SessionProbe::Lead(window->Session())->IsPaused()
                        && SessionProbe::Lead(window->Session())->GetCurrentPosition(position)
                    && std::exchange(previous, position) == position) {
                    // The 0.25 allows a reading just under a frame's start: frame 5 starts at
                    // 0.1667 s, is stored as 0.166 s, and 0.166 * 30 = 4.98 gives 4 without it but
                    // 5.23, floor 5, with it.
                    frame = int(std::floor(position * 30 + 0.25));
                    return true;
                }
            }
            return false;
        };
        int frame = -1;
        window->OnCommand(kToStart);
        QVERIFY(frameAt(frame));
        QCOMPARE(frame, 0);
        for (int step = 0; step < 5; ++step) {
            window->OnCommand(kFrameForward);
            QVERIFY(frameAt(frame));
        }
        // Five single steps from frame 0 must land on frame 5 exactly, and frame 5 is not a key
        // frame.
        QCOMPARE(frame, 5);
        window->OnCommand(kSkipForward);
        QVERIFY(frameAt(frame));
        // A skip of 3 s at 30 fps is 90 frames: 5 + 90 = 95, with one frame of play allowed either
        // way.
        QVERIFY2(std::abs(frame - 95) <= 1, qPrintable(QString::number(frame)));
        const int after = frame;
        QImage before;
        // The picture before the back steps is kept, so the test can show the steps changed what
        // is shown and not only the position.
        QVERIFY(SessionProbe::Lead(window->Session())->GetCurrentImage(before));
        for (int step = 1; step <= 3; ++step) {
            window->OnCommand(kFrameBack);
            QVERIFY(frameAt(frame));
            QCOMPARE(frame, after - step);
            QVERIFY(FindControl<CBitmapButton>(window.get(), kPause)->PushedState());
        }
        QImage now;
        QVERIFY(SessionProbe::Lead(window->Session())->GetCurrentImage(now));
        QVERIFY(now != before);
        window->OnCommand(kSkipBack);
        QVERIFY(frameAt(frame));
        // Three frames back and then 90 back: after - 3 - 90, within one frame, and not the key
        // frame before it.
        QVERIFY2(std::abs(frame - (after - 3 - 90)) <= 1, qPrintable(QString::number(frame)));
        // At the first frame, frame back stays there.
        window->OnCommand(kToStart);
        QVERIFY(frameAt(frame));
        // From frame 0 a frame back has nothing earlier to show, so the frame read must stay 0.
        window->OnCommand(kFrameBack);
        QVERIFY(frameAt(frame));
        QCOMPARE(frame, 0);
        window->OnCommand(kStop);
    }

    // The window starts the cleanup program from its own folder, not through
    // PATH, with no arguments, every time it comes up.
    void theWindowStartsRootsweepFromItsOwnFolder()
    {
        const QString sweep = m_programDir + QStringLiteral("rootsweep");
        const QString marks = m_dir.filePath(QStringLiteral("rootsweep-runs"));
        QFile::remove(marks);
        QFile script(sweep);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Every run of the script appends the number of arguments it got, so "0\n" stands for one
        // run with none.
        script.write("#!/bin/sh\necho \"$#\" >> '" + QFile::encodeName(marks) + "'\n");
        script.close();
        // It must be executable by the owner, or the window could not start it.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto runs = [&] {
            QFile file(marks);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        {
            auto window = makeWindow();
            QTRY_COMPARE_WITH_TIMEOUT(runs(), QByteArray("0\n"), kWaitMs);
        }
        {
            auto window = makeWindow();
            QTRY_COMPARE_WITH_TIMEOUT(runs(), QByteArray("0\n0\n"), kWaitMs);
        }
        // Removed so that windows made by later tests find no script in the program folder.
        QFile::remove(sweep);
    }

    void missingRecordingEndsAtTheFirstTick()
    {
        auto window = makeWindow();
        // The path is set directly to a file that was never made, with no open dialog in between.
        window->SetCurrentVideoPath(m_dir.filePath(QStringLiteral("card/missing.asf")));
        window->OnCommand(kPlay);
        // Whichever comes first, the display timer starting or the engine already gone, the next
        // check then waits for the engine to be gone.
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() || !SessionProbe::Lead(window->Session()), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        QVERIFY(!FindControl(window.get(), kPositionSlider)->isVisible());
        // A recording that fails to play ends quietly: the window stays up and asks nothing.
        QVERIFY(window->isVisible());
    }
};

int main(int argc, char** argv)
{
    // Called first, before the QApplication is created.
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    PlayerDlgTest test;
    // qExec runs initTestCase, then init before each test slot in the order the slots are
    // declared, then cleanupTestCase; its return is nonzero when a test failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerdlg.moc"
