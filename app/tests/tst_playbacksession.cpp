// The playback session with no window: a drive of three recordings over the
// record list's in-memory rows, the transport table on a longer recording, a
// user seek through the slider, a click on a route, and a file that does not
// play. No main window: the session draws into a bare area, or into none.
#include "appmediafixture.h"
#include "appstate.h"
#include "cdxgraph.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playersettings.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"
#include "sessionprobe.h"
#include "skiporfail.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cmath>

using namespace PlayerId;

class PlaybackSessionTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;  // why the recordings could not be made
    QString m_long;

    static int openDescriptors()
    {
        return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    }
    static double position(PlaybackSession& session)
    {
        double seconds = -1.0;
        if (SessionProbe::Lead(session))
            SessionProbe::Lead(session)->GetCurrentPosition(seconds);
        return seconds;
    }
    // The record list as a LOAD of the card leaves it, first row current.
    void listCard()
    {
        SetRecordRowStore(nullptr);
        LoadRecordFolderModel(m_media.CardDir(), QStringLiteral(".asf"));
        CurrentRecordIndex = 0;
    }
    QString row(int index) const
    {
        return RecordFolder + ActiveRecordRowStore().cell(index, RecordRowStore::kFileNameColumn);
    }
    // Display ticks until the lead ends, the slider following as the window's would.
    static bool playToTheEnd(PlaybackSession& session, int* slider)
    {
        return QTest::qWaitFor([&] {
            const PlaybackSession::Tick tick = session.FollowSlider(*slider, false);
            if (tick.sliderPosition >= 0)
                *slider = tick.sliderPosition;
            return tick.ended;
        }, 20000);
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_long = m_media.ProgramDir() + QStringLiteral("long/LONG.asf");
        for (int i = 1; i <= 3 && m_why.isEmpty(); ++i)
            m_why = m_media.MakeRecording(QStringLiteral("REC000%1.asf").arg(i), 2);
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(m_long, 6);
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
        PlayerSettingsPath = m_media.SettingsPath();
    }

    void driveRunsThroughTheRowsOnEnginesOpenedAhead()
    {
        listCard();
        PlaybackSession session;
        session.SetContinuousPlay(true);
        session.SetPath(row(0));
        QVERIFY(session.Start(nullptr));
        for (int index = 0; index < 3; ++index) {
            QCOMPARE(CurrentRecordName, row(index));
            QCOMPARE(session.PlayingRow(), index);
            QVERIFY(session.DurationSeconds() > 1.5);
            int slider = 0;
            QVERIFY2(playToTheEnd(session, &slider), qPrintable(row(index)));
            if (index == 2) {
                // The last row ends the drive; nothing waits.
                QVERIFY(!session.DriveContinues());
                QVERIFY(!SessionProbe::Prepared(session).IsReady());
                break;
            }
            // Two seconds are within the lead: the next row waits, opened and paused.
            QCOMPARE(SessionProbe::Prepared(session).Path(), row(index + 1));
            QVERIFY(SessionProbe::Prepared(session).IsReady());
            const CDXGraph* prepared = SessionProbe::Prepared(session).Engine();
            QVERIFY(session.DriveContinues());
            session.AdvanceDrive();
            QVERIFY(!session.HasEngine());
            QCOMPARE(LastSliderPosition, 0);
            QCOMPARE(CurrentRecordIndex, index);
            // As the list's Next does: the row after becomes current and opens.
            CurrentRecordIndex = index + 1;
            session.SetPath(row(index + 1));
            QVERIFY(session.Start(nullptr));
            QCOMPARE(SessionProbe::Lead(session), prepared);
        }
    }

    void changesOfRecordingLeaveNoDescriptorBehind()
    {
        // A day of changes as users make them: a drive handed over to the
        // engine opened ahead, and a jump elsewhere that throws the waiting
        // one away, each showing frames and giving its picture. The first
        // rounds make what a process keeps once; after them nothing may grow.
        listCard();
        QWidget area;
        area.resize(320, 240);
        area.show();
        PlaybackSession session;
        session.SetContinuousPlay(true);
        const auto playRow = [&](int index, bool handOver) {
            CurrentRecordIndex = index;
            session.SetPath(row(index));
            QVERIFY(session.Start(&area));
            QImage frame;
            QTRY_VERIFY_WITH_TIMEOUT(session.Pictures().GrabFrame(frame), 10000);
            // Ticks open the next row ahead, as the window's display timer does.
            int slider = 0;
            QVERIFY2(QTest::qWaitFor([&] {
                const PlaybackSession::Tick tick = session.FollowSlider(slider, false);
                if (tick.sliderPosition >= 0)
                    slider = tick.sliderPosition;
                return SessionProbe::Prepared(session).IsReady() || tick.ended;
            }, 20000), qPrintable(row(index)));
            QVERIFY(SessionProbe::Prepared(session).IsReady());
            if (handOver) {
                // On the picture of the one before, at its end.
                QSignalSpy handed(&session, &PlaybackSession::recordingHandedOver);
                QVERIFY(QTest::qWaitFor([&] {
                    const PlaybackSession::Tick tick = session.FollowSlider(slider, false);
                    if (tick.sliderPosition >= 0)
                        slider = tick.sliderPosition;
                    return handed.count() > 0 || tick.ended;
                }, 20000));
                QCOMPARE(handed.count(), 1);
                QCOMPARE(session.Path(), row(index + 1));
            } else {
                session.Release();
                SessionProbe::DiscardPrepared(session);
            }
            // The display's surfaces go later, as in the player's event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto round = [&] {
            playRow(0, true);
            playRow(1, false);
        };
        for (int i = 0; i < 2; ++i)
            round();
        if (QTest::currentTestFailed())
            return;
        const int descriptors = openDescriptors();
        for (int i = 0; i < 8; ++i) {
            round();
            if (QTest::currentTestFailed())
                return;
        }
        session.Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Not one more (a few the first ones opened may have gone since).
        QVERIFY2(openDescriptors() <= descriptors,
                 qPrintable(QStringLiteral("%1 open, %2 before").arg(openDescriptors()).arg(descriptors)));
    }

    void transportTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("tolerance");
        // The recording lasts 6 s; the frame steps move by about a frame.
        QTest::newRow("to start") << kToStart << 3.0 << 0.0 << 0.05;
        QTest::newRow("frame back") << kFrameBack << 3.0 << 2.95 << 0.06;
        QTest::newRow("3 s back") << kSkipBack << 4.0 << 1.0 << 0.05;
        QTest::newRow("3 s forward") << kSkipForward << 1.0 << 4.0 << 0.05;
        QTest::newRow("frame forward") << kFrameForward << 3.0 << 3.05 << 0.06;
        QTest::newRow("to end") << kToEnd << 1.0 << 6.0 << 0.1;
        QTest::newRow("30 s back stops at the start") << PlayerKeyCommand::kLongSkipBack << 4.0 << 0.0 << 0.05;
        QTest::newRow("30 s forward stops at the end") << PlayerKeyCommand::kLongSkipForward << 1.0 << 6.0 << 0.1;
    }

    void transportTable()
    {
        QFETCH(int, id);
        QFETCH(double, from);
        QFETCH(double, target);
        QFETCH(double, tolerance);
        // Frame steps go by the frames shown: the engine draws into an area
        // of its own, as into the window's video area.
        QWidget area;
        area.resize(320, 240);
        area.show();
        PlaybackSession session;
        session.SetPath(m_long);
        QVERIFY(session.Start(&area));
        // From a paused picture, so the frame steps start from a known frame,
        // and once that frame is on screen: a step back goes by the frames
        // shown, not by the position the seek asked for.
        QVERIFY(session.Transport(kPause));
        QImage before;
        QTRY_VERIFY_WITH_TIMEOUT(session.Pictures().GrabFrame(before), 10000);
        session.SeekTo(from, 0);
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT(session.Pictures().GrabFrame(shown) && shown != before, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(position(session) - from) < 0.05, 10000);
        QSignalSpy looks(&session, &PlaybackSession::playLooksChanged);
        QVERIFY(session.Transport(id));
        // Every command of the table leaves the recording paused there.
        QCOMPARE(looks.count(), 1);
        QCOMPARE(looks.last(), (QList<QVariant>{false, true}));
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(position(session) - target) <= tolerance,
                                  qPrintable(QString::number(position(session))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsRunning(), 20000);
    }

    void theSliderSeeksAndARouteClickSeeksOrNamesTheRow()
    {
        listCard();
        PlaybackSession session;
        session.SetPath(m_long);
        QVERIFY(session.Start(nullptr));
        // A slider that differs from the value set last is the user's seek.
        const PlaybackSession::Tick seek = session.FollowSlider(500, false);
        QVERIFY(seek.seeked);
        QCOMPARE(LastSliderPosition, 500);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(position(session) - 3.0) < 0.1, 10000);
        QVERIFY(!session.FollowSlider(500, false).seeked);

        using Jump = PlaybackSession::RouteJump;
        QCOMPARE(session.SeekToRoute(m_long, 250).kind, Jump::Seeked);
        QCOMPARE(LastSliderPosition, 250);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(position(session) - 1.5) < 0.6, 10000);
        const Jump neighbour = session.SeekToRoute(row(1), 400);
        QCOMPARE(neighbour.kind, Jump::OpenRow);
        QCOMPARE(neighbour.row, 1);
        QCOMPARE(session.SeekToRoute(m_media.CardPath(QStringLiteral("ELSEWHERE.asf")), 400).kind, Jump::None);
        // Once the recording has ended it starts again at the place.
        session.EndRecording();
        QCOMPARE(session.SeekToRoute(m_long, 600).kind, Jump::StartAgain);
        QVERIFY(session.Start(nullptr));
        QCOMPARE(session.RestorePosition(), 600);
        QCOMPARE(LastSliderPosition, 600);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(position(session) - 3.6) < 0.1, 10000);
    }

    void aFileThatDoesNotPlayEndsAtTheFirstTick()
    {
        const QString broken = m_media.CardPath(QStringLiteral("BROKEN.asf"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a recording");
        file.close();
        PlaybackSession session;
        session.SetPath(broken);
        QVERIFY(session.Start(nullptr));
        QCOMPARE(session.DurationSeconds(), 0.0);
        QVERIFY(session.FollowSlider(0, false).ended);
        QFile::remove(broken);
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PlaybackSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playbacksession.moc"
