// Runs the built kestreltrack on small hand-made logs and checks its output
// and exit status.

#include "casename.h"
#include "telemetryrecordformat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared by hand so that posix_spawn can give the tool the test's own environment.
extern char** environ;

// A logged sample in a case's printout.
inline void PrintTo(const TelemetrySample& s, std::ostream* out)
{
    *out << "g " << s.accelX << "/" << s.accelY << "/" << s.accelZ << " at " << s.latitude << "," << s.longitude
         << " speed " << s.speed;
}

namespace {

namespace fs = std::filesystem;

// Outcome of one run of the tool. status is the exit code, or -1 when the spawn failed or the
// child did not exit normally. No case expects -1, so a crash fails the test. out and err hold
// what the tool wrote to stdout and stderr.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads a whole file as raw bytes. A file that cannot be opened leaves the stream failed, the
// iterator range is then empty, and the result is an empty string.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a scratch folder named only by the process id. SetUp creates it and TearDown
// deletes it with all its contents. Tests in one process therefore reuse the same path one after
// another. Logs, setup files and captured output all live in this folder.
class KestreltrackRun : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kestreltrack-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Every call writes to the same name, CLIP.LOG, so a second call in one test replaces the
    // first. The recording test relies on this name matching CLIP.asf.
    std::string writeLog(const std::string& bytes)
    {
        const fs::path path = m_dir / "CLIP.LOG";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Puts the tool's path in front of args as argv[0], sends the child's fd 1 and fd 2 into files
    // in the scratch folder, waits for the child, then reads both files back. args is taken by
    // value so that data() gives writable char pointers. Those pointers stay valid because args is
    // not resized after the loop.
    ToolRun run(std::vector<std::string> args)
    {
        args.insert(args.begin(), KESTRELTRACK_PATH);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // The exec-style argument vector must end with a null pointer.
        argv.push_back(nullptr);
        const std::string outPath = (m_dir / "stdout").string();
        const std::string errPath = (m_dir / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These opens happen in the child before exec, so the test's own stdout and stderr are
        // untouched. O_TRUNC empties the files left by an earlier run in the same test.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        ToolRun result;
        // posix_spawn takes argv[0] as the path itself and does no PATH search. If it fails,
        // status stays -1 but the capture files are still read.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Reading only after waitpid means the child has finished writing both files.
        result.out = readAll(outPath);
        result.err = readAll(errPath);
        return result;
    }

    fs::path m_dir;
};

// Only X force, position and speed vary between samples. Y is always -0.25 and Z is always 1,
// which is why every expected CSV row has -0.25,1 in its middle.
TelemetrySample sample(double x, double latitude, double longitude, double speed)
{
    TelemetrySample s;
    s.accelX = x;
    s.accelY = -0.25;
    s.accelZ = 1;
    s.latitude = latitude;
    s.longitude = longitude;
    s.speed = speed;
    return s;
}

// Formats each sample with its position in the vector as its record index. lineEnd goes between
// records, and after the last one only when finalBreak is set. Example: two samples with "\r\n"
// and false give record 0, CRLF, record 1, with no trailing break. An empty vector gives an empty
// string.
std::string log(const std::vector<TelemetrySample>& samples, const std::string& lineEnd, bool finalBreak)
{
    std::string text;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        text += FormatTelemetryRecord(samples[i], static_cast<int>(i));
        if (i + 1 < samples.size() || finalBreak)
            text += lineEnd;
    }
    return text;
}

// kSouthWest has negative latitudes and longitudes, which checks signs and the order of
// coordinates in each format.
const std::vector<TelemetrySample> kNorthEast = {sample(0.5, 22.5, 114.25, 35.5), sample(0.75, 22.5001, 114.2502, 36)};
const std::vector<TelemetrySample> kSouthWest = {sample(0.5, -33.875, -70.5, 10), sample(-1, -33.87, -70.51, 12.5)};

// The same CSV is expected whatever the line endings or trailing break: a header, then one row per
// record, starting with its index.
const char kNorthEastCsv[] =
    "index,accel_x,accel_y,accel_z,latitude,longitude,speed\n"
    "0,0.5,-0.25,1,22.5,114.25,35.5\n"
    "1,0.75,-0.25,1,22.5001,114.2502,36\n";

// name becomes the test's name, log is the raw file content, options go before the log path, and
// out is the whole expected stdout.
struct OutputCase {
    const char* name;
    std::string log;
    std::vector<std::string> options;
    std::string out;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", log " << testing::PrintToString(c.log)
         << ", options " << testing::PrintToString(c.options)
         << ", out " << testing::PrintToString(c.out);
}

// The first case passes no option, so CSV is the default format. Two cases use raw text instead of
// log(). In the compact-clock case, "N 48 52.2" becomes 48.87 (48 + 52.2/60), and the second
// record has an unreadable time, so its trkpt has no time element. In the malformed case the
// record cut at "x" is dropped, while the good record before it is kept.
const OutputCase kOutputCases[] = {
    {"CsvFromCrLfLog", log(kNorthEast, "\r\n", true), {}, kNorthEastCsv},
    {"CsvWithoutFinalLineBreak", log(kNorthEast, "\r\n", false), {"--format", "csv"}, kNorthEastCsv},
    {"CsvFromLfLog", log(kNorthEast, "\n", true), {"--format=csv"}, kNorthEastCsv},
    {"GpxSouthWest", log(kSouthWest, "\r\n", true), {"--format", "gpx"},
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     "<gpx version=\"1.1\" creator=\"kestreltrack\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
     "  <trk>\n"
     "    <trkseg>\n"
     "      <trkpt lat=\"-33.875\" lon=\"-70.5\"><time>2024-05-01T12:00:00.000</time></trkpt>\n"
     "      <trkpt lat=\"-33.87\" lon=\"-70.51\"><time>2024-05-01T12:00:01.000</time></trkpt>\n"
     "    </trkseg>\n"
     "  </trk>\n"
     "</gpx>\n"},
    {"GpxTakesACompactCameraClock",
     "A 20260314 08:15:09 GSENSOR_XYZ=+0.1,+0.2,+0.3 GPS LAT:N 48 52.2 E 2 18.6 40 OK\r\n"
     "A NODATE 99:99:99.000 GSENSOR=+0.1,+0.2,+0.3 GPS LAT:N 48 52.3 E 2 18.6 40 OK\r\n",
     {"--format", "gpx"},
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     "<gpx version=\"1.1\" creator=\"kestreltrack\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
     "  <trk>\n"
     "    <trkseg>\n"
     "      <trkpt lat=\"48.87\" lon=\"2.31\"><time>2026-03-14T08:15:09</time></trkpt>\n"
     "      <trkpt lat=\"48.87166666666667\" lon=\"2.31\"/>\n"
     "    </trkseg>\n"
     "  </trk>\n"
     "</gpx>\n"},
    {"GeoJsonPutsLongitudeFirst", log(kSouthWest, "\r\n", false), {"--format", "geojson"},
     "{\"type\":\"Feature\",\"properties\":{\"creator\":\"kestreltrack\",\"points\":2},"
     "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[-70.5,-33.875],[-70.51,-33.87]]}}\n"},
    {"GeoJsonSinglePointIsAPoint", log({kNorthEast[0]}, "\r\n", true), {"-f", "geojson"},
     "{\"type\":\"Feature\",\"properties\":{\"creator\":\"kestreltrack\",\"points\":1},"
     "\"geometry\":{\"type\":\"Point\",\"coordinates\":[114.25,22.5]}}\n"},
    {"MalformedRecordIsLeftOut",
     log({kNorthEast[0]}, "\r\n", true) + "A 2024-05-01 12:00:01.000 GSENSOR=+0.1,+0.2,+0.3 GPS LAT:N 22 x\r\n", {},
     "index,accel_x,accel_y,accel_z,latitude,longitude,speed\n"
     "0,0.5,-0.25,1,22.5,114.25,35.5\n"},
};

// Combines the scratch-folder fixture with one table row per instance.
class KestreltrackOutput : public KestreltrackRun, public testing::WithParamInterface<OutputCase> {};

TEST_P(KestreltrackOutput, WritesOnlyWholeRecords)
{
    const OutputCase& c = GetParam();
    std::vector<std::string> args = c.options;
    // The log path always comes last, after the case's options.
    args.push_back(writeLog(c.log));
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
}

// Each instance is named after its case, so names in the table must be unique and valid test
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, KestreltrackOutput, testing::ValuesIn(kOutputCases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// As the table uses them, status is 2 for usage errors and unopenable paths, and 1 when no
// complete record is found. err only needs to appear somewhere in stderr.
struct FailureCase {
    const char* name;
    const char* log;  // nullptr: no file written
    std::vector<std::string> args;  // "LOG" stands for the log's path
    int status;
    const char* err;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", log " << testing::PrintToString(c.log)
         << ", args " << testing::PrintToString(c.args)
         << ", status " << testing::PrintToString(c.status)
         << ", err " << testing::PrintToString(c.err);
}

// The words LOG, DIR and MISSING in args are replaced by paths in the test body. An empty log
// string still writes a file, and it is empty. nullptr writes nothing at all.
const FailureCase kFailureCases[] = {
    {"MissingFile", nullptr, {"LOG"}, 2, "cannot open"},
    {"FolderInsteadOfFile", nullptr, {"DIR"}, 2, "cannot open"},
    {"NoArguments", nullptr, {}, 2, "usage:"},
    {"UnknownFormat", "", {"--format", "kml", "LOG"}, 2, "usage:"},
    {"FormatWithoutValue", "", {"LOG", "--format"}, 2, "usage:"},
    {"UnknownOption", "", {"--verbose", "LOG"}, 2, "usage:"},
    {"TwoLogs", "", {"LOG", "LOG"}, 2, "usage:"},
    {"EmptyLog", "", {"LOG"}, 1, "no complete record"},
    {"WhitespaceOnlyLog", "\r\n\r\n", {"LOG"}, 1, "no complete record"},
    {"RecordCutShort", "A 2024-05-01 12:00:00.000 GSENSOR=+0.1,+0.2", {"LOG"}, 1, "no complete record"},
    {"EventsOfAnEmptyLog", "", {"--events", "LOG"}, 1, "no complete record"},
    {"EventsTakeNoFormat", "", {"--events", "--format", "gpx", "LOG"}, 2, "usage:"},
    {"SetupWithoutEvents", "", {"--setup", "LOG", "LOG"}, 2, "usage:"},
    {"SetupWithoutValue", "", {"--events", "LOG", "--setup"}, 2, "usage:"},
    {"ExiftoolTimeoutOfNothing", "", {"--exiftool-timeout", "0", "LOG"}, 2, "usage:"},
    {"ExiftoolTimeoutNotSeconds", "", {"--exiftool-timeout", "5s", "LOG"}, 2, "usage:"},
    {"SetupMissing", "", {"--events", "LOG", "--setup", "MISSING"}, 2, "cannot open"},
    {"SetupIsAFolder", "", {"--events", "LOG", "--setup", "DIR"}, 2, "cannot open"},
};

class KestreltrackFailure : public KestreltrackRun, public testing::WithParamInterface<FailureCase> {};

TEST_P(KestreltrackFailure, ExplainsOnStandardError)
{
    const FailureCase& c = GetParam();
    // With no log content, LOG points at missing.LOG, which is never created in the scratch
    // folder.
    const std::string logPath = c.log ? writeLog(c.log) : (m_dir / "missing.LOG").string();
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(a == "LOG" ? logPath : a == "DIR" ? m_dir.string() : a == "MISSING" ? (m_dir / "none.ini").string() : a);
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // A failing run must write nothing to stdout.
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, KestreltrackFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(KestreltrackRun, HelpGoesToStandardOutput)
{
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can only match at the start, so this checks that stdout begins with
    // the usage line.
    EXPECT_EQ(r.out.rfind("usage: kestreltrack", 0), 0u);
}

TEST_F(KestreltrackRun, InvalidPositionsStayInCsvButNotOnTheMap)
{
    // Latitude 95 is out of range. CSV keeps that record as its first row, but GPX drops it, notes
    // the count on stderr, and still exits 0.
    const std::string path = writeLog(log({sample(0, 95, 10, 1), sample(0, 22.5, 114.25, 2), sample(0, 22.5, 114.25, 3)}, "\n", true));
    const ToolRun csv = run({path});
    EXPECT_NE(csv.out.find("0,0,-0.25,1,95,10,1\n"), std::string::npos);
    const ToolRun gpx = run({"--format", "gpx", path});
    EXPECT_EQ(gpx.status, 0);
    EXPECT_EQ(gpx.out.find("lat=\"95\""), std::string::npos);
    EXPECT_NE(gpx.err.find("left out 1 records without a valid position"), std::string::npos) << gpx.err;
}

// Named through its recording, a log gives every output byte for byte as
// when it is named itself, stderr notes included.
TEST_F(KestreltrackRun, ARecordingWithItsLogGivesTheLogsOwnOutputs)
{
    // The records sit at 22.5,114.25, at 0,0 and at latitude 95, followed by one unparsable line.
    // This way the comparison also covers the stderr notes for left-out records.
    const std::string logPath = writeLog(log({sample(0.1, 22.5, 114.25, 30), sample(1.6, 0, 0, 31), sample(-0.2, 95, 10, 32)},
                                             "\r\n", true) + "A broken record\r\n");
    const std::string video = (m_dir / "CLIP.asf").string();
    // The file shares the base name CLIP with the log, and its bytes are not a video.
    std::ofstream(video, std::ios::binary) << "not a real video";
    // Each option set runs twice, once naming the log and once naming the video, and the two runs
    // must match in status, stdout and stderr.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--format", "gpx"}, {"--format", "geojson"}, {"--format", "csv"}, {"--events"}}) {
        std::vector<std::string> byLog = options, byVideo = options;
        byLog.push_back(logPath);
        byVideo.push_back(video);
        const ToolRun a = run(byLog);
        const ToolRun b = run(byVideo);
        EXPECT_EQ(a.status, b.status);
        // On a mismatch the message names the format, or "csv" when no option was given.
        EXPECT_EQ(a.out, b.out) << (options.empty() ? "csv" : options.back());
        EXPECT_EQ(a.err, b.err);
    }
    const ToolRun samples = run({"--format", "samples", video});
    EXPECT_EQ(samples.status, 0) << samples.err;
    // The expected row has the first record's position to seven decimals, 48.28 (the logged 30
    // times 1.609344, rounded to two places) and the X force 0.1 to four decimals.
    EXPECT_NE(samples.out.find("22.5000000,114.2500000,48.28,0.1000,"), std::string::npos) << samples.out;
    EXPECT_NE(samples.out.find(",log\n"), std::string::npos);
}

// ---------------------------------------------------------------- events

std::vector<TelemetrySample> driveWithForces(const std::vector<std::pair<int, double>>& xs,
                                             const std::vector<std::pair<int, double>>& ys = {})
{
    // No fix on purpose: events come from the forces alone.
    std::vector<TelemetrySample> samples(60, sample(0.05, 0, 0, 20));
    // Indices must lie in 0 to 59; they are not checked. Each pair overwrites one sample's force
    // on that axis.
    for (const auto& [i, x] : xs)
        samples[static_cast<std::size_t>(i)].accelX = x;
    for (const auto& [i, y] : ys)
        samples[static_cast<std::size_t>(i)].accelY = y;
    return samples;
}

const char kEventsHeader[] = "start_sample,peak_sample,axis,peak_g\n";

// besideLog is written as setup.ini next to the log. setupFile is passed with --setup. out is the
// expected stdout.
struct EventsCase {
    const char* name;
    std::vector<TelemetrySample> samples;
    const char* besideLog;   // setup.ini beside the log, or nullptr
    const char* setupFile;   // given with --setup, or nullptr
    std::string out;
};

void PrintTo(const EventsCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", samples " << testing::PrintToString(c.samples)
         << ", beside log " << testing::PrintToString(c.besideLog)
         << ", setup file " << testing::PrintToString(c.setupFile)
         << ", out " << testing::PrintToString(c.out);
}

// With no settings file, a lone 0.9 on X gives no event while 1.05 does. Consecutive over-limit
// samples form one event, whose peak keeps its sign and is printed to two places: 20 and 21 give
// "20,21,X,-1.62". In the merge case, samples 20 and 29 are nine apart and become one event. In
// the last case the given file sets only Y, the beside file's X limit of 0.50 is not applied, and
// 0.6 on X is no longer an event.
const EventsCase kEventsCases[] = {
    {"NoneIsTheHeaderOnly", driveWithForces({{10, 0.9}}), nullptr, nullptr, kEventsHeader},
    {"DefaultLimitsWithoutASettingsFile", driveWithForces({{20, -1.2}, {21, -1.62}, {22, -0.4}, {40, 1.05}}),
     nullptr, nullptr, std::string(kEventsHeader) + "20,21,X,-1.62\n40,40,X,1.05\n"},
    {"RunsWithinASecondMerge", driveWithForces({{20, 1.3}, {29, -1.4}}), nullptr, nullptr,
     std::string(kEventsHeader) + "20,29,X,-1.40\n"},
    {"SettingsFileBesideTheLog", driveWithForces({{12, 0.6}}, {{30, -1.1}}), "[G_LIMITX=0.50]\r\n[G_LIMITY=1.50]\r\n",
     nullptr, std::string(kEventsHeader) + "12,12,X,0.60\n"},
    {"GivenSettingsFileWins", driveWithForces({{12, 0.6}}, {{30, -1.1}}), "[G_LIMITX=0.50]\r\n",
     "[G_LIMITY=1.05]\r\n", std::string(kEventsHeader) + "30,30,Y,-1.10\n"},
};

class KestreltrackEvents : public KestreltrackRun, public testing::WithParamInterface<EventsCase> {};

TEST_P(KestreltrackEvents, ListsTheEventsAsCsv)
{
    const EventsCase& c = GetParam();
    const std::string logPath = writeLog(log(c.samples, "\r\n", true));
    if (c.besideLog)
        std::ofstream(m_dir / "setup.ini", std::ios::binary) << c.besideLog;
    std::vector<std::string> args = {"--events", logPath};
    if (c.setupFile) {
        // The given file lives in another folder under another name, so it cannot be mistaken for
        // the file beside the log.
        const fs::path setup = m_dir / "other" / "setup.bak";
        fs::create_directories(setup.parent_path());
        std::ofstream(setup, std::ios::binary) << c.setupFile;
        args.push_back("--setup");
        args.push_back(setup.string());
    }
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Table, KestreltrackEvents, testing::ValuesIn(kEventsCases),
                         [](const testing::TestParamInfo<EventsCase>& info) { return std::string(info.param.name); });

TEST_F(KestreltrackRun, AHugePeakIsPrintedAsItsNumber)
{
    const std::string logPath = writeLog(log(driveWithForces({{30, -2e62}}), "\r\n", true));
    const ToolRun r = run({"--events", logPath});
    EXPECT_EQ(r.status, 0) << r.err;
    // %.2f of -2e62 writes every integer digit, about 66 characters, so 400 leaves room. The
    // expected text uses the same formatting as the tool's output.
    char peak[400];
    std::snprintf(peak, sizeof peak, "%.2f", -2e62);
    EXPECT_EQ(r.out, std::string(kEventsHeader) + "30,30,X," + peak + "\n");
}

struct CapacityWarningCase {
    int records;
    bool finalBreak;
    bool warns;
};

void PrintTo(const CapacityWarningCase& c, std::ostream* out)
{
    *out << "records " << testing::PrintToString(c.records)
         << ", final break " << testing::PrintToString(c.finalBreak)
         << ", warns " << testing::PrintToString(c.warns);
}

// The boundary lies between 10000 and 10001 records. A final line break after the 10000th record
// must not count as left-out data.
const CapacityWarningCase kCapacityWarningCases[] = {
    {10000, true, false},   // only the line break after the last record is left unread
    {10000, false, false},
    {10001, true, true},
};

class KestreltrackCapacity : public KestreltrackRun, public testing::WithParamInterface<CapacityWarningCase> {};

TEST_P(KestreltrackCapacity, WarnsOnlyWhenRecordsWereLeftOut)
{
    const CapacityWarningCase& c = GetParam();
    // Every record is the same sample at position 0,0 with speed 1. Only the count and the
    // trailing break vary.
    const ToolRun r = run({"--events", writeLog(log(std::vector<TelemetrySample>(std::size_t(c.records), sample(0, 0, 0, 1)),
                                                    "\r\n", c.finalBreak))});
    EXPECT_EQ(r.status, 0) << r.err;
    // The warning must appear exactly when warns is set, whether or not the run also fails.
    EXPECT_EQ(r.err.find("read only the first") != std::string::npos, c.warns) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, KestreltrackCapacity, testing::ValuesIn(kCapacityWarningCases), [](const auto& info) {
    // The suffix is empty when the log has no final line break.
    return TestSupport::CaseNameOf(info.param.records, "records", info.param.finalBreak ? "and a final line break" : "");
});

}  // namespace
