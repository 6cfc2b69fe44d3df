// kestreltrack on recordings of every telemetry source, made by make-telemetry
// from a known drive (positions within 1e-5 degrees, speeds within 0.3 km/h,
// UTC to the second, accelerations within 0.01 g), compared with exiftool
// where it reads the same layout, and on the real action-camera recordings
// when the shared samples are present.

#include "casename.h"
#include "skiporfail.h"
#include "toolrun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One parsed line of kestreltrack's samples CSV; each optional field stays empty when its column
// is blank, so a row can carry a position, an accelerometer triple, both or neither.
struct Row {
    // Seconds from the recording's start, as the first CSV column gives it; the tests match rows
    // by this within 0.002 s.
    double t = 0;
    std::optional<double> lat, lon, speed, ax, ay, az;
    // Kept as text and compared only to the second through toSecond, or to the millisecond on the
    // real recordings.
    std::string utc;
    // Empty when the line has only eight columns, as the generator's expected files may have.
    std::string source;
};

std::optional<double> cell(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toDouble();
}

// Splits on newlines and plain commas with no quoting, so a comma inside a field would shift every
// later column.
std::vector<Row> parseCsv(const QByteArray& csv)
{
    std::vector<Row> rows;
    const QList<QByteArray> lines = csv.split('\n');
    // Index 0 is the header line, which is skipped unread; the tests that expect only the header
    // therefore get an empty vector.
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList f = QString::fromUtf8(lines[i]).split(QLatin1Char(','));
        // Lines with fewer than the eight fixed columns are dropped rather than half-filled.
        if (f.size() < 8)
            continue;
        Row r;
        r.t = f[0].toDouble();
        r.lat = cell(f[1]);
        r.lon = cell(f[2]);
        r.speed = cell(f[3]);
        r.ax = cell(f[4]);
        r.ay = cell(f[5]);
        r.az = cell(f[6]);
        r.utc = f[7].toStdString();
        if (f.size() > 8)
            r.source = f[8].toStdString();
        rows.push_back(r);
    }
    return rows;
}

// The outcome of one tool run, reduced to what the tests print and assert on.
struct ToolRun {
    int status = -1;
    QByteArray out, err;
};

// Wraps TestSupport::RunTool: the program name becomes argv[0] and each argument is encoded with
// the local file-name encoding, so paths inside the temporary directory reach the tool intact.
ToolRun run(const QString& program, const QStringList& args, const std::vector<std::string>& environment = {})
{
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& a : args)
        argv.push_back(QFile::encodeName(a).toStdString());
    TestSupport::ToolOptions options;
    // Generous so a slow generator or exiftool run still finishes; the exiftool time-out test
    // calls RunTool directly to see the time-out itself.
    options.timeoutSeconds = 300;
    options.environment = environment;
    const TestSupport::ToolRun r = TestSupport::RunTool(argv, options);
    ToolRun out;
    // -1 stands for every way the tool did not end by itself: not started, stopped by the
    // time-out, or killed by a signal; only a normal exit yields its exit code.
    out.status = r.started && !r.timedOut && r.signal == 0 ? r.exitCode : -1;
    out.out = QByteArray::fromStdString(r.out);
    // When the process never started, the summary takes stderr's place so the failing ASSERT still
    // prints why.
    out.err = QByteArray::fromStdString(r.started ? r.err : r.Summary());
    return out;
}

// UTC "2024-05-01T12:00:07.250Z" to the second.
std::string toSecond(const std::string& utc)
{
    // Keeps the first 19 characters: "2024-05-01T12:00:07.250Z" and Qt's "2024-05-01T12:00:07Z"
    // both become "2024-05-01T12:00:07", so fractions and the zone mark do not matter.
    return utc.substr(0, 19);
}

// The positions exiftool finds, in its documents' order: "-a" keeps every
// value of a document that holds many (GPMF), listed latitudes first.
std::vector<std::pair<double, double>> exiftoolPositions(const QString& path)
{
    // -n gives plain numbers, -ee reads the embedded documents and -G3 prefixes each line with its
    // document group, which the loop below keys on.
    const ToolRun docs = run("exiftool", {"-n", "-ee", "-a", "-G3", "-s", "-GPSLatitude", "-GPSLongitude", path});
    // Keyed by the numbers of the group rather than its text, so "Doc10" sorts after "Doc2";
    // within a document the two lists hold the latitudes and longitudes in output order.
    std::map<std::pair<int, int>, std::pair<std::vector<double>, std::vector<double>>> byDoc;
    for (const QByteArray& line : docs.out.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (!text.startsWith("[Doc"))
            continue;
        // For "[Doc12] GPSLatitude : 40.41" the bracket is at 6, so mid(4, 2) gives "12" and the
        // key is {12, 0}; "[Doc3-2]" gives {3, 2}.
        const QString doc = text.mid(4, text.indexOf(']') - 4);
        const std::pair<int, int> n{doc.section('-', 0, 0).toInt(), doc.section('-', 1, 1).toInt()};
        const QString tag = text.mid(text.indexOf(']') + 1).section(':', 0, 0).trimmed();
        // The value is what follows the last colon, so a tag line whose value itself held a colon
        // would read only its tail.
        const double value = text.section(':', -1).trimmed().toDouble();
        if (tag == "GPSLatitude")
            byDoc[n].first.push_back(value);
        else if (tag == "GPSLongitude")
            byDoc[n].second.push_back(value);
    }
    std::vector<std::pair<double, double>> positions;
    for (const auto& [n, lists] : byDoc) {
        // Latitudes and longitudes pair by position within a document; an unmatched extra in
        // either list is dropped.
        for (std::size_t i = 0; i < lists.first.size() && i < lists.second.size(); ++i)
            positions.emplace_back(lists.first[i], lists.second[i]);
    }
    return positions;
}

// One generator source: its name is passed to make-telemetry's --source, and the other fields say
// how kestreltrack's output for it is checked.
struct Source {
    const char* name;
    const char* recording;  // file name the source needs
    const char* source;     // kestreltrack's source column
    const char* track;      // an added GPS track, or nullptr
    bool exiftool;          // exiftool reads this layout too
};

// Found by gtest through argument-dependent lookup, so failures name the case's fields instead of
// dumping the struct's bytes.
void PrintTo(const Source& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", recording " << testing::PrintToString(c.recording)
         << ", source " << testing::PrintToString(c.source)
         << ", track " << testing::PrintToString(c.track)
         << ", exiftool " << testing::PrintToString(c.exiftool);
}

class Sources : public testing::TestWithParam<Source> {};

// Each generated recording gives back the generator's drive.
TEST_P(Sources, GiveBackTheKnownDrive)
{
    // Each case runs in its own temporary directory, so cases that share a recording file name
    // never see one another's files.
    const Source& s = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QString::fromLatin1(s.recording));
    // The generator writes the recording and, beside it, the stem's .expected.csv that the test
    // later reads.
    const ToolRun made = run(MAKE_TELEMETRY_PATH, {"--source", s.name, "--out", video, "--seconds", "8"});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    // The order matters: gpxArgs below replaces index 1, which must stay the format value after
    // "--format".
    QStringList args{"--format", "samples", "--no-exiftool"};
    if (s.track)
        args << "--track" << dir.filePath(QString::fromLatin1(s.track));
    args << video;
    // Our readers alone: an exiftool that fails stands in for the real one,
    // so the fallback cannot hide a reader that reads nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    QFile failing(dir.filePath("bin/exiftool"));
    ASSERT_TRUE(failing.open(QIODevice::WriteOnly));
    failing.write("#!/bin/sh\nexit 1\n");
    failing.close();
    failing.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first run lets kestreltrack fall back to the failing exiftool; the GPX and exiftool-free
    // runs keep "--no-exiftool".
    QStringList withFallback = args;
    withFallback.removeAll("--no-exiftool");
    // PATH is the bin directory followed by the inherited PATH, so everything else the tool looks
    // up is still found.
    const ToolRun got = run(KESTRELTRACK_PATH, withFallback,
                            {"PATH=" + QFile::encodeName(dir.filePath("bin")).toStdString() + ":" + qgetenv("PATH").toStdString()});
    ASSERT_EQ(got.status, 0) << got.err.constData();
    const std::vector<Row> rows = parseCsv(got.out);
    // "dir/GX010001.MP4" gives "dir/GX010001.expected.csv": the name is cut at the last dot,
    // whatever the extension's case.
    QFile expectedFile(video.left(video.lastIndexOf('.')) + ".expected.csv");
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const std::vector<Row> expected = parseCsv(expectedFile.readAll());
    ASSERT_FALSE(expected.empty());
    // Rows are compared by index below, so equal counts are needed first; the first 400 bytes of
    // output show what came instead.
    ASSERT_EQ(rows.size(), expected.size()) << got.out.left(400).constData();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Row& e = expected[i];
        SCOPED_TRACE(testing::Message() << s.name << " row " << i << " at " << e.t << " s");
        EXPECT_EQ(r.source, s.source);
        EXPECT_NEAR(r.t, e.t, 0.002);
        // ASSERT_EQ inside the lambda returns only from the lambda, so a value present on one side
        // alone is reported and the row's other fields are still checked.
        auto same = [](const std::optional<double>& a, const std::optional<double>& b, double tolerance, const char* what) {
            ASSERT_EQ(a.has_value(), b.has_value()) << what;
            if (a) {
                EXPECT_NEAR(*a, *b, tolerance) << what;
            }
        };
        same(r.lat, e.lat, 1e-5, "latitude");
        same(r.lon, e.lon, 1e-5, "longitude");
        same(r.speed, e.speed, 0.3, "speed");
        same(r.ax, e.ax, 0.01, "accel x");
        same(r.ay, e.ay, 0.01, "accel y");
        same(r.az, e.az, 0.01, "accel z");
        // A clock must be present on both sides or on neither; only then are the strings compared
        // to the second.
        ASSERT_EQ(r.utc.empty(), e.utc.empty());
        if (!e.utc.empty()) {
            EXPECT_EQ(toSecond(r.utc), toSecond(e.utc));
        }
    }

    // The same recording as GPX (a point per position) and its events: the
    // drive's one hard brake, on the car's axis, wherever a source has an
    // accelerometer.
    QStringList gpxArgs = args;
    // "--format samples" becomes "--format gpx"; the other arguments, the added track included,
    // stay as they were.
    gpxArgs[1] = "gpx";
    const ToolRun gpx = run(KESTRELTRACK_PATH, gpxArgs);
    ASSERT_EQ(gpx.status, 0) << gpx.err.constData();
    // Each expected row with a latitude must give exactly one track point, so rows with only
    // accelerometer data add none.
    const auto positions = std::count_if(expected.begin(), expected.end(), [](const Row& e) { return e.lat.has_value(); });
    EXPECT_EQ(gpx.out.count("<trkpt "), positions);
    if (!s.track) {
        // Only for sources without an added GPS track; the events run reads the recording with
        // exiftool turned off.
        const ToolRun events = run(KESTRELTRACK_PATH, {"--events", "--no-exiftool", video});
        ASSERT_EQ(events.status, 0) << events.err.constData();
        const bool accel = std::any_of(expected.begin(), expected.end(), [](const Row& e) { return e.ax.has_value(); });
        // Trimming first drops the final newline, so a header-only output splits into one line
        // rather than two.
        const QList<QByteArray> lines = events.out.trimmed().split('\n');
        // A source with any accelerometer sample must report exactly one event after the header;
        // one without reports just the header.
        ASSERT_EQ(lines.size(), accel ? 2 : 1) << events.out.constData();
        EXPECT_EQ(lines[0], "start_sample,peak_sample,axis,peak_g");
        if (accel) {
            const QList<QByteArray> cells = lines[1].split(',');
            ASSERT_EQ(cells.size(), 4);
            EXPECT_EQ(cells[2], "Y");
            // The drive's brake is expected near -1.3 g on Y, accepted from -1.45 to -1.15 g.
            EXPECT_NEAR(cells[3].toDouble(), -1.3, 0.15);
        }
    }

    // The remaining comparison runs only for layouts exiftool also reads, and only when exiftool
    // is on PATH.
    if (!s.exiftool)
        return;
    if (!TestSupport::OnPath("exiftool"))
        KESTREL_GTEST_SKIP_OR_FAIL("exiftool is not installed, so the comparison with it is skipped.");
    // This runs the real exiftool, since PATH is no longer overridden here.
    const std::vector<std::pair<double, double>> theirs = exiftoolPositions(video);
    std::vector<std::pair<double, double>> ours;
    for (const Row& r : rows) {
        if (r.lat) {
            ours.emplace_back(*r.lat, *r.lon);
        }
    }
    // Uses the rows of the fallback run above; positions pair by order, so the counts must agree
    // first.
    ASSERT_EQ(ours.size(), theirs.size()) << "exiftool found another number of positions";
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // Tighter than the 1e-5 allowed against the generator: both tools decode the same stored
        // values, so only rounding may differ.
        EXPECT_NEAR(ours[i].first, theirs[i].first, 2e-7) << "position " << i;
        EXPECT_NEAR(ours[i].second, theirs[i].second, 2e-7) << "position " << i;
    }
}

// The no-fix variants reuse their full counterparts' file names with another generator source, and
// expect no exiftool comparison, which would have nothing to compare.
INSTANTIATE_TEST_SUITE_P(EverySource, Sources,
                         testing::Values(Source{"novatek", "2024_0501_120000_0001F.MP4", "novatek", nullptr, true},
                                         Source{"novatek-noindex", "NOINDEX.MP4", "novatek", nullptr, false},
                                         Source{"novatek-a119s", "A119S.MP4", "novatek", nullptr, true},
                                         Source{"novatek-be", "512G.MP4", "novatek", nullptr, true},
                                         Source{"gpmf", "GX010001.MP4", "gpmf", nullptr, true},
                                         Source{"sei", "2024-05-01_12-00-00-front.mp4", "sei", nullptr, false},
                                         Source{"blackvue", "20240501_120000_NF.mp4", "blackvue", nullptr, false},
                                         Source{"blackvue-embedded", "20240501_120000_NR.mp4", "blackvue", nullptr, true},
                                         Source{"nmea", "FILE240501-120000F.MP4", "nmea", nullptr, false},
                                         Source{"text-track", "REC_0001.MP4", "text-track", nullptr, true},
                                         Source{"gpx", "ride.mp4", "gpx", "ride.gpx", false},
                                         Source{"70mai", "NO20240501-120000-000001F.mp4", "70mai", nullptr, true},
                                         Source{"70mai-log", "NO20240501-120000-000001F.mp4", "70mai", nullptr, false},
                                         Source{"garmin", "GRMN0001.MP4", "garmin", nullptr, true},
                                         Source{"garmin-tx3g", "GRMN0003.MP4", "garmin", nullptr, true},
                                         Source{"garmin-uuid", "GRMN0002.MP4", "garmin", nullptr, true},
                                         Source{"gps0", "MOVI0001.MP4", "gps0", nullptr, true},
                                         Source{"gps0-nofix", "MOVI0002.MP4", "gps0", nullptr, false},
                                         Source{"camm", "VID_20240501_120000.mp4", "camm", nullptr, true},
                                         Source{"nextbase-nmea", "NB512GW.MP4", "novatek", nullptr, true},
                                         Source{"vantrue-s1", "S1.MP4", "novatek", nullptr, true},
                                         Source{"vantrue-n4", "N4.MP4", "novatek", nullptr, true},
                                         Source{"vantrue-fmas", "N2S.MP4", "vantrue", nullptr, true},
                                         Source{"nextbase-subtitles", "322GW.MP4", "nextbase", nullptr, true},
                                         Source{"nextbase-gdat", "240501_120000_001_FH.MP4", "nextbase", nullptr, false},
                                         Source{"rove-ssmd", "R2-4K.MP4", "ssmd", nullptr, false},
                                         Source{"kenwood", "DRV-A301W.MP4", "kenwood", nullptr, true},
                                         Source{"srt", "DJI_0001.MP4", "srt", nullptr, false},
                                         Source{"ddpai", "20240501120000_0060.mp4", "nmea", nullptr, false},
                                         // Without a fix: the clock and G-sensor where the layout keeps them.
                                         Source{"nextbase-nmea-nofix", "NB512GW.MP4", "novatek", nullptr, false},
                                         Source{"vantrue-s1-nofix", "S1.MP4", "novatek", nullptr, false},
                                         Source{"vantrue-fmas-nofix", "N2S.MP4", "vantrue", nullptr, false},
                                         Source{"nextbase-subtitles-nofix", "322GW.MP4", "nextbase", nullptr, false},
                                         Source{"nextbase-gdat-nofix", "240501_120000_001_FH.MP4", "nextbase", nullptr, false},
                                         Source{"kenwood-nofix", "DRV-A301W.MP4", "kenwood", nullptr, false}),
                         [](const testing::TestParamInfo<Source>& info) { return TestSupport::CaseName(info.param.name); });

// One truncation case: which source to generate and which of its files to shorten.
struct CutCase {
    const char* name;
    const char* recording;
    const char* cut;  // the file that is cut short: the recording's, or its sidecar's extension
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class CutShort : public testing::TestWithParam<CutCase> {};

// A recording (or its sidecar) cut short, as a power loss leaves it: what is left is read
// as written, nothing is made up, and nothing fails.
TEST_P(CutShort, GivesWhatIsLeftAndNothingElse)
{
    const CutCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QString::fromLatin1(c.recording));
    const ToolRun made = run(MAKE_TELEMETRY_PATH, {"--source", c.name, "--out", video, "--seconds", "8"});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    const QString stemPath = video.left(video.lastIndexOf('.'));
    // An empty cut field means its first character is the terminator, not '.', so the recording
    // itself is shortened; ".SRT" names the sidecar stem + ".SRT".
    QFile cut(c.cut[0] == '.' ? stemPath + QString::fromLatin1(c.cut) : video);
    ASSERT_TRUE(cut.exists());
    const qint64 size = cut.size();
    // The telemetry lies at the recording's end here: a twentieth of the recording reaches
    // into it; a sidecar loses its last quarter.
    ASSERT_TRUE(cut.resize(size - (c.cut[0] == '.' ? size / 4 : size / 20)));
    // A failing exiftool placed in the temporary directory itself and first on PATH, so a fallback
    // cannot refill what was cut.
    QFile standIn(dir.filePath("exiftool"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nexit 1\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No "--no-exiftool" here: the tool may try its fallback, and the run must still exit 0.
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", video},
                            {"PATH=" + QFile::encodeName(dir.path()).toStdString() + ":" + qgetenv("PATH").toStdString()});
    ASSERT_EQ(got.status, 0) << got.err.constData();
    QFile expectedFile(stemPath + ".expected.csv");
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const std::vector<Row> expected = parseCsv(expectedFile.readAll());
    const std::vector<Row> rows = parseCsv(got.out);
    // Some rows must be gone; an equal count would mean the cut missed the telemetry.
    EXPECT_LT(rows.size(), expected.size());
    // Every row left is one the generator wrote.
    for (const Row& r : rows) {
        // A row matches when the time is within 2 ms, position and accelerometer are present or
        // absent alike, and a position lies within 1e-5 degrees; speed and clock are not checked
        // here.
        const auto same = std::find_if(expected.begin(), expected.end(), [&](const Row& e) {
            return std::fabs(e.t - r.t) < 0.002 && e.lat.has_value() == r.lat.has_value() && e.ax.has_value() == r.ax.has_value()
                && (!r.lat || (std::fabs(*e.lat - *r.lat) < 1e-5 && std::fabs(*e.lon - *r.lon) < 1e-5));
        });
        EXPECT_NE(same, expected.end()) << "a row at " << r.t << " s the generator never wrote";
    }
}

INSTANTIATE_TEST_SUITE_P(OtherCameras, CutShort,
                         testing::Values(CutCase{"nextbase-nmea", "NB512GW.MP4", ""},
                                         CutCase{"vantrue-n4", "N4.MP4", ""},
                                         CutCase{"vantrue-fmas", "N2S.MP4", ""},
                                         CutCase{"nextbase-subtitles", "322GW.MP4", ""},
                                         CutCase{"nextbase-gdat", "240501_120000_001_FH.MP4", ""},
                                         CutCase{"rove-ssmd", "R2-4K.MP4", ""},
                                         CutCase{"kenwood", "DRV-A301W.MP4", ""},
                                         CutCase{"srt", "DJI_0001.MP4", ".SRT"},
                                         CutCase{"ddpai", "20240501120000_0060.mp4", ".gpx"},
                                         CutCase{"garmin", "GRMN0001.MP4", ""},
                                         CutCase{"garmin-tx3g", "GRMN0003.MP4", ""},
                                         CutCase{"camm", "VID_20240501_120000.mp4", ""}),
                         [](const testing::TestParamInfo<CutCase>& info) { return TestSupport::CaseName(info.param.name); });

// Beyond the positions: every fix's speed and clock beside exiftool's, for the
// layouts whose records carry them.
struct FixCase {
    const char* name;
    const char* recording;
    bool clock;            // exiftool's GPSDateTime is the record's own clock
    int exiftoolAheadSeconds;  // what exiftool adds to the clock (GPS time's leap seconds)
};

void PrintTo(const FixCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name) << ", clock " << c.clock;
}

// Each case generates its recording and checks every fix's speed and, where the case's clock flag
// says so, its UTC against exiftool's JSON.
class ExiftoolFixes : public testing::TestWithParam<FixCase> {};

TEST_P(ExiftoolFixes, GiveExiftoolsSpeedAndClock)
{
    // Checked before the recording is made, since without exiftool nothing here can be compared.
    const FixCase& c = GetParam();
    if (!TestSupport::OnPath("exiftool"))
        KESTREL_GTEST_SKIP_OR_FAIL("exiftool is not installed, so the comparison with it is skipped.");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath(QString::fromLatin1(c.recording));
    // Six seconds, shorter than the eight of the other tests.
    ASSERT_EQ(run(MAKE_TELEMETRY_PATH, {"--source", c.name, "--out", video, "--seconds", "6"}).status, 0);
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", "--no-exiftool", video});
    ASSERT_EQ(got.status, 0) << got.err.constData();
    std::vector<Row> ours;
    // Only rows with a position count as fixes, so accelerometer-only rows never shift the pairing
    // with exiftool's documents.
    for (const Row& r : parseCsv(got.out)) {
        if (r.lat)
            ours.push_back(r);
    }
    // -j gives one JSON object per file; with -G3 its keys look like "Doc3:GPSSpeed".
    const ToolRun docs = run("exiftool", {"-j", "-n", "-ee", "-G3", "-GPSLatitude", "-GPSSpeed", "-GPSSpeedRef", "-GPSDateTime", video});
    const QJsonArray files = QJsonDocument::fromJson(docs.out).array();
    ASSERT_FALSE(files.isEmpty()) << docs.err.constData();
    std::map<int, QJsonObject> byDoc;
    const QJsonObject tags = files.first().toObject();
    // "Doc3:GPSSpeed" gives document 3 (the digits between "Doc" and the colon) and tag
    // "GPSSpeed"; keys without the Doc prefix belong to the file and are skipped.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().startsWith("Doc"))
            byDoc[it.key().mid(3, it.key().indexOf(':') - 3).toInt()][it.key().section(':', 1)] = it.value();
    }
    std::size_t i = 0, speeds = 0;
    // The map orders documents by number, and the i-th document with a latitude is paired with our
    // i-th fix.
    for (const auto& [n, doc] : byDoc) {
        if (!doc.contains("GPSLatitude"))
            continue;
        ASSERT_LT(i, ours.size()) << "exiftool found more fixes";
        const Row& r = ours[i++];
        SCOPED_TRACE(testing::Message() << "fix " << i << " at " << r.t << " s");
        if (doc.contains("GPSSpeed")) {
            const QString ref = doc.value("GPSSpeedRef").toString();
            // Converts exiftool's speed to km/h by its reference: miles per hour times 1.609344,
            // knots times 1.852, anything else taken as km/h already; 10 knots gives 18.52 km/h.
            const double factor = ref == "M" ? 1.609344 : ref == "N" ? 1.852 : 1.0;
            ASSERT_TRUE(r.speed.has_value());
            // A speed written with leading zeros ("042") comes as a string.
            const QJsonValue speed = doc.value("GPSSpeed");
            // The allowance of 0.01 km/h means both readers must decode the same stored speed.
            EXPECT_NEAR(*r.speed, (speed.isString() ? speed.toString().toDouble() : speed.toDouble()) * factor, 0.01);
            ++speeds;
        }
        if (c.clock) {
            // "2024:05:01 12:00:07Z"
            QDateTime theirs = QDateTime::fromString(doc.value("GPSDateTime").toString().left(19), "yyyy:MM:dd HH:mm:ss");
            // The parsed text carries no zone, so it is marked as UTC before it is shifted and
            // printed.
            theirs.setTimeZone(QTimeZone::utc());
            ASSERT_TRUE(theirs.isValid());
            // For camm, exiftool's 12:00:25 minus 18 s gives "2024-05-01T12:00:07", compared with
            // our clock cut to the second.
            EXPECT_EQ(toSecond(r.utc),
                      theirs.addSecs(-c.exiftoolAheadSeconds).toString(Qt::ISODate).left(19).toStdString());
        }
    }
    // Together with the ASSERT_LT in the loop, both tools must find exactly the same number of
    // fixes, and at least one.
    EXPECT_EQ(i, ours.size()) << "exiftool found fewer fixes";
    EXPECT_GT(i, 0u);
    // camm gives velocities, not a speed.
    if (std::string(c.name) != "camm")
        EXPECT_EQ(speeds, i);
}

// Clock flags are false where the layout's time is not a UTC date exiftool reads as one.
INSTANTIATE_TEST_SUITE_P(NativeFamilies, ExiftoolFixes,
                         // The 70mai box times its records by the recording, without a clock.
                         testing::Values(FixCase{"70mai", "NO20240501-120000-000001F.mp4", false, 0},
                                         FixCase{"garmin", "GRMN0001.MP4", false, 0},
                                         FixCase{"garmin-tx3g", "GRMN0003.MP4", false, 0},
                                         FixCase{"garmin-uuid", "GRMN0002.MP4", true, 0},
                                         FixCase{"gps0", "MOVI0001.MP4", true, 0},
                                         // exiftool counts GPS time from its epoch without its leap seconds.
                                         FixCase{"camm", "VID_20240501_120000.mp4", true, 18},
                                         FixCase{"nextbase-nmea", "NB512GW.MP4", true, 0},
                                         FixCase{"vantrue-s1", "S1.MP4", true, 0},
                                         FixCase{"vantrue-n4", "N4.MP4", true, 0},
                                         // FMAS and Kenwood clocks state no zone: no UTC to compare.
                                         FixCase{"vantrue-fmas", "N2S.MP4", false, 0},
                                         FixCase{"nextbase-subtitles", "322GW.MP4", true, 0},
                                         FixCase{"kenwood", "DRV-A301W.MP4", false, 0}),
                         [](const testing::TestParamInfo<FixCase>& info) { return TestSupport::CaseName(info.param.name); });

// A layout our reader knows, holding no fix at all: nothing to show, and no
// reason to ask exiftool (it would find nothing either), which a stand-in
// that leaves a mark would tell.
TEST(NoFix, ASeventyMaiBoxWithoutOneGivesTheHeaderWithoutAskingExiftool)
{
    // The generator's no-fix variant writes a recording with the telemetry layout but no position.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath("NO20240501-120100-000002F.mp4");
    ASSERT_EQ(run(MAKE_TELEMETRY_PATH, {"--source", "70mai-nofix", "--out", video, "--seconds", "4"}).status, 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    QFile standIn(dir.filePath("bin/exiftool"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    // The script creates "asked" next to itself before failing, so any run of exiftool leaves a
    // file the test can look for.
    standIn.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/asked\"\nexit 1\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", video},
                            {"PATH=" + QFile::encodeName(dir.filePath("bin")).toStdString() + ":" + qgetenv("PATH").toStdString()});
    EXPECT_EQ(got.status, 0) << got.err.constData();
    // Exactly the header and nothing else, not even an empty row.
    EXPECT_EQ(got.out, "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n");
    // No file means kestreltrack decided from its own reading that there was nothing to ask
    // exiftool about.
    EXPECT_FALSE(QFile::exists(dir.filePath("bin/asked")));
}

// The same check as above for the other layout, with its own generator variant and recording name.
TEST(NoFix, ARoveTrackWithoutOneGivesTheHeaderWithoutAskingExiftool)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath("R2-4K.MP4");
    ASSERT_EQ(run(MAKE_TELEMETRY_PATH, {"--source", "rove-ssmd-nofix", "--out", video, "--seconds", "4"}).status, 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("bin"));
    QFile standIn(dir.filePath("bin/exiftool"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/asked\"\nexit 1\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", video},
                            {"PATH=" + QFile::encodeName(dir.filePath("bin")).toStdString() + ":" + qgetenv("PATH").toStdString()});
    EXPECT_EQ(got.status, 0) << got.err.constData();
    EXPECT_EQ(got.out, "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("bin/asked")));
}

TEST(NoTelemetry, ARecordingWithoutAnyGivesTheHeaderAndNoError)
{
    QTemporaryDir dir;
    const QString video = dir.filePath("plain.mp4");
    ASSERT_EQ(run(MAKE_TELEMETRY_PATH, {"--source", "none", "--out", video, "--seconds", "3"}).status, 0);
    // No environment is passed and "--no-exiftool" is not given, so the lookup on PATH is left as
    // it is.
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", video});
    EXPECT_EQ(got.status, 0) << got.err.constData();
    EXPECT_EQ(got.out, "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n");
    // An empty stderr means no warning either: a plain recording is not reported as damaged.
    EXPECT_TRUE(got.err.isEmpty()) << got.err.constData();
}

// Damage in a recording's telemetry is left out and said: a sentence whose checksum is not two
// hex digits, and a speed no car reaches; the good fixes stay.
TEST(Damage, IsLeftOutAndCounted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath("FILE240501-120000F.MP4");
    // The temporary QFile only creates an empty recording; all telemetry comes from the NMEA
    // sidecar with the same stem.
    QFile(video).open(QIODevice::WriteOnly);
    QFile nmea(dir.filePath("FILE240501-120000F.NMEA"));
    ASSERT_TRUE(nmea.open(QIODevice::WriteOnly));
    // Three fixes a second apart: the first without a checksum, the second with a checksum that is
    // not two hex digits, the third with 9999 knots of speed.
    nmea.write("$GNRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A\r\n"
               "$GNRMC,120001.00,A,4025.0100,N,00342.0000,W,10.0,0.0,010524,,,A*4ZZ\r\n"
               "$GNRMC,120002.00,A,4025.0200,N,00342.0000,W,9999.0,0.0,010524,,,A\r\n");
    nmea.close();
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", "--no-exiftool", video});
    ASSERT_EQ(got.status, 0) << got.err.constData();
    const std::vector<Row> rows = parseCsv(got.out);
    // Two rows survive: the sentence with the bad checksum is dropped whole, while the over-fast
    // fix keeps its position and loses only its speed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[1].lat.has_value());
    EXPECT_FALSE(rows[1].speed.has_value());  // 18,518 km/h
    // Both the dropped sentence and the cleared speed count, which is why the message says 2
    // samples.
    EXPECT_TRUE(got.err.contains("left out what is damaged in 2 samples")) << got.err.constData();

    // A sidecar whose every sentence is damaged (junk after a sum counts as damage) gives no row,
    // and still says what it left out.
    const QString other = dir.filePath("FILE240501-120100F.MP4");
    // A second empty recording under another stem, so the sidecar found is the new one.
    QFile(other).open(QIODevice::WriteOnly);
    QFile damaged(dir.filePath("FILE240501-120100F.NMEA"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("$GNRMC,120100.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A*00\r\n"
                  "$GNRMC,120101.00,A,4025.0100,N,00342.0000,W,10.0,0.0,010524,,,A*4CGARBAGE\r\n");
    damaged.close();
    const ToolRun all = run(KESTRELTRACK_PATH, {"--format", "samples", "--no-exiftool", other});
    ASSERT_EQ(all.status, 0) << all.err.constData();
    // Every sentence is damaged, so even the header-only output parses to no rows.
    EXPECT_TRUE(parseCsv(all.out).empty()) << all.out.constData();
    EXPECT_TRUE(all.err.contains("left out what is damaged in 2 samples")) << all.err.constData();
}

// exiftool, asked for what our readers do not know, that gives no answer: kestreltrack says so
// and exits with a status of its own instead of passing the silence off as no telemetry.
TEST(Exiftool, ThatGivesNoAnswerInTimeIsSaidWithAStatusOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An MP4 whose "gps " index names a block that is not one: telemetry we do not decode.
    const auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // A box is its size (payload plus the 8 header bytes), its four-character type, then the
    // payload: box("ftyp", "isom") is 12 bytes.
    const auto box = [&](const char* type, const QByteArray& payload) {
        return be32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
    };
    QFile odd(dir.filePath("odd.mp4"));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    // ftyp 12 bytes, moov 140 (an mvhd of 108 and a "gps " box of 24), then a 64-byte free box.
    odd.write(box("ftyp", "isom") + box("moov", box("mvhd", QByteArray(100, '\0')) + box("gps ", be32(0) + be32(1) + be32(24) + be32(64)))
              + box("free", QByteArray(56, 'x')));
    odd.close();
    QFile fake(dir.filePath("exiftool"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // exec makes the sleeping process the exiftool process itself, so kestreltrack's time-out has
    // to stop it.
    fake.write("#!/bin/sh\nexec sleep 120\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The time-out is shortened so the test does not wait the real 20 s.
    std::vector<std::string> argv{KESTRELTRACK_PATH, "--format", "samples", "--exiftool-timeout", "1.5",
                                  QFile::encodeName(dir.filePath("odd.mp4")).toStdString()};
    // RunTool is called directly to keep the exact exit code and stderr as strings; the
    // environment puts the sleeping exiftool first on PATH.
    TestSupport::ToolOptions options;
    options.environment = {"PATH=" + QFile::encodeName(dir.path()).toStdString() + ":" + qgetenv("PATH").toStdString()};
    const TestSupport::ToolRun got = TestSupport::RunTool(argv, options);
    // The tool must end on its own, well before the runner's limit, which shows the 1.5 s time-out
    // was honoured.
    ASSERT_TRUE(got.started && !got.timedOut) << got.Summary();
    // Status 3 sets an unanswered exiftool apart from a successful run with no telemetry, which
    // exits 0 as the tests above show.
    EXPECT_EQ(got.exitCode, 3) << got.err;
    EXPECT_NE(got.err.find("exiftool gave no answer within 1.5 s"), std::string::npos) << got.err;
    EXPECT_EQ(got.out, "");
}

#if KESTREL_HAVE_SHARED_SAMPLES
// The real recordings of an action camera (one of them on a drone, whose
// positions come from the drone), beside exiftool's reading of them.
class RealRecordings : public testing::TestWithParam<const char*> {};

TEST_P(RealRecordings, GiveThePositionsExiftoolFinds)
{
    // The recordings are read from the shared samples folder, not generated.
    const QString path = QStringLiteral(KESTREL_SHARED_DIR "/samples/gopro/") + QString::fromLatin1(GetParam());
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    if (!TestSupport::OnPath("exiftool"))
        KESTREL_GTEST_SKIP_OR_FAIL("exiftool is not installed, so the real recordings cannot be compared with it.");
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", "--no-exiftool", path});
    ASSERT_EQ(got.status, 0) << got.err.constData();
    std::vector<std::pair<double, double>> ours;
    for (const Row& r : parseCsv(got.out)) {
        // Every row, fix or not, must come from the gpmf reader.
        EXPECT_EQ(r.source, "gpmf");
        if (r.lat) {
            ours.emplace_back(*r.lat, *r.lon);
        }
    }
    const std::vector<std::pair<double, double>> theirs = exiftoolPositions(path);
    // An empty exiftool result would make the count check below pass on nothing.
    ASSERT_FALSE(theirs.empty());
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // Tighter still than for generated files: both tools read the same camera values.
        EXPECT_NEAR(ours[i].first, theirs[i].first, 1e-7) << "position " << i;
        EXPECT_NEAR(ours[i].second, theirs[i].second, 1e-7) << "position " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(GoPro, RealRecordings, testing::Values("karma.mp4", "max-heromode.mp4"),
                         [](const testing::TestParamInfo<const char*>& info) { return TestSupport::CaseName(info.param); });

// What exiftool -ee -n reads of a real recording, document after document: every GPS date and
// time (GPSU, or the drone's fixes timed by its clock pairs) and every accelerometer triple as
// the file holds it, in the camera's own axis order and m/s².
struct ExiftoolReading {
    std::vector<std::string> utc;  // "2017-04-17T19:27:57.526"
    std::vector<std::array<double, 3>> accel;
};

// Gathers all GPS times and accelerometer triples of exiftool's documents in document order; an
// empty JSON answer yields an empty reading, which the caller asserts against.
ExiftoolReading exiftoolReading(const QString& path)
{
    ExiftoolReading reading;
    // -j gives one object per file and -G3 keys like "Doc5:Accelerometer"; the documents are
    // grouped by number as in the fix test.
    const ToolRun docs = run("exiftool", {"-j", "-n", "-ee", "-b", "-G3", "-GPSDateTime", "-Accelerometer", path});
    const QJsonArray files = QJsonDocument::fromJson(docs.out).array();
    if (files.isEmpty())
        return reading;
    const QJsonObject tags = files.first().toObject();
    std::map<int, QJsonObject> byDoc;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().startsWith("Doc"))
            byDoc[it.key().mid(3, it.key().indexOf(':') - 3).toInt()][it.key().section(':', 1)] = it.value();
    }
    for (const auto& [n, doc] : byDoc) {
        // "2017:04:17 19:27:57.52602", one or several (one a fix) in a document.
        const QJsonValue times = doc.value("GPSDateTime");
        // A single time is wrapped in an array so both shapes go through one loop; an absent tag
        // is not a string and adds nothing.
        for (const QJsonValue& t : times.isArray() ? times.toArray() : QJsonArray{times}) {
            if (t.isString())
                reading.utc.push_back(QString(t.toString()).replace(4, 1, '-').replace(7, 1, '-').replace(10, 1, 'T').toStdString());
        }
        // The values come as one space-separated string; it is read three at a time, and a
        // trailing group of fewer than three is dropped.
        const QStringList values = doc.value("Accelerometer").toString().split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i + 2 < values.size(); i += 3)
            reading.accel.push_back({values[i].toDouble(), values[i + 1].toDouble(), values[i + 2].toDouble()});
    }
    return reading;
}

// One real recording and the mapping from exiftool's triple to the car's axes that kestreltrack is
// expected to apply.
struct RealAxes {
    const char* file;
    // For the car's X (forward), Y (left) and Z (up): which of exiftool's values of a triple it is
    // and with which sign. karma's HERO5 writes Z, X, Y (its stream says so); the MAX states XzY.
    int from[3];
    // Each sign multiplies the value picked by the same entry of from; with from {2, 1, 0} and
    // sign {1, -1, 1}, car Y is minus the second value.
    double sign[3];
};

class RealAxesAndClock : public testing::TestWithParam<RealAxes> {};

TEST_P(RealAxesAndClock, EveryFixCarriesExiftoolsUtcAndTheAccelerometerComesInTheCarsAxes)
{
    const RealAxes& c = GetParam();
    const QString path = QStringLiteral(KESTREL_SHARED_DIR "/samples/gopro/") + QString::fromLatin1(c.file);
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    if (!TestSupport::OnPath("exiftool"))
        KESTREL_GTEST_SKIP_OR_FAIL("exiftool is not installed, so the real recordings cannot be compared with it.");
    const ToolRun got = run(KESTRELTRACK_PATH, {"--format", "samples", "--no-exiftool", path});
    ASSERT_EQ(got.status, 0) << got.err.constData();
    // Both sides must hold data, or the checks below would pass on nothing.
    const ExiftoolReading theirs = exiftoolReading(path);
    ASSERT_FALSE(theirs.utc.empty());
    ASSERT_FALSE(theirs.accel.empty());

    std::vector<std::string> fixTimes;
    std::vector<const Row*> accel;
    const std::vector<Row> rows = parseCsv(got.out);
    // Pointers into rows stay valid because rows is not changed after this loop.
    for (const Row& r : rows) {
        if (r.lat) {
            EXPECT_FALSE(r.utc.empty()) << "the fix at " << r.t << " s has no UTC";
            fixTimes.push_back(r.utc);
        }
        if (r.ax)
            accel.push_back(&r);
    }
    // Every time exiftool gives is the UTC of one of our fixes, to the millisecond.
    const auto ms = [](const std::string& iso) {
        // The Z is removed and the text cut to 23 characters, so "2017-04-17T19:27:57.52602"
        // parses as 19:27:57.526 and both sides compare in whole milliseconds.
        return QDateTime::fromString(QString::fromStdString(iso).remove('Z').left(23), Qt::ISODateWithMs).toMSecsSinceEpoch();
    };
    // Only exiftool's times must each be found among ours, within 1 ms; fixes of ours that
    // exiftool does not time are allowed.
    for (const std::string& t : theirs.utc) {
        const qint64 want = ms(t);
        const bool found = std::any_of(fixTimes.begin(), fixTimes.end(), [&](const std::string& ours) {
            return std::llabs(ms(ours) - want) <= 1;
        });
        EXPECT_TRUE(found) << "no fix of ours at exiftool's " << t;
    }
    // The same triples, turned into the car's axes: gravity on Z.
    ASSERT_EQ(accel.size(), theirs.accel.size());
    // Sum of car Z in g across all samples, checked on average below.
    double z = 0;
    for (std::size_t i = 0; i < accel.size(); ++i) {
        // Triples are compared in file order, so the two readers must list them alike.
        const double car[3] = {*accel[i]->ax, *accel[i]->ay, *accel[i]->az};
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(car[axis], c.sign[axis] * theirs.accel[i][std::size_t(c.from[axis])] / 9.80665, 1e-3)
                << "sample " << i << " axis " << "XYZ"[axis];
        // Our Z in g: exiftool's m/s² divided by 9.80665, so a reading of 9.8 m/s² on the mapped
        // axis is 0.999 g.
        z += car[2];
    }
    // The mean car Z must exceed 0.8 g, so gravity lands on up and not on another axis or sign.
    EXPECT_GT(z / double(accel.size()), 0.8) << "gravity is not on Z";
}

// In the first case car X is the third value, Y the negated second and Z the first; in the second,
// X the third, Y the negated first and Z the negated second.
INSTANTIATE_TEST_SUITE_P(GoPro, RealAxesAndClock,
                         testing::Values(RealAxes{"karma.mp4", {2, 1, 0}, {1, -1, 1}},
                                         RealAxes{"max-heromode.mp4", {2, 0, 1}, {1, -1, -1}}),
                         [](const testing::TestParamInfo<RealAxes>& info) { return TestSupport::CaseName(info.param.file); });
#else
// Without the real recordings their cases are not built; say so, and fail where every tool is due.
TEST(RealRecordingSamples, AreThere)
{
    // One test stands in the suite in place of the real-recording cases, so their absence shows in
    // the test report.
    KESTREL_GTEST_SKIP_OR_FAIL("The shared samples folder (../shared/samples) is absent, so the real camera "
                               "recordings are not tested.");
}
#endif


}  // namespace
