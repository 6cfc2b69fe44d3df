// Clips of recordings whose telemetry is not a camera log (inside the MP4 or in sidecars beside
// it), made by make-telemetry from a known drive: kestrelexport cuts the span around the drive's
// hard brake, and its route (GPX and samples CSV) gives back the drive over that span, timed from
// the clip's first frame, while the report names the brake's moment in UTC where the source has it.

#include "exporttool.h"
#include "skiporfail.h"
#include "textmatch.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>

using namespace exporttest;

namespace {

struct Row {
    double t = 0;
    std::optional<double> lat, lon, speed;
    std::string utc;
};

std::optional<double> cell(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<double>(std::stod(text));
}

// kestreltrack's "samples" columns: time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source
std::vector<Row> samplesCsv(const std::string& csv)
{
    std::vector<Row> rows;
    for (const std::vector<std::string>& f : csvRows(csv)) {
        if (f.size() < 8)
            continue;
        rows.push_back({std::stod(f[0]), cell(f[1]), cell(f[2]), cell(f[3]), f[7]});
    }
    return rows;
}

// "2024-05-01T12:00:05.900Z" moved on by seconds, to the second, as the report writes it.
std::string reportClock(const std::string& utc, double seconds)
{
    std::tm tm{};
    std::istringstream(utc.substr(0, 19)) >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    const double fraction = utc.size() > 20 && utc[19] == '.' ? std::stod("0" + utc.substr(19, utc.size() - 20)) : 0;
    const std::time_t at = ::timegm(&tm) + std::time_t(std::floor(fraction + seconds));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d\\s+%H:%M:%S", std::gmtime(&at));
    return text;
}

std::string withSuffix(const fs::path& dir, const std::string& suffix)
{
    for (const std::string& name : entries(dir))
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return (dir / name).string();
    return {};
}

struct Source {
    const char* name;       // make-telemetry's --source
    const char* recording;  // the file name the source needs
    bool sidecar;           // its telemetry lies beside the video, and the report lists it
};

void PrintTo(const Source& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", recording " << testing::PrintToString(c.recording)
         << ", sidecar " << testing::PrintToString(c.sidecar);
}

class TimedClip : public testing::TestWithParam<Source> {};

TEST_P(TimedClip, CarriesTheDriveOverItsSpanAndTheReportTellsWhenInUtc)
{
    const Source& s = GetParam();
    const fs::path dir = testFolder("timedclip");
    const fs::path video = dir / "card" / s.recording;
    fs::create_directories(video.parent_path());
    const ToolRun made = spawn({KESTREL_MAKE_TELEMETRY, "--source", s.name, "--out", video.string(), "--seconds", "8"}, dir);
    if (made.status != 0)
        KESTREL_GTEST_SKIP_OR_FAIL("make-telemetry could not write a recording (ffmpeg missing?): " + made.err);
    fs::path expectedPath = video;
    expectedPath.replace_extension(".expected.csv");
    const std::vector<Row> expected = samplesCsv(readAll(expectedPath));
    fs::remove(expectedPath);  // not a file of the card's
    ASSERT_FALSE(expected.empty());

    // The drive's one hard brake is the recording's only event.
    const fs::path out = dir / "out";
    const ToolRun run = spawn({KESTRELEXPORT_PATH, video.string(), "--event", "1", "--before", "3", "--after", "1",
                               "--out", out.string(), "--language", "en"},
                              dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto early = TestSupport::FirstMatch(run.err, R"(at the key frame at ([0-9.]+) s)");
    const std::string from = early.empty() ? std::string() : early[1];

    const std::string csvPath = withSuffix(out, ".csv");
    const std::string gpxPath = withSuffix(out, ".gpx");
    ASSERT_FALSE(csvPath.empty()) << "no samples CSV beside the clip";
    ASSERT_FALSE(gpxPath.empty()) << "no GPX beside the clip";
    const std::vector<Row> clip = samplesCsv(readAll(csvPath));
    ASSERT_FALSE(clip.empty());

    // The clip's name holds its span ("NAME_2.9-6.9"); its video starts at the key frame at or
    // before the span's start, and the samples count from there.
    const auto match = TestSupport::FirstMatch(csvPath, R"(_([0-9]+\.[0-9])-([0-9]+\.[0-9])\.csv$)");
    ASSERT_FALSE(match.empty()) << csvPath;
    const double spanFrom = std::stod(match[1]), spanTo = std::stod(match[2]);
    const double cutStart = from.empty() ? spanFrom : std::stod(from);

    int positions = 0;
    for (const Row& r : clip) {
        const double t = cutStart + r.t;
        SCOPED_TRACE(testing::Message() << s.name << " clip sample at " << r.t << " s");
        // The drive's sample of that time carrying the same values (a source may log its
        // position and its G values as samples of their own at one moment); the cut's start
        // is known to 0.01 s, as kestrelexport prints it.
        auto e = expected.end();
        for (auto x = expected.begin(); x != expected.end(); ++x) {
            if (std::fabs(x->t - t) < 0.006 && x->lat.has_value() == r.lat.has_value()
                && x->utc.empty() == r.utc.empty() && (e == expected.end() || std::fabs(x->t - t) < std::fabs(e->t - t)))
                e = x;
        }
        ASSERT_NE(e, expected.end()) << "a sample the drive does not have (the clip starts at " << cutStart << " s)";
        if (r.lat) {
            EXPECT_NEAR(*r.lat, *e->lat, 2e-5);
            EXPECT_NEAR(*r.lon, *e->lon, 2e-5);
            ++positions;
        }
        if (r.speed && e->speed) {
            EXPECT_NEAR(*r.speed, *e->speed, 0.3);
        }
        EXPECT_EQ(r.utc.substr(0, 19), e->utc.substr(0, 19));
    }
    // The route covers the span: no sample of the drive inside it is left out.
    const auto inSpan = std::count_if(expected.begin(), expected.end(), [&](const Row& e) {
        return e.lat && e.t >= cutStart - 1e-6 && e.t <= spanTo - 0.15;
    });
    EXPECT_GE(positions, inSpan);
    EXPECT_GT(positions, 0);
    EXPECT_EQ(count(readAll(gpxPath), "<trkpt "), positions);

    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is not installed.");
    const std::string report = withSuffix(out, "-report.pdf");
    ASSERT_FALSE(report.empty());
    const std::string text = pdfText(report, dir);
    EXPECT_NE(text.find("Event 1/1"), std::string::npos) << text;
    // The moment is the brake's peak: the clock of the drive's sample there, in UTC.
    const ToolRun events = spawn({KESTRELTRACK_PATH, "--events", "--no-exiftool", video.string()}, dir);
    const ToolRun samples = spawn({KESTRELTRACK_PATH, "--format", "samples", "--no-exiftool", video.string()}, dir);
    const std::vector<Row> track = samplesCsv(samples.out);
    const std::string peakLine = events.out.substr(events.out.find('\n') + 1);
    const std::size_t peak = std::size_t(std::atoi(peakLine.c_str() + peakLine.find(',') + 1));
    ASSERT_LT(peak, track.size()) << events.out;
    const auto clock = std::find_if(std::make_reverse_iterator(track.begin() + long(peak) + 1), track.rend(),
                                    [](const Row& r) { return !r.utc.empty(); });
    if (clock != track.rend()) {
        const std::string when = reportClock(clock->utc, track[peak].t - clock->t);
        EXPECT_TRUE(TestSupport::Matches(text, "Date and time of the incident\\s+" + when + "\\s+UTC"))
            << when << "\n" << text;
    } else {
        EXPECT_TRUE(TestSupport::Matches(text, "Date and time of the incident\\s+not recorded")) << text;
    }
    EXPECT_TRUE(TestSupport::Matches(text, R"(Place\s+40\.[0-9]{6}° N +3\.[0-9]{6}° W)")) << text;
    // The sidecars it was read from are among the report's sources, with their hashes.
    for (const auto& entry : fs::directory_iterator(video.parent_path())) {
        if (entry.path() == video)
            continue;
        EXPECT_EQ(text.find(sha256sum(entry.path(), dir)) != std::string::npos, s.sidecar) << entry.path();
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EverySource, TimedClip,
                         testing::Values(Source{"gpmf", "GX010001.MP4", false},
                                         Source{"sei", "2024-05-01_12-00-00-front.mp4", false},
                                         Source{"novatek", "2024_0501_120000_0001F.MP4", false},
                                         Source{"blackvue", "20240501_120000_NF.mp4", true},
                                         Source{"nmea", "FILE240501-120000F.MP4", true}),
                         [](const testing::TestParamInfo<Source>& info) {
                             std::string name = info.param.name;
                             name[0] = char(std::toupper(name[0]));
                             return name;
                         });

}  // namespace
