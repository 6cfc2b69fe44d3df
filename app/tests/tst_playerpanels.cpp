// The main window's right-hand frame and playback looks as a user meets them:
// which panel and tab show, what the information panel names, the transport
// looks after a start, the mouse over the chrome buttons, and readouts that
// keep their boxes without cutting their text.
#include "appmediafixture.h"
#include "appstate.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "ccontrolbutton.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "creadout.h"
#include "crecord.h"
#include "cwebbrowser2.h"
#include "fittingfont.h"
#include "playerids.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skinbitmap.h"
#include "skiporfail.h"
#include "uiseam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>

using namespace PlayerId;

// Every test builds its own window through makeWindow, and init runs before each one. Tests that
// need recordings stop with m_why when initTestCase could not make them.
class PlayerPanelsTest : public QObject {
    Q_OBJECT

private:
    // What a state change may take on a loaded machine (ctest -j, browsers beside).
    static constexpr int kWaitMs = 20000;

    // The fixture is prepared once in initTestCase and reset before every test, so each test
    // starts from the same program and card folders.
    AppMediaFixture m_media;
    QString m_why;        // why the recordings could not be made
    QString m_recording;  // two seconds, 320 x 240: for its end
    QString m_long;       // twenty seconds: long enough for every wait while it plays

    // The window is shown before it is returned, so visibility checks and childAt hit tests see
    // laid-out widgets. The caller owns it, and it is destroyed when the test ends.
    std::unique_ptr<CPlayerDlg> makeWindow()
    {
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        return window;
    }
    // A finished or failed session has no lead. The lead is checked first so that IsRunning is
    // only called on one that exists.
    static bool running(CPlayerDlg* window)
    {
        return SessionProbe::Lead(window->Session()) && SessionProbe::Lead(window->Session())->IsRunning();
    }
    static CBitmapButton* tab(CPlayerDlg* window, int id) { return FindControl<CBitmapButton>(window, id); }
    static bool pushed(CPlayerDlg* window, int id) { return FindControl<CBitmapButton>(window, id)->PushedState(); }
    static QString recordText(CPlayerDlg* window)
    {
        return FindControl<QTextEdit>(window->InformationPanel(), CInformation::kRecordText)->toPlainText();
    }
    static QString resolutionText(CPlayerDlg* window)
    {
        return FindControl<QLineEdit>(window->InformationPanel(), CInformation::kResolutionText)->text();
    }
    // A tab shows its pushed image exactly while its panel is the one shown.
    static void verifyTabsFollowThePanel(CPlayerDlg* window)
    {
        // The two panels must alternate: the information panel shows exactly when the record list
        // is hidden. So one flag decides which tab must show its pushed image.
        const bool listShown = window->RecordPanel()->isVisible();
        QCOMPARE(window->InformationPanel()->isVisible(), !listShown);
        QCOMPARE(tab(window, kRecordTab)->CurrentImage() == *LoadSkinBitmap(139), listShown);
        QCOMPARE(tab(window, kInformationTab)->CurrentImage() == *LoadSkinBitmap(137), !listShown);
    }
private slots:
    void initTestCase()
    {
        // Each step runs only while m_why is still empty. The reason kept is therefore the one
        // from the first step that failed, and it is empty only if all three steps succeeded.
        m_why = m_media.Prepare();
        m_recording = m_media.CardPath(QStringLiteral("REC0001.asf"));
        m_long = m_media.ProgramDir() + QStringLiteral("long/LONG.asf");
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(m_recording, 2);
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(m_long, 20);
    }

    void init() { m_media.Reset(); }

    void minimiseAndCloseTakeTheMouseOverTheirWholeFaces()
    {
        auto window = makeWindow();
        // The panels' frame lies over the minimise and close buttons. The test proves that the
        // buttons still win the hit test wherever their masks cover.
        const QRect frame = FindControl(window.get(), kPanelFrame)->geometry();
        for (int id : {kMinimize, kClose}) {
            auto* button = FindControl<CControlButton>(window.get(), id);
            QVERIFY(!button->mask().isEmpty());
            int overFrame = 0;
            // Each pixel of the button's face is visited, and pixels outside its mask are skipped.
            // At every masked pixel, the window's childAt must return the button itself and not
            // the frame drawn over it.
            for (int y = 0; y < button->height(); ++y) {
                for (int x = 0; x < button->width(); ++x) {
                    if (!button->mask().contains(QPoint(x, y)))
                        continue;
                    const QPoint at = button->mapTo(window.get(), QPoint(x, y));
                    // The bool adds as 0 or 1, counting the masked pixels that fall inside the
                    // frame's rectangle.
                    overFrame += frame.contains(at);
                    QVERIFY2(window->childAt(at) == button,
                             qPrintable(QStringLiteral("control %1 at (%2, %3)").arg(id).arg(x).arg(y)));
                }
            }
            // If no masked pixel lay inside the frame, the hit checks above would say nothing
            // about the overlap.
            QVERIFY(overFrame > 0);  // the frame does lie over the button
        }
        // Inside the panels' outline the panel still takes the mouse.
        QWidget* atList = window->childAt(frame.center());
        // The frame's centre still reaches a widget inside the record panel. So the buttons take
        // the mouse only within their masks.
        QVERIFY(atList && window->RecordPanel()->isAncestorOf(atList));
    }

    void tabsLookPushedOnlyWhileTheirPanelIsShown()
    {
        auto window = makeWindow();
        // Keyboard focus is only granted inside an active window, so the focus checks below wait
        // for activation first.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        verifyTabsFollowThePanel(window.get());
        // The information tab is enabled by hand, because a disabled widget cannot take focus.
        tab(window.get(), kInformationTab)->setEnabled(true);

        // Each tab keeps the keyboard focus while the other panel is shown.
        tab(window.get(), kRecordTab)->setFocus();
        QVERIFY(tab(window.get(), kRecordTab)->hasFocus());
        // The panel is switched through OnCommand rather than a click, so the focus just set stays
        // where it is. Each check after a switch shows that the pushed look follows the shown
        // panel, not the focused tab.
        window->OnCommand(kInformationTab);
        verifyTabsFollowThePanel(window.get());
        tab(window.get(), kInformationTab)->setFocus();
        QVERIFY(tab(window.get(), kInformationTab)->hasFocus());
        window->OnCommand(kRecordTab);
        verifyTabsFollowThePanel(window.get());
    }

    void theEndOfARecordingLeavesTheListShownWhenTheUserChoseIt()
    {
        auto window = makeWindow();
        // The test never writes a file at this path. Playing it cannot succeed, and the wait below
        // relies on the session ending without further help.
        window->SetCurrentVideoPath(m_media.CardPath(QStringLiteral("missing.asf")));
        window->OnCommand(kPlay);
        verifyTabsFollowThePanel(window.get());
        QVERIFY(window->InformationPanel()->isVisible());
        // The user picks the list while that session is still ending. Once no lead session
        // remains, the list must still be the panel shown.
        window->OnCommand(kRecordTab);
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        QVERIFY(window->RecordPanel()->isVisible());
        verifyTabsFollowThePanel(window.get());
        QVERIFY(pushed(window.get(), kRecordTab));
        QVERIFY(!pushed(window.get(), kInformationTab));
    }

    void theStartTickLeavesPlayPushedAndPauseNot()
    {
        // Without the recordings this test cannot run. It ends here, carrying the reason
        // initTestCase kept.
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        auto window = makeWindow();
        window->SetCurrentVideoPath(m_long);
        window->OnCommand(kPlay);
        // The display timer can start before the engine runs, so running is awaited separately
        // after the lead appears.
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(running(window.get()), kWaitMs);
        QVERIFY(pushed(window.get(), kPlay));
        QVERIFY(!pushed(window.get(), kPause));
        // Pause swaps the two pushed states with no wait between the command and the checks.
        window->OnCommand(kPause);
        QVERIFY(!pushed(window.get(), kPlay));
        QVERIFY(pushed(window.get(), kPause));
        // Stopped so that playback ends before the window is destroyed at the close of the test.
        window->OnCommand(kStop);
    }

    void aSliderSeekWhilePlayingKeepsPlayPushed()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        auto window = makeWindow();
        window->SetCurrentVideoPath(m_long);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(running(window.get()), kWaitMs);
        // As a drag leaves it; the next display tick seeks there.
        FindControl<CBitmapSlider>(window.get(), kPositionSlider)->SetPos(250);
        // Once LastSliderPosition reads 250, a display tick has taken the new place as a seek. The
        // checks after it then describe the state after the seek, not before it.
        QTRY_COMPARE_WITH_TIMEOUT(LastSliderPosition, 250, kWaitMs);
        QVERIFY(running(window.get()));
        QVERIFY(pushed(window.get(), kPlay));
        QVERIFY(!pushed(window.get(), kPause));
        window->OnCommand(kStop);
    }

    void anUnplayableRecordingAfterAnEndedOneIsNamedWithNoResolution()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        auto window = makeWindow();
        window->SetCurrentVideoPath(m_recording);
        window->OnCommand(kPlay);
        // The resolution box fills once the two-second 320 x 240 recording is opened, so it is
        // awaited, not read at once.
        QTRY_COMPARE_WITH_TIMEOUT(resolutionText(window.get()), QStringLiteral("320*240"), kWaitMs);
        QCOMPARE(recordText(window.get()), QStringLiteral("Record: ") + m_recording);
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        // The ended state keeps ticking (its clock stays at the end it
        // shows); the next tick would also end a recording that cannot be played.
        QVERIFY(window->IsDisplayTimerActive());
        // At the end the clock reads the length over the length: 00:00:02/00:00:02 for the
        // two-second recording.
        QTRY_COMPARE_WITH_TIMEOUT(FindControl<CReadout>(window.get(), kTimeText)->text(),
                                  QStringLiteral("00:00:02/00:00:02"), kWaitMs);

        const QString broken = m_media.CardPath(QStringLiteral("broken.asf"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes are not a recording, so the second play must fail after the first one ended.
        file.write("not a recording at all");
        file.close();
        window->SetCurrentVideoPath(broken);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        // The record text names the broken file and does not keep the ended one's name. The
        // resolution falls back to 0*0 instead of keeping 320*240.
        QCOMPARE(recordText(window.get()), QStringLiteral("Record: ") + broken);
        QCOMPARE(resolutionText(window.get()), QStringLiteral("0*0"));
        QVERIFY(window->InformationPanel()->isVisible());
    }

    void openFileCommandLeavesNoCurrentRowAndNoPreview()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        const QString folder = m_media.ProgramDir() + QStringLiteral("four/");
        QDir().mkpath(folder);
        for (int i = 1; i <= 4; ++i)
            QFile::copy(m_recording, folder + QStringLiteral("REC%1.asf").arg(i, 4, 10, QLatin1Char('0')));
        QFile settings(m_media.SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // LastLoadPath points at the new folder, so the window lists its four copies when it is
        // built.
        settings.write("[VEXORAPLAYER]\nLastLoadPath=" + folder.toUtf8() + "\n");
        settings.close();
        auto window = makeWindow();
        QCOMPARE(RecordCount, 4);
        auto* list = FindControl<QTreeWidget>(window->RecordPanel(), CRecord::kRecordList);
        // Row 3 is the last of the four, counted from zero. Making it current gives the list a
        // preview to lose.
        list->setCurrentItem(list->topLevelItem(3));
        QCOMPARE(CurrentRecordIndex, 3);
        QVERIFY(window->RecordPanel()->HasPreview());

        m_media.openAnswer = {m_long};
        // The open-file command is answered with the long recording. Afterwards the list holds one
        // file, with no current row and no preview.
        window->OnCommand(kOpenFile);
        QCOMPARE(RecordCount, 1);
        QCOMPARE(CurrentRecordIndex, -1);
        QVERIFY(!window->RecordPanel()->HasPreview());

        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QCOMPARE(recordText(window.get()), QStringLiteral("Record: ") + m_long);
        // With one listed file and no current row, both stepping buttons stay disabled while it
        // plays.
        QVERIFY(!FindControl(window->InformationPanel(), CInformation::kPreviousButton)->isEnabled());
        QVERIFY(!FindControl(window->InformationPanel(), CInformation::kNextButton)->isEnabled());
        window->OnCommand(kStop);
    }

    void speedReadoutFitsItsBoxWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("designFont");  // narrow enough for the window's own font
        // From 100.0 up, the text is too wide for the window's own readout font. The box must then
        // use a different, fitted font.
        QTest::newRow("0.0") << QStringLiteral("0.0") << true;
        QTest::newRow("99.9") << QStringLiteral("99.9") << true;
        QTest::newRow("100.0") << QStringLiteral("100.0") << false;
        QTest::newRow("287.5") << QStringLiteral("287.5") << false;
        QTest::newRow("999.9") << QStringLiteral("999.9") << false;
    }

    void speedReadoutFitsItsBoxWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, designFont);
        auto window = makeWindow();
        auto* speed = FindControl<CReadout>(window.get(), kSpeedText);
        // The box keeps its fixed 32 x 16 size at every text, so only the font may change to fit.
        QCOMPARE(speed->geometry(), QRect(492, 661, 32, 16));
        speed->setText(text);
        QCOMPARE(speed->text(), text);
        // The text must fit between the margins on both sides, that is, within 32 - 2 *
        // kTextMargin pixels.
        QVERIFY2(TextExtent(speed->textFont(), text) <= speed->width() - 2 * CReadout::kTextMargin,
                 qPrintable(QString::number(TextExtent(speed->textFont(), text))));
        QCOMPARE(speed->textFont() == window->ReadoutFont(), designFont);
        // The font's height may exceed the 16-pixel box by at most three pixels.
        QVERIFY(QFontMetrics(speed->textFont()).height() <= speed->height() + 3);
    }

    void resolutionFitsItsBoxWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("640*480") << 640 << 480;
        QTest::newRow("1280*720") << 1280 << 720;
        QTest::newRow("1920*1080") << 1920 << 1080;
        QTest::newRow("2560*1440") << 2560 << 1440;
    }

    void resolutionFitsItsBoxWhole()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        auto window = makeWindow();
        window->InformationPanel()->SetVideoSize(QSize(width, height));
        window->InformationPanel()->RefreshRecordInfo();
        auto* box = FindControl<QLineEdit>(window->InformationPanel(), CInformation::kResolutionText);
        const QString expected = QStringLiteral("%1*%2").arg(width).arg(height);
        QCOMPARE(box->text(), expected);
        // The box stays 60 x 20. Even 2560*1440, nine characters long, must fit its contents width
        // less four pixels.
        QCOMPARE(box->geometry(), QRect(240, 130, 60, 20));
        // A line edit keeps two pixels free on either side of its text.
        QVERIFY2(TextExtent(box->font(), expected) <= box->contentsRect().width() - 4,
                 qPrintable(QString::number(TextExtent(box->font(), expected))));
    }
};

int main(int argc, char** argv)
{
    // The browser's environment is prepared before QApplication is constructed.
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    PlayerPanelsTest test;
    // qExec runs the private slots in declaration order: initTestCase once, then init before each
    // test, and each _data slot before its test.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerpanels.moc"
