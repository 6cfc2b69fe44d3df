// Zoom and pan on the pictures of a drive's front and rear cameras, on the
// real main window: Ctrl+wheel enlarges the picture under the pointer, the
// zoom keys the one under the pointer, a drag pans (held at the edges), a
// double click goes back to the whole picture; each picture keeps its view
// through a seek, a frame step and the step into the drive's next file.
// The recordings are made by ffmpeg at test time, every frame showing its
// number as a code (codedvideo.h).
#include "appmediafixture.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "channeldeck.h"
#include "codedvideo.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "positionmath.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "videosurface.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace PlayerId;

namespace {

constexpr int kFps = 25;
constexpr double kSeconds = 2.0;
constexpr int kFramesPerFile = int(kSeconds * kFps);
constexpr int kWaitMs = 30000;

// A seek as the window's own are made: the slider shows the new place at once,
// or the next display tick takes the slider's old place for a seek of the user's.
void SeekShowing(CPlayerDlg& window, double seconds)
{
    PlaybackSession& session = window.Session();
    const int position = SliderPositionFor(seconds, session.DurationSeconds());
    FindControl<CBitmapSlider>(&window, kPositionSlider)->SetPos(position);
    session.SeekTo(seconds, position);
}

}  // namespace

class PictureZoomTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QStringList m_fronts;

    std::unique_ptr<CPlayerDlg> makeWindow()
    {
        const QString settings = m_media.SettingsPath();
        const QString section = QStringLiteral("VEXORAPLAYER");
        PrivateProfile::WriteString(section, QStringLiteral("DefaultLang"), QStringLiteral("0"), settings);
        PrivateProfile::WriteString(section, QStringLiteral("ContinuousPlay"), QStringLiteral("1"), settings);
        // Side by side: each camera a pane of the grid.
        PrivateProfile::WriteString(section, QStringLiteral("ChannelLayout"), QStringLiteral("1"), settings);
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        return window;
    }

    // The surface each camera's picture is on now.
    static std::vector<VideoSurface*> surfaces(CPlayerDlg& window)
    {
        std::vector<VideoSurface*> found;
        ChannelDeck* deck = SessionProbe::Channels(window.Session()).Deck();
        for (int camera = 0; deck && camera < deck->ChannelCount(); ++camera) {
            VideoSurface* surface = nullptr;
            for (QObject* child : deck->PaneTarget(camera)->children())
                if (auto* s = qobject_cast<VideoSurface*>(child))
                    surface = s;
            found.push_back(surface);
        }
        return found;
    }

    static std::vector<int> shownCodes(CPlayerDlg& window)
    {
        std::vector<int> codes;
        for (VideoSurface* surface : surfaces(window))
            codes.push_back(surface && !surface->frame().isNull() ? CodedVideo::Read(surface->frame().image()) : -2);
        return codes;
    }

    static std::vector<double> zooms(CPlayerDlg& window)
    {
        std::vector<double> values;
        for (VideoSurface* surface : surfaces(window))
            values.push_back(surface ? surface->view().Zoom() : 0.0);
        return values;
    }

    static QWidget* videoArea(CPlayerDlg& window) { return SessionProbe::Channels(window.Session()).Deck()->parentWidget(); }

    // The middle of a camera's picture, in the video area's pixels.
    static QPoint middleOf(CPlayerDlg& window, int camera)
    {
        VideoSurface* surface = surfaces(window).at(std::size_t(camera));
        return surface->mapTo(videoArea(window), surface->pictureRect().center());
    }

    static void wheel(QWidget* area, QPoint at, int notches, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(at), QPointF(area->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &event);
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        const QString folder = m_media.CardDir() + QStringLiteral("zoom/");
        QDir().mkpath(folder);
        const QDateTime start(QDate(2026, 12, 2), QTime(9, 0, 0), Qt::UTC);
        for (int file = 0; file < 2 && m_why.isEmpty(); ++file) {
            const QDateTime begins = start.addSecs(qint64(file * kSeconds));
            const QString stem = folder + begins.toString(QStringLiteral("yyyyMMdd_HHmmss"));
            for (const auto& [mark, colour] : {std::pair{"F", "0x1f4e79"}, std::pair{"R", "0x5a3a1a"}}) {
                CodedVideo::Recipe recipe;
                recipe.seconds = kSeconds;
                recipe.fps = kFps;
                recipe.width = 320;
                recipe.height = 180;
                recipe.firstCode = file * kFramesPerFile;
                recipe.label = QString::fromLatin1(mark);
                recipe.colour = QString::fromLatin1(colour);
                recipe.created = begins;
                const QString path = stem + QStringLiteral("_N%1.mp4").arg(QLatin1String(mark));
                m_why = CodedVideo::Make(path, recipe);
                if (QLatin1String(mark) == QLatin1String("F"))
                    m_fronts << path;
            }
        }
    }

    void init()
    {
        if (!m_why.isEmpty())
            KESTREL_QSKIP_OR_FAIL(m_why);
        m_media.Reset();
    }

    void eachPictureKeepsItsViewThroughSeekStepAndTheNextFile()
    {
        auto window = makeWindow();
        window->OpenPaths({m_fronts.first()});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        QTRY_COMPARE_WITH_TIMEOUT(int(surfaces(*window).size()), 2, kWaitMs);
        window->OnCommand(kPause);
        SeekShowing(*window, 10.5 / kFps);
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{10, 10}), kWaitMs);
        QWidget* area = videoArea(*window);

        // The wheel alone seeks; with Ctrl it enlarges the rear only, about the pointer.
        const QPoint rearMiddle = middleOf(*window, 1);
        wheel(area, rearMiddle, 3, Qt::ControlModifier);
        const double threeSteps = std::pow(PictureView::kZoomStep, 3);
        QCOMPARE(zooms(*window).at(0), 1.0);
        QVERIFY(std::abs(zooms(*window).at(1) - threeSteps) < 1e-9);
        // The zoom keys act on the picture under the pointer: the front.
        QCursor::setPos(area->mapToGlobal(middleOf(*window, 0)));
        window->OnCommand(PlayerKeyCommand::kZoomIn);
        window->OnCommand(PlayerKeyCommand::kZoomIn);
        QVERIFY(std::abs(zooms(*window).at(0) - std::pow(PictureView::kZoomStep, 2)) < 1e-9);

        // A drag to the left shows more of the right; far on, it is held at the picture's edge.
        VideoSurface* rear = surfaces(*window).at(1);
        const double before = rear->view().Visible().x();
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, rearMiddle);
        QTest::mouseMove(area, rearMiddle - QPoint(40, 0));
        QVERIFY(rear->view().Visible().x() > before);
        QTest::mouseMove(area, rearMiddle - QPoint(4000, 0));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, rearMiddle - QPoint(4000, 0));
        QVERIFY(std::abs(rear->view().Visible().right() - 1.0) < 1e-9);
        const PictureView rearView = rear->view();
        const PictureView frontView = surfaces(*window).at(0)->view();

        // A seek, a step and the step into the next file keep both views.
        SeekShowing(*window, 20.5 / kFps);
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{20, 20}), kWaitMs);
        window->OnCommand(kFrameForward);
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{21, 21}), kWaitMs);
        QVERIFY(surfaces(*window).at(0)->view() == frontView);
        QVERIFY(surfaces(*window).at(1)->view() == rearView);
        const int last = kFramesPerFile - 1;
        SeekShowing(*window, (last + 0.5) / kFps);
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{last, last}), kWaitMs);
        window->OnCommand(kFrameForward);
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{kFramesPerFile, kFramesPerFile}), kWaitMs);
        QCOMPARE(CurrentRecordName, m_fronts.at(1));
        QVERIFY(surfaces(*window).at(0)->view() == frontView);
        QVERIFY(surfaces(*window).at(1)->view() == rearView);

        // A double click on the enlarged rear brings back its whole picture, not full screen.
        QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, middleOf(*window, 1));
        QCOMPARE(zooms(*window).at(1), 1.0);
        QVERIFY(surfaces(*window).at(0)->view() == frontView);
        QVERIFY(!SessionProbe::Channels(session).Deck()->IsFullScreen());
        window->OnCommand(PlayerKeyCommand::kZoomReset);
        QCOMPARE(zooms(*window).at(0), 1.0);
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PictureZoomTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturezoom.moc"
