// The route of a recording: which samples are fixes, thinning, the slider
// position of a sample, the rows nearest the playing one, and the script texts
// that carry routes into the page.
#include "maproute.h"
#include "mapscript.h"
#include "telemetrytrack.h"
#include "timedtrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Row {
    double latitude, longitude, speed;
};

std::unique_ptr<TelemetryTrack> trackOf(const std::vector<Row>& rows, int sampleCount = -1)
{
    auto track = std::make_unique<TelemetryTrack>();
    std::memset(static_cast<void*>(track.get()), 0, sizeof(TelemetryTrack));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        track->latitude[i] = rows[i].latitude;
        track->longitude[i] = rows[i].longitude;
        track->speed[i] = rows[i].speed;
    }
    track->sampleCount = sampleCount < 0 ? int(rows.size()) : sampleCount;
    return track;
}

std::vector<int> indicesOf(const std::vector<RoutePoint>& route)
{
    std::vector<int> indices;
    for (const RoutePoint& p : route)
        indices.push_back(p.sampleIndex);
    return indices;
}

TEST(RouteFix, TellsAFixFromNoFix)
{
    const struct {
        double latitude, longitude;
        bool fix;
    } cases[] = {
        {48.8672, 2.3146, true},   {0.0, 0.0, false},      {-0.0, 0.0, false},   {0.0, 12.5, true},
        {-33.9, 0.0, true},        {90.0, 180.0, true},    {90.01, 10.0, false}, {10.0, -180.5, false},
        {kNaN, 2.0, false},        {48.0, kInf, false},    {-kInf, 0.0, false},  {1e-9, 1e-9, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRouteFix(c.latitude, c.longitude), c.fix) << c.latitude << ", " << c.longitude;
}

TEST(RouteExtraction, KeepsTheFixesInSampleOrderWithTheirIndexAndSpeed)
{
    // A receiver that starts without a fix, loses it in a tunnel and ends
    // with the empty pass after the log's final line break.
    const auto track = trackOf({{0, 0, 0},
                                {48.8660, 2.3125, 12.5},
                                {48.8661, 2.3127, 13.0},
                                {0, 0, 14.0},
                                {48.8664, 2.3131, 15.5},
                                {0, 0, 0}});
    const std::vector<RoutePoint> route = ExtractRoute(*track);
    EXPECT_EQ(indicesOf(route), (std::vector<int>{1, 2, 4}));
    ASSERT_EQ(route.size(), 3u);
    EXPECT_DOUBLE_EQ(route[0].latitude, 48.8660);
    EXPECT_DOUBLE_EQ(route[0].longitude, 2.3125);
    EXPECT_DOUBLE_EQ(route[0].speed, 12.5);
    EXPECT_DOUBLE_EQ(route[2].speed, 15.5);
}

TEST(RouteExtraction, ReadsOnlyTheCountedSamples)
{
    // Values beyond sampleCount belong to no sample of this log.
    const auto track = trackOf({{48.1, 2.1, 1}, {48.2, 2.2, 2}, {48.3, 2.3, 3}}, 2);
    EXPECT_EQ(indicesOf(ExtractRoute(*track)), (std::vector<int>{0, 1}));
    EXPECT_TRUE(ExtractRoute(*trackOf({{48.1, 2.1, 1}}, 0)).empty());
    auto negative = trackOf({{48.1, 2.1, 1}});
    negative->sampleCount = -5;
    EXPECT_TRUE(ExtractRoute(*negative).empty());
}

TEST(RouteExtraction, ALogWithoutAnyFixHasNoRoute)
{
    EXPECT_TRUE(ExtractRoute(*trackOf({{0, 0, 30}, {0, 0, 31}, {0, 0, 32}})).empty());
}

TEST(RouteExtraction, SpeedsThatCannotBeShownAreHeldInRange)
{
    const auto track = trackOf({{48.1, 2.1, kNaN}, {48.2, 2.2, -4}, {48.3, 2.3, 1e300}, {48.4, 2.4, -kInf}});
    const std::vector<RoutePoint> route = ExtractRoute(*track);
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(route[0].speed, 0.0);
    EXPECT_EQ(route[1].speed, 0.0);
    EXPECT_EQ(route[2].speed, kMaxRouteSpeed);
    EXPECT_EQ(route[3].speed, 0.0);
}

TEST(TimedRouteExtraction, KeepsPositionedFixesWithTheirTrackIndex)
{
    // A GPS chip at a lower rate than the accelerometer: most samples carry
    // no position; one says it has one but writes the 0/0 of no fix, one lies
    // off the globe. The index is the sample's place in the track, which the
    // marker is moved by.
    struct Sample {
        double latitude, longitude, speed;
        std::uint8_t fields;
    };
    constexpr std::uint8_t kAccel = TimedSample::Accel;
    constexpr std::uint8_t kFix = TimedSample::Position | TimedSample::Speed;
    const Sample samples[] = {
        {0, 0, 0, kAccel},
        {48.8660, 2.3125, 12.5, kFix},
        {0, 0, 0, kAccel},
        {48.8661, 2.3127, 0, TimedSample::Position},  // a position without a speed
        {0, 0, 13.0, kFix},
        {95.0, 2.3, 13.0, kFix},
        {48.8664, 2.3131, kNaN, kFix},
        {48.9, 2.4, 30.0, TimedSample::Speed},  // no position: its values mean nothing
    };
    TimedTrack track;
    double seconds = 0;
    for (const Sample& s : samples) {
        TimedSample sample;
        sample.seconds = seconds += 0.1;
        sample.latitude = s.latitude;
        sample.longitude = s.longitude;
        sample.speed = s.speed;
        sample.fields = s.fields;
        ASSERT_TRUE(track.add(sample));
    }
    const std::vector<RoutePoint> route = ExtractTimedRoute(track);
    EXPECT_EQ(indicesOf(route), (std::vector<int>{1, 3, 6}));
    ASSERT_EQ(route.size(), 3u);
    EXPECT_DOUBLE_EQ(route[0].latitude, 48.8660);
    EXPECT_DOUBLE_EQ(route[0].longitude, 2.3125);
    EXPECT_DOUBLE_EQ(route[0].speed, 12.5);
    EXPECT_EQ(route[1].speed, 0.0);
    EXPECT_EQ(route[2].speed, 0.0);
    EXPECT_TRUE(ExtractTimedRoute(TimedTrack()).empty());
}

TEST(TimedRoute, KeepsOnlyTheRecordingsSpanOfATrackThatRunsLonger)
{
    // A logger's fix every second from an hour before a 10 s recording to an hour after.
    TimedTrack track;
    for (int t = -3600; t <= 3610; ++t) {
        TimedSample sample;
        sample.seconds = t + 0.4;
        sample.latitude = 48.0 + t * 1e-5;
        sample.longitude = 2.0;
        sample.fields = TimedSample::Position;
        ASSERT_TRUE(track.add(sample));
    }
    const auto secondsOf = [&](const RoutePoint& point) { return track.samples()[std::size_t(point.sampleIndex)].seconds; };
    const struct {
        double duration;
        double first, last;  // seconds of the first and last point kept
    } cases[] = {{10.0, -0.6, 10.4}, {9.4, -0.6, 9.4}, {0.0, -3599.6, 3610.4}, {99999.0, -0.6, 3610.4}};
    for (const auto& c : cases) {
        const std::vector<RoutePoint> route = ExtractTimedRoute(track, c.duration);
        ASSERT_FALSE(route.empty()) << c.duration;
        EXPECT_DOUBLE_EQ(secondsOf(route.front()), c.first) << c.duration;
        EXPECT_DOUBLE_EQ(secondsOf(route.back()), c.last) << c.duration;
        // The marker's sample index at every moment of the recording lies on the route.
        for (double at = 0; at <= c.duration && c.duration < 100; at += 0.25) {
            const int shown = track.indexAt(at, TimedSample::Position);
            EXPECT_TRUE(std::any_of(route.begin(), route.end(), [&](const RoutePoint& p) { return p.sampleIndex == shown; }))
                << c.duration << " s recording, at " << at;
        }
    }
    // A track wholly before the recording keeps its last point, one wholly after its first.
    TimedTrack before;
    TimedTrack after;
    for (int t = 0; t < 5; ++t) {
        TimedSample sample;
        sample.latitude = 48.0;
        sample.longitude = 2.0 + t * 1e-4;
        sample.fields = TimedSample::Position;
        sample.seconds = -100.0 + t;
        ASSERT_TRUE(before.add(sample));
        sample.seconds = 100.0 + t;
        ASSERT_TRUE(after.add(sample));
    }
    EXPECT_EQ(indicesOf(ExtractTimedRoute(before, 10.0)), std::vector<int>{4});
    EXPECT_EQ(indicesOf(ExtractTimedRoute(after, 10.0)), std::vector<int>{0});
}

TEST(RouteThinning, KeepsBothEndsAndSpreadsTheRest)
{
    std::vector<RoutePoint> route(10);
    for (int i = 0; i < 10; ++i)
        route[std::size_t(i)].sampleIndex = i * 3;
    const struct {
        int maxPoints;
        std::vector<int> samples;
    } cases[] = {
        {20, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
        {10, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
        {4, {0, 9, 18, 27}},
        {2, {0, 27}},
        {1, {0, 27}},
        {0, {0, 27}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(indicesOf(ThinRoute(route, c.maxPoints)), c.samples) << c.maxPoints;
    EXPECT_TRUE(ThinRoute({}, 5).empty());
    EXPECT_EQ(ThinRoute(std::vector<RoutePoint>(1), 5).size(), 1u);
}

TEST(NearbyRows, NearestFirstWithoutThePlayingRow)
{
    const struct {
        int count, current, max;
        std::vector<int> rows;
    } cases[] = {
        {5, 2, 10, {3, 1, 4, 0}},
        {5, 0, 10, {1, 2, 3, 4}},
        {5, 4, 10, {3, 2, 1, 0}},
        {9, 4, 3, {5, 3, 6}},
        {1, 0, 10, {}},
        {0, -1, 10, {}},
        {4, -1, 10, {0, 1, 2, 3}},  // opened outside the list: every row is another recording
        {4, 7, 2, {0, 1}},          // a row index left past a shrunk list
        {5, 2, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearbyRows(c.count, c.current, c.max), c.rows) << c.count << " " << c.current << " " << c.max;
}

TEST(RouteScripts, CarryTheRouteWithFixedDecimalsInAnyLocale)
{
    // A locale with a decimal comma, when the machine has one.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    std::vector<RoutePoint> route(2);
    route[0] = {7, 48.866, 2.3125, 12.26};
    route[1] = {12, -33.8675, -70.65, 0};
    EXPECT_EQ(SetRouteScript(0, route).toStdString(),
              "SetRoute(0,[[48.866000,2.312500,12.3,7],[-33.867500,-70.650000,0.0,12]])");
    EXPECT_EQ(SetRouteScript(3, {}).toStdString(), "SetRoute(3,[])");

    std::vector<RoutePoint> other(1);
    other[0] = {0, 1.5, 2.5, 100};
    EXPECT_EQ(AddNeighbourRoutesScript({{1, &route}, {2, nullptr}, {4, &other}}).toStdString(),
              "AddNeighbourRoutes([[1,[[48.866000,2.312500,12.3,7],[-33.867500,-70.650000,0.0,12]]],"
              "[4,[[1.500000,2.500000,100.0,0]]]])");
    EXPECT_EQ(AddNeighbourRoutesScript({}).toStdString(), "AddNeighbourRoutes([])");
    // A drive's recordings: the view takes in every route.
    EXPECT_EQ(AddNeighbourRoutesScript({{3, &other}}, true).toStdString(),
              "AddNeighbourRoutes([[3,[[1.500000,2.500000,100.0,0]]]],1)");
    EXPECT_EQ(SetRouteSampleScript(42).toStdString(), "SetRouteSample(42)");
    EXPECT_EQ(SetRouteUnitScript("km/h", 1.609344).toStdString(), "SetRouteUnit(\"km/h\",1.609344)");
    // Nothing but a unit name gets into the string literal.
    EXPECT_EQ(SetRouteUnitScript("m\"ph\\", 1.0).toStdString(), "SetRouteUnit(\"mph\",1.000000)");
    EXPECT_EQ(SetLocationScript(22.501, 113.2497).toStdString(), "SetLocation(\"22.501000\",\"113.249700\")");

    std::setlocale(LC_ALL, saved.c_str());
}

TEST(RouteScripts, ANoteTravelsAsAnInertStringLiteral)
{
    const struct {
        const char16_t* text;
        const char* script;
    } cases[] = {
        {u"", "SetNote(\"\")"},
        {u"No position in this recording", "SetNote(\"No position in this recording\")"},
        {u"Keine Position – Ä", "SetNote(\"Keine Position \\u2013 \\u00c4\")"},
        // Nothing can end the literal, the script or the line.
        {u"\"); alert(1); (\"", "SetNote(\"\\u0022\\u0029\\u003b alert\\u00281\\u0029\\u003b \\u0028\\u0022\")"},
        {u"a\\b</script>\n\u2028", "SetNote(\"a\\u005cb\\u003c\\u002fscript\\u003e\\u000a\\u2028\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetNoteScript(QString::fromUtf16(c.text)).toStdString(), c.script);
    EXPECT_EQ(SetOfflineTextScript(QStringLiteral("Karte offline")).toStdString(), "SetOfflineText(\"Karte offline\")");
    // The drive's line goes to its own element, as inert as the note.
    EXPECT_EQ(SetDriveNoteScript(QStringLiteral("Drive \u00b7 \");")).toStdString(),
              "SetNote(\"Drive \\u00b7 \\u0022\\u0029\\u003b\",\"dv\")");
}

TEST(RouteScripts, AFullTrackMakesOneScriptOfBoundedSize)
{
    std::vector<RoutePoint> route(kTelemetryCapacity);
    for (int i = 0; i < kTelemetryCapacity; ++i)
        route[std::size_t(i)] = {i, -89.123456 + i * 1e-4, -179.654321 + i * 1e-4, 999.9};
    const QString script = SetRouteScript(0, route);
    EXPECT_TRUE(script.startsWith(QStringLiteral("SetRoute(0,[[-89.123456,-179.654321,999.9,0],")));
    EXPECT_TRUE(script.endsWith(QStringLiteral(",999.9,9999]])")));
    EXPECT_LT(script.size(), 50 * kTelemetryCapacity);
}

}  // namespace
