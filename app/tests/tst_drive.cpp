// The drive of the playing recording on the main window: a coded drive of
// three captures (front and rear, freeGPS in the front files, one hard brake)
// made by tools/make-drive at test time, with the truth it writes beside it.
// The drive bar shows the drive's recordings and its event where the truth
// has them, and a click on it opens the right recording at the right moment,
// every camera with it; Page Down and Page Up go on to the drive's events in
// the other recordings; the map draws the other recordings' routes, and a
// click on one opens that recording at the moment clicked. The clip marks lie
// on the drive's clock: I in one recording and O in the next give one export
// across the boundary, and the marks go on with the drive but not into
// another one.
#include "appmediafixture.h"
#include "cbitmapbutton.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "clipexport.h"
#include "clipexportdialog.h"
#include "cwebbrowser2.h"
#include "codedvideo.h"
#include "cplayerdlg.h"
#include "crecord.h"
#include "drivebar.h"
#include "controlid.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playertexts.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "testdrive.h"
#include "videonote.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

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

    std::unique_ptr<CPlayerDlg> playFirst(bool continuous = false)
    {
        const QString settings = m_media.SettingsPath();
        const QString section = QStringLiteral("VEXORAPLAYER");
        PrivateProfile::WriteString(section, QStringLiteral("DefaultLang"), QStringLiteral("0"), settings);
        if (continuous)
            PrivateProfile::WriteString(section, QStringLiteral("ContinuousPlay"), QStringLiteral("1"), settings);
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        window->OpenPaths({front(0)});
        return window;
    }

    // The frame number each camera's engine shows.
    static std::vector<int> engineCodes(const PlaybackSession& session)
    {
        std::vector<int> codes;
        for (int i = 0; i < SessionProbe::Channels(session).Count(); ++i) {
            QImage frame;
            codes.push_back(SessionProbe::Engine(session, i)->GetCurrentImage(frame) ? CodedVideo::Read(frame) : -1);
        }
        return codes;
    }

    QString rear(int recording) const
    {
        return m_folder + QString::fromStdString(m_truth.recordings[std::size_t(recording)].rear);
    }

    // The playing recording paused at seconds of its own, the picture there.
    static bool pauseAt(CPlayerDlg& window, double seconds)
    {
        PlaybackSession& session = window.Session();
        if (session.IsRunning())
            window.OnCommand(kPause);
        if (!QTest::qWaitFor([&] { return !session.IsRunning(); }, kWaitMs))
            return false;
        SessionProbe::Lead(session)->SetCurrentPosition(seconds, CDXGraph::SeekMode::Accurate);
        return QTest::qWaitFor([&] { return std::abs(session.CurrentSeconds() - seconds) < 0.05; }, kWaitMs);
    }

    // The recording of the drive at index opened from the drive bar, its cameras running.
    bool openFromBar(CPlayerDlg& window, int index, double seconds)
    {
        DriveBar* bar = window.DriveStrip();
        const double at = window.Session().CurrentDrive().recording(index).driveStartSeconds + seconds;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(at), bar->height() / 2));
        return QTest::qWaitFor(
            [&] {
                return CurrentRecordName == front(index) && window.Session().HasEngine()
                       && SessionProbe::Channels(window.Session()).Count() == 2 && window.IsDisplayTimerActive();
            },
            kWaitMs);
    }

    static bool near(const std::optional<double>& value, double expected, double within = 0.06)
    {
        return value && std::abs(*value - expected) < within;
    }
    static QString text(const std::optional<double>& value)
    {
        return value ? QString::number(*value) : QStringLiteral("none");
    }
    static QString decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
    static CBitmapSlider* slider(CPlayerDlg& window) { return FindControl<CBitmapSlider>(&window, kPositionSlider); }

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
        QTRY_VERIFY_WITH_TIMEOUT(session.HasEngine() && SessionProbe::Channels(session).Count() == 2, kWaitMs);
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

    void aJumpIntoAnotherRecordingStartsItTheListFollowsAndTheMapStays()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        CWebBrowser2* page = window->InformationPanel()->browser();
        QTRY_VERIFY_WITH_TIMEOUT(page->HasDocument(), kWaitMs);
        // A mark on the page that a reload would wipe.
        page->ExecScript(QStringLiteral("window.kvKept = 7;"));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.kvKept")).toInt(), 7, kWaitMs);
        // The browser's view, by its class (its header stays inside the map's code).
        QObject* view = nullptr;
        for (QObject* child : page->findChildren<QObject*>()) {
            if (qstrcmp(child->metaObject()->className(), "QWebEngineView") == 0)
                view = child;
        }
        QVERIFY(view);
        QSignalSpy loads(view, SIGNAL(loadStarted()));
        QSignalSpy previews(window->RecordPanel(), &CRecord::previewStarted);
        auto* list = FindControl<QTreeWidget>(window->RecordPanel(), CRecord::kRecordList);

        window->OnCommand(kPause);
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsRunning(), kWaitMs);
        // One and a half seconds into the third recording, from the drive bar.
        DriveBar* bar = window->DriveStrip();
        const double target = session.CurrentDrive().recording(2).driveStartSeconds + 1.5;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(target), bar->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, front(2), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(session.HasEngine() && SessionProbe::Channels(session).Count() == 2, kWaitMs);
        // Every camera on the moment asked for (the bar's pixel is a frame's length or two).
        const int frame = (m_truth.recordings[2].firstFrame + int(1.5 * m_truth.fps)) % 512;
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(engineCodes(session)[0] - frame) <= 3, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(engineCodes(session)[1] - engineCodes(session)[0]) <= 1, kWaitMs);
        // The list follows: its row selected and current, nothing previewed.
        QCOMPARE(CurrentRecordIndex, 2);
        QTRY_COMPARE_WITH_TIMEOUT(list->currentIndex().row(), 2, kWaitMs);
        QVERIFY(list->topLevelItem(2)->isSelected());
        QCOMPARE(previews.count(), 0);
        // The same page: no load began and the mark is still there.
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QCOMPARE(evaluate(page, QStringLiteral("window.kvKept")).toInt(), 7);
        QCOMPARE(loads.count(), 0);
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

    void marksInTwoRecordingsExportOneSpanAcrossTheBoundary()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        // The list sums the drive up in the background; the report names it.
        const int firstRow = window->Session().CurrentDrive().recording(0).row;
        QTRY_VERIFY_WITH_TIMEOUT(window->RecordPanel()->DriveSummaryOfRow(firstRow)
                                     && window->RecordPanel()->DriveSummaryOfRow(firstRow)->complete(),
                                 kWaitMs);
        QVERIFY(pauseAt(*window, 2.5));
        QTest::keyClick(window.get(), Qt::Key_I);
        QVERIFY2(near(window->ClipMarks().In(), 2.5), qPrintable(text(window->ClipMarks().In())));
        QVERIFY(slider(*window)->SpanIn() > 0);

        // In the next recording the in mark lies before the slider's recording: not on it.
        QVERIFY(openFromBar(*window, 1, 1.0));
        QVERIFY2(near(window->ClipMarks().In(), 2.5), qPrintable(text(window->ClipMarks().In())));
        QCOMPARE(slider(*window)->SpanIn(), -1);
        QVERIFY(pauseAt(*window, 1.5));
        QTest::keyClick(window.get(), Qt::Key_O);
        const double secondStart = window->Session().CurrentDrive().recording(1).driveStartSeconds;
        QVERIFY(std::abs(secondStart - m_truth.secondsPerFile) < 0.1);
        QVERIFY2(near(window->ClipMarks().Out(), secondStart + 1.5), qPrintable(text(window->ClipMarks().Out())));
        QVERIFY(window->ClipMarks().In());  // the out mark after it keeps it
        const int out = slider(*window)->SpanOut();
        QVERIFY2(out > 300 && out < 450, qPrintable(QString::number(out)));  // 1.5 s of 4

        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        const ClipExportRequest& asked = dialog->Request();
        // Named after the recording the span starts in, on its clock, running on into the next.
        QCOMPARE(decoded(asked.recording), front(0));
        QVERIFY(!asked.event);
        QVERIFY2(near(asked.from, 2.5), qPrintable(text(asked.from)));
        QVERIFY2(near(asked.to, secondStart + 1.5), qPrintable(text(asked.to)));
        QCOMPARE(asked.channels.size(), std::size_t(1));
        QCOMPARE(decoded(asked.channels[0].recording), rear(0));
        QCOMPARE(asked.channels[0].word, std::string("rear"));
        QCOMPARE(asked.following.size(), std::size_t(2));
        for (int i = 1; i <= 2; ++i) {
            const ClipExportFollowing& next = asked.following[std::size_t(i - 1)];
            QCOMPARE(decoded(next.recording), front(i));
            QCOMPARE(next.channels.size(), std::size_t(1));
            QCOMPARE(decoded(next.channels[0].recording), rear(i));
            QCOMPARE(next.channels[0].word, std::string("rear"));
        }
        QCOMPARE(asked.drive.recordings, 3);
        QVERIFY(std::abs(asked.drive.durationSeconds - m_truth.durationSeconds) < 0.1);
        QCOMPARE(asked.drive.events, int(m_truth.eventDriveSeconds.size()));
        // The folder's name as the export gives it, from the first recording's clock.
        QVERIFY2(dialog->DestinationText().contains(QFileInfo(decoded(ClipName(asked.recording, *asked.from, *asked.to))).fileName()),
                 qPrintable(dialog->DestinationText()));
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWaitMs);
        window->OnCommand(kStop);
    }

    // Paused stays paused across every jump into another recording (the
    // drive bar, Page Down, a grey route on the map), each camera at the
    // moment asked for; playing plays on.
    void pausedStaysPausedAcrossEveryJumpIntoAnotherRecording()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window->Overview().Events().size(), std::size_t(1), kWaitMs);
        PlaybackSession& session = window->Session();
        auto* pause = FindControl<CBitmapButton>(window.get(), kPause);
        const auto openedPaused = [&](int recording, int frame) {
            return QTest::qWaitFor([&] {
                if (CurrentRecordName != front(recording) || window->IsStartTimerActive() || !session.HasEngine()
                    || SessionProbe::Channels(session).Count() != 2)
                    return false;
                const std::vector<int> codes = engineCodes(session);
                return !session.IsRunning() && pause->PushedState() && std::abs(codes[0] - frame) <= 3
                       && std::abs(codes[1] - codes[0]) <= 1;
            }, kWaitMs);
        };
        const auto seen = [&] {
            const std::vector<int> codes = engineCodes(session);
            return qPrintable(QFileInfo(CurrentRecordName).fileName()
                              + (session.IsRunning() ? QStringLiteral(" running at ") : QStringLiteral(" paused at "))
                              + QString::number(codes.empty() ? -1 : codes[0]));
        };
        const auto frameAt = [&](int recording, double seconds) {
            return (m_truth.recordings[std::size_t(recording)].firstFrame + int(seconds * m_truth.fps)) % 512;
        };
        window->OnCommand(kPause);
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsRunning(), kWaitMs);

        // The drive bar, two seconds into the second recording.
        DriveBar* bar = window->DriveStrip();
        const double second = session.CurrentDrive().recording(1).driveStartSeconds;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(second + 2.0), bar->height() / 2));
        QVERIFY2(openedPaused(1, frameAt(1, 2.0)), seen());

        // Page Down: the third recording's event, two seconds before it.
        window->OnCommand(PlayerKeyCommand::kNextEvent);
        const double event = std::max(0.0, window->Overview().Events().front().startSeconds - 2.0);
        QVERIFY2(openedPaused(2, frameAt(2, event)), seen());

        // A grey route on the map: the first recording, a second into it.
        CWebBrowser2* page = window->InformationPanel()->browser();
        int firstRoute = -1;
        QTRY_VERIFY_WITH_TIMEOUT(page->HasDocument() && [&] {
            const QString script = QStringLiteral("JSON.stringify(R.n.map(function (r) { return r.id; }))");
            const QJsonArray ids = QJsonDocument::fromJson(evaluate(page, script).toString().toUtf8()).array();
            if (ids.size() != 2)
                return false;
            firstRoute = ids[0].toInt();
            return true;
        }(), kWaitMs);
        page->ExecScript(QStringLiteral("KV.host.routeClicked(%1, 10)").arg(firstRoute));
        QVERIFY2(openedPaused(0, frameAt(0, 1.0)), seen());

        // Playing, a jump plays on in the recording it opens.
        window->OnCommand(kPlay);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(second + 1.0), bar->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordName == front(1) && !window->IsStartTimerActive() && session.IsRunning()
                                     && !pause->PushedState(),
                                 kWaitMs);
        window->OnCommand(kStop);
    }

    // I and O in a later recording of the drive lie on the drive's clock,
    // not on the recording's own.
    void marksInALaterRecordingAreOnTheDrivesClock()
    {
        auto window = playFirst();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QVERIFY(openFromBar(*window, 1, 0.5));
        const double secondStart = window->Session().CurrentDrive().recording(1).driveStartSeconds;
        QVERIFY(std::abs(secondStart - m_truth.secondsPerFile) < 0.1);
        QVERIFY(pauseAt(*window, 1.0));
        QTest::keyClick(window.get(), Qt::Key_I);
        QVERIFY2(near(window->ClipMarks().In(), secondStart + 1.0), qPrintable(text(window->ClipMarks().In())));
        QVERIFY(pauseAt(*window, 3.0));
        QTest::keyClick(window.get(), Qt::Key_O);
        QVERIFY2(near(window->ClipMarks().Out(), secondStart + 3.0), qPrintable(text(window->ClipMarks().Out())));
        // On the slider of the recording that holds them: a quarter and three quarters of its 4 s.
        QVERIFY2(std::abs(slider(*window)->SpanIn() - 250) <= 20, qPrintable(QString::number(slider(*window)->SpanIn())));
        QVERIFY2(std::abs(slider(*window)->SpanOut() - 750) <= 20, qPrintable(QString::number(slider(*window)->SpanOut())));
        window->OnCommand(kStop);
    }

    void marksGoOnWithTheDriveButNotIntoAnother()
    {
        const QString lone = m_media.CardPath(QStringLiteral("lone/REC0001.asf"));
        if (const QString why = m_media.MakeRecording(lone, 3); !why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(why);
        auto window = playFirst(true);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        QVERIFY(pauseAt(*window, 3.0));
        QTest::keyClick(window.get(), Qt::Key_I);
        QVERIFY(near(window->ClipMarks().In(), 3.0));

        // Continuous play hands over to the next recording on the same pictures.
        window->OnCommand(kPlay);
        QTRY_COMPARE_WITH_TIMEOUT(window->Session().DriveIndex(), 1, kWaitMs);
        QCOMPARE(CurrentRecordName, front(1));
        QVERIFY2(near(window->ClipMarks().In(), 3.0), qPrintable(text(window->ClipMarks().In())));
        QCOMPARE(slider(*window)->SpanIn(), -1);
        // Opened again from the bar (a start of its own), the marks stay.
        QVERIFY(openFromBar(*window, 2, 1.0));
        QVERIFY2(near(window->ClipMarks().In(), 3.0), qPrintable(text(window->ClipMarks().In())));
        // Back in the recording that holds it, it is on the slider again.
        QVERIFY(openFromBar(*window, 0, 1.0));
        QTRY_VERIFY_WITH_TIMEOUT(slider(*window)->SpanIn() > 600, kWaitMs);  // 3 s of 4

        // A recording of another drive starts without them.
        window->OpenPaths({lone});
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordName == lone && window->IsDisplayTimerActive(), kWaitMs);
        QVERIFY(!window->ClipMarks().HasMarks());
        QCOMPARE(slider(*window)->SpanIn(), -1);
        // Nor does the first drive get them back.
        window->OpenPaths({front(0)});
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordName == front(0) && window->IsDisplayTimerActive(), kWaitMs);
        QVERIFY(!window->ClipMarks().HasMarks());
        window->OnCommand(kStop);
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
