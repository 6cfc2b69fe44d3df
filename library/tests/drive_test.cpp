// Drives without files: which recordings join the one before them (the
// clocks, the gaps, the day, the kinds), what a name says about the start and
// the kind, the drive's clock across its recordings, a drive's summary from
// its recordings' digests, and the container headers that give the start and
// the duration.
#include "containerclock.h"
#include "drive.h"
#include "drivegrouping.h"
#include "drivesummary.h"
#include "recordingkind.h"
#include "recordingtiming.h"

#include "casename.h"

#include <QBuffer>
#include <QDateTime>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

// Used by gtest to name a kind in a failed case's printout; any kind other than Driving or Event
// prints as parking.
inline void PrintTo(RecordingKind kind, std::ostream* out)
{
    *out << (kind == RecordingKind::Driving ? "driving" : kind == RecordingKind::Event ? "event" : "parking");
}

// A recording's clocks in a case's printout: each one it has.
inline void PrintTo(const RecordingTiming& t, std::ostream* out)
{
    *out << "{";
    // Only the clocks a recording has are printed, so an unset optional leaves no label and a
    // recording with no clock prints as just the braces.
    if (t.nameStartSeconds)
        *out << " name " << *t.nameStartSeconds;
    if (t.containerStartSeconds)
        *out << " container " << *t.containerStartSeconds;
    // The UTC mark is printed only beside a telemetry start, since the flag is read only for that
    // clock.
    if (t.telemetryStartSeconds)
        *out << " telemetry " << *t.telemetryStartSeconds << (t.telemetryClockIsUtc ? " UTC" : "");
    if (t.durationSeconds)
        *out << " for " << *t.durationSeconds << " s";
    *out << " }";
}

namespace {

// Reads an ISO date-time as UTC by adding Z, so the seconds do not depend on the zone the test
// runs in; for example at("2024-05-01T12:00:00") is that instant's seconds since the epoch.
qint64 at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso) + u'Z', Qt::ISODate).toSecsSinceEpoch();
}

// Builds a recording known only by its name's start. A duration of zero or less leaves
// durationSeconds unset, which the cases use for a file of unknown length.
RecordingTiming named(const char* iso, double duration, RecordingKind kind = RecordingKind::Driving)
{
    RecordingTiming t;
    t.nameStartSeconds = at(iso);
    if (duration > 0)
        t.durationSeconds = duration;
    t.kind = kind;
    return t;
}

// A file that plays nothing, with the length its header gives (0: none).
RecordingTiming damaged(const char* iso, double duration = 0)
{
    // Keeps the name's start, so the grouping can still place the file among its neighbours; only
    // the damaged flag sets it apart.
    RecordingTiming t = named(iso, duration);
    t.damaged = true;
    return t;
}

// Gives only a container start and a length, with no name clock, so it shares no clock with a
// recording made by named().
RecordingTiming created(const char* iso, double duration)
{
    RecordingTiming t;
    t.containerStartSeconds = at(iso);
    t.durationSeconds = duration;
    return t;
}

// Gives only a telemetry start. utc true is a GPS clock; false is the camera's own clock, which
// the cases never compare with a GPS one.
RecordingTiming clocked(double seconds, double duration, bool utc)
{
    RecordingTiming t;
    t.telemetryStartSeconds = seconds;
    t.telemetryClockIsUtc = utc;
    t.durationSeconds = duration;
    return t;
}

// ---- grouping ---------------------------------------------------------------

struct GroupingCase {
    // Labels the case and is also the source of its test name.
    const char* what;
    std::vector<RecordingTiming> timings;
    // Each drive is a run of consecutive rows, so these counts also fix where each drive begins.
    std::vector<int> driveSizes;  // the drives' counts of recordings, in order
};

// Lets gtest show the whole case, timings included, when a parameterised case fails.
void PrintTo(const GroupingCase& c, std::ostream* out)
{
    *out << "what " << testing::PrintToString(c.what)
         << ", timings " << testing::PrintToString(c.timings)
         << ", drive sizes " << testing::PrintToString(c.driveSizes);
}

// A double, so telemetry starts can be written as offsets from it such as k0 + 60.4.
const double k0 = double(at("2024-05-01T12:00:00"));

// Each case lists timings in row order and the drive sizes it expects. The pairs pin the limits:
// an overlap of 1.5 s joins and 2 s splits, and a gap of 5 s joins and 6 s splits. Files of 59.4 s
// leave a 0.6 s gap and join. In the far-apart case, the empty file lies between a first file
// ending at 12:01:00 and a third starting at 12:06:06, 5 min 6 s later, and the third stands
// alone.
const GroupingCase kGrouping[] = {
    {"one-minute files end to end", {named("2024-05-01T12:00:00", 60), named("2024-05-01T12:01:00", 60),
                                     named("2024-05-01T12:02:00", 60)}, {3}},
    {"files a little short of a minute", {named("2024-05-01T12:00:00", 59.4), named("2024-05-01T12:01:00", 59.4)}, {2}},
    {"the next file named a second early", {named("2024-05-01T12:00:00", 60.9), named("2024-05-01T12:01:00", 60)},
     {2}},
    // The copy overlaps both neighbours; drives are runs of rows, so the one after it stands alone too.
    {"a copy starting inside the one before", {named("2024-05-01T12:00:00", 4), named("2024-05-01T12:00:02", 4),
                                              named("2024-05-01T12:00:04", 4)}, {1, 1, 1}},
    {"an overlap of a second and a half still joins", {named("2024-05-01T12:00:00", 61.5),
                                                       named("2024-05-01T12:01:00", 60)}, {2}},
    {"an overlap of two seconds starts a drive", {named("2024-05-01T12:00:00", 62), named("2024-05-01T12:01:00", 60)},
     {1, 1}},
    {"a gap of five seconds still joins", {named("2024-05-01T12:00:00", 60), named("2024-05-01T12:01:05", 60)}, {2}},
    {"a gap of six seconds starts a drive", {named("2024-05-01T12:00:00", 60), named("2024-05-01T12:01:06", 60)},
     {1, 1}},
    {"an hour's pause starts a drive", {named("2024-05-01T12:00:00", 60), named("2024-05-01T12:01:00", 60),
                                        named("2024-05-01T13:05:00", 60), named("2024-05-01T13:06:00", 60)}, {2, 2}},
    {"a later file listed first", {named("2024-05-01T12:01:00", 60), named("2024-05-01T12:00:00", 60)}, {1, 1}},
    {"midnight starts a drive", {named("2024-05-01T23:58:00", 60), named("2024-05-01T23:59:00", 60),
                                 named("2024-05-02T00:00:00", 60)}, {2, 1}},
    {"an event recording between two drives", {named("2024-05-01T12:00:00", 60),
                                               named("2024-05-01T12:01:00", 60, RecordingKind::Event),
                                               named("2024-05-01T12:02:00", 60)}, {1, 1, 1}},
    {"parking recordings are each their own", {named("2024-05-01T02:00:00", 30, RecordingKind::Parking),
                                               named("2024-05-01T02:00:30", 30, RecordingKind::Parking)}, {1, 1}},
    {"an unknown duration ends the drive", {named("2024-05-01T12:00:00", 60), named("2024-05-01T12:01:00", 0),
                                            named("2024-05-01T12:02:00", 60)}, {2, 1}},
    {"an empty file between two keeps the drive whole", {named("2024-05-01T12:00:00", 60), damaged("2024-05-01T12:01:00"),
                                                         named("2024-05-01T12:02:00", 60)}, {3}},
    {"a file with only its header between two keeps the drive whole",
     {named("2024-05-01T12:00:00", 60), damaged("2024-05-01T12:01:00", 60), named("2024-05-01T12:02:00", 60)}, {3}},
    {"an empty file is passed over no further than the longest file a camera cuts",
     {named("2024-05-01T12:00:00", 60), damaged("2024-05-01T12:01:00"), named("2024-05-01T12:06:06", 60)}, {2, 1}},
    {"containers' creation times", {created("2024-05-01T12:00:00", 180), created("2024-05-01T12:03:00", 180)}, {2}},
    {"a name clock wins over a container clock hours off",
     {[] { auto t = named("2024-05-01T12:00:00", 60); t.containerStartSeconds = at("2024-05-01T10:00:00"); return t; }(),
      [] { auto t = named("2024-05-01T12:01:00", 60); t.containerStartSeconds = at("2024-05-01T10:07:00"); return t; }()},
     {2}},
    {"no clock both share", {named("2024-05-01T12:00:00", 60), created("2024-05-01T12:01:00", 60)}, {1, 1}},
    {"a GPS clock", {clocked(k0, 60, true), clocked(k0 + 60.4, 60, true), clocked(k0 + 120.8, 60, true)}, {3}},
    {"a GPS clock and a camera log's clock are not compared", {clocked(k0, 60, true), clocked(k0 + 60, 60, false)},
     {1, 1}},
    {"recordings without any clock", {RecordingTiming{{}, {}, {}, false, 60.0, RecordingKind::Driving},
                                      RecordingTiming{{}, {}, {}, false, 60.0, RecordingKind::Driving}}, {1, 1}},
};

// A fixture with nothing of its own; it exists so the cases above can be run as a parameterised
// suite.
class DriveGrouping : public testing::TestWithParam<GroupingCase> {};

// Checks the spans as well as their sizes: they must tile the rows from row 0, in order, with no
// gap and no overlap.
TEST_P(DriveGrouping, JoinsRecordingsThatFollowOnWithinSeconds)
{
    const GroupingCase& c = GetParam();
    std::vector<int> sizes;
    // The row the next span must start at, which is the sum of the counts seen so far.
    int next = 0;
    for (const DriveSpan& span : GroupDrives(c.timings)) {
        EXPECT_EQ(span.firstRow, next) << "the drives cover the rows in order";
        next += span.count;
        sizes.push_back(span.count);
    }
    // After the loop every row must belong to exactly one drive, including a trailing row that
    // stands alone.
    EXPECT_EQ(next, int(c.timings.size()));
    EXPECT_EQ(sizes, c.driveSizes);
}

// Each case's test name comes from its what through CaseName, so the names stay readable in
// gtest's listing.
INSTANTIATE_TEST_SUITE_P(Timings, DriveGrouping, testing::ValuesIn(kGrouping),
                         [](const testing::TestParamInfo<GroupingCase>& info) {
                             return TestSupport::CaseName(info.param.what);
                         });

// An empty list of timings must give no span at all, not one empty drive.
TEST(DriveGroupingOfNothing, GivesNoDrive)
{
    EXPECT_TRUE(GroupDrives({}).empty());
}

// A GPS clock counts UTC, but the driver's day ends at midnight where the
// computer is; a camera's own clock (its log, its names) already reads in
// the driver's zone. Run in a zone two hours east of UTC, where the two
// midnights lie two hours apart.
TEST(DriveGroupingInAZone, AGpsClocksDayEndsAtTheLocalMidnightACamerasClockAtItsOwn)
{
    // Sets TZ for the length of this test only. The destructor restores it, so the tests that
    // follow keep their own zone.
    class ZoneTwoHoursEast {
    public:
        // Records whether TZ was set as well as its value, so that an unset TZ is unset again
        // instead of being left set to an empty string.
        ZoneTwoHoursEast() : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
        {
            qputenv("TZ", "KVT-2");  // POSIX: a zone named KVT, UTC+2, no summer time
            // tzset makes the C library reread TZ; without it, local time would still follow the
            // zone the process started in.
            tzset();
        }
        ~ZoneTwoHoursEast()
        {
            // Puts back the old value, or removes TZ if there was none, then rereads it so local
            // time returns to the earlier zone.
            if (m_had)
                qputenv("TZ", m_before);
            else
                qunsetenv("TZ");
            tzset();
        }

    private:
        bool m_had;
        QByteArray m_before;
    } zone;
    // Guards the cases below: 22:00 UTC must read as midnight locally, or the zone was not applied
    // and every result would mislead.
    ASSERT_EQ(QDateTime::fromSecsSinceEpoch(at("2024-05-01T22:00:00"), Qt::UTC).toLocalTime().time().hour(), 0)
        << "the zone was not taken";

    // Each pair is grouped on its own. For GPS (UTC) starts, 21:59 and 22:00 UTC fall on either
    // side of local midnight and split, while 23:59 and 00:00 UTC are 01:59 and 02:00 locally and
    // join. For the camera's clock and for names, the digits are taken as they read, so only their
    // own 00:00 splits.
    const struct {
        const char* what;
        RecordingTiming first, second;
        std::vector<int> driveSizes;
    } cases[] = {
        {"GPS, local midnight at 22:00 UTC: two drives",
         clocked(at("2024-05-01T21:59:00"), 60, true), clocked(at("2024-05-01T22:00:00"), 60, true), {1, 1}},
        {"GPS, UTC midnight at 02:00 local: one drive",
         clocked(at("2024-05-01T23:59:00"), 60, true), clocked(at("2024-05-02T00:00:00"), 60, true), {2}},
        {"the camera's log clock, its own midnight: two drives",
         clocked(at("2024-05-01T23:59:00"), 60, false), clocked(at("2024-05-02T00:00:00"), 60, false), {1, 1}},
        {"the camera's log clock, 22:00 on it: one drive",
         clocked(at("2024-05-01T21:59:00"), 60, false), clocked(at("2024-05-01T22:00:00"), 60, false), {2}},
        {"the names, their own midnight: two drives",
         named("2024-05-01T23:59:00", 60), named("2024-05-02T00:00:00", 60), {1, 1}},
    };
    // Each case groups a fresh two-recording list, so no case depends on another.
    for (const auto& c : cases) {
        std::vector<int> sizes;
        for (const DriveSpan& span : GroupDrives({c.first, c.second}))
            sizes.push_back(span.count);
        EXPECT_EQ(sizes, c.driveSizes) << c.what;
    }
}

// ---- names ------------------------------------------------------------------

struct KindCase {
    const char* path;
    // The kind expected from the path alone; no file is read.
    RecordingKind kind;
};

// Prints the path and expected kind, using the RecordingKind printer above.
void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << "path " << testing::PrintToString(c.path)
         << ", kind " << testing::PrintToString(c.kind);
}

// Kinds come from a folder (RO, Parking, Event, Protected, SavedClips, SentryClips, evt_rec,
// parking_rec, motion_rec, 100EVENT, 101SAVED) or from a mark in the name (E, MR, PF, IF, PA, LA,
// EV, EMER, EVT, MOT). Where they differ, the folder wins, as with NO files under Event or
// Parking. A name with no mark is driving, and a folder far above the card, such as
// events-of-2024, does not count.
const KindCase kKinds[] = {
    {"/card/DCIM/Movie/2024_0501_120000_0001F.MP4", RecordingKind::Driving},
    {"/card/DCIM/Movie/RO/2024_0501_120000_0001F.MP4", RecordingKind::Event},
    {"/card/DCIM/Movie/Parking/2024_0501_020000_0001PF.MP4", RecordingKind::Parking},
    {"/card/DCIM/Movie/2024_0501_120000_0002EF.MP4", RecordingKind::Event},
    {"/card/Record/20240501_120000_NF.mp4", RecordingKind::Driving},
    {"/card/Record/20240501_120000_EF.mp4", RecordingKind::Event},
    {"/card/Record/20240501_120000_MR.mp4", RecordingKind::Event},
    {"/card/Record/20240501_020000_PF.mp4", RecordingKind::Parking},
    {"/card/Record/20240501_020000_IF.mp4", RecordingKind::Parking},
    {"/card/Normal/Front/NO20240501-120000-000001F.mp4", RecordingKind::Driving},
    {"/card/Parking/Front/PA20240501-020000-000002F.mp4", RecordingKind::Parking},
    {"/card/Normal/Front/LA20240501-020000-000003F.mp4", RecordingKind::Parking},
    {"/card/Event/Front/EV20240501-120000-000004F.mp4", RecordingKind::Event},
    {"/card/Normal/F/FILE240501-120000F.MP4", RecordingKind::Driving},
    {"/card/Normal/F/EMER240501-120000F.MP4", RecordingKind::Event},
    {"/card/cont_rec/REC_2024_05_01_12_00_00_F.MP4", RecordingKind::Driving},
    {"/card/evt_rec/EVT_2024_05_01_12_00_00_F.MP4", RecordingKind::Event},
    {"/card/parking_rec/REC_2024_05_01_02_00_00_F.MP4", RecordingKind::Parking},
    {"/card/motion_rec/REC_2024_05_01_02_00_00_F.MP4", RecordingKind::Parking},
    {"/card/Recordings/Normal/20240501-120000_NOR_D.mp4", RecordingKind::Driving},
    {"/card/Recordings/Event/20240501-120000_EVT_D.mp4", RecordingKind::Event},
    {"/card/Recordings/Normal/20240501-020000_MOT_P.mp4", RecordingKind::Parking},
    {"/card/100EVENT/GRMN0001.MP4", RecordingKind::Event},
    {"/card/DCIM/101SAVED/GRMN0002.MP4", RecordingKind::Event},
    {"/card/DCIM/104UNSVD/GRMN0003.MP4", RecordingKind::Driving},
    {"/card/Event/Front/NO20240501-120000-000005F.mp4", RecordingKind::Event},
    {"/card/Parking/Back/NO20240501-020000-000006B.mp4", RecordingKind::Parking},
    {"/card/Normal/Back/NO20240501-120000-000001B.mp4", RecordingKind::Driving},
    {"/card/Protected/261201_101500_012_FH.MP4", RecordingKind::Event},
    {"/card/261201_101500_012_RH.MP4", RecordingKind::Driving},
    {"/usb/TeslaCam/RecentClips/2024-05-01_12-00-00-front.mp4", RecordingKind::Driving},
    {"/usb/TeslaCam/SavedClips/2024-05-01_12-10-00/2024-05-01_12-00-00-front.mp4", RecordingKind::Event},
    {"/usb/TeslaCam/SentryClips/2024-05-01_02-10-00/2024-05-01_02-00-00-back.mp4", RecordingKind::Parking},
    {"/card/REC0001.asf", RecordingKind::Driving},
    {"/home/me/events-of-2024/trip/REC0001.asf", RecordingKind::Driving},
};

class RecordingKinds : public testing::TestWithParam<KindCase> {};

// The test passes the path as given; the kind must follow from it with no look at the disk.
TEST_P(RecordingKinds, ComeFromTheFolderAndTheNamesMarks)
{
    EXPECT_EQ(RecordingKindOf(QString::fromUtf8(GetParam().path)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Cards, RecordingKinds, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             const std::string path = info.param.path;
                             // Drops the path's first folder to build the name: find('/', 1) finds
                             // the slash after card, usb or home. For example "/card/REC0001.asf"
                             // becomes "REC0001.asf", which keeps the names of the two REC0001
                             // cases apart.
                             return TestSupport::CaseName(path.substr(path.find('/', 1) + 1));
                         });

// The expected starts are read with at(), so a name's date and time digits must come back as if
// they were UTC, with no zone applied.
TEST(NameStart, ReadsTheFamiliesAndADateAndTimeAnywhere)
{
    const struct {
        const char* name;
        const char* start;  // "" for none
    } cases[] = {
        {"2024_0501_120000_0001F.MP4", "2024-05-01T12:00:00"},
        {"20240501_120000_NF.mp4", "2024-05-01T12:00:00"},
        {"20240501-120000_NOR_D.mp4", "2024-05-01T12:00:00"},
        {"dashcam 2024-05-01 12-00-07.mkv", "2024-05-01T12:00:07"},
        {"REC0001.asf", ""},
        {"CLIP0001_R.MP4", ""},
        {"20241301_120000.mp4", ""},   // no thirteenth month
        {"120240501120000.mp4", ""},   // the digits run on before the year
    };
    for (const auto& c : cases) {
        const std::optional<qint64> start = NameStartSeconds(QString::fromLatin1(c.name));
        // A non-empty expectation means the name must give a start. ASSERT stops this case before
        // the optional is read when there is none.
        if (*c.start) {
            ASSERT_TRUE(start.has_value()) << c.name;
            EXPECT_EQ(*start, at(c.start)) << c.name;
        } else {
            EXPECT_FALSE(start.has_value()) << c.name;
        }
    }
}

// ---- the drive's clock ------------------------------------------------------

Drive threeRecordings()
{
    // Three recordings with a front and a rear channel each. The second is named a second after
    // the first would end, and the third before the second ends, so the clock's laying end to end
    // can be seen.
    std::vector<DriveRecording> recordings;
    const double durations[] = {60.0, 59.5, 30.0};
    const char* starts[] = {"2024-05-01T12:00:00", "2024-05-01T12:01:01", "2024-05-01T12:02:00"};
    for (int i = 0; i < 3; ++i) {
        DriveRecording r;
        r.capture.channels = {{QStringLiteral("/card/F%1.MP4").arg(i), ChannelRole::Front},
                              {QStringLiteral("/card/R%1.MP4").arg(i), ChannelRole::Rear}};
        r.timing = named(starts[i], durations[i]);
        // Rows start at 10, so a recording's row is kept apart from its index in the drive.
        r.row = 10 + i;
        recordings.push_back(r);
    }
    return Drive(std::move(recordings));
}

TEST(DriveClock, LaysTheRecordingsEndToEnd)
{
    const Drive drive = threeRecordings();
    ASSERT_EQ(drive.count(), 3);
    EXPECT_EQ(drive.clock(), DriveClockSource::Name);
    EXPECT_DOUBLE_EQ(drive.recording(1).driveStartSeconds, 60.0);
    EXPECT_DOUBLE_EQ(drive.recording(2).driveStartSeconds, 119.5);
    EXPECT_DOUBLE_EQ(drive.durationSeconds(), 149.5);
    // The second file began a second after the first ended, the third half a second before the second ended.
    EXPECT_DOUBLE_EQ(drive.recording(1).gapBeforeSeconds, 1.0);
    EXPECT_DOUBLE_EQ(drive.recording(2).gapBeforeSeconds, -0.5);

    // Moments before 0 land at the start of the first recording, and past the end at 30 s into the
    // last. A boundary such as 60 belongs to the recording that begins there, and 100 lands 40 s
    // into the second.
    const struct {
        double driveSeconds;
        int recording;
        double seconds;
    } moments[] = {
        {-3, 0, 0}, {0, 0, 0}, {59.9, 0, 59.9}, {60, 1, 0}, {100, 1, 40}, {119.5, 2, 0}, {149.5, 2, 30}, {500, 2, 30},
    };
    for (const auto& m : moments) {
        const DrivePosition p = drive.at(m.driveSeconds);
        EXPECT_EQ(p.recording, m.recording) << m.driveSeconds;
        EXPECT_NEAR(p.seconds, m.seconds, 1e-9) << m.driveSeconds;
        // driveSeconds undoes at, giving back the moment clamped to the drive's 0 to 149.5 s.
        EXPECT_NEAR(drive.driveSeconds(p.recording, p.seconds), std::clamp(m.driveSeconds, 0.0, 149.5), 1e-9);
    }
    // indexOf matches a rear channel as well as a front one. The path is normalised first, so
    // /card/../card/F2.MP4 finds the third recording, and an unknown file gives −1.
    EXPECT_EQ(drive.indexOf(QStringLiteral("/card/R1.MP4")), 1);
    EXPECT_EQ(drive.indexOf(QStringLiteral("/card/../card/F2.MP4")), 2);
    EXPECT_EQ(drive.indexOf(QStringLiteral("/card/F9.MP4")), -1);
    // The camera's clock, shown as the camera kept it.
    EXPECT_EQ(drive.startDateTime(), QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)));
    // The wall clock follows each recording's own start. Drive second 100 is 40 s into the second
    // recording, named 12:01:01, so it reads 12:01:41, not 12:00:00 + 100 s.
    EXPECT_EQ(drive.dateTimeAt(100), QDateTime(QDate(2024, 5, 1), QTime(12, 1, 41)));
}

// A default-built drive has no recording. at gives index −1, the length is 0, and the start
// date-time is invalid.
TEST(DriveClock, OfAnEmptyDriveIsNowhere)
{
    const Drive drive;
    EXPECT_TRUE(drive.empty());
    EXPECT_EQ(drive.at(5).recording, -1);
    EXPECT_DOUBLE_EQ(drive.durationSeconds(), 0);
    EXPECT_FALSE(drive.startDateTime().isValid());
}

// ---- the summary ------------------------------------------------------------

RecordingDigest digest(int events, double metres, double top, GeoFix first, GeoFix last)
{
    // The digest fields the summary reads: events, distance, top speed, and the first and last fix
    // that mark where the road between files starts and ends.
    RecordingDigest d;
    d.eventCount = events;
    d.distanceMetres = metres;
    d.topSpeedKmh = top;
    d.firstFix = first;
    d.lastFix = last;
    return d;
}

// Events add up to 1 + 0 + 2 = 3, and the top speed is the highest of 72.5, 88 and 40. The
// distance is 500 + 400 + 100 m, plus the hop from the first file's last fix to the second's
// first. The second's last fix and the third's first are the same point, so that hop adds nothing.
TEST(DriveSummaryOfDigests, AddsTheRecordingsAndTheRoadBetweenThem)
{
    const Drive drive = threeRecordings();
    // A hop of about 11 m between the first and second file, none after the second.
    const GeoFix a{52.5, 13.4}, b{52.5001, 13.4}, c{52.5002, 13.4};
    std::vector<std::optional<RecordingDigest>> digests = {digest(1, 500, 72.5, a, a), digest(0, 400, 88.0, b, c),
                                                           digest(2, 100, 40.0, c, c)};
    DriveSummary s = SummarizeDrive(drive, digests);
    EXPECT_TRUE(s.complete());
    EXPECT_EQ(s.recordings, 3);
    EXPECT_EQ(s.eventCount, 3);
    ASSERT_TRUE(s.topSpeedKmh.has_value());
    EXPECT_DOUBLE_EQ(*s.topSpeedKmh, 88.0);
    ASSERT_TRUE(s.distanceMetres.has_value());
    EXPECT_NEAR(*s.distanceMetres, 1000 + DistanceMetres(a, b), 1e-6);
    EXPECT_NEAR(DistanceMetres(a, b), 11.12, 0.01);
    EXPECT_DOUBLE_EQ(s.durationSeconds, 149.5);
    EXPECT_EQ(s.clock, DriveClockSource::Name);
    EXPECT_EQ(s.startSeconds, double(at("2024-05-01T12:00:00")));

    // One still being read: the rest count, and no road is drawn across it.
    digests[1].reset();
    // With the middle digest missing, only two are digested and the summary is not complete. The
    // other files still count: 1 + 2 events and 500 + 100 = 600 m, with no hop across the gap.
    s = SummarizeDrive(drive, digests);
    EXPECT_FALSE(s.complete());
    EXPECT_EQ(s.digested, 2);
    EXPECT_EQ(s.eventCount, 3);
    EXPECT_NEAR(*s.distanceMetres, 600, 1e-6);

    // A GPS glitch between files (a kilometre in a second) is no road.
    digests[1] = digest(0, 400, 88.0, {52.51, 13.4}, c);
    // The glitched first fix is 0.01° of latitude, about 1.1 km, from the first file's last fix,
    // across the one second between the files. That hop is dropped, leaving 500 + 400 + 100 = 1000
    // m.
    s = SummarizeDrive(drive, digests);
    EXPECT_NEAR(*s.distanceMetres, 1000, 1e-6);
}

// A damaged file in the middle holds its place (its row stays in the drive) but plays nothing:
// the summary counts the recordings that play and the length they hold, and the damaged one apart.
TEST(DriveSummaryOfDigests, CountsADamagedMiddleFileApart)
{
    const GeoFix a{52.5, 13.4}, b{52.5001, 13.4};
    // Run with a damaged file that gives no length and one whose header gives 60 s. Both must come
    // out the same, so the header's length is never used for a damaged file.
    for (const double headerSeconds : {0.0, 60.0}) {
        SCOPED_TRACE(headerSeconds);
        std::vector<DriveRecording> recordings(3);
        recordings[0].timing = named("2024-05-01T12:00:00", 60);
        recordings[1].timing = damaged("2024-05-01T12:01:00", headerSeconds);
        recordings[2].timing = named("2024-05-01T12:02:00", 30);
        const Drive drive(recordings);
        // The length is 60 + 30 = 90 s, since the damaged file takes no time whatever its header
        // says.
        EXPECT_DOUBLE_EQ(drive.durationSeconds(), 90.0);
        EXPECT_DOUBLE_EQ(drive.recording(1).durationSeconds, 0.0);
        // No moment of the drive lands in it.
        EXPECT_EQ(drive.at(60).recording, 2);
        EXPECT_EQ(drive.at(59.9).recording, 0);

        // A log beside the damaged file still gives its events and road: they are not the drive's.
        const DriveSummary s = SummarizeDrive(drive, {digest(1, 500, 70, a, a), digest(4, 900, 140, b, b),
                                                      digest(0, 300, 50, b, b)});
        EXPECT_EQ(s.recordings, 2);
        EXPECT_EQ(s.damaged, 1);
        EXPECT_TRUE(s.complete());
        EXPECT_DOUBLE_EQ(s.durationSeconds, 90.0);
        EXPECT_EQ(s.eventCount, 1);
        EXPECT_DOUBLE_EQ(*s.topSpeedKmh, 70.0);
        EXPECT_NEAR(*s.distanceMetres, 800, 1e-6);
        // Its digest is not waited for.
        EXPECT_TRUE(SummarizeDrive(drive, {digest(1, 500, 70, a, a), std::nullopt, digest(0, 300, 50, b, b)}).complete());
    }
}

// Empty digests stand for recordings without telemetry. The summary is complete, but eventCount is
// −1 and distance and top speed are unset, telling "no telemetry" apart from zero.
TEST(DriveSummaryOfDigests, WithoutTelemetrySaysSo)
{
    const Drive drive = threeRecordings();
    const DriveSummary s = SummarizeDrive(drive, {RecordingDigest{}, RecordingDigest{}, RecordingDigest{}});
    EXPECT_TRUE(s.complete());
    EXPECT_EQ(s.eventCount, -1);
    EXPECT_FALSE(s.distanceMetres.has_value());
    EXPECT_FALSE(s.topSpeedKmh.has_value());
}

// ---- container headers ------------------------------------------------------

ContainerTimes readBytes(QByteArray bytes)
{
    // The buffer reads from the by-value copy, which lives until ReadContainerTimes returns.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return ReadContainerTimes(device);
}

// The value's bytes, lowest first, sizeof(T) of them, as the ASF fields below are laid out.
template <typename T>
QByteArray le(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// An ASF header holding one File Properties object.
QByteArray asfHeader(quint64 playHundredNs, quint64 prerollMs, quint32 flags, quint64 filetime)
{
    // The object's size, 24 + 80 = 104, counts its 16-byte id and 8-byte size plus an 80-byte
    // body. That body is 16 filler bytes, six 8-byte fields (the play length twice, then the
    // preroll) and four 4-byte fields starting with the flags.
    QByteArray properties = QByteArray::fromHex("A1DCAB8C47A9CF118EE400C00C205365") + le<quint64>(24 + 80);
    properties += QByteArray(16, '\x11') + le<quint64>(100000) + le<quint64>(filetime) + le<quint64>(10)
                  + le<quint64>(playHundredNs) + le<quint64>(playHundredNs) + le<quint64>(prerollMs) + le<quint32>(flags)
                  + le<quint32>(3200) + le<quint32>(3200) + le<quint32>(0);
    // The header's size is its own 30 bytes (id 16, size 8, object count 4, two more bytes) plus
    // the one properties object it holds.
    QByteArray header = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
    header += le<quint64>(30 + properties.size()) + le<quint32>(1) + QByteArray("\x01\x02", 2) + properties;
    return header;
}

TEST(ContainerTimesOfBytes, ReadsTheAsfFilePropertiesObject)
{
    // 1601 to 2024-05-01T12:00:00Z in 100 ns.
    const quint64 filetime = (quint64(at("2024-05-01T12:00:00")) + 11644473600ull) * 10000000ull;
    // 610,000,000 units of 100 ns make 61 s; less a 1000 ms preroll, that gives 60 s.
    ContainerTimes t = readBytes(asfHeader(610000000ull, 1000, 2, filetime));
    ASSERT_TRUE(t.durationSeconds.has_value());
    EXPECT_DOUBLE_EQ(*t.durationSeconds, 60.0);  // 61 s played less the preroll
    EXPECT_EQ(t.creationSeconds, at("2024-05-01T12:00:00"));
    // A broadcast file's durations mean nothing; a file cut inside the object gives nothing.
    EXPECT_FALSE(readBytes(asfHeader(610000000ull, 1000, 1, 0)).durationSeconds.has_value());
    // left(80) keeps the 30-byte header and only 50 of the object's 104 bytes, so the read stops
    // inside it.
    EXPECT_FALSE(readBytes(asfHeader(610000000ull, 1000, 2, 0).left(80)).durationSeconds.has_value());
    // The MP4 reader still sees no creation time in it.
    QByteArray bytes = asfHeader(610000000ull, 1000, 2, filetime);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // A fresh buffer from the start, so the MP4 creation reader sees the ASF bytes from their
    // first byte.
    EXPECT_FALSE(ContainerCreationSeconds(device).has_value());
}

// Writes the id's bytes without leading zero bytes: 0x4282 gives two bytes and 0xEC one, and once
// a byte is written every later byte is kept even if zero. The size always uses the 8-byte form,
// big-endian.
QByteArray ebml(quint32 id, const QByteArray& body)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if ((id >> shift) || !out.isEmpty())
            out += char((id >> shift) & 0xff);
    }
    out += char(0x01);  // an 8-byte size: its marker, then seven bytes
    QByteArray size(7, '\0');
    for (int i = 0; i < 7; ++i)
        size[6 - i] = char((quint64(body.size()) >> (8 * i)) & 0xff);
    return out + size + body;
}

// Copies the double's bits through memcpy instead of a cast, then writes them highest byte first.
QByteArray beDouble(double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, 8);
    QByteArray bytes(8, '\0');
    qToBigEndian<quint64>(bits, bytes.data());
    return bytes;
}

TEST(ContainerTimesOfBytes, ReadsTheMatroskaInfo)
{
    const QByteArray header = ebml(0x1A45DFA3, ebml(0x4282, "matroska"));
    // A timestamp scale of 1,000,000 ns makes a Duration of 61250 read as 61.25 s.
    const QByteArray info = ebml(0x1549A966, ebml(0x2AD7B1, QByteArray::fromHex("0F4240")) + ebml(0x4489, beDouble(61250.0)));
    // A 5-byte element before Info must be stepped over, so the reader has to skip elements it
    // does not know inside the segment.
    const ContainerTimes t = readBytes(header + ebml(0x18538067, ebml(0xEC, QByteArray(5, '\0')) + info));
    ASSERT_TRUE(t.durationSeconds.has_value());
    EXPECT_DOUBLE_EQ(*t.durationSeconds, 61.25);
    EXPECT_FALSE(t.creationSeconds.has_value());
    // No Info before the end, or an Info whose Duration is not a number: nothing.
    EXPECT_FALSE(readBytes(header + ebml(0x18538067, ebml(0xEC, QByteArray(5, '\0')))).durationSeconds.has_value());
    // A Duration whose bits are a NaN gives no length; only a number passes.
    const QByteArray nan = ebml(0x1549A966, ebml(0x4489, QByteArray::fromHex("7FF8000000000000")));
    EXPECT_FALSE(readBytes(header + ebml(0x18538067, nan)).durationSeconds.has_value());
}

// An MP4 box: a big-endian 32-bit size that counts its own 8-byte header, then the 4-character
// type.
QByteArray box(const char* type, const QByteArray& body)
{
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(quint32(8 + body.size()), size.data());
    return size + QByteArray(type, 4) + body;
}

// A movie header (version 0) of 60 s at 1000 units a second.
QByteArray movieBox()
{
    // In a version-0 header, the timescale sits at byte 12 and the duration at byte 16, so 60000
    // at 1000 a second gives 60 s.
    QByteArray mvhd(100, '\0');
    qToBigEndian<quint32>(1000, mvhd.data() + 12);
    qToBigEndian<quint32>(60000, mvhd.data() + 16);
    return box("moov", box("mvhd", mvhd));
}

// Which files play nothing: empty, the header missing or cut off, or the header alone.
TEST(ContainerTimesOfBytes, TellsAFileThatHoldsNothingToPlay)
{
    const QByteArray ftyp = box("ftyp", "isom\0\0\0\0");
    const QByteArray media = box("mdat", QByteArray(400, '\x01'));
    const QByteArray asf = asfHeader(610000000ull, 1000, 2, 0);
    // A data object whose 50-byte header is followed by one packet of 3200 bytes, the packet size
    // the properties object gives.
    const QByteArray asfData = QByteArray::fromHex("3626B2758E66CF11A6D900AA0062CE6C") + le<quint64>(50 + 3200)
                               + QByteArray(16, '\0') + le<quint64>(1) + QByteArray(2, '\0');
    const QByteArray mkvHeader = ebml(0x1A45DFA3, ebml(0x4282, "matroska"));
    const QByteArray info = ebml(0x1549A966, ebml(0x4489, beDouble(61250.0)));
    const QByteArray cluster = ebml(0x1F43B675, ebml(0xE7, QByteArray(1, '\0')) + QByteArray(200, '\x02'));
    // An index together with some media plays, even when the media is cut short, while an index
    // alone does not. An MP4 cut 300 bytes into its 408-byte media box never reaches its index.
    const struct {
        const char* what;
        QByteArray bytes;
        bool damaged;
    } files[] = {
        {"an empty file", QByteArray(), true},
        {"an MP4 whole, its index first", ftyp + movieBox() + media, false},
        {"an MP4 whole, its index last", ftyp + media + movieBox(), false},
        {"an MP4 cut before its index was written", (ftyp + media + movieBox()).left(ftyp.size() + 300), true},
        {"an MP4 of its index alone", ftyp + movieBox(), true},
        {"an MP4 cut inside its pictures, the index first", (ftyp + movieBox() + media).chopped(200), false},
        {"an ASF with packets", asf + asfData + QByteArray(3200, '\x03'), false},
        {"an ASF of its header alone", asf, true},
        {"an ASF cut inside its header", asf.left(asf.size() - 10), true},
        {"a Matroska file with a cluster", mkvHeader + ebml(0x18538067, info + cluster), false},
        {"a Matroska file of its header alone", mkvHeader + ebml(0x18538067, info), true},
        {"bytes of no container", QByteArray(300, '\0'), true},
    };
    for (const auto& f : files)
        EXPECT_EQ(readBytes(f.bytes).damaged, f.damaged) << f.what;
    // What can be read of a damaged file is still given.
    ASSERT_TRUE(readBytes(ftyp + movieBox()).durationSeconds.has_value());
    EXPECT_DOUBLE_EQ(*readBytes(ftyp + movieBox()).durationSeconds, 60.0);
}

TEST(ContainerTimesOfBytes, GivesNothingForBytesOfNoContainer)
{
    // Empty bytes, a long run of one byte, zeros, and a Matroska header id whose size is all ones
    // with nothing after it must each give neither a length nor a creation time.
    for (const QByteArray& bytes : {QByteArray(), QByteArray(5000, '\x47'), QByteArray(300, '\0'),
                                    QByteArray::fromHex("1A45DFA3FFFFFFFFFFFFFFFF")}) {
        const ContainerTimes t = readBytes(bytes);
        EXPECT_FALSE(t.durationSeconds.has_value());
        EXPECT_FALSE(t.creationSeconds.has_value());
    }
}

}  // namespace
