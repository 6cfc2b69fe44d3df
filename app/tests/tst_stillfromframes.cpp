// The still from several frames on the real main window: Alt+S pauses and lets a box be dragged
// on the picture, the dialog makes the still of the box in the recording's pixels at the moment
// shown (off the UI thread) beside the frame enlarged the plain way, and Save writes the command
// line's three files into the folder chosen. Esc leaves without a box; a box too small or a
// cancel makes nothing. The recording is made by ffmpeg at test time (codedvideo.h).
#include "appmediafixture.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "codedvideo.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "positionmath.h"
#include "privateprofile.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "stilldialog.h"
#include "stillfromframes.h"
#include "uiseam.h"
#include "videosurface.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PlayerId;

namespace {

constexpr int kFps = 25;
constexpr double kSeconds = 2.0;
constexpr int kWaitMs = 60000;

}  // namespace

class StillFromFramesTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QString m_recording;

    std::unique_ptr<CPlayerDlg> openWindow()
    {
        PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), QStringLiteral("0"),
                                    m_media.SettingsPath());
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        window->OpenPaths({m_recording});
        return window;
    }

    static VideoSurface* surface(CPlayerDlg& window)
    {
        CDXGraph* engine = SessionProbe::Lead(window.Session());
        return engine ? qobject_cast<VideoSurface*>(engine->SurfaceWidget()) : nullptr;
    }

    static QWidget* videoArea(CPlayerDlg& window) { return FindControl<QWidget>(&window, kVideoArea); }

    // Drags on the video area between two points of the picture given as shares of it.
    static void drag(CPlayerDlg& window, QPointF fromShare, QPointF toShare)
    {
        VideoSurface* picture = surface(window);
        const QRect r = picture->pictureRect();
        const auto at = [&](QPointF share) {
            return picture->mapTo(videoArea(window), QPoint(r.x() + int(share.x() * r.width()),
                                                             r.y() + int(share.y() * r.height())));
        };
        QWidget* area = videoArea(window);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at(fromShare));
        QTest::mouseMove(area, at((fromShare + toShare) / 2));
        QTest::mouseMove(area, at(toShare));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at(toShare));
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        if (!m_why.isEmpty())
            return;
        CodedVideo::Recipe recipe;
        recipe.seconds = kSeconds;
        recipe.fps = kFps;
        recipe.width = 320;
        recipe.height = 180;
        recipe.label = QStringLiteral("F");
        recipe.created = QDateTime(QDate(2026, 12, 2), QTime(9, 0, 0), Qt::UTC);
        m_recording = m_media.CardPath(QStringLiteral("REC0005.mp4"));
        m_why = CodedVideo::Make(m_recording, recipe);
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
    }

    void aBoxOnThePausedPictureMakesTheStillAndSaveWritesItsFiles()
    {
        auto window = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        QTRY_VERIFY_WITH_TIMEOUT(session.IsRunning(), kWaitMs);
        StillFromFrames* stills = window->Stills();

        // The key pauses the playing picture and waits for a box.
        window->OnCommand(PlayerKeyCommand::kStillFromFrames);
        QVERIFY(stills->Picking());
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsRunning(), kWaitMs);
        const int position = SliderPositionFor(1.0, session.DurationSeconds());
        FindControl<CBitmapSlider>(window.get(), kPositionSlider)->SetPos(position);
        session.SeekTo(1.0, position);
        QVERIFY(SessionProbe::Lead(session)->WaitUntilSettled(kWaitMs));

        // A box over the middle of the picture: a quarter of its width, a third of its height.
        drag(*window, {0.375, 0.33}, {0.625, 0.66});
        QVERIFY(!stills->Picking());
        QPointer<StillDialog> dialog = stills->Dialog();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Making(), kWaitMs);
        const StillExportResult& made = dialog->Result();
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(made.pictureSize, QSize(320, 180));
        QVERIFY(std::abs(made.still.steps.size() - 9.0) < 0.5);
        QVERIFY(dialog->SaveButton()->isEnabled());
        QVERIFY(!dialog->StillPicture()->pixmap().isNull());
        QVERIFY(!dialog->FramePicture()->pixmap().isNull());
        // The box in the recording's pixels (1x: the picture is the frame, scaled): about 80 x 60.
        QVERIFY2(std::abs(made.still.still.width() / 4 - 80) <= 2 && std::abs(made.still.still.height() / 4 - 60) <= 2,
                 qPrintable(QStringLiteral("%1x%2").arg(made.still.still.width()).arg(made.still.still.height())));

        // Save asks for a folder and writes the three files the command line writes there.
        QTemporaryDir out;
        QStringList asked;
        UiSeam::folderHook = [&](QWidget*, const QString&, const QString& start) {
            asked << start;
            return out.path();
        };
        dialog->SaveButton()->click();
        QCOMPARE(asked.size(), 1);
        const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("REC0005_1.0-frame.png"), QStringLiteral("REC0005_1.0-still.png"),
                                     QStringLiteral("REC0005_1.0-still.txt")}));
        QFile steps(out.filePath(files.at(2)));
        QVERIFY(steps.open(QIODevice::ReadOnly));
        QVERIFY(steps.readAll().contains("Still made from several frames"));
        dialog->CloseButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    }

    // A large box gives pictures larger than the screen holds twice over: both shrink to fit and
    // show whole, and the dialog lies on the screen, though the player's window is wider than it.
    void aLargeStillShowsWholeOnTheScreen()
    {
        auto window = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        QTRY_VERIFY_WITH_TIMEOUT(session.IsRunning(), kWaitMs);
        StillFromFrames* stills = window->Stills();
        window->OnCommand(PlayerKeyCommand::kStillFromFrames);
        QTRY_VERIFY_WITH_TIMEOUT(!session.IsRunning(), kWaitMs);
        QVERIFY(SessionProbe::Lead(session)->WaitUntilSettled(kWaitMs));
        drag(*window, {0.05, 0.05}, {0.5, 0.95});
        QPointer<StillDialog> dialog = stills->Dialog();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Making(), kWaitMs);
        QCOMPARE(dialog->Result().exitCode, 0);
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY2(dialog->Result().still.still.width() * 2 > screen.width(),
                 "the still must be too large for two side by side");
        QVERIFY2(screen.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dialog->x()).arg(dialog->y()).arg(dialog->width()).arg(dialog->height())));
        for (const QLabel* picture : {dialog->FramePicture(), dialog->StillPicture()}) {
            const QSize shown = picture->pixmap().size();
            QVERIFY(!shown.isEmpty());
            QVERIFY2(picture->contentsRect().width() >= shown.width() && picture->contentsRect().height() >= shown.height(),
                     qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(shown.width()).arg(shown.height())
                                    .arg(picture->contentsRect().width()).arg(picture->contentsRect().height())));
        }
        dialog->CloseButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    }

    void escLeavesAndASmallBoxOrACancelMakesNothing()
    {
        auto window = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        window->OnCommand(kPause);
        StillFromFrames* stills = window->Stills();

        // Esc leaves the box, not the program.
        window->OnCommand(PlayerKeyCommand::kStillFromFrames);
        QVERIFY(stills->Picking());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!stills->Picking());
        QCOMPARE(m_media.questions, 0);

        // A box of a few pixels of the recording: a note, no dialog.
        window->OnCommand(PlayerKeyCommand::kStillFromFrames);
        drag(*window, {0.5, 0.5}, {0.51, 0.51});
        QVERIFY(!stills->Picking());
        QVERIFY(!stills->Dialog());

        // Cancelled while it works: the dialog goes once the worker has stopped.
        const std::optional<StillRequest> request =
            stills->RequestFor(surface(*window), QPointF(surface(*window)->pictureRect().center()),
                               QPointF(surface(*window)->pictureRect().center() + QPoint(40, 30)));
        QVERIFY(request);
        QPointer<StillDialog> dialog = stills->Open(*request);
        QVERIFY(dialog->Making());
        dialog->CloseButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    }
};

QTEST_MAIN(StillFromFramesTest)
#include "tst_stillfromframes.moc"
