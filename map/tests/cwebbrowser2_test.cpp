// The embedded browser and the map page working together: the page loads
// from a local file, keeps the position the player sends, and the browser
// keeps script dialogs away while silent.
#include "cwebbrowser2.h"
#include "tilehostpage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

QString programDir()
{
    // An empty KESTREL_PROGRAM_DIR is treated like an unset one and falls back to the folder
    // holding the test binary.
    const QString dir = qEnvironmentVariable("KESTREL_PROGRAM_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QByteArray templateText()
{
    // A missing or unreadable map.txt yields an empty array, which initTestCase rejects before any
    // test uses it.
    QFile f(programDir() + QStringLiteral("/map.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs script in the page and waits for its result.
QVariant evaluate(CWebBrowser2& browser, const QString& script)
{
    // The result lives in a shared_ptr the callback holds, so an answer arriving after the 30 s
    // timeout writes into storage that is still alive rather than into a finished frame. A timeout
    // returns a marker string that no assertion expects.
    auto result = std::make_shared<std::optional<QVariant>>();
    browser.EvaluateForTest(script, [result](const QVariant& v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 30000))
        return QStringLiteral("<no answer>");
    return **result;
}

// The template as the program writes it, with the tile host out of reach as
// on a machine without a network.
QByteArray offlinePage(const char* code)
{
    QByteArray page = templateText();
    // QByteArray::replace swaps every occurrence of the word language in the template for the
    // code.
    page.replace("language", code);
    // Tiles point at a loopback port where the test runs no server, so no tile loads.
    return withTileHost(page, "http://127.0.0.1:9/tiles/");
}

// The command lines of the browser engine's helper processes that descend
// from this one.
QStringList browserHelpers()
{
    QHash<int, int> parents;
    QHash<int, QString> commands;
    // Builds a parent map and a command line for every numbered entry of /proc, then keeps only
    // those whose ancestry reaches this process.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid)), line(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly) || !line.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may hold spaces or brackets, so fields are taken after
        // the last ')' and the space after it. Field 0 is the state and field 1 the parent pid,
        // and zombies are left out of the parent map.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z")
            parents.insert(pid, fields[1].toInt());
        // cmdline separates arguments with NUL bytes; these become spaces so the later contains
        // check sees one string.
        commands.insert(pid, QString::fromLocal8Bit(line.readAll().replace('\0', ' ')));
    }
    QStringList helpers;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        int up = it.value();
        // Walks up at most 8 generations, stopping at pid 1, at 0 (a parent not in the map) or at
        // this process; only a walk that ends here counts.
        for (int depth = 0; depth < 8 && up > 1 && up != int(QCoreApplication::applicationPid()); ++depth)
            up = parents.value(up, 0);
        if (up == int(QCoreApplication::applicationPid()) && commands.value(it.key()).contains(QStringLiteral("QtWebEngineProcess")))
            helpers << commands.value(it.key());
    }
    return helpers;
}

// A drive of n samples (numbered from 5) along a street, about 3 m apart
// times step, speeds rising evenly from 0 to 60, as the page's route
// functions take it.
QString routePoints(int n, double latitude, double longitude, double step = 1.0)
{
    QStringList points;
    // For n = 120 the speed runs 0.0, 0.5 and so on up to 60.0, and the sample numbers run from 5
    // to 124. Each step moves 2e-5 degrees in latitude and 3e-5 in longitude, times step.
    for (int i = 0; i < n; ++i)
        points << QStringLiteral("[%1,%2,%3,%4]")
                      .arg(latitude + i * step * 2e-5, 0, 'f', 6)
                      .arg(longitude + i * step * 3e-5, 0, 'f', 6)
                      .arg(60.0 * i / (n - 1), 0, 'f', 1)
                      .arg(i + 5);
    // The result is an array of [lat,lon,speed,sample] arrays, pasted as is into the script calls.
    return QLatin1Char('[') + points.join(u',') + QLatin1Char(']');
}

// Strongly coloured: neither the page's dark background nor grey (the dim
// neighbours, the texts, the controls).
bool coloured(const QColor& c)
{
    // Both thresholds are out of 255, so only vivid, bright pixels count.
    return c.hsvSaturation() > 150 && c.value() > 150;
}

bool orange(const QColor& c)
{
    // Hue is in degrees; 15 to 35 is the band checked at the playing marker.
    return coloured(c) && c.hsvHue() >= 15 && c.hsvHue() <= 35;
}

// Counting over the whole image lets a test require that nothing coloured is drawn at all.
int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += coloured(image.pixelColor(x, y));
    return count;
}

// The most saturated coloured pixel within 3 pixels of p, or an invalid colour.
QColor colourNear(const QImage& image, QPoint p)
{
    // Searching a 7 by 7 square absorbs the rounding in containerPoint and the width of the line.
    QColor best;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (!image.rect().contains(q))
                continue;
            const QColor c = image.pixelColor(q);
            if (coloured(c) && (!best.isValid() || c.hsvSaturation() > best.hsvSaturation()))
                best = c;
        }
    return best;
}

// A dim grey line near p: lighter than the background, without colour.
bool dim(const QImage& image, QPoint p)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (!image.rect().contains(q))
                continue;
            const QColor c = image.pixelColor(q);
            // A value from 0x50 to 0xc0 with saturation below 90 picks mid greys: brighter than
            // the dark background and too pale to pass coloured.
            if (c.value() > 0x50 && c.value() < 0xc0 && c.hsvSaturation() < 90)
                return true;
        }
    return false;
}

// Where a route point ([lat,lon,...] in the page) lies in the browser, in pixels.
QPoint containerPoint(CWebBrowser2& browser, const QString& point)
{
    // kvLL is applied to the given page expression, and the map converts the result to pixels
    // relative to its container.
    const QVariantMap p = evaluate(browser, QStringLiteral("(function(){var c=KV.map.latLngToContainerPoint(kvLL(%1));"
                                                           "return {x:c.x,y:c.y}})()")
                                                .arg(point))
                              .toMap();
    return QPoint(qRound(p.value(QStringLiteral("x")).toDouble()), qRound(p.value(QStringLiteral("y")).toDouble()));
}

// The widget that takes the page's mouse input inside the browser.
QWidget* inputSurface(CWebBrowser2& browser)
{
    // The engine draws into a widget of its own inside the view (a Qt Quick
    // widget in this Qt) that takes the page's input.
    for (QWidget* child : browser.findChildren<QWidget*>()) {
        const QByteArray name = child->metaObject()->className();
        // Matched by class name; a null return makes the calling test fail its QVERIFY.
        if (name.contains("RenderWidgetHostViewQtDelegate") || name == "QQuickWidget")
            return child;
    }
    return nullptr;
}

}  // namespace

// Each test drives a real browser: it writes a page into m_dir, loads it, then talks to it through
// ExecScript and evaluate.
class CWebBrowser2Test : public QObject {
    Q_OBJECT

private:
    // Writes the page (the template with a language code) and loads it.
    bool loadPage(CWebBrowser2& browser, const QByteArray& page)
    {
        // Each load writes a new file, page0.html, page1.html and so on. So m_pages - 1 names the
        // page loaded last, which the link test relies on.
        const QString path = m_dir.filePath(QStringLiteral("page%1.html").arg(m_pages++));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size())
            return false;
        f.close();
        // The spy is made before Navigate, so a DocumentComplete emitted during that call is still
        // counted.
        QSignalSpy complete(&browser, &CWebBrowser2::DocumentComplete);
        browser.Navigate(path);
        // If the signal arrived before the wait began, wait times out but the count still shows
        // it, so the load is accepted.
        return complete.wait(60000) || complete.count() > 0;
    }

    bool loadOfflinePage(CWebBrowser2& browser)
    {
        // The route tests all use this 313 by 370 size and take pixel positions from the page
        // itself, not from fixed numbers.
        browser.resize(313, 370);
        browser.SetSilent(true);
        browser.show();
        if (!loadPage(browser, offlinePage("en")))
            return false;
        // A load counts only once the map library's global L exists; otherwise the drawing tests
        // would fail on missing functions.
        return evaluate(browser, QStringLiteral("typeof L")).toString() == QStringLiteral("object");
    }

    // QTemporaryDir removes the folder and its pages when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_pages = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!templateText().isEmpty(), "map.txt is missing from the program folder");
    }

    void keepsTheLastPositionTheSenderGave_data()
    {
        // Each row gives the page with or without the map library, the two strings sent, whether
        // the page keeps them, and the numbers it should store.
        QTest::addColumn<bool>("withMapLibrary");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("expectLat");
        QTest::addColumn<double>("expectLon");
        QTest::newRow("map loaded, east/north") << true << "22.501000" << "113.249700" << true << 22.501 << 113.2497;
        QTest::newRow("map loaded, west/south") << true << "-33.867000" << "-70.650300" << true << -33.867 << -70.6503;
        QTest::newRow("map missing, still kept") << false << "22.501000" << "113.249700" << true << 22.501 << 113.2497;
        QTest::newRow("not a number") << true << "abc" << "113.249700" << false << 0.0 << 0.0;
        // 95 and -181 fall just outside the ranges of latitude and longitude; a rejected position
        // must leave window.lastLocation unset or null.
        QTest::newRow("latitude out of range") << true << "95.000000" << "10.000000" << false << 0.0 << 0.0;
        QTest::newRow("longitude out of range") << false << "10.000000" << "-181.000000" << false << 0.0 << 0.0;
    }

    void keepsTheLastPositionTheSenderGave()
    {
        QFETCH(bool, withMapLibrary);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        QFETCH(bool, accepted);
        QFETCH(double, expectLat);
        QFETCH(double, expectLon);

        QByteArray page = templateText();
        page.replace("language", "en");
        if (!withMapLibrary)  // as if Debian's copy were not installed and the web were away
            page.replace("\"leaflet/leaflet.", "\"nonexistent/leaflet.");
        CWebBrowser2 browser;
        browser.resize(313, 370);
        browser.SetSilent(true);
        QVERIFY(loadPage(browser, page));
        QVERIFY(browser.HasDocument());

        // The values go in as strings, so the parsing and range checks are the page's.
        browser.ExecScript(QStringLiteral("SetLocation(\"%1\",\"%2\")").arg(lat, lon));
        const QVariant stored = evaluate(browser, QStringLiteral("window.lastLocation"));
        if (!accepted) {
            QVERIFY2(!stored.isValid() || stored.isNull(), qPrintable(stored.toString()));
            return;
        }
        const QVariantMap where = stored.toMap();
        // QCOMPARE compares doubles with a relative tolerance, so 22.501 parsed from the string
        // matches.
        QCOMPARE(where.value(QStringLiteral("lat")).toDouble(), expectLat);
        QCOMPARE(where.value(QStringLiteral("lon")).toDouble(), expectLon);
    }

    void moveTheMarkerAndGrowTheTrail()
    {
        QByteArray page = templateText();
        page.replace("language", "de");
        CWebBrowser2 browser;
        browser.resize(313, 370);
        browser.SetSilent(true);
        QVERIFY(loadPage(browser, page));
        QCOMPARE(evaluate(browser, QStringLiteral("typeof L")).toString(), QStringLiteral("object"));
        // The code put into the template reaches the document's lang attribute.
        QCOMPARE(evaluate(browser, QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("de"));

        browser.ExecScript(QStringLiteral("SetLocation(\"22.501000\",\"113.249700\")"));
        browser.ExecScript(QStringLiteral("SetLocation(\"22.502000\",\"113.250700\")"));
        // A receiver without a fix: kept as the last position, but not drawn.
        browser.ExecScript(QStringLiteral("SetLocation(\"0.001000\",\"-0.000300\")"));
        QCOMPARE(evaluate(browser, QStringLiteral("KV.trail.getLatLngs().length")).toInt(), 2);
        // The marker follows the second position, the last one drawn, while lastLocation holds the
        // third.
        QCOMPARE(evaluate(browser, QStringLiteral("KV.marker.getLatLng().lat")).toDouble(), 22.502);
        QCOMPARE(evaluate(browser, QStringLiteral("KV.marker.getLatLng().lng")).toDouble(), 113.2507);
        QCOMPARE(evaluate(browser, QStringLiteral("window.lastLocation.lat")).toDouble(), 0.001);
    }

    void saysTheMapIsOfflineInThePlayersWordsWhenNoTileLoads()
    {
        QByteArray page = templateText();
        page.replace("language", "de");
        page = withTileHost(page, "file:///nonexistent/tiles/");
        CWebBrowser2 browser;
        browser.resize(313, 370);
        browser.SetSilent(true);
        QVERIFY(loadPage(browser, page));
        const QString shown = QStringLiteral("getComputedStyle(document.getElementById('off')).display");
        const QString text = QStringLiteral("document.getElementById('off').textContent");
        // The note appears only after tile loads fail, so it is polled for up to 30 s.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(browser, shown).toString(), QStringLiteral("block"), 30000);
        // Before the player sends its words, the note shows the page's English text.
        QCOMPARE(evaluate(browser, text).toString(), QStringLiteral("Map offline"));
        // The player tells the page its words; the note already shown takes them.
        browser.ExecScript(QStringLiteral("SetOfflineText(\"Karte offline\")"));
        QCOMPARE(evaluate(browser, text).toString(), QStringLiteral("Karte offline"));
        QCOMPARE(evaluate(browser, shown).toString(), QStringLiteral("block"));
    }

    void drawsTheRouteColouredBySpeedWithoutTiles()
    {
        CWebBrowser2 browser;
        QVERIFY(loadOfflinePage(browser));
        // Before any route, the offline page must show no vivid colour, which gives the later
        // counts their meaning.
        QCOMPARE(colouredPixels(browser.grab().toImage()), 0);
        // Nothing to measure yet: no scale bar.
        browser.ExecScript(QStringLiteral("SetRouteUnit(\"km/h\",1)"));
        QCOMPARE(evaluate(browser, QStringLiteral("document.querySelectorAll('.leaflet-control-scale').length")).toInt(), 0);

        // The unit is given again just before the route is sent, so it is already set when the
        // route arrives.
        browser.ExecScript(QStringLiteral("SetRouteUnit(\"km/h\",1)"));
        browser.ExecScript(QStringLiteral("SetRoute(0,%1)").arg(routePoints(120, 48.8660, 2.3120)));
        // Fitted: the whole route lies in the view.
        QVERIFY(evaluate(browser, QStringLiteral("R.p.every(function(q){return KV.map.getBounds().contains(kvLL(q))})"))
                    .toBool());
        // Index 8 carries about 4.0 and index 112 about 56.5 of the 0 to 60 range, one near each
        // end of the scale.
        const QPoint slow = containerPoint(browser, QStringLiteral("R.p[8]"));
        const QPoint fast = containerPoint(browser, QStringLiteral("R.p[112]"));
        QImage shot;
        // The comma expression grabs a fresh image on each poll and keeps it in shot, so the
        // checks below read the same frame that passed.
        QTRY_VERIFY_WITH_TIMEOUT((shot = browser.grab().toImage(), colourNear(shot, fast).isValid()), 30000);
        // One line coloured by speed: blue where it is slow, red where it is fast.
        const int slowHue = colourNear(shot, slow).hsvHue();
        const int fastHue = colourNear(shot, fast).hsvHue();
        QVERIFY2(slowHue >= 180 && slowHue <= 225, qPrintable(QString::number(slowHue)));
        QVERIFY2(fastHue <= 20 || fastHue >= 345, qPrintable(QString::number(fastHue)));
        // Between them the line is unbroken and coloured all along.
        for (int k = 1; k < 10; ++k) {
            // Nine points at tenths of the way from slow to fast; the route runs straight, so each
            // should lie on the line.
            const QPoint between = slow + (fast - slow) * k / 10;
            QVERIFY2(colourNear(shot, between).isValid(), qPrintable(QStringLiteral("gap at %1/10").arg(k)));
        }
        // The legend speaks the display unit, one scale for the drive; a scale bar and the offline note show.
        QCOMPARE(evaluate(browser, QStringLiteral("document.getElementById('lg').textContent")).toString(),
                 QStringLiteral("060 km/h"));
        QCOMPARE(evaluate(browser, QStringLiteral("getComputedStyle(document.getElementById('lg')).display")).toString(),
                 QStringLiteral("block"));
        // The scale bar names the gauge's unit it follows, light on dark.
        QVERIFY(evaluate(browser, QStringLiteral("document.querySelector('.leaflet-control-scale-line').textContent"))
                    .toString()
                    .endsWith(QStringLiteral(" m")));
        QCOMPARE(evaluate(browser, QStringLiteral("document.querySelector('.kv-u').textContent")).toString(),
                 QStringLiteral("km/h"));
        // Computed styles come back as rgb or rgba text, compared here character for character.
        QCOMPARE(evaluate(browser, QStringLiteral("getComputedStyle(document.querySelector('.leaflet-control-scale-line'))"
                                                  ".color")).toString(),
                 QStringLiteral("rgb(232, 236, 241)"));
        QCOMPARE(evaluate(browser, QStringLiteral("getComputedStyle(document.querySelector('.leaflet-control-scale'))"
                                                  ".backgroundColor")).toString(),
                 QStringLiteral("rgba(20, 26, 36, 0.85)"));
        // The tile host is out of reach, so the offline note must show alongside the route.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(browser, QStringLiteral("getComputedStyle(document.getElementById('off')).display")).toString(),
            QStringLiteral("block"), 30000);

        // In mph the legend and the scale bar follow; the colours stay.
        browser.ExecScript(QStringLiteral("SetRouteUnit(\"mph\",0.62137)"));
        // The top speed of 60 times 0.62137 is about 37.3, so the legend's top reads 37.
        QCOMPARE(evaluate(browser, QStringLiteral("document.getElementById('lg').textContent")).toString(),
                 QStringLiteral("037 mph"));
        QImage inMph;
        QTRY_VERIFY_WITH_TIMEOUT((inMph = browser.grab().toImage(), colourNear(inMph, fast).isValid()), 30000);
        // The hues must match the km/h frame exactly: the unit changes the labels, not the colour
        // scale.
        QCOMPARE(colourNear(inMph, slow).hsvHue(), slowHue);
        QCOMPARE(colourNear(inMph, fast).hsvHue(), fastHue);
        QVERIFY(evaluate(browser, QStringLiteral("document.querySelector('.leaflet-control-scale-line').textContent"))
                    .toString()
                    .endsWith(QStringLiteral(" ft")));
        QCOMPARE(evaluate(browser, QStringLiteral("document.querySelector('.kv-u').textContent")).toString(),
                 QStringLiteral("mph"));

        // An empty route clears the drawing, and without a route there is no scale bar.
        browser.ExecScript(QStringLiteral("SetRoute(0,[])"));
        // Polled until a grab shows no coloured pixel, giving the repaint time to catch up.
        QTRY_COMPARE_WITH_TIMEOUT(colouredPixels(browser.grab().toImage()), 0, 30000);
        QCOMPARE(evaluate(browser, QStringLiteral("document.querySelectorAll('.leaflet-control-scale').length")).toInt(), 0);
    }

    void theMarkerFollowsThePlayingSampleAndNeighboursDrawDim()
    {
        CWebBrowser2 browser;
        QVERIFY(loadOfflinePage(browser));
        browser.ExecScript(QStringLiteral("SetRoute(0,%1)").arg(routePoints(120, 48.8660, 2.3120)));
        // Samples are numbered from 5; 64 is the point at index 59.
        browser.ExecScript(QStringLiteral("SetRouteSample(64)"));
        // Index 59 lies 59 steps of 2e-5 from the start: 48.8660 + 0.00118 = 48.86718.
        QCOMPARE(evaluate(browser, QStringLiteral("R.mk.getLatLng().lat")).toDouble(), 48.8660 + 59 * 2e-5);
        const QPoint marker = containerPoint(browser, QStringLiteral("R.p[59]"));
        QImage shot;
        // The marker must be orange at the exact pixel of its position.
        QTRY_VERIFY_WITH_TIMEOUT((shot = browser.grab().toImage(), orange(shot.pixelColor(marker))), 30000);
        // Before the first fix the marker waits at the route's start.
        browser.ExecScript(QStringLiteral("SetRouteSample(0)"));
        // Sample 0 is below the first number, 5, so the marker sits at the first point.
        QCOMPARE(evaluate(browser, QStringLiteral("R.mk.getLatLng().lat")).toDouble(), 48.8660);

        // A neighbour recording beside it, thin and grey.
        browser.ExecScript(QStringLiteral("AddNeighbourRoutes([[1,%1]])").arg(routePoints(120, 48.8660, 2.3126)));
        // The neighbour runs 0.0006 degrees east of the drive, so its line lies apart from the
        // main one.
        const QPoint neighbour = containerPoint(browser, QStringLiteral("R.n[0].p[60]"));
        QTRY_VERIFY_WITH_TIMEOUT((shot = browser.grab().toImage(), dim(shot, neighbour)), 30000);
        // A dim line with no coloured pixel nearby shows neighbours are not coloured by speed.
        QVERIFY(!colourNear(shot, neighbour).isValid());
    }

    void aClickOnARouteAsksForItsNearestSample()
    {
        CWebBrowser2 browser;
        QVERIFY(loadOfflinePage(browser));
        // Clicks are sent only after KV.host is no longer null.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(browser, QStringLiteral("KV.host !== null")).toBool(), 30000);
        // Samples some 12 pixels apart, so that each click has one nearest.
        browser.ExecScript(QStringLiteral("SetRoute(0,%1)").arg(routePoints(24, 48.8660, 2.3120, 5)));
        // The neighbour is numbered 7, so a click on it must report route 7, distinct from route 0
        // of the drive.
        browser.ExecScript(QStringLiteral("AddNeighbourRoutes([[7,%1]])").arg(routePoints(24, 48.8660, 2.3126, 5)));
        QSignalSpy clicked(&browser, &CWebBrowser2::RouteClicked);

        QWidget* surface = inputSurface(browser);
        QVERIFY(surface);

        // Index 10 is sample 15 and index 20 of the neighbour is sample 25, since numbering starts
        // at 5.
        const struct {
            const char* where;
            QPoint offset;
            int route;
            int sample;
        } clicks[] = {
            {"R.p[10]", {0, 0}, 0, 15},
            {"R.p[10]", {4, 4}, 0, 15},    // beside the line, across it
            {"R.p[10]", {3, -2}, 0, 15},   // along it, nearer this sample than the next
            {"R.n[0].p[20]", {0, 0}, 7, 25},
        };
        for (const auto& c : clicks) {
            clicked.clear();
            // Offsets are added in browser pixels; mapFrom then converts the point into the input
            // surface's coordinates.
            const QPoint at = containerPoint(browser, QString::fromLatin1(c.where)) + c.offset;
            QTest::mouseClick(surface, Qt::LeftButton, {}, surface->mapFrom(&browser, at));
            QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 30000);
            QCOMPARE(clicked.first().at(0).toInt(), c.route);
            QCOMPARE(clicked.first().at(1).toInt(), c.sample);
        }
        // Far from every route: nothing is asked. Clicks are answered in
        // order, so once the click on the route after it is answered, an
        // answer to the far one would be in too.
        clicked.clear();
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->mapFrom(&browser, QPoint(20, 300)));
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->mapFrom(&browser, containerPoint(browser, QStringLiteral("R.p[10]"))));
        QTRY_VERIFY_WITH_TIMEOUT(!clicked.isEmpty(), 30000);
        // Exactly one answer, for sample 15, shows the far click at 20,300 asked for nothing.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().at(1).toInt(), 15);
    }

    void aNewRecordingStartsANewTrail()
    {
        CWebBrowser2 browser;
        QVERIFY(loadOfflinePage(browser));
        browser.ExecScript(QStringLiteral("SetLocation(\"48.866000\",\"2.312000\")"));
        browser.ExecScript(QStringLiteral("SetLocation(\"48.867000\",\"2.313000\")"));
        QCOMPARE(evaluate(browser, QStringLiteral("KV.trail.getLatLngs().length")).toInt(), 2);
        // The next recording, without a route of its own.
        browser.ExecScript(QStringLiteral("SetRoute(0,[])"));
        browser.ExecScript(QStringLiteral("SetLocation(\"48.900000\",\"2.400000\")"));
        // After SetRoute with an empty route, the trail restarts from the next position alone.
        QCOMPARE(evaluate(browser, QStringLiteral("KV.trail.getLatLngs().length")).toInt(), 1);
        QCOMPARE(evaluate(browser, QStringLiteral("KV.trail.getLatLngs()[0].lat")).toDouble(), 48.9);
        QCOMPARE(evaluate(browser, QStringLiteral("KV.map.hasLayer(KV.marker)")).toBool(), true);
        // With a route, its own marker shows the drive; SetLocation still keeps the position.
        browser.ExecScript(QStringLiteral("SetRoute(0,%1)").arg(routePoints(20, 48.8660, 2.3120)));
        browser.ExecScript(QStringLiteral("SetLocation(\"48.866500\",\"2.312500\")"));
        QCOMPARE(evaluate(browser, QStringLiteral("window.lastLocation.lat")).toDouble(), 48.8665);
        // Once a route is present, KV.marker leaves the map and R.mk is shown instead.
        QCOMPARE(evaluate(browser, QStringLiteral("KV.map.hasLayer(KV.marker)")).toBool(), false);
        QCOMPARE(evaluate(browser, QStringLiteral("KV.map.hasLayer(R.mk)")).toBool(), true);
    }

    void routesSentBeforeTheMapLibraryAreDrawnOnceItIsThere()
    {
        // The functions exist from the start; without the map library they keep the route.
        QByteArray page = offlinePage("en");
        // Pointing the library at a path that does not exist leaves L undefined, so every call
        // below runs without the map.
        page.replace("\"leaflet/leaflet.", "\"nonexistent/leaflet.");
        CWebBrowser2 browser;
        browser.resize(313, 370);
        browser.SetSilent(true);
        QVERIFY(loadPage(browser, page));
        browser.ExecScript(QStringLiteral("SetRoute(0,%1)").arg(routePoints(20, 48.8660, 2.3120)));
        browser.ExecScript(QStringLiteral("AddNeighbourRoutes([[1,%1]]); SetRouteSample(9); SetRouteUnit(\"mph\",1)")
                               .arg(routePoints(20, 48.87, 2.32)));
        // Joined into one string: 20 points, 1 neighbour, sample 9 and unit mph, all kept until
        // the map can draw them.
        QCOMPARE(evaluate(browser, QStringLiteral("[R.p.length, R.n.length, R.i, R.u].join()")).toString(),
                 QStringLiteral("20,1,9,mph"));
    }

    void thePageReadsNoFileButItsOwnAndTheMapLibrary()
    {
        // A script beside the page, and the ways a page could ask for it.
        QFile planted(m_dir.filePath(QStringLiteral("planted.js")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("window.planted = (window.planted || 0) + 1;");
        planted.close();
        const QByteArray absolute = QFileInfo(planted).absoluteFilePath().toUtf8();
        QByteArray page = "<html><head><script src=\"leaflet/leaflet.js\"></script>";
        // Seven paths: plain, traversal out of the library folder, the same with percent-encoded
        // dots or slashes, a long climb to the absolute path, and a file URL. Each script
        // increments window.planted if it runs.
        for (const QByteArray& src :
             {QByteArray("planted.js"), QByteArray("leaflet/../planted.js"), QByteArray("leaflet/%2e%2e/planted.js"),
              QByteArray("leaflet/..%2fplanted.js"), QByteArray("leaflet/images/..%2f..%2fplanted.js"),
              "leaflet/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e" + absolute, "file://" + absolute})
            page += "<script src=\"" + src + "\"></script>";
        page += "</head><body></body></html>";
        CWebBrowser2 browser;
        browser.SetSilent(true);
        QVERIFY(loadPage(browser, page));
        QCOMPARE(evaluate(browser, QStringLiteral("typeof L")).toString(), QStringLiteral("object"));
        // String() turns an undefined window.planted into the text undefined; any script that ran
        // would show a number instead.
        QCOMPARE(evaluate(browser, QStringLiteral("String(window.planted)")).toString(), QStringLiteral("undefined"));
        // Nor can its script read a file.
        QCOMPARE(evaluate(browser, QStringLiteral("(function(){try{var x=new XMLHttpRequest();"
                                                  "x.open('GET','file://%1',false);x.send();return x.responseText.length}"
                                                  "catch(e){return -1}})()")
                                       .arg(QString::fromUtf8(absolute)))
                     .toInt(),
                 -1);
    }

    void theViewStaysOnItsPageAndLinksOpenInTheDesktopsBrowser()
    {
        CWebBrowser2 browser;
        QList<QUrl> opened;
        // Every URL handed out is recorded here instead of going to a desktop browser.
        browser.SetLinkOpener([&](const QUrl& url) { opened << url; });
        QVERIFY(loadOfflinePage(browser));
        const QString page = evaluate(browser, QStringLiteral("location.href")).toString();
        // The page's own address, which every step below must find unchanged.
        QVERIFY(page.endsWith(QStringLiteral("/page%1.html").arg(m_pages - 1)));
        QWidget* surface = inputSurface(browser);
        QVERIFY(surface);
        // The centre of an element's bounding box in page pixels, which match the browser's
        // coordinates for the clicks.
        const auto centreOf = [&](const QString& selector) {
            const QVariantMap r = evaluate(browser, QStringLiteral("(function(){var b=document.querySelector('%1')"
                                                                   ".getBoundingClientRect();return {x:b.x+b.width/2,"
                                                                   "y:b.y+b.height/2}})()")
                                                        .arg(selector))
                                      .toMap();
            return QPoint(qRound(r.value(QStringLiteral("x")).toDouble()), qRound(r.value(QStringLiteral("y")).toDouble()));
        };

        // The map's own link (its data's attribution), and one that asks for a window.
        browser.ExecScript(QStringLiteral("var a=document.createElement('a');a.id='w';a.target='_blank';"
                                          "a.href='https://example.org/elsewhere';a.textContent='elsewhere';"
                                          "a.style.cssText='position:absolute;left:90px;top:60px;z-index:2000';"
                                          "document.body.append(a)"));
        // Each link must reach the opener exactly once with its URL, while the view stays on its
        // page.
        const struct {
            const char* selector;
            const char* url;
        } links[] = {
            {".leaflet-control-attribution a[href*=openstreetmap]", "https://www.openstreetmap.org/copyright"},
            {"#w", "https://example.org/elsewhere"},
        };
        for (const auto& link : links) {
            opened.clear();
            QTest::mouseClick(surface, Qt::LeftButton, {},
                              surface->mapFrom(&browser, centreOf(QString::fromLatin1(link.selector))));
            QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 30000);
            QCOMPARE(opened.first(), QUrl(QString::fromLatin1(link.url)));
            // A short pause gives any navigation the click started time to happen before the
            // address is checked.
            QTest::qWait(300);
            QCOMPARE(evaluate(browser, QStringLiteral("location.href")).toString(), page);
        }

        // A script that sends the view away goes nowhere, and opens nothing.
        opened.clear();
        browser.ExecScript(QStringLiteral("location.href='https://example.org/away'"));
        browser.ExecScript(QStringLiteral("location.href='data:text/html,<p>away</p>'"));
        // Half a second for either navigation to take effect before checking.
        QTest::qWait(500);
        QCOMPARE(evaluate(browser, QStringLiteral("location.href")).toString(), page);
        // SetRoute still being a function shows the page and its script were neither replaced nor
        // reloaded.
        QCOMPARE(evaluate(browser, QStringLiteral("typeof SetRoute")).toString(), QStringLiteral("function"));
        QVERIFY(opened.isEmpty());
    }

    void aNoteOverTheMapSaysWhatTheRecordingLacks()
    {
        CWebBrowser2 browser;
        QVERIFY(loadOfflinePage(browser));
        const QString shown = QStringLiteral("getComputedStyle(document.getElementById('nt')).display");
        // The note starts hidden.
        QCOMPARE(evaluate(browser, shown).toString(), QStringLiteral("none"));
        browser.ExecScript(QStringLiteral("SetNote(\"Keine Position in dieser Aufnahme\")"));
        QCOMPARE(evaluate(browser, shown).toString(), QStringLiteral("block"));
        QCOMPARE(evaluate(browser, QStringLiteral("document.getElementById('nt').textContent")).toString(),
                 QStringLiteral("Keine Position in dieser Aufnahme"));
        // An empty text hides the note again.
        browser.ExecScript(QStringLiteral("SetNote(\"\")"));
        QCOMPARE(evaluate(browser, shown).toString(), QStringLiteral("none"));
    }

    void sharesOneProfileCachedInTheUsersCacheFolder()
    {
        const QString cache = CWebBrowser2::CachePath();
        QVERIFY(!cache.isEmpty());
        // XDG_CACHE_HOME is read as is, so the test runner must set it for this comparison.
        QCOMPARE(cache, qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/kestrelview"));
        // Neither group nor others may have read permission on the folder.
        QCOMPARE(QFileInfo(cache).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void aClickOnTheMapLeavesTheKeyboardWhereItWas()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        auto* browser = new CWebBrowser2(&window);
        browser->setMinimumSize(313, 370);
        layout->addWidget(field);
        layout->addWidget(browser);
        browser->SetSilent(true);
        window.show();
        // Focus moves only within an active window, so the test waits for activation before
        // loading.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(loadPage(*browser, offlinePage("en")));
        field->setFocus();
        // Polled, since focus changes go through the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 20000);

        QWidget* surface = inputSurface(*browser);
        QVERIFY(surface);
        // 150,200 lies inside the 313 by 370 browser, on the map.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(150, 200));
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 5000);
        // Typing into whatever holds focus must land in the line edit.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        QCOMPARE(field->text(), QStringLiteral("ok"));
    }

    void keepsFetchedTilesInTheCacheFolder()
    {
        // A tile server on the loopback that says its tiles keep for a day.
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(40, 120, 60));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The tile is encoded once; png holds the exact bytes every response sends.
        tile.save(&buffer, "PNG");
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int served = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    // Each chunk read is searched for the blank line that ends the request
                    // headers; only then is the tile sent and counted.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++served;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: public, max-age=86400\r\n"
                                  "Connection: close\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // The path has the form zoom/x/y; it only has to be unique for the cache search below.
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/17/66390/45087.png";
        CWebBrowser2 browser;
        browser.SetSilent(true);
        QVERIFY(loadPage(browser, "<html><body><img id=t src=\"" + url + "\"></body></html>"));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(browser, QStringLiteral("document.getElementById('t').naturalWidth")).toInt(),
                                  256, 30000);
        // One request served: the image came from this server once.
        QCOMPARE(served, 1);
        // The tile itself on disk, under the user's cache folder, where a later run finds it.
        const auto cachedOnDisk = [&] {
            QDirIterator files(CWebBrowser2::CachePath(), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile f(files.next());
                const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                // A cache file counts when it holds both the URL and the last 64 bytes of the PNG,
                // that is, this tile's body stored under its address.
                if (bytes.contains(url) && bytes.contains(png.right(64)))
                    return true;
            }
            return false;
        };
        // Polled for up to 30 s, since the write to disk may trail the load.
        QTRY_VERIFY_WITH_TIMEOUT(cachedOnDisk(), 30000);
    }

    void silentPageRaisesNoDialogs()
    {
        CWebBrowser2 browser;
        browser.SetSilent(true);
        QVERIFY(browser.Silent());
        QVERIFY(loadPage(browser, "<html><body>x</body></html>"));
        // With a dialog the script would stop at the first call and never answer.
        QCOMPARE(evaluate(browser, QStringLiteral("alert('a'); [confirm('b'), prompt('c', 'd')].join(',')")).toString(),
                 QStringLiteral("false,"));
    }

    // Tile servers ask clients to name themselves: the request that reaches
    // the server carries the program's own name, and scripts see the same.
    void sendsTheProgramsOwnUserAgent()
    {
        // The same string must appear in the request header and in navigator.userAgent.
        const QString expected = QStringLiteral("Kestrelview/1.0 (+dash-camera player)");
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray request;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    // Here the bytes are accumulated across reads before searching for the end of
                    // the headers.
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        CWebBrowser2 browser;
        browser.SetSilent(true);
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/17/66390/45087.png";
        QVERIFY(loadPage(browser, "<html><body><img src=\"" + url + "\"></body></html>"));
        QTRY_VERIFY_WITH_TIMEOUT(request.contains("\r\n\r\n"), 30000);
        QString agent;
        // "user-agent:" is 11 characters, so mid(11) starts after the colon, and trimmed drops the
        // space and the '\r' left by splitting on '\n'.
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("user-agent:"))
                agent = QString::fromLatin1(line.mid(11).trimmed());
        QCOMPARE(agent, expected);
        QCOMPARE(evaluate(browser, QStringLiteral("navigator.userAgent")).toString(), expected);
    }

    // The engine starts with the first page, not with the view; a small page
    // needs one renderer, whatever the number of views, and without the
    // sandbox no zygote stays beside it.
    void startsWithItsFirstPageAndKeepsOneRenderer()
    {
        CWebBrowser2 first;
        // No engine runs before the first load.
        QVERIFY(!first.IsStarted());
        QVERIFY(loadOfflinePage(first));
        QVERIFY(first.IsStarted());
        CWebBrowser2 second;
        second.resize(313, 370);
        second.SetSilent(true);
        second.show();
        QVERIFY(loadPage(second, offlinePage("de")));
        QCOMPARE(evaluate(second, QStringLiteral("document.documentElement.lang")).toString(), QStringLiteral("de"));
        // Helpers are counted with both views loaded, so the two must share one renderer to stay
        // within the limit.
        const QStringList helpers = browserHelpers();
        // The sandbox counts as on unless QTWEBENGINE_DISABLE_SANDBOX is exactly 1.
        const bool sandboxed = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != QLatin1String("1");
        // With the sandbox: its two zygotes and the renderer they forked.
        QVERIFY2(helpers.size() >= 1 && helpers.size() <= (sandboxed ? 3 : 1), qPrintable(helpers.join(u'\n')));
    }

    void remembersWhereItWasSent()
    {
        CWebBrowser2 browser;
        QVERIFY(!browser.HasDocument());
        // Empty before any Navigate.
        QVERIFY(browser.CurrentPath().isEmpty());
        QVERIFY(loadPage(browser, "<html></html>"));
        // The path is the written page file, ending in .html.
        QVERIFY(browser.CurrentPath().endsWith(QStringLiteral(".html")));
    }
};

int main(int argc, char** argv)
{
    // Runs before the QApplication is created, so whatever it sets is in place when the
    // application and its engine start.
    CWebBrowser2::PrepareEnvironment();
    QApplication app(argc, argv);
    CWebBrowser2Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "cwebbrowser2_test.moc"
