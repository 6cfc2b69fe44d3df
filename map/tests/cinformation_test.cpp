// The information panel: record details and which neighbour can be opened,
// the Previous/Next requests, relabelling, and the map page road from
// GenerateMapPage through the probe to the page's SetLocation.
#include "cinformation.h"
#include "playertexts.h"

#include "ccontrolbutton.h"
#include "controlid.h"
#include "cwebbrowser2.h"
#include "recordlistmodel.h"
#include "telemetryrecordformat.h"
#include "tilehostpage.h"
#include "timedtrack.h"
#include "uiseam.h"
#include "uitexttable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVariantMap>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

QString programDirOfBuild()
{
    const QString dir = qEnvironmentVariable("KESTREL_PROGRAM_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// Runs a script in the page and spins the event loop until its callback delivers a value, for at
// most 30 s. If nothing comes back in time, it returns the text "<no answer>", which no comparison
// in these tests expects, so the check fails instead of hanging. The result sits in a shared_ptr
// that the callback also holds, so a callback arriving after the timeout writes into live memory
// rather than into this returned frame.
QVariant evaluate(CWebBrowser2* browser, const QString& script)
{
    // Shared ownership keeps the slot alive for a callback that fires after evaluate() has already
    // returned.
    auto result = std::make_shared<std::optional<QVariant>>();
    browser->EvaluateForTest(script, [result](const QVariant& v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 30000))
        return QStringLiteral("<no answer>");
    return **result;
}

// Returns true only if the file opened for truncating write and every byte of `data` was written,
// so an empty QByteArray yields an existing zero-length file.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A loopback port that nothing listens on.
int closedPort()
{
    // The server binds a port that the system picks on loopback. Closing it releases the port, so
    // a later connection to it finds no listener there.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

// A recording of the folder and its log: `records` samples heading north-east
// from the given latitude, the first `withoutFix` of them at 0/0.
QString writeRecording(const QString& folder, const QString& name, int records, double latitude, int withoutFix = 0,
                       double longitudeStep = 3e-5)
{
    // Builds one CRLF-separated log line per sample. For example, with latitude 48.861 sample 30
    // lies at 48.861 + 30 * 2e-5 = 48.8616. Samples below `withoutFix` keep the TelemetrySample
    // defaults for position. The .asf is written empty; only its path matters to the panel, and
    // the path is returned.
    std::string log;
    for (int i = 0; i < records; ++i) {
        TelemetrySample s;
        if (i >= withoutFix) {
            s.latitude = latitude + i * 2e-5;
            s.longitude = 2.312 + i * longitudeStep;
        }
        s.speed = 10 + i;
        log += FormatTelemetryRecord(s, i) + "\r\n";
    }
    // The log sits beside the recording under the same base name with the .LOG suffix.
    writeFile(folder + name + QStringLiteral(".LOG"), QByteArray::fromStdString(log));
    writeFile(folder + name + QStringLiteral(".asf"), QByteArray());
    return folder + name + QStringLiteral(".asf");
}

// Writes the program-wide list-model globals directly, so a test can stage any index/count pair,
// including ones a real list would not produce.
void setModel(int index, int count, const QString& number, const QString& name)
{
    CurrentRecordIndex = index;
    RecordCount = count;
    CurrentRecordNumber = number;
    CurrentRecordName = name;
}

}  // namespace

class CInformationTest : public QObject {
    Q_OBJECT

private:
    // Holds the per-run program and temp folders; removed with the test object.
    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_tempDir;
    QStringList m_warnings;
    // Listens on loopback from initTestCase on, so a probe aimed at its port finds a listener and
    // counts as reachable.
    QTcpServer m_tileHost;  // stands in for the tile host

    // A shown panel with the test folders and a probe target that points at m_tileHost, so pages
    // it generates can become reachable. Tests that need the unreachable case replace the target
    // afterwards.
    std::unique_ptr<CInformation> makePanel()
    {
        auto panel = std::make_unique<CInformation>();
        panel->SetFolders(m_programDir, m_tempDir);
        ProbeTarget reachable;
        reachable.host = "127.0.0.1";
        reachable.port = m_tileHost.serverPort();
        panel->SetProbeTarget(reachable);
        panel->show();
        return panel;
    }

    // Generates the page and waits until it has loaded and the probe got through.
    bool loadReachablePage(CInformation& panel, int language)
    {
        // The spy is made before GenerateMapPage so that a DocumentComplete emitted during that
        // call is counted too.
        QSignalSpy complete(panel.browser(), &CWebBrowser2::DocumentComplete);
        panel.GenerateMapPage(language);
        if (!QTest::qWaitFor([&] { return complete.count() > 0; }, 60000))
            return false;
        // Reachability is checked only after the page has loaded, since the probe result is read
        // from mapReachable() and can arrive later than the page.
        return QTest::qWaitFor([&] { return panel.mapReachable() == 1; }, 60000);
    }

private slots:
    void initTestCase()
    {
        // m_dir must exist and the fake tile host must listen before any panel is built, because
        // makePanel reads its port.
        QVERIFY(m_dir.isValid());
        QVERIFY(m_tileHost.listen(QHostAddress::LocalHost));
        m_programDir = m_dir.filePath(QStringLiteral("program")) + u'/';
        m_tempDir = m_dir.filePath(QStringLiteral("temp")) + u'/';
        QVERIFY(QDir().mkpath(m_programDir));
        QVERIFY(QDir().mkpath(m_tempDir));
        // The page template is copied from the build's program folder, or from KESTREL_PROGRAM_DIR
        // when that is set, so every panel reads map.txt from the temporary program folder.
        QVERIFY(QFile::copy(programDirOfBuild() + QStringLiteral("/map.txt"), m_programDir + QStringLiteral("map.txt")));
        // Warnings go into m_warnings, which tests count; cleanupTestCase resets the hooks.
        UiSeam::warnHook = [this](QWidget*, const QString&, const QString& text) { m_warnings << text; };
    }

    // The list model and the language are program-wide: every test starts
    // from an empty list in English, whatever the one before left.
    void init()
    {
        // These globals outlive each test, so they are reset here rather than in the constructor
        // of any panel.
        CurrentLanguage = kLanguageEnglish;
        FillRecordListFromFiles({});
        RecordFolder.clear();
        setModel(-1, 0, QString(), QString());
        m_warnings.clear();
        // Without ManualFix.txt the built-in position correction applies, which several
        // expectations below depend on.
        QFile::remove(m_programDir + QStringLiteral("ManualFix.txt"));
    }

    void cleanupTestCase() { UiSeam::ResetHooks(); }

    // Each row stages index/count in the model and states the record text, the resolution and
    // which of Previous/Next must be enabled. Previous is enabled only in rows where index - 1 is
    // a row of the list, and Next only where index + 1 is. "No." and the number appear for every
    // non-negative index, even one past the list.
    void showsTheRecordAndWhichNeighboursExist_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("recordText");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");

        const QString path = QStringLiteral("/media/card/REC0002.asf");
        QTest::newRow("middle row") << 1 << 3 << "  0002" << path << 640 << 480
                                    << "No.  0002 Record: /media/card/REC0002.asf" << "640*480" << true << true;
        QTest::newRow("first of several") << 0 << 3 << "  0001" << path << 1920 << 1080
                                          << "No.  0001 Record: /media/card/REC0002.asf" << "1920*1080" << false
                                          << true;
        QTest::newRow("last row") << 2 << 3 << "  0003" << path << 640 << 480
                                  << "No.  0003 Record: /media/card/REC0002.asf" << "640*480" << true << false;
        QTest::newRow("only row") << 0 << 1 << "  0001" << path << 640 << 480
                                  << "No.  0001 Record: /media/card/REC0002.asf" << "640*480" << false << false;
        // Index -1 means the playing file is not a row: the text loses the "No." part and both
        // neighbours are disabled even though the list has three rows.
        QTest::newRow("opened outside the list") << -1 << 3 << "  0002" << path << 0 << 0
                                                 << "Record: /media/card/REC0002.asf" << "0*0" << false << false;
        // Index 4 in a list of two: rows 3 and 5 both fall outside 0..1, so neither button is
        // enabled, yet the number is still shown.
        QTest::newRow("index left past a shrunk list") << 4 << 2 << "  0005" << path << 640 << 480
                                                       << "No.  0005 Record: /media/card/REC0002.asf" << "640*480"
                                                       << false << false;
    }

    void showsTheRecordAndWhichNeighboursExist()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, recordText);
        QFETCH(QString, resolution);
        QFETCH(bool, previous);
        QFETCH(bool, next);

        // setModel runs after construction; RefreshRecordInfo is what reads the globals and the
        // video size into the controls.
        CInformation panel;
        setModel(index, count, number, name);
        panel.SetVideoSize(QSize(width, height));
        panel.RefreshRecordInfo();
        QCOMPARE(FindControl<QTextEdit>(&panel, CInformation::kRecordText)->toPlainText(), recordText);
        QCOMPARE(FindControl<QLineEdit>(&panel, CInformation::kResolutionText)->text(), resolution);
        QCOMPARE(FindControl(&panel, CInformation::kPreviousButton)->isEnabled(), previous);
        QCOMPARE(FindControl(&panel, CInformation::kNextButton)->isEnabled(), next);
    }

    void previousAndNextNeverAskForARowOutsideTheList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("asked");
        QTest::newRow("next from the middle") << 1 << 3 << int(CInformation::kNextButton) << true;
        QTest::newRow("previous from the middle") << 1 << 3 << int(CInformation::kPreviousButton) << true;
        QTest::newRow("next from the last row") << 2 << 3 << int(CInformation::kNextButton) << false;
        QTest::newRow("previous from the first row") << 0 << 3 << int(CInformation::kPreviousButton) << false;
        QTest::newRow("previous with no current row") << -1 << 3 << int(CInformation::kPreviousButton) << false;
        QTest::newRow("next with no current row") << -1 << 3 << int(CInformation::kNextButton) << true;
        QTest::newRow("next in an empty list") << -1 << 0 << int(CInformation::kNextButton) << false;
        QTest::newRow("previous past a shrunk list") << 5 << 2 << int(CInformation::kPreviousButton) << false;
    }

    void previousAndNextNeverAskForARowOutsideTheList()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, button);
        QFETCH(bool, asked);

        // A fresh panel has both buttons enabled, which is what lets a click arrive from any
        // staged index.
        CInformation panel;
        panel.show();
        QSignalSpy previous(&panel, &CInformation::previousRequested);
        QSignalSpy next(&panel, &CInformation::nextRequested);
        // The model changes only after the buttons were last set, so the click tests the request
        // logic and not the enabled state.
        setModel(index, count, QString(), QString());
        // The buttons stay enabled until the next start of playback refreshes
        // them, so a press can come from a stale state.
        auto* pressed = FindControl<CControlButton>(&panel, button);
        QVERIFY(pressed->isEnabled());
        QTest::mouseClick(pressed, Qt::LeftButton);
        // Exactly one signal may fire, and only when the row it names lies in 0..count-1. For
        // example, Next from index -1 names row 0, which is asked for when count is 3 and refused
        // when count is 0.
        const QSignalSpy& expected = button == CInformation::kNextButton ? next : previous;
        const QSignalSpy& other = button == CInformation::kNextButton ? previous : next;
        QCOMPARE(expected.count(), asked ? 1 : 0);
        QCOMPARE(other.count(), 0);
    }

    void aLanguageChangeRelabelsButKeepsTheRecordTextEnglish()
    {
        // The panel is built while the language is English (reset in init), so the caption starts
        // in English.
        CInformation panel;
        QCOMPARE(FindControl<QLabel>(&panel, CInformation::kResolutionCaption)->text(), QStringLiteral("Resolution"));
        CurrentLanguage = kLanguageGerman;
        // Relabelling changes captions and tool tips, but the record line keeps its English "No."
        // and "Record:" words, as the comparison after RefreshRecordInfo shows.
        panel.RelabelInformationPanel();
        QCOMPARE(FindControl<QLabel>(&panel, CInformation::kResolutionCaption)->text(), QStringLiteral("Auflösung"));
        QCOMPARE(FindControl(&panel, CInformation::kNextButton)->toolTip(), QStringLiteral("Nächste Aufnahme"));
        QCOMPARE(FindControl(&panel, CInformation::kPreviousButton)->toolTip(), QStringLiteral("Vorherige Aufnahme"));
        setModel(0, 2, QStringLiteral("  0001"), QStringLiteral("/a.asf"));
        panel.RefreshRecordInfo();
        QCOMPARE(FindControl<QTextEdit>(&panel, CInformation::kRecordText)->toPlainText(),
                 QStringLiteral("No.  0001 Record: /a.asf"));
    }

    void theResolutionCaptionPaintsEveryPixelOfItsOwn_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << int(kLanguageEnglish);
        QTest::newRow("Japanese") << int(kLanguageJapanese);
        QTest::newRow("Simplified Chinese") << int(kLanguageSimplifiedChinese);
    }

    void theResolutionCaptionPaintsEveryPixelOfItsOwn()
    {
        // A caption that leaves pixels unpainted draws its text over the last
        // drawing there: at every repaint the glyphs' edges thicken.
        QFETCH(int, language);
        // The language is set before construction and relabelling, so the caption is laid out in
        // that language's text.
        CurrentLanguage = language;
        CInformation panel;
        panel.RelabelInformationPanel();
        auto* caption = FindControl<QLabel>(&panel, CInformation::kResolutionCaption);
        // Opaque painting tells Qt not to fill the background first, so the widget itself has to
        // cover every pixel.
        QVERIFY(caption->testAttribute(Qt::WA_OpaquePaintEvent));
        // The image is pre-filled with magenta. Any pixel still magenta after render() is one the
        // caption left unpainted.
        QImage image(caption->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // An empty QRegion renders the whole widget. Empty render flags skip the window
        // background, so only the caption's own painting reaches the image.
        caption->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int unpainted = 0;
        int text = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                unpainted += image.pixel(x, y) == QColor(Qt::magenta).rgb();
                text += image.pixelColor(x, y).lightness() > 200;
            }
        QCOMPARE(unpainted, 0);
        // More than 10 pixels with lightness above 200 show that light text was actually drawn
        // over the background, not just a flat fill.
        QVERIFY2(text > 10, qPrintable(QString::number(text)));
    }

    void hasTheRoundedOutlineAndHidesTheUnusedControls()
    {
        CInformation panel;
        panel.show();
        // The mask gives the panel its shape: inner points are inside it, while the top-right
        // corner at x=315 lies outside the rounding.
        const QRegion outline = panel.mask();
        QVERIFY(outline.contains(QPoint(158, 260)));
        QVERIFY(outline.contains(QPoint(5, 70)));
        QVERIFY(!outline.contains(QPoint(315, 0)));  // the rounded top right
        for (int hidden : {CInformation::kCurrentRecordCaption, CInformation::kEventCaption, CInformation::kEventText})
            QVERIFY(!FindControl(&panel, hidden)->isVisible());
        QVERIFY(FindControl(&panel, CInformation::kBrowser)->isVisible());
        // The map fills the panel below the resolution line.
        QCOMPARE(FindControl(&panel, CInformation::kBrowser)->geometry().bottom(), panel.height() - 1);
    }

    void aMissingTemplateIsReportedOnceAndTheRestGoesOn()
    {
        QTemporaryDir empty;
        CInformation panel;
        // An empty temporary folder as program folder means map.txt cannot be found.
        panel.SetFolders(empty.path() + u'/', m_tempDir);
        panel.GenerateMapPage(kLanguageEnglish);
        panel.GenerateMapPage(kLanguageGerman);
        // Two generations with the template missing produce one warning in total, not one per
        // call.
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().contains(QStringLiteral("map.txt")), qPrintable(m_warnings.first()));
        // With no template, no page path is kept and the browser is never pointed at a file.
        QVERIFY(panel.mapPagePath().isEmpty());
        QVERIFY(panel.browser()->CurrentPath().isEmpty());
    }

    void thePageCarriesTheLanguageCode_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << int(kLanguageEnglish) << "en";
        QTest::newRow("Simplified Chinese") << int(kLanguageSimplifiedChinese) << "zh-cn";
        QTest::newRow("Norwegian") << int(kLanguageNorwegian) << "nn";
        QTest::newRow("Greek") << int(kLanguageGreek) << "el";
    }

    void thePageCarriesTheLanguageCode()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        CurrentLanguage = language;
        auto panel = makePanel();
        QVERIFY(loadReachablePage(*panel, language));
        // The generated page is always written into the temp folder under the same name, whatever
        // the language.
        QCOMPARE(panel->mapPagePath(), m_tempDir + QStringLiteral("tmp-map.html"));
        QCOMPARE(evaluate(panel->browser(), QStringLiteral("document.documentElement.lang")).toString(), code);
        // The page's own words come from the player, in any of its languages.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), QStringLiteral("KV.off")).toString(),
                                  PlayerTextIn(language, kPlayerTextMapOffline), 30000);
        QVERIFY(panel->browser()->Silent());
    }

    void movesTheMarkerWithTheCorrectionOfTheMoment()
    {
        // No ManualFix.txt exists at first (init removed it), so the first case sees the built-in
        // correction.
        auto panel = makePanel();
        QVERIFY(loadReachablePage(*panel, kLanguageEnglish));
        const QString fixPath = m_programDir + QStringLiteral("ManualFix.txt");
        const struct {
            const char* name;
            std::optional<QByteArray> fix;
            double lat, lon, expectLat, expectLon;
        } cases[] = {
            {"built-in correction", std::nullopt, 22.5, 113.25, 22.501, 113.2497},
            {"correction switched off", QByteArray("0\n0\n"), 22.5, 113.25, 22.5, 113.25},
            {"only a latitude line", QByteArray("0.002\n"), 22.5, 113.25, 22.502, 113.25},
            {"too large, defaults kept", QByteArray("0.1\n-0.25\n"), 22.5, 113.25, 22.501, 113.2497},
            {"south and west", std::nullopt, -33.5, -70.5, -33.499, -70.5003},
        };
        for (const auto& c : cases) {
            // The file is rewritten before every UpdateMapPosition, so the correction is read anew
            // on each position, not once per page.
            if (c.fix)
                QVERIFY(writeFile(fixPath, *c.fix));
            else
                QFile::remove(fixPath);
            panel->UpdateMapPosition(c.lat, c.lon);
            const QVariantMap where = evaluate(panel->browser(), QStringLiteral("window.lastLocation")).toMap();
            QVERIFY2(qAbs(where.value(QStringLiteral("lat")).toDouble() - c.expectLat) < 1e-9, c.name);
            QVERIFY2(qAbs(where.value(QStringLiteral("lon")).toDouble() - c.expectLon) < 1e-9, c.name);
        }
    }

    void sendsNothingWhileTheTileHostIsUnreachable()
    {
        auto panel = makePanel();
        ProbeTarget unreachable;
        unreachable.host = "127.0.0.1";
        // Pointing the probe at a closed loopback port makes reachability stay 0.
        unreachable.port = closedPort();
        panel->SetProbeTarget(unreachable);
        QSignalSpy complete(panel->browser(), &CWebBrowser2::DocumentComplete);
        panel->GenerateMapPage(kLanguageEnglish);
        // wait() covers a DocumentComplete still to come, and count() covers one already emitted
        // inside GenerateMapPage before wait() began.
        QVERIFY(complete.wait(60000) || complete.count() > 0);
        panel->UpdateMapPosition(22.5, 113.25);
        // The page has loaded but the probe never succeeded, so the position is held back:
        // window.lastLocation is still unset in the page.
        QCOMPARE(panel->mapReachable(), 0);
        const QVariant where = evaluate(panel->browser(), QStringLiteral("window.lastLocation"));
        QVERIFY(!where.isValid() || where.isNull());
    }

    void aNewRecordingsFirstPositionStartsANewTrail()
    {
        auto panel = makePanel();
        QVERIFY(loadReachablePage(*panel, kLanguageEnglish));
        // Two positions on the same recording extend one trail to two points.
        panel->UpdateMapPosition(48.86, 2.31);
        panel->UpdateMapPosition(48.87, 2.32);
        QCOMPARE(evaluate(panel->browser(), QStringLiteral("KV.trail.getLatLngs().length")).toInt(), 2);
        // Stop, the open-file command and Play: the page stays, a new recording starts.
        panel->ShowRecordingRoute(m_dir.filePath(QStringLiteral("elsewhere/REC0009.asf")));
        panel->UpdateMapPosition(50.0, 8.0);
        const QVariantList trail = evaluate(panel->browser(), QStringLiteral("KV.trail.getLatLngs().map(function(p){return p.lat})")).toList();
        QCOMPARE(trail.size(), 1);
        // The single point is the first position of the new recording: 50.0 plus the built-in
        // +0.001 latitude shift.
        QCOMPARE(trail.first().toDouble(), 50.001);
    }

    void drawsTheWholeRouteAndItsNeighboursWithoutTheTileHost()
    {
        // REC0002 plays, with its first 5 samples lacking a fix. REC0001 and REC0003 are
        // neighbours with 60 and 50 fixes. REC0004 has 40 samples and none with a fix.
        QTemporaryDir card;
        const QString folder = card.path() + u'/';
        writeRecording(folder, QStringLiteral("REC0001"), 60, 48.860);
        const QString playing = writeRecording(folder, QStringLiteral("REC0002"), 80, 48.861, 5);
        writeRecording(folder, QStringLiteral("REC0003"), 50, 48.863);
        writeRecording(folder, QStringLiteral("REC0004"), 40, 48.0, 40);  // no fix at all
        QCOMPARE(LoadRecordFolderModel(folder, QStringLiteral(".asf")), 4);
        // The playing route is chosen by path, so this row index differs from REC0002's row on
        // purpose.
        CurrentRecordIndex = 0;  // whatever row the list model points at, the playing path counts

        auto panel = makePanel();
        ProbeTarget unreachable;
        unreachable.host = "127.0.0.1";
        unreachable.port = closedPort();
        panel->SetProbeTarget(unreachable);
        QSignalSpy complete(panel->browser(), &CWebBrowser2::DocumentComplete);
        panel->GenerateMapPage(kLanguageEnglish);
        QVERIFY(complete.wait(60000) || complete.count() > 0);

        panel->ShowRecordingRoute(playing);
        // The expected state reads as follows. 80 - 5 = 75 points, the first carrying sample 5.
        // Two neighbours, whose point counts sort as "50/60". Unit km/h, factor 1.609344, marker
        // sample 30. The route is drawn even though reachability stays 0.
        panel->UpdateRouteMarker(30, 1, 1);
        const QString state = QStringLiteral("[R.p.length, R.p[0][3], R.n.length, R.n.map(function(r){return r.p.length}).sort().join('/'),"
                                             " R.u, R.f, R.i].join()");
        // 75 fixes from sample 5; both neighbours with a fix, the one without none is not drawn.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), state).toString(),
                                  QStringLiteral("75,5,2,50/60,km/h,1.609344,30"), 30000);
        QCOMPARE(panel->mapReachable(), 0);
        // The marker sits at sample 30's latitude from writeRecording, 48.861 + 30 * 2e-5, with no
        // correction applied to route points.
        QCOMPARE(evaluate(panel->browser(), QStringLiteral("R.mk.getLatLng().lat")).toDouble(), 48.861 + 30 * 2e-5);

        // A new page (a language change) gets the whole route again.
        complete.clear();
        // A regenerated page starts empty, yet the same state string must come back, so the panel
        // sends the route, neighbours and marker again to the new page.
        panel->GenerateMapPage(kLanguageGerman);
        QVERIFY(complete.wait(60000) || complete.count() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), state).toString(),
                                  QStringLiteral("75,5,2,50/60,km/h,1.609344,30"), 30000);

        // The unit of the speed box, with the log in km/h.
        panel->UpdateRouteMarker(31, 0, 0);
        QCOMPARE(evaluate(panel->browser(), QStringLiteral("[R.u, R.f, R.i].join()")).toString(),
                 QStringLiteral("mph,0.62137,31"));

        // The next recording without a log: the old route goes at once.
        panel->ShowRecordingRoute(folder + QStringLiteral("MISSING.asf"));
        QCOMPARE(evaluate(panel->browser(), QStringLiteral("R.p.length")).toInt(), 0);
    }

    // The page's own labels (the drive's line at the foot, the speed legend, the scale) lie
    // where the route and its marker are not: the view keeps the route above them.
    void theMapsOwnLabelsLeaveTheRouteAndItsMarkerClear()
    {
        QTemporaryDir card;
        // Due north: the route runs down the map's middle, where the drive's line sits.
        const QString playing = writeRecording(card.path() + u'/', QStringLiteral("REC0001"), 200, 48.861, 0, 0.0);
        QCOMPARE(LoadRecordFolderModel(card.path() + u'/', QStringLiteral(".asf")), 1);
        CurrentRecordIndex = 0;
        auto panel = makePanel();
        ProbeTarget unreachable;
        unreachable.host = "127.0.0.1";
        unreachable.port = closedPort();
        panel->SetProbeTarget(unreachable);
        QSignalSpy complete(panel->browser(), &CWebBrowser2::DocumentComplete);
        panel->GenerateMapPage(kLanguageEnglish);
        QVERIFY(complete.wait(60000) || complete.count() > 0);
        panel->ShowRecordingRoute(playing);
        panel->UpdateRouteMarker(0, 1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), QStringLiteral("R.p.length")).toInt(), 200, 30000);
        // The summary text turns on the drive's line at the foot of the map, one of the labels
        // checked below.
        panel->ShowDriveSummary(QStringLiteral(u"Drive of 3 recordings: 12:00 \u00b7 41:02 \u00b7 38.2 km \u00b7 97 km/h \u00b7 \u25b2 2"));
        // How many of the route's points, and whether the marker, lie under a label.
        const QString covered = QStringLiteral(
            "(function(){var M=KV.map,o=M.getContainer().getBoundingClientRect(),"
            "e=['dv','lg'].map(function(i){return document.getElementById(i)}).filter(function(n){return n.style.display=='block'})"
            ".concat([].slice.call(document.querySelectorAll('.leaflet-control-scale'))),"
            "under=function(ll){var c=M.latLngToContainerPoint(ll);return e.some(function(n){var r=n.getBoundingClientRect();"
            "return c.x>=r.left-o.left&&c.x<=r.right-o.left&&c.y>=r.top-o.top&&c.y<=r.bottom-o.top})};"
            "return [e.length, R.p.filter(function(q){return under(L.latLng(q[0],q[1]))}).length,"
            "M.hasLayer(R.mk)&&under(R.mk.getLatLng())?1:0].join()})()");
        // The drive's line, the legend and the scale all show; nothing of the route under them.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), covered).toString(), QStringLiteral("3,0,0"), 10000);
        // The check repeats for the first, middle and last sample, so the view has to keep the
        // route clear as the marker moves along it.
        for (const int sample : {0, 100, 199}) {
            panel->UpdateRouteMarker(sample, 1, 1);
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), covered).toString(), QStringLiteral("3,0,0"), 10000);
        }
    }

    // A card of many recordings: the map draws the hundred nearest to the
    // playing one (fifty either side here), not the whole card.
    void drawsTheHundredNearestNeighboursOnly()
    {
        QTemporaryDir card;
        const QString folder = card.path() + u'/';
        // 103 recordings with the playing one at row 50. Rows 0..100 minus 50 make the expected
        // 100 neighbours, and rows 101 and 102 are the ones left out.
        constexpr int kRecordings = 103;
        constexpr int kPlaying = 50;
        QString playing;
        for (int i = 0; i < kRecordings; ++i) {
            // Each recording's first latitude names its row: 40 + row / 100.
            const QString path = writeRecording(folder, QStringLiteral("REC%1").arg(i + 1, 4, 10, QLatin1Char('0')), 3,
                                                40.0 + i / 100.0);
            if (i == kPlaying)
                playing = path;
        }
        QCOMPARE(LoadRecordFolderModel(folder, QStringLiteral(".asf")), kRecordings);

        auto panel = makePanel();
        ProbeTarget unreachable;
        unreachable.host = "127.0.0.1";
        unreachable.port = closedPort();
        panel->SetProbeTarget(unreachable);
        QSignalSpy complete(panel->browser(), &CWebBrowser2::DocumentComplete);
        panel->GenerateMapPage(kLanguageEnglish);
        QVERIFY(complete.wait(60000) || complete.count() > 0);
        panel->ShowRecordingRoute(playing);
        // The neighbours arrive after the playing route, so their count is polled for up to 60 s.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), QStringLiteral("R.n.length")).toInt(), 100, 60000);

        QStringList expected;
        for (int row = 0; row <= 100; ++row)
            if (row != kPlaying)
                expected << QString::number(row);
        const QString rows = evaluate(panel->browser(),
                                      QStringLiteral("R.n.map(function(r){return Math.round((r.p[0][0] - 40) * 100)})"
                                                     ".sort(function(a, b){return a - b}).join(' ')"))
                                 .toString();
        QCOMPARE(rows, expected.join(u' '));
        // The playing route's own first point must decode to row 50, so it is not one of the
        // neighbours.
        QCOMPARE(evaluate(panel->browser(), QStringLiteral("Math.round((R.p[0][0] - 40) * 100)")).toInt(), kPlaying);
    }

    void saysOverTheMapThatTheRecordingHasNoPosition()
    {
        auto panel = makePanel();
        QVERIFY(loadReachablePage(*panel, kLanguageEnglish));
        // A path with no log and no file still starts a new recording on the page, and the note
        // stays hidden until ShowNoPosition.
        panel->ShowRecordingRoute(m_dir.filePath(QStringLiteral("nowhere/REC0001.asf")));
        // Yields the note's text only while it is displayed as a block, otherwise an empty string.
        const QString note = QStringLiteral("getComputedStyle(document.getElementById('nt')).display == 'block'"
                                            " ? document.getElementById('nt').textContent : ''");
        QCOMPARE(evaluate(panel->browser(), note).toString(), QString());
        panel->ShowNoPosition(true);
        QCOMPARE(evaluate(panel->browser(), note).toString(), QStringLiteral("No position in this recording"));

        // A language change: a new page, in the new language, still says it.
        QSignalSpy complete(panel->browser(), &CWebBrowser2::DocumentComplete);
        CurrentLanguage = kLanguageGerman;
        // The panel is relabelled before the new page is generated, and the note appears on the
        // regenerated page in German without another ShowNoPosition.
        panel->RelabelInformationPanel();
        panel->GenerateMapPage(kLanguageGerman);
        QVERIFY(complete.wait(60000) || complete.count() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), note).toString(),
                                  QStringLiteral("Keine Position in dieser Aufnahme"), 30000);

        // The next recording starts without it.
        panel->ShowRecordingRoute(m_dir.filePath(QStringLiteral("nowhere/REC0002.asf")));
        QVERIFY(!panel->ShowsNoPosition());
        QCOMPARE(evaluate(panel->browser(), note).toString(), QString());
    }

    void aClickOnARouteNamesItsRecordingAndSample()
    {
        QTemporaryDir card;
        const QString folder = card.path() + u'/';
        const QString first = writeRecording(folder, QStringLiteral("REC0001"), 60, 48.860);
        const QString second = writeRecording(folder, QStringLiteral("REC0002"), 80, 48.861);
        QCOMPARE(LoadRecordFolderModel(folder, QStringLiteral(".asf")), 2);
        // REC0001 plays, so route 0 is its own route and route 1 is the single neighbour REC0002.
        CurrentRecordIndex = 0;

        auto panel = makePanel();
        QVERIFY(loadReachablePage(*panel, kLanguageEnglish));
        panel->ShowRecordingRoute(first);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel->browser(), QStringLiteral("R.n.length")).toInt(), 1, 30000);
        // Clicks are sent through KV.host, which becomes non-null only once the page has connected
        // to the panel, so the test waits for it first.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(panel->browser(), QStringLiteral("KV.host !== null")).toBool(), 30000);

        QSignalSpy clicked(panel.get(), &CInformation::RouteSampleClicked);
        const struct {
            const char* script;
            QString path;
            int sample, count;
        } cases[] = {
            {"KV.host.routeClicked(0, 12)", first, 12, 61},
            {"KV.host.routeClicked(1, 70)", second, 70, 81},
            {"KV.host.routeClicked(1, 81)", QString(), 0, 0},   // past the log's samples
            {"KV.host.routeClicked(0, -1)", QString(), 0, 0},
            {"KV.host.routeClicked(5, 3)", QString(), 0, 0},    // no such route
        };
        for (const auto& c : cases) {
            clicked.clear();
            panel->browser()->ExecScript(QString::fromLatin1(c.script));
            if (c.path.isEmpty()) {
                // Clicks reach the panel in order: once a good click after
                // it has arrived, the bad one would have arrived before.
                panel->browser()->ExecScript(QStringLiteral("KV.host.routeClicked(0, 1)"));
                QTRY_VERIFY_WITH_TIMEOUT(!clicked.isEmpty(), 30000);
                QCOMPARE(clicked.count(), 1);
                QCOMPARE(clicked.first().at(1).toInt(), 1);
                continue;
            }
            QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 30000);
            QCOMPARE(clicked.first().at(0).toString(), c.path);
            QCOMPARE(clicked.first().at(1).toInt(), c.sample);
            QCOMPARE(clicked.first().at(2).toInt(), c.count);
        }
    }

    // A recording whose positions come with times (from inside the MP4, a
    // sidecar, or a track the user added): its route is drawn without the
    // tile host whether the loader's log route (empty without a log) comes
    // before it or after, and the neighbours stay.
    void aTimedRouteStandsWhicheverComesFirst_data()
    {
        QTest::addColumn<bool>("ownLog");
        QTest::addColumn<bool>("timedFirst");
        QTest::newRow("no log, the timed route first") << false << true;
        QTest::newRow("no log, the loader's empty route first") << false << false;
        QTest::newRow("a track added over the log's route, before it came") << true << true;
        QTest::newRow("a track added over the log's route, after it drew") << true << false;
    }

    void aTimedRouteStandsWhicheverComesFirst()
    {
        QFETCH(bool, ownLog);
        QFETCH(bool, timedFirst);
        QTemporaryDir card;
        const QString folder = card.path() + u'/';
        writeRecording(folder, QStringLiteral("REC0001"), 60, 48.860);
        QString playing = folder + QStringLiteral("REC0002.asf");
        if (ownLog)
            playing = writeRecording(folder, QStringLiteral("REC0002"), 80, 48.861);
        else
            QVERIFY(writeFile(playing, QByteArray()));
        QCOMPARE(LoadRecordFolderModel(folder, QStringLiteral(".asf")), 2);

        // 10 Hz, a fix on every other sample (the others carry the G-sensor only).
        TimedTrack track;
        // 30 samples at 0.1 s steps. Even samples carry a position 1e-4 apart in latitude and
        // speed 36; odd ones have only acceleration.
        for (int i = 0; i < 30; ++i) {
            TimedSample s;
            s.seconds = i * 0.1;
            s.fields = TimedSample::Accel;
            if (i % 2 == 0) {
                s.latitude = 50.0 + i * 1e-4;
                s.longitude = 8.0;
                s.speed = 36.0;
                s.fields |= TimedSample::Position | TimedSample::Speed;
            }
            QVERIFY(track.add(s));
        }

        auto panel = makePanel();
        ProbeTarget unreachable;
        unreachable.host = "127.0.0.1";
        unreachable.port = closedPort();
        panel->SetProbeTarget(unreachable);
        QSignalSpy complete(panel->browser(), &CWebBrowser2::DocumentComplete);
        panel->GenerateMapPage(kLanguageEnglish);
        QVERIFY(complete.wait(60000) || complete.count() > 0);

        const auto js = [&](const char* script) { return evaluate(panel->browser(), QString::fromLatin1(script)); };
        // The playing route alone goes before the neighbours: once the
        // neighbour is on the page, the loader's own route has come too.
        const auto neighbourArrived = [&] {
            return QTest::qWaitFor([&] { return js("R.n.length").toInt() == 1; }, 30000);
        };
        // ShowRecordingRoute starts the log loader; the timed track is then given either before
        // its route arrives or after, as the row chooses.
        panel->ShowRecordingRoute(playing);
        if (timedFirst) {
            panel->ShowTimedRoute(playing, track);
            QVERIFY(neighbourArrived());
        } else {
            QVERIFY(neighbourArrived());
            // Before the timed track, the page shows the log route: 80 points with a log, none
            // without.
            QCOMPARE(js("R.p.length").toInt(), ownLog ? 80 : 0);
            panel->ShowTimedRoute(playing, track);
        }
        // A track of another recording has no place here.
        TimedTrack stray = track;
        stray.samples().resize(4);
        // A track whose path is not the playing recording is dropped: the 4-sample copy must not
        // replace the 15 points.
        panel->ShowTimedRoute(folder + QStringLiteral("REC0001.asf"), stray);

        // 15 points from the even samples. The first is at 50 with speed 36, the second carries
        // sample 2, and the last is at 50 + 28 * 1e-4 = 50.0028. The neighbour is still drawn.
        QCOMPARE(js("[R.p.length, R.p[0][0], R.p[0][2], R.p[1][3], R.p[14][0], R.n.length].join()").toString(),
                 QStringLiteral("15,50,36,2,50.0028,1"));
        // Sample 11 carries no fix: the marker stands on the last one before it.
        panel->UpdateRouteMarker(11, 0, 1);
        // Sample 11 has no fix, so the marker uses sample 10, latitude 50 + 10 * 1e-4 = 50.001.
        QCOMPARE(js("KV.map.hasLayer(R.mk) && R.mk.getLatLng().lat").toDouble(), 50.001);
        QCOMPARE(js("[R.u, R.f].join()").toString(), QStringLiteral("km/h,1"));
        QCOMPARE(panel->mapReachable(), 0);

        // A click on it names the track's sample, not a log's.
        QTRY_VERIFY_WITH_TIMEOUT(js("KV.host !== null").toBool(), 30000);
        QSignalSpy timedClick(panel.get(), &CInformation::TimedRouteSampleClicked);
        QSignalSpy logClick(panel.get(), &CInformation::RouteSampleClicked);
        // Sample 30 is past the track's last index, 29, and emits nothing. The click on 12 that
        // follows is the only one expected, and it comes as a timed-route click, not a log click.
        panel->browser()->ExecScript(QStringLiteral("KV.host.routeClicked(0, 30)"));  // past the track
        panel->browser()->ExecScript(QStringLiteral("KV.host.routeClicked(0, 12)"));
        QTRY_COMPARE_WITH_TIMEOUT(timedClick.count(), 1, 30000);
        QCOMPARE(timedClick.first().at(0).toString(), playing);
        QCOMPARE(timedClick.first().at(1).toInt(), 12);
        QCOMPARE(logClick.count(), 0);

        // The next recording drops it at once; a late delivery for the last is ignored.
        panel->ShowRecordingRoute(folder + QStringLiteral("REC0001.asf"));
        // This late track names the previous recording and is ignored: the route is empty at once,
        // and REC0001's 60-point log route then arrives.
        panel->ShowTimedRoute(playing, track);
        QCOMPARE(js("R.p.length").toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(js("R.p.length").toInt(), 60, 30000);
    }

    // The browser engine starts when the map first shows, not with the panel:
    // the page then carries the language and the recording of that moment,
    // the newest of each, and says it is offline when no tile arrives.
    void theMapStartsWhenFirstShownWithTheRecordingOfThatMoment()
    {
        QTemporaryDir program;
        QFile source(m_programDir + QStringLiteral("map.txt"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The template is rewritten so that its tiles come from a loopback address, which makes no
        // tile load and brings up the offline box.
        QVERIFY(writeFile(program.filePath(QStringLiteral("map.txt")),
                          withTileHost(source.readAll(), "http://127.0.0.1:9/tiles/")));
        QTemporaryDir card;
        const QString folder = card.path() + u'/';
        const QString first = writeRecording(folder, QStringLiteral("REC0001"), 30, 48.860);
        const QString second = writeRecording(folder, QStringLiteral("REC0002"), 40, 51.500);
        QCOMPARE(LoadRecordFolderModel(folder, QStringLiteral(".asf")), 2);

        CInformation panel;
        // The panel is sized but not shown, so everything up to show() happens before the browser
        // engine has started.
        panel.resize(316, 521);
        panel.SetFolders(program.path() + u'/', m_tempDir);
        ProbeTarget reachable;
        reachable.host = "127.0.0.1";
        reachable.port = m_tileHost.serverPort();
        panel.SetProbeTarget(reachable);
        QSignalSpy complete(panel.browser(), &CWebBrowser2::DocumentComplete);
        // Two pages, two recordings, a marker and a position are all given while hidden. Only the
        // last of each must reach the page once it loads.
        panel.GenerateMapPage(kLanguageEnglish);
        panel.ShowRecordingRoute(first);
        CurrentLanguage = kLanguageGerman;
        panel.RelabelInformationPanel();
        panel.GenerateMapPage(kLanguageGerman);
        panel.ShowRecordingRoute(second);
        panel.UpdateRouteMarker(12, 1, 1);
        panel.UpdateMapPosition(51.5, 2.3);

        // Hidden, the browser has no path and reachability is still 0. Yet the German page file
        // already exists, as the read below checks.
        QVERIFY(!panel.browser()->IsStarted());
        QVERIFY(panel.browser()->CurrentPath().isEmpty());
        QCOMPARE(panel.mapReachable(), 0);
        // The page file itself is made at once, in the newest language.
        QFile page(panel.mapPagePath());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("lang=\"de\""));

        // Showing the panel starts the engine on the latest page file, in German, with REC0002's
        // 40 points at 51.500 and marker sample 12.
        panel.show();
        QVERIFY(complete.wait(60000) || complete.count() > 0);
        QVERIFY(panel.browser()->IsStarted());
        QCOMPARE(panel.browser()->CurrentPath(), panel.mapPagePath());
        QCOMPARE(evaluate(panel.browser(), QStringLiteral("document.documentElement.lang")).toString(),
                 QStringLiteral("de"));
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(panel.browser(), QStringLiteral("[R.p.length, Math.round(R.p[0][0] * 1000), R.i].join()")).toString(),
            QStringLiteral("40,51500,12"), 30000);
        const QString offline = QStringLiteral("getComputedStyle(document.getElementById('off')).display == 'block'"
                                               " ? document.getElementById('off').textContent : ''");
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(panel.browser(), offline).toString(),
                                  PlayerTextIn(kLanguageGerman, kPlayerTextMapOffline), 30000);
        // The probe waited for the page too.
        QTRY_COMPARE_WITH_TIMEOUT(panel.mapReachable(), 1, 60000);
    }

    void aNewPageForgetsTheEarlierReachability()
    {
        auto panel = makePanel();
        QVERIFY(loadReachablePage(*panel, kLanguageEnglish));
        ProbeTarget unreachable;
        unreachable.host = "127.0.0.1";
        unreachable.port = closedPort();
        // The probe target is switched before generating, so the new page's probe cannot succeed.
        panel->SetProbeTarget(unreachable);
        panel->GenerateMapPage(kLanguageGerman);
        // At once, before the new probe has ended, and it can only confirm 0.
        QCOMPARE(panel->mapReachable(), 0);
    }
};

int main(int argc, char** argv)
{
    // Runs before the QApplication is constructed, which is the order the browser setup is given
    // here.
    CWebBrowser2::PrepareEnvironment();
    QApplication app(argc, argv);
    CInformationTest test;
    // qExec receives argc/argv, so the usual QtTest options, such as choosing single test
    // functions, work on this binary.
    return QTest::qExec(&test, argc, argv);
}

#include "cinformation_test.moc"
