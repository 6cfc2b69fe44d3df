// kestrelexport --track: a recording without telemetry of its own, made by make-telemetry with a
// phone's GPX of the known drive, exported with the track placed at its offset. The clip's route
// (samples CSV and GPX) gives back the drive over the span where the track puts it, the report
// shows the place and lists the track with its hash, and a track that cannot be used stops the
// export before anything is written.

#include "exporttool.h"
#include "skiporfail.h"
#include "textmatch.h"

#include <cmath>
#include <optional>
#include <sstream>

using namespace exporttest;

namespace {

struct Fix {
    double t = 0;
    std::optional<double> lat, lon;
};

// time_s,latitude,longitude,... (make-telemetry's expected drive and kestrelexport's samples CSV)
std::vector<Fix> fixes(const std::string& csv)
{
    std::vector<Fix> rows;
    for (const std::vector<std::string>& f : csvRows(csv)) {
        if (f.size() < 3)
            continue;
        Fix fix;
        fix.t = std::stod(f[0]);
        if (!f[1].empty()) {
            fix.lat = std::stod(f[1]);
            fix.lon = std::stod(f[2]);
        }
        rows.push_back(fix);
    }
    return rows;
}

std::string withSuffix(const fs::path& dir, const std::string& suffix)
{
    for (const std::string& name : entries(dir))
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return (dir / name).string();
    return {};
}

struct Drive {
    fs::path dir, video, track;
    std::vector<Fix> expected;  // the drive at the logger's seconds from the recording's start
};

// A recording without telemetry and the GPX a phone logged over the same drive, kept apart from
// the card as a user's download would be.
std::optional<Drive> makeDrive(const std::string& what, std::string* why)
{
    Drive d;
    d.dir = testFolder(what);
    d.video = d.dir / "card" / "2024_0501_120000_0001F.MP4";
    fs::create_directories(d.video.parent_path());
    const ToolRun made =
        spawn({KESTREL_MAKE_TELEMETRY, "--source", "gpx", "--out", d.video.string(), "--seconds", "8"}, d.dir);
    if (made.status != 0) {
        *why = "make-telemetry could not write a recording (ffmpeg missing?): " + made.err;
        return std::nullopt;
    }
    fs::path written = d.video;
    fs::create_directories(d.dir / "phone");
    d.track = d.dir / "phone" / "drive.gpx";
    fs::rename(written.replace_extension(".gpx"), d.track);
    fs::path expected = d.video;
    expected.replace_extension(".expected.csv");
    d.expected = fixes(readAll(expected));
    fs::remove(expected);
    return d;
}

class AddedTrackClip : public testing::TestWithParam<double> {};

TEST_P(AddedTrackClip, CarriesTheDriveWhereTheOffsetPutsIt)
{
    const double offset = GetParam();
    std::string why;
    const auto drive = makeDrive("addedtrack", &why);
    if (!drive)
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    const fs::path out = drive->dir / "out";
    std::vector<std::string> args = {KESTRELEXPORT_PATH, drive->video.string(), "--from", "2", "--to", "6",
                                     "--track", drive->track.string(), "--out", out.string(), "--language", "en"};
    if (offset != 0)
        args.insert(args.end(), {"--track-offset", std::to_string(offset)});
    const ToolRun run = spawn(args, drive->dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto early = TestSupport::FirstMatch(run.err, R"(at the key frame at ([0-9.]+) s)");
    const double cutStart = early.empty() ? 2.0 : std::stod(early[1]);

    const std::string csvPath = withSuffix(out, ".csv");
    const std::string gpxPath = withSuffix(out, ".gpx");
    ASSERT_FALSE(csvPath.empty()) << "no samples CSV beside the clip";
    ASSERT_FALSE(gpxPath.empty()) << "no GPX beside the clip";
    int positions = 0;
    for (const Fix& row : fixes(readAll(csvPath))) {
        if (!row.lat)
            continue;
        // The logger's point of second i lies at i + offset on the recording.
        const double logged = cutStart + row.t - offset;
        SCOPED_TRACE(testing::Message() << "clip sample at " << row.t << " s, the logger's " << logged << " s");
        const Fix* e = nullptr;
        for (const Fix& x : drive->expected)
            if (x.lat && std::fabs(x.t - logged) < 0.006)
                e = &x;
        ASSERT_NE(e, nullptr) << "a point the track does not have";
        EXPECT_NEAR(*row.lat, *e->lat, 2e-5);
        EXPECT_NEAR(*row.lon, *e->lon, 2e-5);
        ++positions;
    }
    // Every point of the track inside the clip is in its route, and in the GPX.
    int inSpan = 0;
    for (const Fix& x : drive->expected)
        if (x.lat && x.t + offset >= cutStart - 1e-6 && x.t + offset <= 6.0 - 0.15)
            ++inSpan;
    EXPECT_GE(positions, inSpan);
    EXPECT_GT(positions, 0);
    EXPECT_EQ(count(readAll(gpxPath), "<trkpt "), positions);

    if (!onPath("pdftotext"))
        KESTREL_GTEST_SKIP_OR_FAIL("pdftotext (Debian package poppler-utils) is not installed.");
    const std::string report = withSuffix(out, "-report.pdf");
    ASSERT_FALSE(report.empty());
    const std::string text = pdfText(report, drive->dir);
    EXPECT_TRUE(TestSupport::Matches(text, R"(Place\s+40\.[0-9]{6}° N +3\.[0-9]{6}° W)")) << text;
    EXPECT_NE(text.find("GPS track (added)"), std::string::npos) << text;
    EXPECT_NE(text.find(sha256sum(drive->track, drive->dir)), std::string::npos) << text;
    // The track is read where it lies, never copied or changed.
    EXPECT_FALSE(fs::exists(out / "drive.gpx"));
    fs::remove_all(drive->dir);
}

INSTANTIATE_TEST_SUITE_P(Offsets, AddedTrackClip, testing::Values(0.0, 2.0, -1.5),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param == 0 ? std::string("AsLogged")
                                    : info.param > 0 ? std::string("NudgedLater")
                                                     : std::string("NudgedEarlier");
                         });

struct Refusal {
    const char* name;
    const char* trackText;  // the track file's bytes; null: no such file
    std::vector<std::string> extra;
    int status;
    const char* says;
};

void PrintTo(const Refusal& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", track text " << testing::PrintToString(c.trackText)
         << ", extra " << testing::PrintToString(c.extra)
         << ", status " << testing::PrintToString(c.status)
         << ", says " << testing::PrintToString(c.says);
}

class AddedTrackRefused : public testing::TestWithParam<Refusal> {};

TEST_P(AddedTrackRefused, LeavesNothingBehind)
{
    const Refusal& r = GetParam();
    std::string why;
    const auto drive = makeDrive("addedtrackrefused", &why);
    if (!drive)
        KESTREL_GTEST_SKIP_OR_FAIL(why);
    const fs::path track = drive->dir / "phone" / "given.gpx";
    if (r.trackText)
        writeAll(track, r.trackText);
    const fs::path out = drive->dir / "out";
    std::vector<std::string> args = {KESTRELEXPORT_PATH, drive->video.string(), "--from", "2", "--to", "6",
                                     "--out", out.string()};
    args.insert(args.end(), r.extra.begin(), r.extra.end());
    for (std::string& a : args)
        if (a == "TRACK")
            a = track.string();
    const ToolRun run = spawn(args, drive->dir);
    EXPECT_EQ(run.status, r.status) << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
    EXPECT_TRUE(!fs::exists(out) || entries(out).empty());
    if (r.trackText) {
        EXPECT_EQ(readAll(track), r.trackText);
    }
    fs::remove_all(drive->dir);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, AddedTrackRefused,
    testing::Values(Refusal{"Missing", nullptr, {"--track", "TRACK"}, 2, "cannot be read"},
                    Refusal{"NoTimes", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>",
                            {"--track", "TRACK"}, 2, "holds no positions with times"},
                    Refusal{"NotATrack", "\x89PNG\r\n\x1a\n", {"--track", "TRACK"}, 2, "holds no positions"},
                    Refusal{"OffsetWithoutTrack", nullptr, {"--track-offset", "2"}, 1, "goes with --track"},
                    Refusal{"OffsetNotANumber", nullptr, {"--track", "TRACK", "--track-offset", "soon"}, 1,
                            "needs a number of seconds"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
