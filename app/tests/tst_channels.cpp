// Every camera of a drive in step. Channel sets are made at test time by
// ffmpeg, each frame showing its number as a code along its top (codedvideo.h),
// the rear starting a second after the front and ending three seconds before
// it. The session plays them into a bare video area: after seeks, frame
// steps, speed changes and a continuous drive's hand-over, every camera's
// engine shows the frame of the front's moment (within one frame), and so does
// the picture on screen; before its start the rear is black, after its end
// dimmed. The main window's keys lay the cameras out and save their frames.
#include "appmediafixture.h"
#include "controlid.h"
#include "appstate.h"
#include "capturepairing.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "clipexport.h"
#include "clipexportdialog.h"
#include "channeldeck.h"
#include "codedvideo.h"
#include "crecord.h"
#include "cplayerdlg.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "playersettings.h"
#include "recordingfiles.h"
#include "recordlistmodel.h"
#include "recordrowstore.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "snapshotprint.h"
#include "videonote.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>
#include <memory>

using namespace PlayerId;

namespace {

constexpr int kFps = 25;
constexpr double kFrontSeconds = 6.0;
// The rear begins a second after the front and ends three before it.
constexpr double kRearOffset = 1.0;
constexpr double kRearSeconds = kFrontSeconds - kRearOffset - 3.0;
constexpr int kRearFirst = int(kRearOffset * kFps);
constexpr int kRearLast = kRearFirst + int(kRearSeconds * kFps) - 1;
const QDateTime kStart(QDate(2026, 12, 1), QTime(10, 15, 0), Qt::UTC);

struct Camera {
    const char* name;
    const char* label;
    const char* colour;
    double offset;
    double seconds;
    bool created = true;  // the container holds its creation time
};

// A capture of three cameras in one folder, named as the family names them.
QString makeCapture(const QString& folder, const std::vector<Camera>& cameras)
{
    QDir().mkpath(folder);
    for (const Camera& camera : cameras) {
        CodedVideo::Recipe recipe;
        recipe.seconds = camera.seconds;
        recipe.firstCode = int(std::lround(camera.offset * kFps));
        recipe.label = QString::fromLatin1(camera.label);
        recipe.colour = QString::fromLatin1(camera.colour);
        if (camera.created)
            recipe.created = kStart.addSecs(qint64(camera.offset));
        const QString file = QDir::cleanPath(QDir(folder).filePath(QString::fromLatin1(camera.name)));
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QString why = CodedVideo::Make(file, recipe);
        if (!why.isEmpty())
            return why;
    }
    return {};
}

// The number each camera's engine shows (-1 without a frame).
std::vector<int> engineCodes(const PlaybackSession& session)
{
    std::vector<int> codes;
    for (int i = 0; i < SessionProbe::Channels(session).Count(); ++i) {
        QImage frame;
        codes.push_back(SessionProbe::Engine(session, i)->GetCurrentImage(frame) ? CodedVideo::Read(frame) : -1);
    }
    return codes;
}

// The number each camera's picture on screen shows, read from a grab of the
// video area at its tile (-1: black, dimmed or not shown).
std::vector<int> screenCodes(QWidget& area, const PlaybackSession& session)
{
    ChannelDeck* deck = SessionProbe::Channels(session).Deck();
    std::vector<int> codes(std::size_t(SessionProbe::Channels(session).Count()), -1);
    if (!deck)
        return codes;
    const QImage shot = area.grab().toImage();
    if (qEnvironmentVariableIsSet("KESTREL_DUMP"))
        shot.save(QStringLiteral("/tmp/channels-grab.png"));
    for (const ChannelTile& tile : deck->Tiles())
        codes[std::size_t(tile.channel)] =
            CodedVideo::Read(shot, tile.PictureRect(), deck->IsMirrored(tile.channel));
    return codes;
}

QString describe(const std::vector<int>& codes)
{
    QStringList text;
    for (int code : codes)
        text << QString::number(code);
    return text.join(u' ');
}

}  // namespace

class ChannelsTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QString m_drive;   // two captures of front, rear, interior, one after the other
    QString m_first;   // the first capture's front

    // The list of the drive's folder, as LOAD leaves it, the first row current.
    void listDrive()
    {
        SetRecordRowStore(nullptr);
        LoadRecordFolderModel(m_drive, RecordingExtensions());
        CurrentRecordIndex = 0;
    }

    // Every camera that shows a picture shows the front's frame (within one);
    // one not yet begun waits on its first frame, black on screen; one that
    // has ended keeps its last, dimmed. The front is read before and after
    // the others, so each camera's frame is that of a moment between the two
    // readings however long they take. Paused, the engines are checked at
    // once; playing, they are read until they agree (bounded), since a loaded
    // machine may show one camera's frame a moment late, while cameras out of
    // step stay so. The picture on screen follows the engines at the next
    // paint, so it is read until it shows the numbers of the engines of that
    // moment (bounded): a screen that shows no picture never does.
    static void verifyInStep(QWidget& area, const PlaybackSession& session, const char* after)
    {
        QString seen;
        if (session.IsRunning()) {
            const bool inStep = QTest::qWaitFor([&] { return engineProblem(session, after, seen).isEmpty(); }, 3000);
            QVERIFY2(inStep, qPrintable(seen));
        } else {
            const QString problem = engineProblem(session, after, seen);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QString screenSeen;
        const bool shown = QTest::qWaitFor([&] { return screenProblem(area, session, screenSeen).isEmpty(); }, 5000);
        QVERIFY2(shown, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(after), screenSeen)));
    }

    // Empty when the engines show what verifyInStep expects; else what was
    // wrong, with what was read, which `seen` keeps.
    static QString engineProblem(const PlaybackSession& session, const char* after, QString& seen)
    {
        const int frontBefore = engineCodes(session)[0];
        const std::vector<int> engines = engineCodes(session);
        const int frontAfter = engineCodes(session)[0];
        seen = QStringLiteral("%1: front %2 to %3, engines %4")
                   .arg(QLatin1String(after))
                   .arg(frontBefore)
                   .arg(frontAfter)
                   .arg(describe(engines));
        if (frontBefore < 0)
            return seen + QStringLiteral(" (the front shows no frame)");
        ChannelDeck* deck = SessionProbe::Channels(session).Deck();
        if (!deck)
            return seen + QStringLiteral(" (no deck)");
        for (int i = 1; i < SessionProbe::Channels(session).Count(); ++i) {
            const auto state = deck->State(i);
            const int code = engines[std::size_t(i)];
            const QString camera = QStringLiteral(" (camera %1 ").arg(i);
            switch (expected(session, i, frontBefore, frontAfter)) {
            case Expected::Waiting:
                if (state != ChannelDeck::ChannelState::Waiting || code != firstCode(session, i))
                    return seen + camera + QStringLiteral("should wait on its first frame)");
                break;
            case Expected::Ended:
                if (state != ChannelDeck::ChannelState::Ended || code != lastCode(i))
                    return seen + camera + QStringLiteral("should keep its last frame, dimmed)");
                break;
            case Expected::Showing:
                if (code < frontBefore - 1 || code > frontAfter + 1)
                    return seen + camera + QStringLiteral("is out of step)");
                break;
            case Expected::Either:
                break;
            }
        }
        return {};
    }

    static int firstCode(const PlaybackSession& session, int channel)
    {
        return int(std::lround(SessionProbe::Channels(session).OffsetSeconds(channel) * kFps));
    }
    static int lastCode(int channel) { return channel == 1 ? kRearLast : int(kFrontSeconds * kFps) - 1; }

    // What a camera shows while the front goes from one frame to another
    // (Either: the front crossed the camera's start meanwhile, or stands on
    // the camera's last frame, which shows until the camera's end is known
    // and then dims).
    enum class Expected { Waiting, Showing, Ended, Either };
    static Expected expected(const PlaybackSession& session, int channel, int frontBefore, int frontAfter)
    {
        if (frontAfter < firstCode(session, channel))
            return Expected::Waiting;
        if (frontBefore > lastCode(channel))
            return Expected::Ended;
        if (frontBefore >= firstCode(session, channel) && frontAfter < lastCode(channel))
            return Expected::Showing;
        return Expected::Either;
    }

    // Empty when every camera's picture on screen shows the frame of the
    // front's engine of that moment (within one), a camera not yet begun
    // black; else what was seen, which `seen` keeps.
    static QString screenProblem(QWidget& area, const PlaybackSession& session, QString& seen)
    {
        const int frontBefore = engineCodes(session)[0];
        const std::vector<int> screen = screenCodes(area, session);
        const int frontAfter = engineCodes(session)[0];
        seen = QStringLiteral("front engine %1 to %2, screen %3").arg(frontBefore).arg(frontAfter).arg(describe(screen));
        if (frontBefore < 0)
            return seen;
        for (int i = 0; i < SessionProbe::Channels(session).Count(); ++i) {
            const int shown = screen[std::size_t(i)];
            switch (expected(session, i, frontBefore, frontAfter)) {
            case Expected::Waiting:
                if (shown != -1)
                    return seen;
                break;
            case Expected::Showing:
                if (shown < frontBefore - 1 || shown > frontAfter + 1)
                    return seen;
                break;
            case Expected::Ended:
            case Expected::Either:
                break;
            }
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_drive = m_media.CardDir() + QStringLiteral("Record/");
        m_first = m_drive + QStringLiteral("20261201_101500_NF.mp4");
        if (m_why.isEmpty())
            m_why = makeCapture(m_drive, {{"20261201_101500_NF.mp4", "F", "0x1f4e79", 0.0, kFrontSeconds},
                                          {"20261201_101501_NR.mp4", "R", "0x7a2e1f", kRearOffset, kRearSeconds},
                                          {"20261201_101500_NI.mp4", "I", "0x2f6b3a", 0.0, kFrontSeconds}});
        // The next capture of the drive: its cameras start together.
        if (m_why.isEmpty())
            m_why = makeCapture(m_drive, {{"20261201_101506_NF.mp4", "F", "0x1f4e79", 0.0, 2.0},
                                          {"20261201_101506_NR.mp4", "R", "0x7a2e1f", 0.0, 2.0}});
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
        PlayerSettingsPath = m_media.SettingsPath();
    }

    void theDrivesCapturesAreOneRowEach()
    {
        listDrive();
        QCOMPARE(RecordCount, 2);
        const RecordRowStore& rows = ActiveRecordRowStore();
        QCOMPARE(rows.cell(0, RecordRowStore::kFileNameColumn), QStringLiteral("20261201_101500_NF.mp4"));
        QCOMPARE(rows.cell(0, RecordRowStore::kTypeColumn), QStringLiteral("F R I"));
        QCOMPARE(rows.cell(1, RecordRowStore::kTypeColumn), QStringLiteral("F R"));
    }

    // One capture of each naming family: listed as one row, its cameras on
    // one clock by the containers' times or, without them, the names'.
    void everyFamilyPlaysInStep_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("rear");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("created");
        QTest::newRow("Viofo, the rear named a second later") << "viofo" << "2026_1201_101500_0001F.MP4"
                                                               << "2026_1201_101501_0001R.MP4" << 1.0 << true;
        QTest::newRow("Viofo stamped, by the names alone") << "stamped" << "20261201101500_000001A.MP4"
                                                            << "20261201101501_000002B.MP4" << 1.0 << false;
        QTest::newRow("Vantrue") << "vantrue" << "2026_1201_101500_001A.MP4" << "2026_1201_101500_001B.MP4" << 0.0
                                 << true;
        QTest::newRow("70mai, each camera in its folder") << "70mai/Normal/Front" << "NO20261201-101500-000123F.mp4"
                                                          << "../Back/NO20261201-101500-000123B.mp4" << 0.0 << true;
        QTest::newRow("Tesla") << "tesla" << "2026-12-01_10-15-00-front.mp4" << "2026-12-01_10-15-00-back.mp4" << 0.0
                               << false;
        QTest::newRow("INNOVV, a plain front and its rear") << "innovv" << "FILE0001.mp4" << "FILE0001_R.mp4" << 0.0
                                                            << false;
    }

    void everyFamilyPlaysInStep()
    {
        QFETCH(QString, folder);
        QFETCH(QString, front);
        QFETCH(QString, rear);
        QFETCH(double, offset);
        QFETCH(bool, created);
        const QString path = m_media.CardDir() + QStringLiteral("families/") + folder + u'/';
        const QString made = makeCapture(path, {{qPrintable(front), "F", "0x1f4e79", 0.0, 3.0, created},
                                                {qPrintable(rear), "R", "0x7a2e1f", offset, 3.0 - offset, created}});
        if (!made.isEmpty())
            KESTREL_QSKIP_OR_FAIL(made);
        SetRecordRowStore(nullptr);
        QCOMPARE(LoadRecordFolderModel(path, RecordingExtensions()), 1);
        QCOMPARE(ActiveRecordRowStore().cell(0, RecordRowStore::kFileNameColumn), front);
        QCOMPARE(ActiveRecordRowStore().cell(0, RecordRowStore::kTypeColumn), QStringLiteral("F R"));
        CurrentRecordIndex = 0;
        QWidget area;
        area.resize(605, 382);
        area.show();
        PlaybackSession session;
        session.SetPath(RecordFolder + front);
        QVERIFY(session.Start(&area));
        QCOMPARE(SessionProbe::Channels(session).Count(), 2);
        QCOMPARE(SessionProbe::Channels(session).OffsetSeconds(1), offset);
        session.Transport(kPause);
        session.SeekTo(1.5, 0);
        const std::vector<int> codes = engineCodes(session);
        QCOMPARE(codes, (std::vector<int>{37, 37}));
    }

    void camerasStayInStep_data()
    {
        QTest::addColumn<QString>("steps");
        // Each step, then a check that every camera shows the front's moment.
        QTest::newRow("while the rear waits") << QStringLiteral("seek 0.4");
        QTest::newRow("paused seeks") << QStringLiteral("seek 2.0,seek 1.3,seek 4.6");
        QTest::newRow("seeks while playing") << QStringLiteral("play,seek 1.5,wait,seek 3.2,wait");
        QTest::newRow("frame steps") << QStringLiteral("seek 2.0,forward,forward,forward,back,back");
        QTest::newRow("frame back right after a seek") << QStringLiteral("seek 3.0,back");
        QTest::newRow("steps across the rear's start") << QStringLiteral("seek 1.0,back,forward,forward");
        QTest::newRow("the skips") << QStringLiteral("seek 1.5,skipforward,skipback,tostart,toend");
        QTest::newRow("twice the speed") << QStringLiteral("seek 1.2,faster,play,wait,wait,pause");
        QTest::newRow("half the speed") << QStringLiteral("seek 1.6,slower,play,wait,pause,normal,play,wait");
        QTest::newRow("pause and play") << QStringLiteral("play,wait,pause,play,wait,pause");
    }

    void camerasStayInStep()
    {
        QFETCH(QString, steps);
        listDrive();
        QWidget area;
        area.resize(605, 382);
        area.show();
        PlaybackSession session;
        session.SetPath(m_first);
        QVERIFY(session.Start(&area));
        QCOMPARE(SessionProbe::Channels(session).Count(), 3);
        QCOMPARE(SessionProbe::Channels(session).OffsetSeconds(1), kRearOffset);
        QCOMPARE(SessionProbe::Channels(session).OffsetSeconds(2), 0.0);
        QVERIFY(session.Transport(kPause));
        for (const QString& step : steps.split(u',')) {
            const QStringList words = step.split(u' ');
            const QString& what = words.first();
            if (what == u"seek")
                session.SeekTo(words.at(1).toDouble(), 0);
            else if (what == u"play")
                session.Transport(kPlay);
            else if (what == u"pause")
                session.Transport(kPause);
            else if (what == u"forward")
                session.Transport(kFrameForward);
            else if (what == u"back")
                session.Transport(kFrameBack);
            else if (what == u"skipforward")
                session.Transport(kSkipForward);
            else if (what == u"skipback")
                session.Transport(kSkipBack);
            else if (what == u"tostart")
                session.Transport(kToStart);
            else if (what == u"toend")
                session.Transport(kToEnd);
            else if (what == u"faster")
                session.ChangePlaybackRate(PlayerKeyCommand::kFasterRate);
            else if (what == u"slower")
                session.ChangePlaybackRate(PlayerKeyCommand::kSlowerRate);
            else if (what == u"normal")
                session.ChangePlaybackRate(PlayerKeyCommand::kNormalRate);
            else if (what == u"wait")
                QTest::qWait(400);
            if (session.IsRunning()) {
                // While they play, look at a few moments.
                for (int look = 0; look < 3; ++look) {
                    session.FollowSlider(LastSliderPosition, false);
                    verifyInStep(area, session, qPrintable(step));
                    QTest::qWait(70);
                }
            } else {
                session.FollowSlider(LastSliderPosition, false);
                QTRY_VERIFY_WITH_TIMEOUT(engineCodes(session)[0] >= 0, 5000);
                verifyInStep(area, session, qPrintable(step));
            }
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The window's keys: V lays the cameras out anew, H mirrors the rear, a
    // click on an inset makes it large, F shows them full screen; the layout
    // and the mirror are remembered. The snapshot is the composed picture,
    // Shift+Ctrl+S saves each camera's frame at its own size.
    void theWindowLaysOutSnapsAndSavesTheCameras()
    {
        QDir pictures(m_media.CardDir() + QStringLiteral("Pictures"));
        QVERIFY(pictures.mkpath(QStringLiteral(".")));
        QFile settings(m_media.SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[VEXORAPLAYER]\nDefaultLang=0\n");
        settings.close();
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->OpenPaths({m_first});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), 10000);
        PlaybackSession& session = window->Session();
        QCOMPARE(SessionProbe::Channels(session).Count(), 3);
        ChannelDeck* deck = SessionProbe::Channels(session).Deck();
        QVERIFY(deck && deck->isVisible());
        QWidget* area = FindControl(window.get(), kVideoArea);
        QCOMPARE(deck->size(), area->size());
        window->OnCommand(kPause);
        // As the events' keys move it: the slider shows the place, so the
        // display tick takes it for no move of the user's.
        FindControl<CBitmapSlider>(window.get(), kPositionSlider)->SetPos(333);
        session.SeekTo(2.0, 333);

        const auto press = [&](QWidget* where, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(where, key, modifiers);
        };
        using M = ChannelLayoutMode;
        // Every camera's picture names it, at its bottom, whatever the layout.
        const auto namesShow = [&] {
            for (const ChannelTile& tile : deck->Tiles()) {
                const QRect name = deck->NameRect(tile.channel);
                if (name.isEmpty() || !tile.PictureRect().contains(name)
                    || name.center().y() < tile.PictureRect().center().y())
                    return false;
            }
            return true;
        };
        QVERIFY(namesShow());
        QCOMPARE(deck->ChannelName(2), QStringLiteral("Interior"));
        press(window.get(), Qt::Key_V);
        QCOMPARE(deck->Layout(), (ChannelLayout{M::SideBySide, 0}));
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("Side by side"));
        QVERIFY(namesShow());
        // Three cameras side by side take two rows: each picture half the area's width.
        for (const ChannelTile& tile : deck->Tiles())
            QVERIFY2(tile.rect.width() * 2 >= deck->width() - 2, qPrintable(QString::number(tile.rect.width())));
        press(window.get(), Qt::Key_V);
        QCOMPARE(deck->Layout(), (ChannelLayout{M::PictureInPicture, 1}));
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("Rear large"));
        QCOMPARE(QSettings(m_media.SettingsPath(), QSettings::IniFormat).value("VEXORAPLAYER/ChannelLayout3").toInt(), 2);
        press(window.get(), Qt::Key_V);
        press(window.get(), Qt::Key_V);
        press(window.get(), Qt::Key_V);
        QCOMPARE(deck->Layout(), (ChannelLayout{M::PictureInPicture, 0}));
        // The interior's inset, clicked once: it becomes the large one.
        const QRect inset = deck->Tiles().back().rect;
        QCOMPARE(deck->Tiles().back().channel, 2);
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, inset.center());
        QTRY_COMPARE_WITH_TIMEOUT(deck->Layout(), (ChannelLayout{M::PictureInPicture, 2}), 3000);
        // Half of a double click is no click: full screen, the layout stays.
        press(window.get(), Qt::Key_V);
        QCOMPARE(deck->Layout(), (ChannelLayout{M::FrontOnly, 0}));
        // The front alone needs no name.
        QVERIFY(deck->NameRect(0).isEmpty());
        press(window.get(), Qt::Key_V);
        QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, deck->Tiles().back().rect.center());
        QVERIFY(FullScreenActive);
        QVERIFY(deck->isWindow() && deck->IsFullScreen());
        QCOMPARE(window->Note()->parentWidget(), static_cast<QWidget*>(deck));
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(deck->Layout(), (ChannelLayout{M::PictureInPicture, 0}));
        press(deck, Qt::Key_Escape);
        QVERIFY(!FullScreenActive);
        QVERIFY(!deck->isWindow());
        QCOMPARE(deck->size(), area->size());

        press(window.get(), Qt::Key_H);
        QVERIFY(SessionProbe::Engine(session, 1)->IsMirrored());
        QVERIFY(deck->IsMirrored(1));
        QVERIFY(!SessionProbe::Engine(session, 0)->IsMirrored());
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("Rear mirrored"));
        QCOMPARE(QSettings(m_media.SettingsPath(), QSettings::IniFormat).value("VEXORAPLAYER/MirrorRear").toInt(), 1);

        // What the area shows, as one picture.
        const QString snapshot = pictures.filePath(QStringLiteral("area.bmp"));
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest&) { return snapshot; };
        window->OnCommand(kSnapshot);
        const QImage composed(snapshot);
        QCOMPARE(composed.size(), area->size());
        for (const ChannelTile& tile : deck->Tiles())
            QCOMPARE(CodedVideo::Read(composed, tile.PictureRect(), tile.channel == 1), 50);

        // Each camera's frame at its size, named after the camera.
        QString proposed;
        UiSeam::saveHook = [&](QWidget*, const SaveFileRequest& request) {
            proposed = request.directory;
            return pictures.filePath(QStringLiteral("drive.bmp"));
        };
        QFile kept(pictures.filePath(QStringLiteral("drive-rear.bmp")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("a file of the user's");
        kept.close();
        press(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(proposed.endsWith(QStringLiteral("/20261201_101500_NF")), qPrintable(proposed));
        const struct {
            const char* file;
            bool mirrored;
        } saved[] = {{"drive-front.bmp", false}, {"drive-rear (2).bmp", true}, {"drive-interior.bmp", false}};
        for (const auto& camera : saved) {
            const QImage frame(pictures.filePath(QLatin1String(camera.file)));
            QCOMPARE(frame.size(), QSize(192, 108));
            QCOMPARE(CodedVideo::Read(frame, frame.rect(), camera.mirrored), 50);
        }
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("a file of the user's"));
        UiSeam::saveHook = nullptr;
        window->OnCommand(kStop);
        QVERIFY(!deck->isVisible());
    }

    // A file of another camera named on the command line (or dropped, or
    // given by the file manager's Open with) opens its whole capture as a
    // click on the capture's row does: the front leads, the row is chosen,
    // the information line numbers it.
    void anotherCamerasFileOpensItsWholeCapture_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("front");
        QTest::addColumn<int>("cameras");
        QTest::newRow("the rear beside its front") << QString() << "20261201_101501_NR.mp4"
                                                   << "20261201_101500_NF.mp4" << 3;
        QTest::newRow("the interior beside its front") << QString() << "20261201_101500_NI.mp4"
                                                       << "20261201_101500_NF.mp4" << 3;
        QTest::newRow("the rear in a folder of its own") << "opened/Normal/Back/" << "NO20261201-101500-000123B.mp4"
                                                         << "../Front/NO20261201-101500-000123F.mp4" << 2;
    }

    void anotherCamerasFileOpensItsWholeCapture()
    {
        QFETCH(QString, folder);
        QFETCH(QString, opened);
        QFETCH(QString, front);
        QFETCH(int, cameras);
        QString path = m_drive + opened;
        QString frontPath = m_drive + front;
        if (!folder.isEmpty()) {
            const QString dir = m_media.CardDir() + folder;
            path = dir + opened;
            frontPath = QDir::cleanPath(dir + front);
            const QString made = makeCapture(dir, {{qPrintable(front), "F", "0x1f4e79", 0.0, 2.0},
                                                   {qPrintable(opened), "R", "0x7a2e1f", 0.0, 2.0}});
            if (!made.isEmpty())
                KESTREL_QSKIP_OR_FAIL(made);
        }
        QFile settings(m_media.SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[VEXORAPLAYER]\nDefaultLang=0\n");
        settings.close();
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->OpenPaths({path});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), 10000);
        QCOMPARE(window->CurrentVideoPath(), frontPath);
        QCOMPARE(SessionProbe::Channels(window->Session()).Count(), cameras);
        QCOMPARE(RecordFolder, QFileInfo(frontPath).absolutePath() + u'/');
        auto* list = FindControl<QTreeWidget>(window->RecordPanel(), CRecord::kRecordList);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(CurrentRecordIndex, 0);
        QCOMPARE(FindControl<QTextEdit>(window->InformationPanel(), CInformation::kRecordText)->toPlainText(),
                 QStringLiteral("No.  0001 Record: ") + frontPath);
        window->OnCommand(kStop);
    }

    // The copy to share shows the cameras as the screen does, and each number
    // of cameras keeps its own layout: arranging the three-camera capture
    // leaves the front and rear capture with its front large.
    void theLayoutOnScreenIsTheCopysAndEachCountKeepsItsOwn()
    {
        QFile settings(m_media.SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[VEXORAPLAYER]\nDefaultLang=0\n");
        settings.close();
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QString second = m_drive + QStringLiteral("20261201_101506_NF.mp4");
        const auto open = [&](const QString& front, int cameras) {
            window->OpenPaths({front});
            return QTest::qWaitFor([&] {
                return CurrentRecordName == front && !window->IsStartTimerActive()
                       && SessionProbe::Channels(window->Session()).Count() == cameras
                       && SessionProbe::Channels(window->Session()).Deck();
            }, 10000);
        };
        using M = ChannelLayoutMode;
        QVERIFY(open(m_first, 3));
        window->OnCommand(kPause);
        ChannelDeck* deck = SessionProbe::Channels(window->Session()).Deck();
        QCOMPARE(deck->Layout(), (ChannelLayout{M::PictureInPicture, 0}));
        // The interior's inset clicked: it is large.
        QCOMPARE(deck->Tiles().back().channel, 2);
        QTest::mouseClick(FindControl(window.get(), kVideoArea), Qt::LeftButton, Qt::NoModifier,
                          deck->Tiles().back().rect.center());
        QTRY_COMPARE_WITH_TIMEOUT(deck->Layout(), (ChannelLayout{M::PictureInPicture, 2}), 3000);

        // The phone copy lays its cameras out so: the interior large, not the rear.
        window->OnCommand(PlayerKeyCommand::kExportClip);
        QPointer<ClipExportDialog> dialog = window->ExportDialog();
        QVERIFY(dialog);
        const ClipExportRequest& asked = dialog->Request();
        QCOMPARE(asked.channels.size(), std::size_t(2));
        QCOMPARE(asked.channels[1].word, std::string("interior"));
        QCOMPARE(ChannelLayoutFromCode(asked.channelLayout, 3, asked.channelLarge), (ChannelLayout{M::PictureInPicture, 2}));
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);

        // A front and rear capture not arranged yet: the front large.
        QVERIFY(open(second, 2));
        QCOMPARE(SessionProbe::Channels(window->Session()).Deck()->Layout(), (ChannelLayout{M::PictureInPicture, 0}));
        QTest::keyClick(window.get(), Qt::Key_V);
        QCOMPARE(SessionProbe::Channels(window->Session()).Deck()->Layout(), (ChannelLayout{M::SideBySide, 0}));
        // Each count comes back as it was left, the large camera with it.
        QVERIFY(open(m_first, 3));
        QCOMPARE(SessionProbe::Channels(window->Session()).Deck()->Layout(), (ChannelLayout{M::PictureInPicture, 2}));
        QVERIFY(open(second, 2));
        QCOMPARE(SessionProbe::Channels(window->Session()).Deck()->Layout(), (ChannelLayout{M::SideBySide, 0}));
        window->OnCommand(kStop);
    }

    void aFrontThatDoesNotPlayLeavesItsCapturesOtherCamerasPlaying()
    {
        // The drive's first capture with its front emptied.
        const QString folder = m_media.CardDir() + QStringLiteral("empty-front/");
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : {QStringLiteral("20261201_101501_NR.mp4"), QStringLiteral("20261201_101500_NI.mp4")})
            QVERIFY(QFile::exists(folder + name) || QFile::copy(m_drive + name, folder + name));
        const QString front = folder + QStringLiteral("20261201_101500_NF.mp4");
        QFile empty(front);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        SetRecordRowStore(nullptr);
        LoadRecordFolderModel(folder, RecordingExtensions());
        QCOMPARE(RecordCount, 1);
        CurrentRecordIndex = 0;

        QWidget area;
        area.resize(605, 382);
        area.show();
        PlaybackSession session;
        session.SetPath(front);
        QVERIFY(session.Start(&area));
        // The rear leads in its place, the interior on its clock; the row stays the front's.
        QCOMPARE(SessionProbe::Channels(session).Count(), 2);
        QCOMPARE(SessionProbe::Channels(session).Cameras()[0].role, ChannelRole::Rear);
        QCOMPARE(SessionProbe::Channels(session).Cameras()[1].role, ChannelRole::Interior);
        QCOMPARE(session.Path(), front);
        QCOMPARE(session.PlayingRow(), 0);
        QVERIFY2(std::abs(session.DurationSeconds() - kRearSeconds) < 0.2, qPrintable(QString::number(session.DurationSeconds())));
        session.RestorePosition();
        QVERIFY(session.Transport(kToStart));
        // Both show the moment of the rear's first frame.
        const std::vector<int> codes = engineCodes(session);
        QVERIFY2(codes[0] == kRearFirst && std::abs(codes[1] - kRearFirst) <= 1, qPrintable(describe(codes)));
        session.Release();
    }

    void aContinuousDriveHandsOverEveryCamera()
    {
        listDrive();
        QWidget area;
        area.resize(605, 382);
        area.show();
        PlaybackSession session;
        session.SetContinuousPlay(true);
        session.SetPath(m_first);
        QVERIFY(session.Start(&area));
        session.SeekTo(kFrontSeconds - 1.5, 0);
        int slider = 0;
        // The next row waits opened, with its rear.
        QVERIFY(QTest::qWaitFor([&] {
            const PlaybackSession::Tick tick = session.FollowSlider(slider, false);
            if (tick.sliderPosition >= 0)
                slider = tick.sliderPosition;
            return tick.ended;
        }, 15000));
        QVERIFY(SessionProbe::Prepared(session).IsReady());
        const CDXGraph* prepared = SessionProbe::Prepared(session).Engine();
        QVERIFY(session.DriveContinues());
        session.AdvanceDrive();
        CurrentRecordIndex = 1;
        session.SetPath(RecordFolder + ActiveRecordRowStore().cell(1, RecordRowStore::kFileNameColumn));
        QVERIFY(session.Start(&area));
        QCOMPARE(SessionProbe::Lead(session), prepared);
        QCOMPARE(SessionProbe::Channels(session).Count(), 2);
        QVERIFY(SessionProbe::Channels(session).Deck()->isVisible());
        // The front is read before and after the rear, as verifyInStep does.
        for (int look = 0; look < 4; ++look) {
            QTest::qWait(150);
            const int frontBefore = engineCodes(session)[0];
            const std::vector<int> codes = engineCodes(session);
            const int frontAfter = engineCodes(session)[0];
            const QString seen =
                QStringLiteral("front %1 to %2, engines %3").arg(frontBefore).arg(frontAfter).arg(describe(codes));
            QVERIFY2(frontBefore >= 0 && codes[1] >= frontBefore - 1 && codes[1] <= frontAfter + 1, qPrintable(seen));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ChannelsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_channels.moc"
