// The drive of the playing recording on the main window: a coded drive of
// three captures (front and rear, freeGPS in the front files, one hard brake)
// made by tools/make-drive at test time, with the truth it writes beside it.
// The drive bar shows the drive's recordings and its event where the truth
// has them, and a click on it opens the right recording at the right moment,
// every camera with it; Page Down and Page Up go on to the drive's events in
// the other recordings; the map draws the other recordings' routes, and a
// click on one opens that recording at the moment clicked.
#include "appmediafixture.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "cwebbrowser2.h"
#include "codedvideo.h"
#include "cplayerdlg.h"
#include "drivebar.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playertexts.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "skiporfail.h"
#include "testdrive.h"
#include "videonote.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace PlayerId;

namespace {
constexpr int kWaitMs = 30000;

QVariant evaluate(CWebBrowser2* browser, const QString& script)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    browser->EvaluateForTest(script, [result](const QVariant& v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, kWaitMs))
        return {};
    return **result;
}
}  // namespace

class DriveTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QString m_folder;  // ends with '/'
    TestSupport::DriveTruth m_truth;

    QString front(int recording) const
    {
        return m_folder + QString::fromStdString(m_truth.recordings[std::size_t(recording)].front);
    }

    std::unique_ptr<CPlayerDlg> playFirst()
    {
        const QString settings = m_media.SettingsPath();
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                    settings);
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        window->OpenPaths({front(0)});
        return window;
    }

    // The frame number each camera's engine shows.
    static std::vector<int> engineCodes(const PlaybackSession& session)
    {
        std::vector<int> codes;
        for (int i = 0; i < session.Channels().Count(); ++i) {
            QImage frame;
            codes.push_back(session.ChannelEngine(i)->GetCurrentImage(frame) ? CodedVideo::Read(frame) : -1);
        }
        return codes;
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_folder = m_media.CardDir() + QStringLiteral("drive/");
        if (m_why.isEmpty())
            m_why = QString::fromStdString(TestSupport::MakeDrive(
                m_folder.toStdString(), {"--files", "3", "--seconds", "4", "--rear", "--event", "10"}));
        if (m_why.isEmpty()) {
            m_truth = TestSupport::ReadDriveTruth(m_folder.toStdString());
            if (m_truth.files != 3 || m_truth.eventDriveSeconds.size() != 1)
                m_why = QStringLiteral("make-drive wrote no truth of three files and one event");
        }
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
    }

    void theDriveBarShowsTheDrivesRecordingsAndItsEvent()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        DriveBar* bar = window->DriveStrip();
        QVERIFY(bar->isVisible());
        QCOMPARE(window->Session().CurrentDrive().count(), 3);
        QCOMPARE(window->Session().DriveIndex(), 0);
        QVERIFY(std::abs(bar->TotalSeconds() - m_truth.durationSeconds) < 0.1);
        // The events are read in the background, on the drive's clock.
        QTRY_COMPARE_WITH_TIMEOUT(window->Overview().Events().size(), std::size_t(1), kWaitMs);
        const DriveEvent& event = window->Overview().Events().front();
        QCOMPARE(event.recording, 2);
        QVERIFY2(std::abs(event.driveSeconds - m_truth.eventDriveSeconds.front()) < 1.5,
                 qPrintable(QString::number(event.driveSeconds)));
        // The playing moment moves on the bar as the recording plays.
        QTRY_VERIFY_WITH_TIMEOUT(bar->PositionSeconds() > 0.5, kWaitMs);
        QVERIFY(bar->PositionSeconds() < 4.0);
    }

    void aClickOnTheBarOpensTheRecordingThereWithEveryCamera()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        DriveBar* bar = window->DriveStrip();
        window->OnCommand(kPause);
        // Two seconds into the second recording.
        const double target = 6.0;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(target), bar->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, front(1), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(session.HasEngine() && session.Channels().Count() == 2, kWaitMs);
        QCOMPARE(session.DriveIndex(), 1);
        const int frame = int(target * m_truth.fps);
        // The frame there, front and rear (the bar's pixel is a frame's length or two).
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(engineCodes(session)[0] - frame) <= 3, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(engineCodes(session)[1] - engineCodes(session)[0]) <= 1, kWaitMs);

        // Within the playing recording the click seeks it, paused stays paused.
        window->OnCommand(kPause);
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsRunning(), kWaitMs);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(5.0), bar->height() / 2));
        QCOMPARE(CurrentRecordName, front(1));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(session.CurrentSeconds() - 1.0) < 0.1, kWaitMs);
        QVERIFY(!session.IsRunning());
    }

    void pageDownAndUpGoOnToTheDrivesEventsInOtherRecordings()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window->Overview().Events().size(), std::size_t(1), kWaitMs);
        PlaybackSession& session = window->Session();
        // The first recording has no event of its own: the third's is next.
        window->OnCommand(PlayerKeyCommand::kNextEvent);
        QVERIFY2(window->Note()->NoteText().startsWith(QStringLiteral("Event 1/1")),
                 qPrintable(window->Note()->NoteText()));
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, front(2), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(session.HasEngine(), kWaitMs);
        // Two seconds before the event's first sample.
        const double eventInRecording = window->Overview().Events().front().startSeconds;
        QTRY_VERIFY_WITH_TIMEOUT(session.CurrentSeconds() >= std::max(0.0, eventInRecording - 2.0) - 0.05, kWaitMs);
        QVERIFY(session.CurrentSeconds() < eventInRecording);
        // Nothing lies before it in the drive.
        window->OnCommand(kPause);
        window->OnCommand(PlayerKeyCommand::kPreviousEvent);
        QCOMPARE(window->Note()->NoteText(), PlayerText(kPlayerTextNoFurtherEvent));
        QCOMPARE(CurrentRecordName, front(2));
    }

    void theMapDrawsTheOtherRecordingsAndAClickThereOpensOneAtThatMoment()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        window->OnCommand(kPause);
        CWebBrowser2* page = window->InformationPanel()->browser();
        // Each other route as [id, its first point's sample, its last one's, its points].
        QJsonArray others;
        const auto readOthers = [&] {
            const QString script = QStringLiteral(
                "JSON.stringify(R.n.map(function (r) { return [r.id, r.p[0][3], r.p[r.p.length - 1][3], r.p.length]; }))");
            others = QJsonDocument::fromJson(evaluate(page, script).toString().toUtf8()).array();
            return others.size() == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(page->HasDocument() && readOthers(), kWaitMs);
        // The second and third recordings, each over its own 4 s in tenths (freeGPS once a second).
        for (const QJsonValue& route : others) {
            QVERIFY(route[1].toInt() <= 10);
            QVERIFY(route[2].toInt() >= 30 && route[2].toInt() <= 40);
            QVERIFY(route[3].toInt() >= 4);
        }
        // The whole drive in sight.
        QVERIFY(evaluate(page, QStringLiteral("kvAll().every(function (r) { return r.p.every(function (q) {"
                                              " return KV.map.getBounds().contains(kvLL(q)); }); })"))
                    .toBool());
        // A click on the third recording's route, 2 s into it.
        page->ExecScript(QStringLiteral("KV.host.routeClicked(%1, 20)").arg(others[1][0].toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, front(2), kWaitMs);
        PlaybackSession& session = window->Session();
        QTRY_VERIFY_WITH_TIMEOUT(session.HasEngine(), kWaitMs);
        const int frame = (m_truth.recordings[2].firstFrame + 2 * m_truth.fps) % 512;
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(engineCodes(session)[0] - frame) <= 3, kWaitMs);
    }
};

int main(int argc, char** argv)
{
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    DriveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drive.moc"
