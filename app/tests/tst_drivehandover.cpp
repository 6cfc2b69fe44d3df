// A continuous drive through three captures of a front and a rear camera on
// the real main window. The recordings are made by ffmpeg at test time, every
// frame showing its number as a code (codedvideo.h), the numbers running on
// across the files as the camera's clock does. What each camera's picture
// shows is read from every frame its surface paints: at each boundary the
// pictures go from the last frames of one file to the first of the next, in
// order and never black, at every speed; paused, `.` steps from the last
// frame of one file to the first of the next.
#include "appmediafixture.h"
#include "cdxgraph.h"
#include "channeldeck.h"
#include "codedvideo.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "framestill.h"
#include "drivebar.h"
#include "keytable.h"
#include "playbacksession.h"
#include "playerids.h"
#include "privateprofile.h"
#include "recordlistmodel.h"
#include "sessionprobe.h"
#include "skiporfail.h"
#include "videosurface.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPaintEvent>
#include <QTest>

#include <map>
#include <memory>

using namespace PlayerId;

namespace {

constexpr int kFps = 25;
constexpr double kSeconds = 2.0;
constexpr int kFramesPerFile = int(kSeconds * kFps);
constexpr int kFiles = 3;
constexpr int kWaitMs = 30000;
// What a shown code may read when no frame is on the surface.
constexpr int kBlack = -2;

// The code every frame a camera's surface paints shows, in order. The
// cameras are told apart by the deck's pane their surface lies in.
class PaintedCodes : public QObject {
public:
    explicit PaintedCodes(CPlayerDlg& window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintedCodes() override { qApp->removeEventFilter(this); }

    std::map<int, std::vector<int>> codes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* surface = qobject_cast<VideoSurface*>(watched);
        ChannelDeck* deck = SessionProbe::Channels(m_window.Session()).Deck();
        if (!surface || !deck)
            return false;
        for (int camera = 0; camera < deck->ChannelCount(); ++camera) {
            if (surface->parentWidget() != deck->PaneTarget(camera))
                continue;
            const VideoFrame& frame = surface->frame();
            std::vector<int>& shown = codes[camera];
            const int code = frame.isNull() ? kBlack : CodedVideo::Read(frame.image());
            if (shown.empty() || shown.back() != code)
                shown.push_back(code);
        }
        return false;
    }

private:
    CPlayerDlg& m_window;
};

QString describe(const std::vector<int>& codes)
{
    QStringList text;
    for (int code : codes)
        text << QString::number(code);
    return text.join(u' ');
}

}  // namespace

class DriveHandOverTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_media;
    QString m_why;
    QString m_folder;  // ends with '/'
    QStringList m_fronts;

    std::unique_ptr<CPlayerDlg> makeWindow()
    {
        const QString settings = m_media.SettingsPath();
        const QString section = QStringLiteral("VEXORAPLAYER");
        PrivateProfile::WriteString(section, QStringLiteral("DefaultLang"), QStringLiteral("0"), settings);
        PrivateProfile::WriteString(section, QStringLiteral("ContinuousPlay"), QStringLiteral("1"), settings);
        PrivateProfile::WriteString(section, QStringLiteral("ChannelLayout"), QStringLiteral("1"), settings);
        auto window = std::make_unique<CPlayerDlg>(m_media.ProgramPath());
        window->show();
        return window;
    }

    // The frame each camera's surface shows now.
    static std::vector<int> shownCodes(CPlayerDlg& window)
    {
        std::vector<int> codes;
        ChannelDeck* deck = SessionProbe::Channels(window.Session()).Deck();
        for (int camera = 0; deck && camera < deck->ChannelCount(); ++camera) {
            int code = kBlack;
            for (QObject* child : deck->PaneTarget(camera)->children()) {
                if (auto* surface = qobject_cast<VideoSurface*>(child); surface && !surface->frame().isNull())
                    code = CodedVideo::Read(surface->frame().image());
            }
            codes.push_back(code);
        }
        return codes;
    }

private slots:
    void initTestCase()
    {
        m_why = m_media.Prepare();
        m_folder = m_media.CardDir() + QStringLiteral("drive/");
        QDir().mkpath(m_folder);
        const QDateTime start(QDate(2026, 12, 1), QTime(10, 15, 0), Qt::UTC);
        for (int file = 0; file < kFiles && m_why.isEmpty(); ++file) {
            const QDateTime begins = start.addSecs(qint64(file * kSeconds));
            const QString stem = m_folder + begins.toString(QStringLiteral("yyyyMMdd_HHmmss"));
            for (const auto& [mark, colour] : {std::pair{"F", "0x1f4e79"}, std::pair{"R", "0x5a3a1a"}}) {
                CodedVideo::Recipe recipe;
                recipe.seconds = kSeconds;
                recipe.fps = kFps;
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

    void everyCameraGoesOnInOrderAcrossTheBoundaries_data()
    {
        QTest::addColumn<int>("rateCommand");
        QTest::addColumn<int>("presses");
        // Frames a loaded machine may skip at a boundary, as anywhere else.
        QTest::addColumn<int>("skip");
        QTest::newRow("normal speed") << int(PlayerKeyCommand::kNormalRate) << 0 << 3;
        QTest::newRow("twice the speed") << int(PlayerKeyCommand::kFasterRate) << 1 << 5;
        QTest::newRow("half the speed") << int(PlayerKeyCommand::kSlowerRate) << 1 << 3;
    }

    void everyCameraGoesOnInOrderAcrossTheBoundaries()
    {
        QFETCH(int, rateCommand);
        QFETCH(int, presses);
        QFETCH(int, skip);
        auto window = makeWindow();
        for (int i = 0; i < presses; ++i)
            window->OnCommand(rateCommand);
        PaintedCodes painted(*window);
        int handOvers = 0;
        QList<QWidget*> frontSurfaces;
        connect(&window->Session(), &PlaybackSession::recordingHandedOver, window.get(), [&] {
            ++handOvers;
            frontSurfaces << SessionProbe::Lead(window->Session())->SurfaceWidget();
        });
        window->OpenPaths({m_fronts.first()});
        QTRY_VERIFY_WITH_TIMEOUT(window->Session().HasEngine(), kWaitMs);
        QCOMPARE(SessionProbe::Channels(window->Session()).Count(), 2);
        // The drive plays to its end and stays there, paused.
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordName == m_fronts.last() && window->Session().HasEngine()
                                     && !window->Session().IsRunning(),
                                 kWaitMs + int(kFiles * kSeconds * 2000));
        // Each recording after the first carried on on the same pictures.
        QCOMPARE(handOvers, kFiles - 1);
        QVERIFY(frontSurfaces.size() == 2 && frontSurfaces[0] == frontSurfaces[1]);

        for (int camera = 0; camera < 2; ++camera) {
            const std::vector<int>& shown = painted.codes[camera];
            const QString seen = QStringLiteral("camera %1 showed %2").arg(camera).arg(describe(shown));
            // From its first frame on: never black, never a frame out of order.
            auto first = std::find_if(shown.begin(), shown.end(), [](int code) { return code >= 0; });
            QVERIFY2(first != shown.end(), qPrintable(seen));
            for (auto it = first; it != shown.end(); ++it) {
                QVERIFY2(*it != kBlack, qPrintable(QStringLiteral("black picture; ") + seen));
                QVERIFY2(*it >= 0, qPrintable(QStringLiteral("unreadable picture; ") + seen));
                QVERIFY2(it == first || *it > *(it - 1), qPrintable(QStringLiteral("out of order; ") + seen));
            }
            // At each boundary the last frames of one file meet the first of the next.
            for (int boundary = 1; boundary < kFiles; ++boundary) {
                const int firstOfNext = boundary * kFramesPerFile;
                const auto after = std::find_if(first, shown.end(), [&](int code) { return code >= firstOfNext; });
                QVERIFY2(after != shown.end() && after != first, qPrintable(seen));
                QVERIFY2(*(after - 1) >= firstOfNext - 1 - skip && *after <= firstOfNext + skip,
                         qPrintable(QStringLiteral("boundary %1: %2 then %3; ").arg(boundary).arg(*(after - 1)).arg(*after)
                                    + seen));
            }
            QVERIFY2(shown.back() >= kFiles * kFramesPerFile - 1 - skip, qPrintable(seen));
        }
    }

    void aSeekIntoTheNextFilePlaysOnInOrder()
    {
        auto window = makeWindow();
        window->OpenPaths({m_fronts.first()});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        DriveBar* bar = window->DriveStrip();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), kWaitMs);
        QCOMPARE(bar->TotalSeconds(), kFiles * kSeconds);
        // A click on the bar in the second file, most of a second before its end.
        const double target = 2 * kSeconds - 0.8;
        const int firstShown = int(target * kFps);
        PaintedCodes painted(*window);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(target), bar->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, m_fronts.at(1), kWaitMs);
        // It plays on into the third, every camera in order.
        QTRY_COMPARE_WITH_TIMEOUT(CurrentRecordName, m_fronts.at(2), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownCodes(*window).front() > 2 * kFramesPerFile + 5, kWaitMs);
        for (int camera = 0; camera < 2; ++camera) {
            std::vector<int> shown = painted.codes[camera];
            // What the first recording showed before the new one opened is not counted.
            const auto from = std::find_if(shown.begin(), shown.end(), [&](int code) { return code >= kFramesPerFile; });
            QVERIFY(from != shown.end());
            const QString seen = QStringLiteral("camera %1 showed %2").arg(camera).arg(describe(shown));
            // The bar's pixel rounds the moment to a few frames.
            QVERIFY2(std::abs(*from - firstShown) <= 3, qPrintable(seen));
            for (auto it = from + 1; it != shown.end(); ++it)
                QVERIFY2(*it > *(it - 1), qPrintable(QStringLiteral("out of order or black; ") + seen));
            QVERIFY2(std::find(from, shown.end(), 2 * kFramesPerFile - 1) != shown.end()
                         || std::find(from, shown.end(), 2 * kFramesPerFile - 2) != shown.end(),
                     qPrintable(QStringLiteral("the second file's end not shown; ") + seen));
        }
    }

    // End stays on the playing file's last frame, paused, in a continuous
    // drive too; `.` from there shows the next file's first frame and `,` from
    // a first frame the file before's last: the drive is one timeline.
    void endAndTheFrameStepsCrossTheFilesPaused()
    {
        auto window = makeWindow();
        window->OpenPaths({m_fronts.first()});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        const auto pausedAt = [&](int file, int code) {
            return QTest::qWaitFor([&] {
                return CurrentRecordName == m_fronts.at(file) && !window->IsStartTimerActive() && session.HasEngine()
                       && !session.IsRunning() && shownCodes(*window) == std::vector<int>{code, code};
            }, kWaitMs);
        };
        const auto seen = [&] {
            return qPrintable(QFileInfo(CurrentRecordName).fileName() + QStringLiteral(": ") + describe(shownCodes(*window)));
        };
        QTest::keyClick(window.get(), Qt::Key_End);
        QVERIFY2(pausedAt(0, kFramesPerFile - 1), seen());
        QTest::keyClick(window.get(), Qt::Key_Period);
        QVERIFY2(pausedAt(1, kFramesPerFile), seen());
        QTest::keyClick(window.get(), Qt::Key_Comma);
        QVERIFY2(pausedAt(0, kFramesPerFile - 1), seen());
        QTest::keyClick(window.get(), Qt::Key_Comma);
        QVERIFY2(pausedAt(0, kFramesPerFile - 2), seen());
        // The first file's first frame has nothing before it.
        QTest::keyClick(window.get(), Qt::Key_Home);
        QVERIFY2(pausedAt(0, 0), seen());
        QTest::keyClick(window.get(), Qt::Key_Comma);
        QVERIFY2(pausedAt(0, 0), seen());
    }

    // The drive's end: its last frame stays, paused, with the slider, the
    // drive bar and the strip, and every control still works.
    void theDrivesEndStaysOnItsLastFramePaused()
    {
        auto window = makeWindow();
        window->OpenPaths({m_fronts.last()});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        const int last = kFiles * kFramesPerFile - 1;
        QTRY_VERIFY_WITH_TIMEOUT(CurrentRecordName == m_fronts.last() && session.HasEngine() && !session.IsRunning()
                                     && shownCodes(*window) == (std::vector<int>{last, last}),
                                 kWaitMs + int(kSeconds * 2000));
        QVERIFY(FindControl(window.get(), kPositionSlider)->isVisible());
        QVERIFY(window->DriveStrip()->isVisible());
        QVERIFY(FindControl(window.get(), kTelemetryPanel)->isVisible());
        QVERIFY(!window->Still()->isVisible());
        const auto pausedAt = [&](int file, int code) {
            return QTest::qWaitFor([&] {
                return CurrentRecordName == m_fronts.at(file) && !window->IsStartTimerActive() && session.HasEngine()
                       && !session.IsRunning() && shownCodes(*window) == std::vector<int>{code, code};
            }, kWaitMs);
        };
        const auto seen = [&] {
            return qPrintable(QFileInfo(CurrentRecordName).fileName() + QStringLiteral(": ") + describe(shownCodes(*window)));
        };
        // Back a frame, to the end again, and a click on the bar into the file before.
        QTest::keyClick(window.get(), Qt::Key_Comma);
        QVERIFY2(pausedAt(kFiles - 1, last - 1), seen());
        QTest::keyClick(window.get(), Qt::Key_End);
        QVERIFY2(pausedAt(kFiles - 1, last), seen());
        QTest::keyClick(window.get(), Qt::Key_Period);
        QVERIFY2(pausedAt(kFiles - 1, last), seen());
        DriveBar* bar = window->DriveStrip();
        const double target = kSeconds + 1.0;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->PixelOf(target), bar->height() / 2));
        QVERIFY2(QTest::qWaitFor([&] {
                     const std::vector<int> codes = shownCodes(*window);
                     return CurrentRecordName == m_fronts.at(1) && !window->IsStartTimerActive() && !session.IsRunning()
                            && codes.size() == 2 && std::abs(codes[0] - int(target * kFps)) <= 3 && codes[1] == codes[0];
                 }, kWaitMs),
                 seen());
        // Play plays on from there.
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(shownCodes(*window).front() > int(target * kFps) + 3, kWaitMs);
    }

    void aStepFromTheLastFrameShowsTheNextFilesFirst()
    {
        auto window = makeWindow();
        window->OpenPaths({m_fronts.first()});
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive(), kWaitMs);
        PlaybackSession& session = window->Session();
        window->OnCommand(kPause);
        // A few frames before the end, paused.
        const int start = kFramesPerFile - 3;
        session.SeekTo((start + 0.5) / kFps, 0);
        QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{start, start}), kWaitMs);
        for (int expected = start + 1; expected <= kFramesPerFile + 2; ++expected) {
            window->OnCommand(kFrameForward);
            QTRY_COMPARE_WITH_TIMEOUT(shownCodes(*window), (std::vector<int>{expected, expected}), kWaitMs);
            QVERIFY(!session.IsRunning());
            QCOMPARE(CurrentRecordName, m_fronts.at(expected >= kFramesPerFile ? 1 : 0));
        }
        // Play goes on from there.
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(shownCodes(*window).front() > kFramesPerFile + 4, kWaitMs);
        QCOMPARE(CurrentRecordName, m_fronts.at(1));
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    DriveHandOverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drivehandover.moc"
