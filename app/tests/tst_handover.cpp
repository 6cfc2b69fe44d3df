// The hand-over's states with engines counted as the factory makes and
// destroys them: a next file that vanished, one that does not open, one that
// opens and is taken over or given back. Nothing is left half-open.
#include "appmediafixture.h"
#include "cdxgraph.h"
#include "driveplayback.h"
#include "handover.h"
#include "skiporfail.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;

// A real engine whose life the test counts.
class CountedEngine : public CDXGraph {
public:
    explicit CountedEngine(int& live) : m_live(live) { ++m_live; }
    ~CountedEngine() override { --m_live; }

private:
    int& m_live;
};

DrivePlayback::NextCapture captureOf(const QString& path)
{
    DrivePlayback::NextCapture next;
    next.path = path;
    next.capture.channels.push_back({path, ChannelRole::Front});
    next.offsets.push_back({});
    return next;
}

}  // namespace

class HandOverTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QString m_whole;
    QString m_empty;
    int m_live = 0;
    int m_made = 0;

    EngineFactory countingFactory()
    {
        return [this] {
            ++m_made;
            return std::make_unique<CountedEngine>(m_live);
        };
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_whole = m_media.CardPath(QStringLiteral("REC0001.asf"));
        m_empty = m_media.CardPath(QStringLiteral("REC0002.asf"));
        if (m_why.isEmpty())
            m_why = m_media.MakeRecording(m_whole, 3);
        QFile empty(m_empty);
        if (m_why.isEmpty() && !empty.open(QIODevice::WriteOnly))
            m_why = QStringLiteral("could not write an empty recording");
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_live = 0;
        m_made = 0;
    }

    void aNextFileThatVanishedFailsOnceAndHoldsNoEngine_data()
    {
        QTest::addColumn<bool>("vanished");
        QTest::newRow("vanished") << true;
        QTest::newRow("empty, its preroll fails") << false;
    }

    void aNextFileThatVanishedFailsOnceAndHoldsNoEngine()
    {
        QFETCH(bool, vanished);
        const QString path = vanished ? m_media.CardPath(QStringLiteral("gone.asf")) : m_empty;
        HandOver handOver(HandOver::Policy(), countingFactory());
        QCOMPARE(handOver.CurrentState(), HandOver::State::Idle);
        handOver.Prepare(captureOf(path), {}, 1.0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(handOver.CurrentState(), HandOver::State::Failed, kWaitMs);
        QVERIFY(handOver.HasFailed(path));
        QCOMPARE(m_live, 0);
        // Asked again on the next tick: tried once, not on every tick.
        const int made = m_made;
        handOver.Prepare(captureOf(path), {}, 1.0, 0);
        QCOMPARE(m_made, made);
        QVERIFY(handOver.Take(path).empty());
        QCOMPARE(handOver.CurrentState(), HandOver::State::Idle);
        QVERIFY(!handOver.HasFailed(path));
    }

    void aWholeNextFileIsReadyThenTakenOverOrGivenBack()
    {
        HandOver handOver(HandOver::Policy(), countingFactory());
        handOver.Prepare(captureOf(m_whole), {}, 1.0, 0);
        QCOMPARE(m_live, 1);
        // Opening while it prerolls on GStreamer's threads, then ready.
        QTRY_COMPARE_WITH_TIMEOUT(handOver.CurrentState(), HandOver::State::Ready, kWaitMs);
        // Another recording asked for: the waiting one is given back.
        QVERIFY(handOver.Take(m_empty).empty());
        QCOMPARE(handOver.CurrentState(), HandOver::State::Idle);
        QCOMPARE(m_live, 0);

        DrivePlayback::NextCapture next = captureOf(m_whole);
        next.row = 4;
        handOver.Prepare(next, {}, 1.0, 0);
        // What the drive said of it is kept for the hand-over: no second question.
        QCOMPARE(handOver.Next().row, 4);
        QCOMPARE(handOver.Next().path, m_whole);
        // Taken while it may still preroll: the take waits for it (the policy's settle time).
        std::vector<std::unique_ptr<CDXGraph>> engines = handOver.Take(m_whole);
        QCOMPARE(engines.size(), std::size_t(1));
        QCOMPARE(handOver.CurrentState(), HandOver::State::Idle);
        QCOMPARE(m_live, 1);
        // Retired engines outlive the boundary, then go.
        handOver.Retire(std::move(engines));
        QCOMPARE(m_live, 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_live, 0, kWaitMs);
    }

    void discardAndDestructionLeaveNothingOpen()
    {
        {
            HandOver handOver(HandOver::Policy(), countingFactory());
            handOver.Prepare(captureOf(m_whole), {}, 1.0, 0);
            handOver.Discard();
            QCOMPARE(handOver.CurrentState(), HandOver::State::Idle);
            QCOMPARE(m_live, 0);
            handOver.Prepare(captureOf(m_whole), {}, 1.0, 0);
            QCOMPARE(m_live, 1);
        }
        QCOMPARE(m_live, 0);
    }
};

QTEST_MAIN(HandOverTest)
#include "tst_handover.moc"
