// One continuous drive through a card of generated recordings, the last frame
// kept dimmed at the end, the click on the telemetry strip and the playback
// speed keys, on the real main window. Engines are counted by their playbins.
#include "appmediafixture.h"
#include "appstate.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "crecord.h"
#include "cwebbrowser2.h"
#include "framestill.h"
#include "keytable.h"
#include "playbinwatch.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playersettings.h"
#include "playertexts.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "telemetrypanel.h"
#include "uiseam.h"
#include "videonote.h"
#include "videosurface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <memory>

using namespace PlayerId;

namespace {

// The share of sampled pixels of image that are not black.
double litShare(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int lit = 0;
    int all = 0;
    for (int y = 4; y < rgb.height() - 4; y += 8) {
        for (int x = 4; x < rgb.width() - 4; x += 8) {
            ++all;
            if (qGray(rgb.pixel(x, y)) > 24)
                ++lit;
        }
    }
    return all ? double(lit) / all : 0.0;
}

double meanGray(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int all = 0;
    for (int y = 4; y < rgb.height() - 4; y += 8) {
        for (int x = 4; x < rgb.width() - 4; x += 8) {
            sum += qGray(rgb.pixel(x, y));
            ++all;
        }
    }
    return all ? sum / all : 0.0;
}

}  // namespace

class ContinuousPlayTest : public QObject {
    Q_OBJECT

private:
    // What a state change may take on a loaded machine (ctest -j, browsers beside).
    static constexpr int kWaitMs = 20000;
    // The card's recordings: short, so a drive runs through in seconds, yet
    // long enough that a loaded machine does not miss a hand-over.
    static constexpr int kDriveSeconds = 4;

    AppMediaFixture m_media;
    QString m_why;   // why the recordings could not be made
    QString m_card;  // ends with '/'
    QString m_long;  // twenty seconds, outside the card: long enough for every wait while it plays
    QString m_longCard;  // a card whose one row is that recording

    QString settingsPath() const { return m_media.SettingsPath(); }
    QString setting(const QString& key) const
    {
        return PrivateProfile::GetString(QStringLiteral("VEXORAPLAYER"), key, QStringLiteral("<absent>"),
                                         settingsPath());
    }
    QString recording(int number) const { return m_card + QStringLiteral("REC%1.asf").arg(number, 4, 10, QChar('0')); }

    // A window that lists a card at start (the drive's, unless told), as after an earlier LOAD.
    std::unique_ptr<CPlayerDlg> makeWindow(bool continuous, const QString& card = QString())
    {
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                    settingsPath());
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("LastLoadPath"),
                                    card.isEmpty() ? m_card : card, settingsPath());
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("ContinuousPlay"),
                                    continuous ? QStringLiteral("1") : QStringLiteral("0"), settingsPath());
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        return window;
    }

    // The recording of a row in the list's own order.
    static QString rowPath(CPlayerDlg* window, int row)
    {
        return RecordFolder + window->RecordPanel()->cell(row, RecordRowStore::kFileNameColumn);
    }
    static bool running(CPlayerDlg* window)
    {
        return SessionProbe::Lead(window->Session()) && SessionProbe::Lead(window->Session())->IsRunning();
    }
    static bool positionIn(CPlayerDlg* window, double* seconds)
    {
        return SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->GetCurrentPosition(*seconds);
    }

    // OPEN on the list's selected row.
    static void openSelectedRow(CPlayerDlg* window)
    {
        FindControl<QAbstractButton>(window->RecordPanel(), CRecord::kOpenButton)->click();
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_card = m_media.CardDir();
        m_long = m_media.ProgramDir() + QStringLiteral("long/long.asf");
        m_longCard = m_media.ProgramDir() + QStringLiteral("long-card/");
        for (int number = 1; number <= 3 && m_why.isEmpty(); ++number)
            m_why = m_media.MakeRecording(recording(number), kDriveSeconds);
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(m_long, 20);
        if (m_why.isEmpty() && !(QDir().mkpath(m_longCard) && QFile::copy(m_long, m_longCard + QStringLiteral("REC0001.asf"))))
            m_why = QStringLiteral("could not copy the long recording into a card of its own");
        gst_init(nullptr, nullptr);
        PlaybinWatch::Instance();
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
        QTRY_COMPARE_WITH_TIMEOUT(PlaybinWatch::Instance().Existing(), 0, kWaitMs);
    }

    void driveRunsFromTheFirstRecordingIntoTheNextAndStaysOnTheLastsEnd()
    {
        auto window = makeWindow(true);
        QVERIFY(window->IsContinuousPlayOn());
        QCOMPARE(RecordCount, 3);
        auto* slider = FindControl<CBitmapSlider>(window.get(), kPositionSlider);
        auto* area = FindControl(window.get(), kVideoArea);

        // At each hand-over the area shows a picture, never black: the next
        // recording's engine draws on the picture of the one that ended,
        // which stays where it was.
        QList<double> litAtHandOver;
        QList<QWidget*> surfaces;
        connect(&window->Session(), &PlaybackSession::recordingHandedOver, window.get(), [&] {
            litAtHandOver << litShare(area->grab().toImage());
            surfaces << SessionProbe::Lead(window->Session())->SurfaceWidget();
        });

        PlaybinWatch::Instance().ResetMost();
        openSelectedRow(window.get());
        QCOMPARE(CurrentRecordName, rowPath(window.get(), 0));

        for (int next = 1; next <= 2; ++next) {
            // Opened and paused ahead of the end, then handed over as it is.
            QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Prepared(window->Session()).IsReady(), kWaitMs);
            QCOMPARE(SessionProbe::Prepared(window->Session()).Path(), rowPath(window.get(), next));
            const CDXGraph* prepared = SessionProbe::Prepared(window->Session()).Engine();
            QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, rowPath(window.get(), next), kWaitMs);
            QCOMPARE(SessionProbe::Lead(window->Session()), prepared);
            QCOMPARE(CurrentRecordIndex, next);
            QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());
            QVERIFY(SessionProbe::Lead(window->Session()));
            auto* surface = qobject_cast<VideoSurface*>(SessionProbe::Lead(window->Session())->SurfaceWidget());
            QVERIFY(surface);
            QVERIFY2(!surface->frame().isNull(), "the next recording starts without its first frame");
            QVERIFY(slider->isVisible());
            QVERIFY(!window->Still()->isVisible());
        }
        QCOMPARE(litAtHandOver.size(), 2);
        for (double lit : litAtHandOver)
            QVERIFY2(lit > 0.5, qPrintable(QStringLiteral("area mostly black at a hand-over (%1 lit)").arg(lit)));
        QCOMPARE(surfaces.size(), 2);
        QVERIFY(surfaces[0] && surfaces[0] == surfaces[1]);

        // The drive's end: the last row stays open on its last frame, paused,
        // with the slider and the pause look, nothing dimmed over it.
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session()) && !running(window.get())
                                     && FindControl<CBitmapButton>(window.get(), kPause)->PushedState(),
                                 kWaitMs);
        QVERIFY(slider->isVisible());
        QVERIFY2(slider->GetPos() > 950, qPrintable(QString::number(slider->GetPos())));
        QVERIFY(!FindControl<CBitmapButton>(window.get(), kPlay)->PushedState());
        QCOMPARE(CurrentRecordIndex, 2);
        QVERIFY(!window->Still()->isVisible());
        QVERIFY2(litShare(area->grab().toImage()) > 0.5, "the drive's end left the area black");
        QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());
        // Home still answers there.
        window->OnCommand(kToStart);
        QTRY_VERIFY_WITH_TIMEOUT(slider->GetPos() == 0, kWaitMs);
        QVERIFY(SessionProbe::Lead(window->Session()));

        // Engines: the playing one, the next one waiting and the list's preview
        // at most; afterwards the last row's and its preview.
        QVERIFY2(PlaybinWatch::Instance().MostExisting() <= 3,
                 qPrintable(QString::number(PlaybinWatch::Instance().MostExisting())));
        QTRY_COMPARE_WITH_TIMEOUT(PlaybinWatch::Instance().Existing(), 2, kWaitMs);
        window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(PlaybinWatch::Instance().Existing(), 0, kWaitMs);
    }

    void driveFollowsTheRecordingOnScreenAfterAnotherRowWasPreviewed()
    {
        auto window = makeWindow(true);
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        // The user looks at the last row in the list while the first plays.
        auto* list = FindControl<QTreeWidget>(window->RecordPanel(), CRecord::kRecordList);
        list->setCurrentItem(list->topLevelItem(2));
        QCOMPARE(CurrentRecordIndex, 2);
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, rowPath(window.get(), 1), kWaitMs);
        QCOMPARE(CurrentRecordIndex, 1);
    }

    void driveWatchedFullScreenStaysFullScreen()
    {
        auto window = makeWindow(true);
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QTest::mouseDClick(FindControl(window.get(), kVideoArea), Qt::LeftButton);
        QVERIFY(FullScreenActive);
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, rowPath(window.get(), 1), kWaitMs);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QWidget* surface = SessionProbe::Lead(window->Session())->SurfaceWidget();
        QVERIFY(surface && surface->isWindow());
        QVERIFY(surface->isFullScreen());
        QTest::keyClick(surface, Qt::Key_Escape);
        QVERIFY(!FullScreenActive);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QVERIFY(!SessionProbe::Lead(window->Session())->SurfaceWidget()->isWindow());
    }

    void listLoadedAnewEndsTheDriveAndGivesTheWaitingEngineBack()
    {
        auto window = makeWindow(true);
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Prepared(window->Session()).IsReady(), kWaitMs);
        // Another folder is listed while the first recording plays.
        const QString other = m_media.ProgramDir() + QStringLiteral("other/");
        QDir().mkpath(other);
        QVERIFY(QFile::copy(m_long, other + QStringLiteral("REC0100.asf")));
        QCOMPARE(window->RecordPanel()->LoadRecordFolder(other, QStringLiteral(".asf")), 1);
        // Nothing follows: the recording stays on its last frame, paused.
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session()) && !running(window.get()), kWaitMs);
        QCOMPARE(CurrentRecordName, m_card + QStringLiteral("REC0001.asf"));
        QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());
        // Left: that recording's engine and the preview of the new folder's row.
        QTRY_COMPARE_WITH_TIMEOUT(PlaybinWatch::Instance().Existing(), 2, kWaitMs);
    }

    void withoutContinuousPlayTheEndKeepsTheLastFrameDimmed()
    {
        // Twenty seconds: it plays through every wait below before the jump to its end.
        auto window = makeWindow(false, m_longCard);
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(running(window.get()), kWaitMs);
        auto* area = FindControl(window.get(), kVideoArea);
        QTRY_VERIFY_WITH_TIMEOUT(litShare(area->grab().toImage()) > 0.5, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(FindControl<CBitmapSlider>(window.get(), kPositionSlider)->GetPos() > 0, kWaitMs);
        QVERIFY2(running(window.get()), "the recording ended before the jump to its end");
        const double playing = meanGray(area->grab().toImage());

        // Jump to end: the end of the recording at the next tick.
        window->OnCommand(kToEnd);
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        QCOMPARE(CurrentRecordName, rowPath(window.get(), 0));
        QCOMPARE(CurrentRecordIndex, 0);
        QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());
        QVERIFY(window->Still()->isVisible());
        QVERIFY(window->Still()->IsDimmed());
        const QImage ended = area->grab().toImage();
        QVERIFY2(litShare(ended) > 0.5, "the ended recording left the area black");
        QVERIFY2(meanGray(ended) < playing * 0.7,
                 qPrintable(QStringLiteral("not dimmed: %1 against %2").arg(meanGray(ended)).arg(playing)));

        // Play starts the recording again; the still gives way to the picture.
        window->OnCommand(kPlay);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QVERIFY(!window->Still()->isVisible());
        window->OnCommand(kStop);
        QVERIFY(!window->Still()->isVisible());
    }

    // LOAD of another card takes the picture of the one before off the video
    // area, whether its recording plays or has ended.
    void loadingAnotherCardLeavesNothingOfTheOneBefore_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::newRow("playing") << false;
        QTest::newRow("ended") << true;
    }

    void loadingAnotherCardLeavesNothingOfTheOneBefore()
    {
        QFETCH(bool, ended);
        auto window = makeWindow(false);
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && running(window.get()), kWaitMs);
        auto* area = FindControl(window.get(), kVideoArea);
        QTRY_VERIFY_WITH_TIMEOUT(litShare(area->grab().toImage()) > 0.5, kWaitMs);
        if (ended) {
            window->OnCommand(kToEnd);
            QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()) && window->Still()->isVisible(), kWaitMs);
        }
        m_media.openAnswer = {m_longCard + QStringLiteral("REC0001.asf")};
        window->OnCommand(PlayerKeyCommand::kLoadFolder);
        QCOMPARE(RecordFolder, m_longCard);
        QVERIFY(!SessionProbe::Lead(window->Session()));
        QVERIFY(!area->isVisible());
        QVERIFY(!window->Still()->isVisible());
        QVERIFY(!FindControl(window.get(), kPositionSlider)->isVisible());
        QVERIFY(window->RecordPanel()->isVisible());
        // The new card's row plays as any other.
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(running(window.get()) && area->isVisible(), kWaitMs);
        QCOMPARE(CurrentRecordName, m_longCard + QStringLiteral("REC0001.asf"));
        window->OnCommand(kStop);
    }

    void aRecordingThatCannotPlayIsPassedAtOnceWithANote_data()
    {
        QTest::addColumn<bool>("vanished");
        QTest::newRow("its file vanished after listing") << true;
        QTest::newRow("its file is empty") << false;
    }

    void aRecordingThatCannotPlayIsPassedAtOnceWithANote()
    {
        QFETCH(bool, vanished);
        const QString card = m_media.ProgramDir() + (vanished ? QStringLiteral("gap-vanished/") : QStringLiteral("gap-empty/"));
        QDir(card).removeRecursively();
        QVERIFY(QDir().mkpath(card));
        const QString middle = card + QStringLiteral("REC0002.asf");
        for (int number : {1, 3})
            QVERIFY(QFile::copy(recording(number), card + QStringLiteral("REC%1.asf").arg(number, 4, 10, QChar('0'))));
        if (vanished) {
            QVERIFY(QFile::copy(recording(2), middle));
        } else {
            QFile empty(middle);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        auto window = makeWindow(true, card);
        QCOMPARE(RecordCount, 3);
        if (vanished)
            QVERIFY(QFile::remove(middle));
        QStringList started;
        connect(&window->Session(), &PlaybackSession::nowPlayingChanged, window.get(),
                [&] { started << window->Session().Path(); });
        QStringList notes;
        connect(&window->Session(), &PlaybackSession::noteRequested, window.get(),
                [&](const QString& text) { notes << text; });

        openSelectedRow(window.get());
        QTRY_COMPARE_WITH_TIMEOUT(window->Session().Path(), card + QStringLiteral("REC0003.asf"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(running(window.get()), kWaitMs);
        // The middle one never started: no second try that would hold the
        // picture, and a note names it.
        QCOMPARE(started, QStringList({card + QStringLiteral("REC0001.asf"), card + QStringLiteral("REC0003.asf")}));
        QVERIFY2(notes.contains(QStringLiteral("Skipped REC0002.asf: the file is missing or cannot be played")),
                 qPrintable(notes.join(u'|')));
        QCOMPARE(CurrentRecordIndex, 2);
    }

    void stopAndSwitchingOffGiveTheWaitingEngineBack()
    {
        auto window = makeWindow(true);
        openSelectedRow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Prepared(window->Session()).IsReady(), kWaitMs);
        window->OnCommand(PlayerKeyCommand::kToggleContinuousPlay);
        QVERIFY(!window->IsContinuousPlayOn());
        QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());
        QCOMPARE(setting(QStringLiteral("ContinuousPlay")), QStringLiteral("0"));
        // Off again: this recording ends as designed, nothing follows.
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        QCOMPARE(CurrentRecordIndex, 0);
        QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());

        window->OnCommand(PlayerKeyCommand::kToggleContinuousPlay);
        QCOMPARE(setting(QStringLiteral("ContinuousPlay")), QStringLiteral("1"));
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Prepared(window->Session()).IsReady(), kWaitMs);
        window->OnCommand(kStop);
        QVERIFY(!SessionProbe::Lead(window->Session()));
        QVERIFY(!SessionProbe::Prepared(window->Session()).IsReady());
        // Only the list's preview is left.
        QTRY_COMPARE_WITH_TIMEOUT(PlaybinWatch::Instance().Existing(), 1, kWaitMs);
    }

    void keyAndMenuSwitchContinuousPlay()
    {
        auto window = makeWindow(false);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_C);
        QVERIFY(window->IsContinuousPlayOn());
        QCOMPARE(setting(QStringLiteral("ContinuousPlay")), QStringLiteral("1"));
        QVERIFY(window->Note()->NoteText().startsWith(QStringLiteral("Continuous play")));

        // The window's menu: the about item stays, the switch shows its state.
        QStringList texts;
        bool checked = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                texts << action->text();
                if (action->isCheckable() && action->text() == QStringLiteral("Continuous play")) {
                    checked = action->isChecked();
                    action->trigger();
                }
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), window->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(window.get(), &event);
        // The marks' three items come before the export's, the still's after it.
        QCOMPARE(texts.size(), 8);
        QCOMPARE(texts[1], QStringLiteral("Continuous play"));
        QCOMPARE(texts[2], QStringLiteral(u"Load GPS track\u2026"));
        QCOMPARE(texts[3], QStringLiteral(u"Mark this moment\u2026"));
        QCOMPARE(texts[6], QStringLiteral(u"Export clip\u2026"));
        QCOMPARE(texts.last(), QStringLiteral(u"Still from several frames\u2026"));
        QVERIFY(checked);
        QVERIFY(!window->IsContinuousPlayOn());
        QCOMPARE(setting(QStringLiteral("ContinuousPlay")), QStringLiteral("0"));
    }

    void clickOnTheStripSeeksThere()
    {
        auto window = makeWindow(false);
        window->SetCurrentVideoPath(m_long);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        window->OnCommand(kPause);
        auto* strip = FindControl<TelemetryPanel>(window.get(), kTelemetryPanel);
        auto* slider = FindControl<CBitmapSlider>(window.get(), kPositionSlider);
        // Three quarters along the strip's positions: surface x 449 of 600, one
        // pixel further in the panel.
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(450, 40));
        QCOMPARE(slider->GetPos(), 750);
        // The next tick seeks as for a slider move: to the key frame at or
        // before the place (key frames come about twice a second).
        const double target = 0.75 * window->DurationSeconds();
        double position = -1;
        QTRY_VERIFY_WITH_TIMEOUT(positionIn(window.get(), &position) && position > target - 1.0
                                     && position <= target + 0.05,
                                 kWaitMs);
        QVERIFY(SessionProbe::Lead(window->Session()) && !SessionProbe::Lead(window->Session())->IsRunning());
        QVERIFY(FindControl<CBitmapButton>(window.get(), kPause)->PushedState());
    }

    void rateKeysStepBetweenAQuarterAndFourTimes()
    {
        auto window = makeWindow(false);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->SetCurrentVideoPath(m_long);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        // Paused, so that four times the speed cannot run it out while the keys are checked.
        window->OnCommand(kPause);
        const struct {
            Qt::Key key;
            double rate;
            const char* note;
        } steps[] = {
            {Qt::Key_BracketRight, 2.0, "Speed 2×"},   {Qt::Key_BracketRight, 4.0, "Speed 4×"},
            {Qt::Key_BracketRight, 4.0, "Speed 4×"},   {Qt::Key_Backspace, 1.0, "Speed 1×"},
            {Qt::Key_BracketLeft, 0.5, "Speed 0.5×"},  {Qt::Key_BracketLeft, 0.25, "Speed 0.25×"},
            {Qt::Key_BracketLeft, 0.25, "Speed 0.25×"}, {Qt::Key_BracketRight, 0.5, "Speed 0.5×"},
        };
        for (const auto& step : steps) {
            QTest::keyClick(window.get(), step.key);
            QCOMPARE(window->PlaybackRate(), step.rate);
            QVERIFY(SessionProbe::Lead(window->Session()));
            QCOMPARE(SessionProbe::Lead(window->Session())->PlaybackRate(), step.rate);
            QCOMPARE(window->Note()->NoteText(), QString::fromUtf8(step.note));
        }

        // Seeks count in the recording's own time at any speed: three seconds
        // forward from the start land at 3 s, at half speed as at double.
        for (double rate : {0.5, 2.0}) {
            while (window->PlaybackRate() != rate)
                window->OnCommand(window->PlaybackRate() < rate ? PlayerKeyCommand::kFasterRate
                                                                : PlayerKeyCommand::kSlowerRate);
            window->OnCommand(kToStart);
            window->OnCommand(kSkipForward);
            double position = -1;
            QTRY_VERIFY_WITH_TIMEOUT(positionIn(window.get(), &position) && position > 2.4 && position <= 3.05, kWaitMs);
            QCOMPARE(SessionProbe::Lead(window->Session())->PlaybackRate(), rate);
            // And a frame step moves by a frame or so of the recording (30 a
            // second), not by the speed's share of the clock.
            // The first step settles the seek; the second is measured.
            window->OnCommand(kFrameForward);
            double before = -1;
            const auto settled = [&] {
                double now = -1;
                const bool same = positionIn(window.get(), &now) && now > 2.4 && now == before;
                before = now;
                return same;
            };
            QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);
            window->OnCommand(kFrameForward);
            double after = -1;
            QTRY_VERIFY_WITH_TIMEOUT(positionIn(window.get(), &after) && after > before, kWaitMs);
            QVERIFY2(after - before < 0.1, qPrintable(QStringLiteral("stepped %1 s").arg(after - before)));
        }

        // The speed carries on to the next start, and its note stays.
        window->OnCommand(kStop);
        window->OnCommand(kPlay);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QCOMPARE(SessionProbe::Lead(window->Session())->PlaybackRate(), 2.0);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("Speed 2×"));

        // The note speaks the language in use.
        window->OnCommand(kFirstLanguageMenuCommand + 3);
        window->OnCommand(PlayerKeyCommand::kFasterRate);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("Geschwindigkeit 4×"));
    }
};

int main(int argc, char** argv)
{
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    ContinuousPlayTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_continuousplay.moc"
