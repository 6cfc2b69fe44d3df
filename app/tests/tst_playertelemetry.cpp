// The main window plays recordings whose telemetry is not a camera log,
// made by tools/make-telemetry from a known drive: the strip's curves and
// readouts, the speed box, the G-sensor events with Page Down, the map's
// marker and the information panel's clock agree with the drive the generator
// wrote; a GPS track the user adds is placed, nudged by the keys and found
// again at the next start.
#include "appmediafixture.h"
#include "sessionprobe.h"
#include "windowmenu.h"
#include "appstate.h"
#include "cbitmapslider.h"
#include "cdxgraph.h"
#include "cinformation.h"
#include "controlid.h"
#include "cplayerdlg.h"
#include "creadout.h"
#include "cwebbrowser2.h"
#include "playerids.h"
#include "playertexts.h"
#include "sidecarfile.h"
#include "skiporfail.h"
#include "telemetrystrip.h"
#include "toolrun.h"
#include "uiseam.h"
#include "videonote.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTcpServer>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

using namespace PlayerId;

namespace {

constexpr int kSeconds = 6;
// The generator's creation time and the known drive's hard brake (at 0.7 of it).
const QDateTime kCreation(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
constexpr double kBrakeSeconds = 0.7 * kSeconds;

// NAME.expected.csv: what a reader should find, one row per sample.
struct Expected {
    struct Row {
        double seconds = 0;
        std::optional<double> latitude, longitude, speed, accelX, accelY, accelZ;
    };
    std::vector<Row> rows;

    bool Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> cells = file.readLine().trimmed().split(',');
            if (cells.size() < 7)
                continue;
            const auto cell = [&](int i) -> std::optional<double> {
                if (cells[i].isEmpty())
                    return std::nullopt;
                return cells[i].toDouble();
            };
            rows.push_back({cells[0].toDouble(), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6)});
        }
        return !rows.empty();
    }
    // The last row at or before seconds carrying the value, as the player picks a sample.
    template <typename Field>
    const Row* At(double seconds, Field field) const
    {
        const Row* found = nullptr;
        for (const Row& row : rows) {
            if (!(row.*field))
                continue;
            if (row.seconds > seconds + 1e-6 && found)
                break;
            found = &row;
        }
        return found;
    }
};

QVariant evaluate(CWebBrowser2* browser, const QString& script)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    browser->EvaluateForTest(script, [result](const QVariant& v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 30000))
        return {};
    return **result;
}

int lit(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
}

}  // namespace

class PlayerTelemetryTest : public QObject {
    Q_OBJECT

private:
    AppMediaFixture m_fixture;
    QTcpServer m_tileHost;  // stands in for the map's tile host

    QString makeTelemetry(const QString& source, const QString& name, int seconds = kSeconds)
    {
        const QString out = m_fixture.CardPath(name);
        const TestSupport::ToolRun run = TestSupport::RunTool(
            {KESTREL_MAKE_TELEMETRY, "--source", source.toStdString(), "--out", out.toStdString(), "--seconds",
             std::to_string(seconds)});
        return run.Succeeded() && QFile::exists(out) ? out : QString();
    }

    // tileHostPort: where the map's probe goes (the local listener unless told).
    std::unique_ptr<CPlayerDlg> playWindow(const QString& recording, int tileHostPort = -1)
    {
        auto window = std::make_unique<CPlayerDlg>(m_fixture.ProgramPath());
        window->show();
        // The map's probe reaches a local listener, so positions reach the page.
        ProbeTarget tileHost;
        tileHost.host = "127.0.0.1";
        tileHost.port = tileHostPort >= 0 ? tileHostPort : m_tileHost.serverPort();
        window->InformationPanel()->SetProbeTarget(tileHost);
        window->InformationPanel()->GenerateMapPage(CurrentLanguage);
        m_fixture.openAnswer = {recording};
        window->OnCommand(kOpenFile);
        window->OnCommand(kPlay);
        return window;
    }

    // Until the page has a position. The probe the window started at its
    // construction (towards the real tile host) may end after ours and say
    // unreachable: the last probe to end decides, so ours is sent again.
    static bool waitForMapPosition(CInformation* panel)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            if (panel->mapReachable() == 0)
                panel->StartConnectivityProbe();
            QTest::qWait(300);
            if (panel->browser()->HasDocument()
                && evaluate(panel->browser(), QStringLiteral("window.lastLocation")).toMap().size() == 2)
                return true;
        }
        return false;
    }

    // The playing recording's route on the page ([lat,lon,speed,sample] each),
    // once it holds `points` of them.
    static QJsonArray routeOnPage(CInformation* panel, qsizetype points)
    {
        QJsonArray route;
        QTest::qWaitFor(
            [&] {
                if (!panel->browser()->HasDocument())
                    return false;
                route = QJsonDocument::fromJson(
                            evaluate(panel->browser(), QStringLiteral("JSON.stringify(R.p)")).toString().toUtf8())
                            .array();
                return route.size() == points;
            },
            60000);
        return route;
    }

    // Where the route's marker stands, or nothing while it is off the map.
    static QVariantList routeMarker(CInformation* panel)
    {
        return evaluate(panel->browser(),
                        QStringLiteral("KV.map.hasLayer(R.mk) ? [R.mk.getLatLng().lat, R.mk.getLatLng().lng] : []"))
            .toList();
    }

    static CBitmapSlider* slider(CPlayerDlg* window) { return FindControl<CBitmapSlider>(window, kPositionSlider); }
    static QString speedText(CPlayerDlg* window) { return FindControl<CReadout>(window, kSpeedText)->text(); }

    // Paused at slider position k (the display tick has taken it as the
    // user's seek), the strip drawn there.
    static QImage stripAt(CPlayerDlg* window, int k)
    {
        // Paused whatever the engine's state: one still on its way to playing
        // reads as not running, and would play on past the place asked for.
        if (SessionProbe::Lead(window->Session()))
            window->OnCommand(kPause);
        // The tick takes the slider's move as a seek only when it differs from
        // the place it last showed; that place may already be k while the
        // engine, paused a moment later, stands a little past it.
        const auto seekTo = [&](int where) {
            slider(window)->SetPos(where);
            return !SessionProbe::Lead(window->Session())
                    || QTest::qWaitFor([&] { return LastSliderPosition == where; }, 5000);
        };
        if (SessionProbe::Lead(window->Session()) && LastSliderPosition == k && !seekTo(k == 0 ? 1 : k - 1))
            return {};
        if (!seekTo(k))
            return {};
        QImage surface(FindControl(window, kTelemetryPanel)->size(), QImage::Format_RGB32);
        window->DrawTelemetry(surface);
        return surface;
    }

    static double secondsAt(int k) { return k * double(kSeconds) / 1000.0; }

private slots:
    void initTestCase()
    {
        if (const QString why = m_fixture.Prepare(); !why.isEmpty())
            QFAIL(qPrintable(why));
        QVERIFY(m_tileHost.listen(QHostAddress::LocalHost));
        // The added tracks' choices go to a config folder of the test's own.
        qputenv("XDG_CONFIG_HOME", QFileInfo(m_fixture.CardDir()).dir().filePath(QStringLiteral("config")).toLocal8Bit());
    }

    void init()
    {
        m_fixture.Reset();
        // English texts, km/h on the gauge.
        QFile settings(m_fixture.SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[VEXORAPLAYER]\nDefaultLang=0\nShowKMHMode=1\n");
        settings.close();
        CurrentLanguage = kLanguageEnglish;
    }

    void cleanupTestCase() { UiSeam::ResetHooks(); }

    void eachSourceShowsTheDriveItHolds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("accelerometer");
        QTest::newRow("action camera's GPMF track") << QStringLiteral("gpmf") << true;
        QTest::newRow("car's SEI messages") << QStringLiteral("sei") << true;
        QTest::newRow("freeGPS records without G-sensor") << QStringLiteral("novatek-a119s") << false;
    }

    void eachSourceShowsTheDriveItHolds()
    {
        QFETCH(QString, source);
        QFETCH(bool, accelerometer);
        const QString recording = makeTelemetry(source, source + QStringLiteral(".mp4"));
        if (recording.isEmpty())
            KESTREL_QSKIP_OR_FAIL("make-telemetry could not make its recording (ffmpeg with libx264 missing?)");
        Expected expected;
        QVERIFY(expected.Read(m_fixture.CardPath(source + QStringLiteral(".expected.csv"))));

        auto window = playWindow(recording);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && window->Telemetry().IsFinal(), 10000);
        // A data track beside the picture is no decoder to miss.
        QVERIFY2(m_fixture.warnings.isEmpty(), qPrintable(m_fixture.warnings.join(u'\n')));

        // The map's marker follows the drive while it plays: the position of
        // the playing moment, corrected as every position sent to the page.
        CInformation* panel = window->InformationPanel();
        QVERIFY2(waitForMapPosition(panel), "no position reached the map page");
        double playing = 0;
        SessionProbe::Lead(window->Session())->GetCurrentPosition(playing);
        const QVariantMap where = evaluate(panel->browser(), QStringLiteral("window.lastLocation")).toMap();
        const double lat = where.value(QStringLiteral("lat")).toDouble() - 0.001;
        const double lon = where.value(QStringLiteral("lon")).toDouble() + 0.0003;
        const Expected::Row* nearest = nullptr;
        for (const Expected::Row& row : expected.rows) {
            if (row.latitude && (!nearest || std::hypot(*row.latitude - lat, *row.longitude - lon)
                                                 < std::hypot(*nearest->latitude - lat, *nearest->longitude - lon)))
                nearest = &row;
        }
        QVERIFY(nearest);
        QVERIFY2(std::hypot(*nearest->latitude - lat, *nearest->longitude - lon) < 2e-5, qPrintable(QString::number(lat, 'f', 7)));
        QVERIFY2(std::fabs(nearest->seconds - playing) < 1.5, qPrintable(QStringLiteral("map at %1 s, playing at %2 s")
                                                                              .arg(nearest->seconds).arg(playing)));

        // Paused at a quiet moment and in the brake: speed, curves and readouts of the drive.
        const int quiet = 200;
        const int brake = static_cast<int>((kBrakeSeconds + 0.3) / kSeconds * 1000.0);
        for (const int k : {quiet, brake}) {
            const QImage strip = stripAt(window.get(), k);
            const double t = secondsAt(k);
            const Expected::Row* speed = expected.At(t, &Expected::Row::speed);
            QVERIFY(speed);
            QVERIFY2(std::fabs(speedText(window.get()).toDouble() - *speed->speed) < 0.3, qPrintable(speedText(window.get())));
            const int x = StripX(k, strip.width());
            const QRect column(x - 1, 0, 3, strip.height());
            if (!accelerometer) {
                // No flat lines for a sensor the camera does not have.
                QCOMPARE(lit(strip, strip.rect(), qRgb(255, 255, 255)) + lit(strip, strip.rect(), qRgb(0, 255, 0))
                             + lit(strip, strip.rect(), qRgb(255, 0, 0)),
                         0);
                QCOMPARE(window->Telemetry().Missing(), PlayingTelemetry::Lack::GSensor);
                continue;
            }
            const Expected::Row* g = expected.At(t, &Expected::Row::accelY);
            QVERIFY(g);
            const TimedSample* shown = window->Telemetry().SampleAt(k, TimedSample::Accel);
            QVERIFY(shown);
            QVERIFY2(std::fabs(shown->accelY - *g->accelY) < 0.01, qPrintable(QString::number(shown->accelY)));
            QVERIFY(std::fabs(shown->accelZ - *g->accelZ) < 0.01);
            // The green curve passes where the drive's Y lies; the readouts are painted at the top.
            const int y = CurveY(60, *g->accelY);
            QVERIFY2(lit(strip, column.intersected(QRect(0, y - 1, strip.width(), 3)), qRgb(0, 255, 0)) > 0,
                     qPrintable(QStringLiteral("no Y curve at %1,%2").arg(x).arg(y)));
            QVERIFY(lit(strip, QRect(30, 0, 60, 18), qRgb(255, 255, 255)) > 0);
            QVERIFY(lit(strip, QRect(strip.width() / 2, 0, 60, 18), qRgb(0, 255, 0)) > 0);
        }

        // The information panel's clock: the creation time on, in this computer's
        // zone, once the engine has landed where the strip was drawn.
        double paused = 0;
        QTRY_VERIFY_WITH_TIMEOUT(SessionProbe::Lead(window->Session())->GetCurrentPosition(paused)
                                     && std::fabs(paused - secondsAt(brake)) < 0.3, 5000);
        const QDateTime due = kCreation.addMSecs(qint64(secondsAt(brake) * 1000)).toLocalTime();
        const auto clockOff = [&] {
            const QDateTime clock = QDateTime::fromString(panel->PlayingClockText(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return clock.isValid() ? std::llabs(clock.secsTo(due)) : 1000;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(clockOff() <= 1, qPrintable(panel->PlayingClockText()), 3000);

        // The drive's one hard brake is the recording's one event, where it happened.
        const std::vector<int> marks = window->Incidents().MarkPositions();
        if (!accelerometer) {
            QVERIFY(marks.empty());
        } else {
            QCOMPARE(marks.size(), size_t(1));
            QVERIFY2(marks[0] >= 700 && marks[0] <= 760, qPrintable(QString::number(marks[0])));
            QCOMPARE(slider(window.get())->Marks().size(), 1);
            window->OnCommand(kToStart);
            QTRY_COMPARE_WITH_TIMEOUT(slider(window.get())->GetPos(), 0, 3000);
            QTest::keyClick(window.get(), Qt::Key_PageDown);
            const int target = static_cast<int>((marks[0] * kSeconds / 1000.0 - 2.0) / kSeconds * 1000.0);
            QVERIFY2(std::abs(slider(window.get())->GetPos() - target) <= 2, qPrintable(QString::number(slider(window.get())->GetPos())));
            QVERIFY2(window->Note()->NoteText().startsWith(QStringLiteral(u"Event 1/1 \u00B7 Y \u22121.")),
                     qPrintable(window->Note()->NoteText()));
        }
        window->OnCommand(kStop);
    }

    // A camera that stores its G-sensor with forward on Y and says nothing of it (the known
    // drive's BlackVue sidecar): the player finds the car's axes from gravity and the GPS
    // speed, says so in INFO, and the hard brake reads on X, backwards, as the README promises.
    void aSensorThatDoesNotStateItsAxesShowsTheCarsAxes()
    {
        constexpr int seconds = 40;
        const QString recording = makeTelemetry(QStringLiteral("blackvue"), QStringLiteral("blackvue.mp4"), seconds);
        if (recording.isEmpty())
            KESTREL_QSKIP_OR_FAIL("make-telemetry could not make its recording (ffmpeg with libx264 missing?)");
        Expected expected;
        QVERIFY(expected.Read(m_fixture.CardPath(QStringLiteral("blackvue.expected.csv"))));
        const Expected::Row* brake = nullptr;
        for (const Expected::Row& row : expected.rows)
            if (row.accelY && (!brake || *row.accelY < *brake->accelY))
                brake = &row;
        QVERIFY(brake && *brake->accelY < -1.3);

        auto window = playWindow(recording);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && window->Telemetry().IsFinal(), 10000);
        CInformation* panel = window->InformationPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->SensorAxesText().startsWith(QStringLiteral("G-sensor axes found from the drive (")),
                                 5000);
        const auto* record = FindControl<QTextEdit>(panel, CInformation::kRecordText);
        QVERIFY(record && record->toPlainText().contains(panel->SensorAxesText()));

        const int k = static_cast<int>(brake->seconds / seconds * 1000.0 + 0.5);
        const TimedSample* shown = window->Telemetry().SampleAt(k, TimedSample::Accel);
        QVERIFY(shown);
        QVERIFY2(std::fabs(shown->accelX - *brake->accelY) < 0.06, qPrintable(QString::number(shown->accelX)));
        // The known drive's X points right; the car's Y points left.
        QVERIFY(brake->accelX);
        QVERIFY2(std::fabs(shown->accelY + *brake->accelX) < 0.06,
                 qPrintable(QStringLiteral("%1 %2").arg(shown->accelY).arg(*brake->accelX)));
        QVERIFY2(std::fabs(shown->accelZ - 1.0) < 0.06, qPrintable(QString::number(shown->accelZ)));
        // The brake is the recording's one event, on X.
        window->OnCommand(kToStart);
        QTRY_COMPARE_WITH_TIMEOUT(slider(window.get())->GetPos(), 0, 3000);
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QVERIFY2(window->Note()->NoteText().startsWith(QStringLiteral(u"Event 1/1 \u00B7 X \u22121.")),
                 qPrintable(window->Note()->NoteText()));
        window->OnCommand(kStop);
    }

    // Without the tile host the page still draws the drive: its whole route
    // from the recording's own track, and the marker on the playing moment's
    // position, as a camera log's route and marker.
    void theMapDrawsTheRouteAndItsMarkerWithoutTheTileHost_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("action camera's GPMF track") << QStringLiteral("gpmf");
        QTest::newRow("car's SEI messages") << QStringLiteral("sei");
        QTest::newRow("freeGPS records") << QStringLiteral("novatek-a119s");
    }

    void theMapDrawsTheRouteAndItsMarkerWithoutTheTileHost()
    {
        QFETCH(QString, source);
        const QString recording = makeTelemetry(source, source + QStringLiteral("-offline.mp4"));
        if (recording.isEmpty())
            KESTREL_QSKIP_OR_FAIL("make-telemetry could not make its recording (ffmpeg with libx264 missing?)");
        Expected expected;
        QVERIFY(expected.Read(m_fixture.CardPath(source + QStringLiteral("-offline.expected.csv"))));
        std::vector<const Expected::Row*> fixes;
        for (const Expected::Row& row : expected.rows)
            if (row.latitude)
                fixes.push_back(&row);
        QVERIFY(fixes.size() > 2);

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int nobody = closed.serverPort();
        closed.close();
        auto window = playWindow(recording, nobody);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && window->Telemetry().IsFinal(), 10000);
        CInformation* panel = window->InformationPanel();

        // Every fix of the drive, in its order.
        const QJsonArray route = routeOnPage(panel, qsizetype(fixes.size()));
        QCOMPARE(route.size(), qsizetype(fixes.size()));
        for (qsizetype i = 0; i < route.size(); ++i) {
            const QJsonArray point = route[i].toArray();
            QVERIFY2(std::fabs(point[0].toDouble() - *fixes[std::size_t(i)]->latitude) < 2e-5
                         && std::fabs(point[1].toDouble() - *fixes[std::size_t(i)]->longitude) < 2e-5,
                     qPrintable(QStringLiteral("point %1 at %2,%3").arg(i).arg(point[0].toDouble()).arg(point[1].toDouble())));
        }

        // Paused at two moments: the marker on the drive's position of each.
        for (const int k : {250, 800}) {
            QVERIFY(!stripAt(window.get(), k).isNull());
            const Expected::Row* due = expected.At(secondsAt(k), &Expected::Row::latitude);
            QVERIFY(due);
            QVariantList marker;
            QTRY_VERIFY_WITH_TIMEOUT((marker = routeMarker(panel)).size() == 2
                                         && std::fabs(marker[0].toDouble() - *due->latitude) < 2e-5
                                         && std::fabs(marker[1].toDouble() - *due->longitude) < 2e-5,
                                     10000);
        }
        // Nothing went the tile host's way.
        QVERIFY(evaluate(panel->browser(), QStringLiteral("window.lastLocation === null")).toBool());
        window->OnCommand(kStop);
    }

    // After the end (the End key, or playing up to it) the time shows the end,
    // and so do the speed, the date and the map's marker: the last sample's,
    // not the first one's that the slider, put back to the start, points at.
    void afterTheEndEveryReadoutShowsTheLastMoment_data()
    {
        QTest::addColumn<bool>("played");
        QTest::newRow("the End key from the start") << false;
        QTest::newRow("played to its end") << true;
    }

    void afterTheEndEveryReadoutShowsTheLastMoment()
    {
        QFETCH(bool, played);
        const QString recording = makeTelemetry(QStringLiteral("gpmf"), QStringLiteral("ending.mp4"));
        if (recording.isEmpty())
            KESTREL_QSKIP_OR_FAIL("make-telemetry could not make its recording (ffmpeg with libx264 missing?)");
        Expected expected;
        QVERIFY(expected.Read(m_fixture.CardPath(QStringLiteral("ending.expected.csv"))));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int nobody = closed.serverPort();
        closed.close();
        auto window = playWindow(recording, nobody);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && window->Telemetry().IsFinal(), 10000);
        CInformation* panel = window->InformationPanel();
        const Expected::Row* firstFix = expected.At(0, &Expected::Row::latitude);
        const Expected::Row* lastSpeed = expected.At(kSeconds, &Expected::Row::speed);
        const Expected::Row* lastFix = expected.At(kSeconds, &Expected::Row::latitude);
        QVERIFY(firstFix && lastSpeed && lastFix);
        QVERIFY(std::fabs(*lastSpeed->speed - *expected.At(0, &Expected::Row::speed)->speed) > 1.0);
        if (played) {
            stripAt(window.get(), 800);
            window->OnCommand(kPlay);
        } else {
            stripAt(window.get(), 0);
            // The map's browser starts when the panel first shows: slowly on a loaded machine.
            QTRY_VERIFY_WITH_TIMEOUT(panel->browser()->HasDocument(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(std::fabs(routeMarker(panel).value(0).toDouble() - *firstFix->latitude) < 2e-5,
                                     10000);
            QTest::keyClick(window.get(), Qt::Key_End);
        }
        QTRY_VERIFY_WITH_TIMEOUT(slider(window.get())->isHidden(), 15000);
        QCOMPARE(FindControl<CReadout>(window.get(), kTimeText)->text(), QStringLiteral("00:00:06/00:00:06"));
        QVERIFY2(std::fabs(speedText(window.get()).toDouble() - *lastSpeed->speed) < 0.3, qPrintable(speedText(window.get())));
        const QDateTime end = kCreation.addSecs(kSeconds).toLocalTime();
        const QDateTime clock = QDateTime::fromString(panel->PlayingClockText(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(clock.isValid() && std::llabs(clock.secsTo(end)) <= 1, qPrintable(panel->PlayingClockText()));
        QTRY_VERIFY_WITH_TIMEOUT(panel->browser()->HasDocument(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(routeMarker(panel).value(0).toDouble() - *lastFix->latitude) < 2e-5, 10000);
    }

    void anAddedTrackIsPlacedNudgedAndRemembered()
    {
        const QString recording = makeTelemetry(QStringLiteral("gpx"), QStringLiteral("logger.mp4"));
        if (recording.isEmpty())
            KESTREL_QSKIP_OR_FAIL("make-telemetry could not make its recording (ffmpeg with libx264 missing?)");
        const QString track = m_fixture.CardPath(QStringLiteral("logger.gpx"));
        Expected expected;
        QVERIFY(expected.Read(m_fixture.CardPath(QStringLiteral("logger.expected.csv"))));

        auto window = playWindow(recording);
        QVERIFY(SessionProbe::Lead(window->Session()));
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && window->Telemetry().IsFinal(), 10000);
        QCOMPARE(window->Telemetry().Missing(), PlayingTelemetry::Lack::Telemetry);
        const int k = 500;
        stripAt(window.get(), k);
        QVERIFY(speedText(window.get()).isEmpty());

        // A file that is no track is refused with a message and changes nothing.
        const QString notes = m_fixture.CardPath(QStringLiteral("notes.txt"));
        QFile(notes).open(QIODevice::WriteOnly);
        m_fixture.openAnswer = {notes};
        QVERIFY(TriggerWindowMenuItem(window.get(), PlayerText(kPlayerTextLoadGpsTrack)));
        QCOMPARE(m_fixture.warnings, QStringList{PlayerText(kPlayerTextGpsTrackUnreadable)});
        QVERIFY(!window->Telemetry().HasAddedTrack());
        // One past the size a track may have is refused for its size, not as "no track".
        const QString huge = m_fixture.CardPath(QStringLiteral("huge.gpx"));
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<gpx>");
            QVERIFY(file.resize(qint64(kMaxSidecarBytes) + 1));
        }
        m_fixture.warnings.clear();
        m_fixture.openAnswer = {huge};
        QVERIFY(TriggerWindowMenuItem(window.get(), PlayerText(kPlayerTextLoadGpsTrack)));
        QCOMPARE(m_fixture.warnings, QStringList{PlayerText(kPlayerTextGpsTrackTooLarge)});
        QVERIFY(!window->Telemetry().HasAddedTrack());
        QFile::remove(huge);

        m_fixture.openAnswer = {track};
        QVERIFY(TriggerWindowMenuItem(window.get(), PlayerText(kPlayerTextLoadGpsTrack)));
        QCOMPARE(m_fixture.openRequests.last().directory, QFileInfo(recording).absolutePath());
        QVERIFY(window->Telemetry().HasAddedTrack());
        QCOMPARE(window->Note()->NoteText(), QStringLiteral(u"GPS track \u00B7 logger.gpx"));
        QCOMPARE(window->Telemetry().Missing(), PlayingTelemetry::Lack::GSensor);
        // The map draws the added track's route over the recording's span: the
        // logger ran three seconds longer on each side, which the map leaves out.
        const auto fixesWithin = [&](double offset) {
            qsizetype fixes = 0;
            for (const Expected::Row& row : expected.rows)
                fixes += row.latitude && row.seconds + offset >= -0.5 && row.seconds + offset <= kSeconds + 0.9 ? 1 : 0;
            return fixes;
        };
        const qsizetype fixes = fixesWithin(0.0);
        QCOMPARE(fixes, qsizetype(kSeconds + 1));
        QJsonArray route = routeOnPage(window->InformationPanel(), fixes);
        QCOMPARE(route.size(), fixes);
        const Expected::Row* first = expected.At(0, &Expected::Row::latitude);
        QVERIFY(first);
        QVERIFY(std::fabs(route[0].toArray()[0].toDouble() - *first->latitude) < 2e-5);
        const auto positionShown = [&] {
            stripAt(window.get(), k);
            const TimedSample* s = window->Telemetry().SampleAt(k, TimedSample::Position);
            return s ? s->latitude : 0.0;
        };
        // Placed by the recording's creation time: the logger's point of that moment.
        QCOMPARE(positionShown(), *expected.At(secondsAt(k), &Expected::Row::latitude)->latitude);
        QVERIFY(std::fabs(speedText(window.get()).toDouble() - *expected.At(secondsAt(k), &Expected::Row::speed)->speed)
                < 0.3);

        // Alt+] a second later on the picture, Shift+Alt+[ twice a tenth back: +0.8 s.
        QTest::keyClick(window.get(), Qt::Key_BracketRight, Qt::AltModifier);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("GPS track offset +1.0 s"));
        QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ShiftModifier | Qt::AltModifier);
        QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ShiftModifier | Qt::AltModifier);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("GPS track offset +0.8 s"));
        QCOMPARE(positionShown(), *expected.At(secondsAt(k) - 0.8, &Expected::Row::latitude)->latitude);
        // The route's marker moved with it.
        const double nudged = *expected.At(secondsAt(k) - 0.8, &Expected::Row::latitude)->latitude;
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(routeMarker(window->InformationPanel()).value(0).toDouble() - nudged) < 2e-5,
                                 10000);
        // The plain [ is still the rate's.
        QCOMPARE(window->PlaybackRate(), 1.0);

        // Remembered in the user's config folder, never beside the recording.
        QFile store(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/kestrelview/gps-tracks.txt"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), "0.8\t" + track.toUtf8() + '\t' + recording.toUtf8() + '\n');
        QCOMPARE(QDir(m_fixture.CardDir()).entryList(QDir::Files).filter(QStringLiteral("tracks")), QStringList());

        // The next start of the recording finds the track where it was left,
        // and says so: which track, which offset.
        window->OnCommand(kStop);
        window->OnCommand(kPlay);
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDisplayTimerActive() && window->Telemetry().IsFinal(), 10000);
        QVERIFY(window->Telemetry().HasAddedTrack());
        QCOMPARE(window->Telemetry().TrackOffsetSeconds(), 0.8);
        QCOMPARE(window->Note()->NoteText(), QStringLiteral("GPS track in use: logger.gpx, offset +0.8 s"));
        // Moved 0.8 s later, the points from -0.2 s to 6.8 s cover the recording.
        route = routeOnPage(window->InformationPanel(), fixesWithin(0.8));
        QCOMPARE(route.size(), fixesWithin(0.8));
        QCOMPARE(route.size(), qsizetype(kSeconds + 2));
        QCOMPARE(positionShown(), *expected.At(secondsAt(k) - 0.8, &Expected::Row::latitude)->latitude);
        window->OnCommand(kStop);
    }
};

int main(int argc, char** argv)
{
    CWebBrowser2::PrepareEnvironment();
    QApplication application(argc, argv);
    PlayerTelemetryTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playertelemetry.moc"
