// The main window and the G-sensor events of a generated recording: marks on
// the position slider, Page Down / Page Up landing 2 s before each event with
// the play state kept, the note naming the event, and the note for a saved
// snapshot that never reaches the saved frame.
#include "appmediafixture.h"
#include "appstate.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "keytable.h"
#include "playerids.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "telemetryrecordformat.h"
#include "uiseam.h"
#include "uitexttable.h"
#include "videonote.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>
#include <utility>

using namespace PlayerId;

namespace {

constexpr int kSeconds = 10;
constexpr int kRecords = 100;  // ten a second; the log ends in a line break: 101 passes

// Quiet drive, a hard brake on X at samples 40..44 (peak -1.62 at 42) and a
// bump on Y at sample 80.
QByteArray eventLog()
{
    std::string text;
    for (int i = 0; i < kRecords; ++i) {
        TelemetrySample s;
        s.accelX = 0.02;
        s.accelY = -0.03;
        s.accelZ = 0.98;
        s.latitude = 48.87;
        s.longitude = 2.31;
        s.speed = 20;
        if (i >= 40 && i <= 44)
            s.accelX = i == 42 ? -1.62 : -1.2;
        if (i == 80)
            s.accelY = 1.3;
        text += FormatTelemetryRecord(s, i / 10) + "\r\n";
    }
    return QByteArray::fromStdString(text);
}

}  // namespace

class PlayerEventsTest : public QObject {
    Q_OBJECT

private:
    // What a state change may take on a loaded machine (ctest -j, browsers beside).
    static constexpr int kWaitMs = 20000;

    AppMediaFixture m_media;
    QString m_why;  // why the recordings could not be made
    QString m_recording;
    QString m_quiet;  // a recording without events

    std::unique_ptr<CPlayerDlg> openWindow(const QString& recording)
    {
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        m_media.openAnswer = {recording};
        window->OnCommand(kOpenFile);
        window->OnCommand(kPlay);
        return window;
    }
    // The position once a paused engine has settled (two equal readings in a
    // row): a seek asked for before is done by then. -1 when it does not settle.
    static double settledPosition(CPlayerDlg* window)
    {
        double previous = -2;
        double now = -1;
        const bool settled = QTest::qWaitFor([&] {
            if (!SessionProbe::Lead(window->Session()) || !SessionProbe::Lead(window->Session())->IsPaused()
                    || !SessionProbe::Lead(window->Session())->GetCurrentPosition(now))
                return false;
            return std::exchange(previous, now) == now;
        }, kWaitMs);
        return settled ? now : -1;
    }
    static CBitmapSlider* slider(CPlayerDlg* window) { return FindControl<CBitmapSlider>(window, kPositionSlider); }
    static double position(CPlayerDlg* window)
    {
        double seconds = -1;
        if (SessionProbe::Lead(window->Session()))
            SessionProbe::Lead(window->Session())->GetCurrentPosition(seconds);
        return seconds;
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_recording = m_media.CardPath(QStringLiteral("EVENTS.asf"));
        m_quiet = m_media.CardPath(QStringLiteral("QUIET.asf"));
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(m_recording, kSeconds, {QStringLiteral("--no-log")});
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        QVERIFY(QFile::copy(m_recording, m_quiet));
        QFile log(m_media.CardPath(QStringLiteral("EVENTS.LOG")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(eventLog());
        log.close();
        QFile quiet(m_media.CardPath(QStringLiteral("QUIET.LOG")));
        QVERIFY(quiet.open(QIODevice::WriteOnly));
        quiet.write(QByteArray(eventLog()).replace("-1.62", "-0.62").replace("-1.2", "-0.2").replace("+1.3", "+0.3"));
    }

    void init()
    {
        m_media.Reset();
        QFile settings(m_media.SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[VEXORAPLAYER]\nDefaultLang=0\n");
    }

    void marksAndPageKeysStepThroughTheEvents()
    {
        auto window = openWindow(m_recording);
        QVERIFY(SessionProbe::Lead(window->Session()));
        // 101 counted passes; slider value k shows sample k * 101 / 1000 - 1
        // (rounded down), so sample s first shows at k = ceil(1000 (s + 1) / 101):
        // 40 at 405.94 -> 406, 80 at 801.98 -> 802.
        QCOMPARE(slider(window.get())->Marks(), (QVector<int>{406, 802}));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        window->OnCommand(kPause);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->IsPaused(), kWaitMs);

        // Ten seconds: the events at 4.06 s and 8.02 s, the jumps 2 s before them.
        const double duration = window->DurationSeconds();
        QVERIFY2(std::fabs(duration - kSeconds) < 0.05, qPrintable(QString::number(duration)));
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QVERIFY(window->Note()->isVisible());
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"Event 1/2 \u00B7 X \u22121.62 g"));
        QCOMPARE(slider(window.get())->GetPos(), 206);
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(position(window.get()) - 2.06) < 0.1, kWaitMs);
        QVERIFY(SessionProbe::Lead(window->Session())->IsPaused());  // the play state stays
        // Before the first event Page Up has nowhere to go, and says so.
        QTest::keyClick(window.get(), Qt::Key_PageUp);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("No further event"));
        QTest::qWait(200);
        QVERIFY(std::fabs(settledPosition(window.get()) - 2.06) < 0.1);

        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"Event 2/2 \u00B7 Y +1.30 g"));
        QCOMPARE(slider(window.get())->GetPos(), 602);
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(position(window.get()) - 6.02) < 0.1, kWaitMs);
        // Past the last event Page Down stays where it is, and says so: the
        // slider at once, the engine once a seek it might have been asked for
        // would be done.
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(slider(window.get())->GetPos(), 602);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("No further event"));
        QVERIFY(window->Note()->isVisible());
        const double stayed = settledPosition(window.get());
        QVERIFY2(std::fabs(stayed - 6.02) < 0.1, qPrintable(QString::number(stayed)));

        // Playing, Page Up goes back one event and plays on.
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())->IsRunning(), kWaitMs);
        QTest::keyClick(window.get(), Qt::Key_PageUp);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"Event 1/2 \u00B7 X \u22121.62 g"));
        QTRY_VERIFY_WITH_TIMEOUT(position(window.get()) < 6.02 - 1, kWaitMs);
        // A flushing seek passes through paused on its way back to playing.
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())->IsRunning(), kWaitMs);
        const double afterJump = position(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(position(window.get()) > afterJump + 0.2, kWaitMs);
        window->OnCommand(kStop);
    }

    void afterTheEndThePageKeysStillAnswer()
    {
        auto window = openWindow(m_recording);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        // Played to its end: its engine goes, its last frame stays.
        window->OnCommand(kToEnd);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(!SessionProbe::Lead(window->Session()), kWaitMs);
        // Nothing lies after the end.
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("No further event"));
        QVERIFY(window->Note()->isVisible());
        QVERIFY(!SessionProbe::Lead(window->Session()));
        // Page Up goes back to the last event: the recording plays again from there.
        QTest::keyClick(window.get(), Qt::Key_PageUp);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"Event 2/2 \u00B7 Y +1.30 g"));
        QVERIFY(SessionProbe::Lead(window->Session()));
        // The start's first tick puts it at the event's place, 2 s before it.
        QTRY_VERIFY_WITH_TIMEOUT(position(window.get()) >= 6.02 - 0.1, kWaitMs);
        QVERIFY2(position(window.get()) < 8.02, qPrintable(QString::number(position(window.get()))));
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->IsRunning(), kWaitMs);
        QVERIFY(slider(window.get())->isVisible());
        QCOMPARE(slider(window.get())->Marks(), (QVector<int>{406, 802}));
        window->OnCommand(kStop);
    }

    void focusedSliderStepsBetweenMarksOnlyWhenThereAreAny()
    {
        {
            auto window = openWindow(m_recording);
            QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
            window->OnCommand(kPause);
            CBitmapSlider* s = slider(window.get());
            s->setFocus();
            QTest::keyClick(s, Qt::Key_PageDown);
            // Two seconds before the first event (4.06 s), as without the focus.
            QCOMPARE(s->GetPos(), 206);
            QTRY_VERIFY_WITH_TIMEOUT(std::fabs(position(window.get()) - 2.06) < 0.1, kWaitMs);
            window->OnCommand(kStop);
        }
        {
            // No events: the slider pages by 20, as it always has.
            auto window = openWindow(m_quiet);
            QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
            window->OnCommand(kPause);
            CBitmapSlider* s = slider(window.get());
            QVERIFY(s->Marks().isEmpty());
            s->setFocus();
            s->SetPos(100);
            QTest::keyClick(s, Qt::Key_PageDown);
            QCOMPARE(s->GetPos(), 120);
            QVERIFY(!window->Note()->isVisible());
            window->OnCommand(kStop);
        }
    }

    void noteLiesOverThePictureAndFollowsItIntoFullScreen()
    {
        auto window = openWindow(m_recording);
        QWidget* area = FindControl(window.get(), kVideoArea);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->SurfaceWidget(), kWaitMs);
        window->OnCommand(PlayerKeyCommand::kNextEvent);
        VideoNote* note = window->Note();
        QCOMPARE(note->parentWidget(), area);
        // Raised over the engine's surface, made when the recording started.
        QTRY_COMPARE_WITH_TIMEOUT(area->children().constLast(), static_cast<QObject*>(note), kWaitMs);

        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(100, 100), area->mapToGlobal(QPointF(100, 100)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &twice);
        QVERIFY(FullScreenActive);
        QCOMPARE(note->parentWidget(), SessionProbe::Lead(window->Session())->SurfaceWidget());
        QVERIFY(note->isVisible());
        QCoreApplication::sendEvent(area, &twice);
        QVERIFY(!FullScreenActive);
        QCOMPARE(note->parentWidget(), area);

        // The note outlives every engine: a full-screen picture goes with its engine.
        QCoreApplication::sendEvent(area, &twice);
        QVERIFY(FullScreenActive);
        window->OnCommand(kStop);
        QVERIFY(!SessionProbe::Lead(window->Session()));
        QCOMPARE(window->Note(), note);
        QCOMPARE(note->parentWidget(), area);
        FullScreenActive = false;
    }

    void snapshotSavedShowsItsNameButNotInTheFrame()
    {
        auto window = openWindow(m_recording);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        window->OnCommand(kPause);
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())
                && SessionProbe::Lead(window->Session())->IsPaused(), kWaitMs);
        QImage before;
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())->GetCurrentImage(before), kWaitMs);
        window->OnCommand(PlayerKeyCommand::kNextEvent);
        QVERIFY(window->Note()->isVisible());
        // The seek's frame is on screen.
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())->GetCurrentImage(shown)
                && shown != before, kWaitMs);

        const QString chosen = m_media.CardPath(QStringLiteral("shot.bmp"));
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest&) { return chosen; };
        window->OnCommand(kSnapshot);
        UiSeam::saveHook = nullptr;
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"Snapshot saved \u00B7 shot.bmp"));

        // The saved frame is the engine's picture: where the note lies on screen it
        // holds the video, not the note's dark plate and white letters.
        const QImage saved(chosen);
        QVERIFY(!saved.isNull());
        QImage frame;
        QVERIFY(SessionProbe::Lead(window->Session())->GetCurrentImage(frame));
        QCOMPARE(saved.size(), frame.size());
        const QRect noteOnFrame(0, 0, 120, 30);
        for (int y = noteOnFrame.top(); y < noteOnFrame.bottom(); y += 3) {
            for (int x = noteOnFrame.left(); x < noteOnFrame.right(); x += 3)
                QCOMPARE(QColor(saved.pixel(x, y)).rgb() & 0xFFFFFF, QColor(frame.pixel(x, y)).rgb() & 0xFFFFFF);
        }
        // On screen the note is there.
        const QImage screen = FindControl(window.get(), kVideoArea)->grab().toImage();
        bool white = false;
        for (int y = 10; y < 30 && !white; ++y) {
            for (int x = 12; x < 200 && !white; ++x)
                white = qGray(screen.pixel(x, y)) > 240;
        }
        QVERIFY(white);

        // A cancelled save shows nothing new.
        window->Note()->HideNote();
        UiSeam::saveHook = [](QWidget*, const SaveFileRequest&) { return QString(); };
        window->OnCommand(kSnapshot);
        UiSeam::saveHook = nullptr;
        QVERIFY(!window->Note()->isVisible());
        window->OnCommand(kStop);
    }
};

QTEST_MAIN(PlayerEventsTest)
#include "tst_playerevents.moc"
