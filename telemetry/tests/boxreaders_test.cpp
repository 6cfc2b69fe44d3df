// The readers of the 70mai "GPS " box, Garmin's PNDM samples and DriveAssist
// records, the gps0/gsen boxes and camm tracks on records built here: what
// each layout says, and damage left out and counted instead of shown.

#include "bytesource.h"
#include "cammreader.h"
#include "garminreader.h"
#include "gps0reader.h"
#include "mp4file.h"
#include "seventymailog.h"
#include "seventymaireader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Big-endian helpers write the high byte first, and be32 is two be16 halves, so be32(24) gives the
// bytes 0, 0, 0, 24.
std::string be16(std::uint32_t v) { return {char(v >> 8), char(v)}; }
std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xffff); }
// Little-endian counterparts write the low byte first, for the records built below that store
// their integers that way.
std::string le16(std::uint32_t v) { return {char(v), char(v >> 8)}; }
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// Copies a value's bytes in the host's own order, unlike the helpers above, which fix the order
// whatever the host.
template <typename T>
std::string raw(T v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}
// A box is a four-byte big-endian size that counts its own eight-byte header, then the type, then
// the payload; a 311-byte payload gives a box whose size reads 319.
std::string box(const char* type, const std::string& payload) { return be32(std::uint32_t(payload.size() + 8)) + type + payload; }

// A movie box with a header giving the length, then top-level boxes.
std::string movie(double seconds, const std::string& children = {})
{
    // A 100-byte version-0 movie header, all zeros except the timescale 1000 at offset 12 and the
    // duration at offset 16 in those units, so movie(2) declares 2000 ticks, two seconds.
    std::string mvhd(100, '\0');
    std::memcpy(&mvhd[12], be32(1000).data(), 4);
    std::memcpy(&mvhd[16], be32(std::uint32_t(seconds * 1000)).data(), 4);
    // Children passed in go inside moov; boxes a test appends to the returned string sit at the
    // top level beside it.
    return box("ftyp", "isom") + box("moov", box("mvhd", mvhd) + children);
}

// One 36-byte record: two words of 1, the second, speed in thousandths of km/h, a hemisphere
// letter, the latitude, a hemisphere letter, the longitude, then ten zero bytes; coordinates are
// ddmm.mmm scaled by 1000.
std::string seventyMaiRecord(std::uint32_t second, std::uint32_t kmhThousandths, char ns, std::uint32_t lat, char ew,
                             std::uint32_t lon)
{
    return le32(1) + le32(1) + le32(second) + le32(kmhThousandths) + ns + le32(lat) + ew + le32(lon) + std::string(10, '\0');
}

TEST(SeventyMaiReader, ReadsDdmmRecordsAtTheirSecondAndStopsAtTheZeroRecord)
{
    // The 36 zero bytes after the third record form an all-zero record, which ends the parse, so
    // the fourth record is never read; the second record, with no position, gives no sample.
    const std::string payload = seventyMaiRecord(0, 42500, 'N', 4025008, 'W', 342228)
        + seventyMaiRecord(1, 0, '\0', 0, '\0', 0)  // no fix this second
        + seventyMaiRecord(3, 50000, 'S', 3351000, 'E', 15112500) + std::string(36, '\0')
        + seventyMaiRecord(4, 1000, 'N', 1, 'E', 1);
    TimedTrack track;
    // ParseBox returns how many samples it added, here 2 of the records it read.
    EXPECT_EQ(SeventyMaiReader::ParseBox(payload, track), 2);
    ASSERT_EQ(track.size(), 2u);
    const TimedSample& a = track.samples()[0];
    // 4025008 splits into 40 degrees and 25.008 minutes, which is 40.4168 degrees; the W letter
    // makes the longitude negative.
    EXPECT_NEAR(a.latitude, 40 + 25.008 / 60, 1e-9);
    EXPECT_NEAR(a.longitude, -(3 + 42.228 / 60), 1e-9);
    // 42500 thousandths of a km/h is 42.5 km/h.
    EXPECT_DOUBLE_EQ(a.speed, 42.5);
    // The record's second is a count, not a clock, so no UTC is claimed.
    EXPECT_FALSE(a.has(TimedSample::Utc));
    EXPECT_NEAR(track.samples()[1].latitude, -(33 + 51.0 / 60), 1e-9);
    // The time comes from the record's own second field, 3, not from the sample's place in the
    // track.
    EXPECT_DOUBLE_EQ(track.samples()[1].seconds, 3);
    // A writer counting from further away is counted from its first record.
    TimedTrack far;
    // Times are measured from the first record's value: 1714564802 minus 1714564800 gives 2.
    SeventyMaiReader::ParseBox(seventyMaiRecord(1714564800, 0, 'N', 1, 'E', 1) + seventyMaiRecord(1714564802, 0, 'N', 1, 'E', 1), far);
    ASSERT_EQ(far.size(), 2u);
    EXPECT_DOUBLE_EQ(far.samples()[1].seconds, 2);
}

TEST(SeventyMaiReader, MinutesThatAreNoneAndTimeGoingBackAreDamage)
{
    // Every record here is faulty, so the track stays empty while damaged ones are tallied rather
    // than turned into guessed positions.
    const std::string payload = seventyMaiRecord(1714564800, 0, 'N', 4075000, 'E', 300000)  // 75 minutes
        + seventyMaiRecord(1714564700, 0, 'N', 4025000, 'E', 300000)                         // before the first
        + seventyMaiRecord(1714564801, 0, 'N', 9500000, 'E', 300000)                         // 95°
        + seventyMaiRecord(1714564802, 0, 'N', 4025000, 'E', 300000).substr(0, 20);          // cut short
    TimedTrack track;
    SeventyMaiReader::ParseBox(payload, track);
    // Three of the four faulty records are counted as damaged samples.
    EXPECT_EQ(track.damagedSamples, 3);
    EXPECT_TRUE(track.empty());
}

TEST(SeventyMaiReader, ABoxClaimingMoreThanTheFileIsNotReadPastItsEnd)
{
    // The box's size names bytes the file does not have: the walk stops there.
    const std::string file = movie(2) + be32(1u << 30) + "GPS " + seventyMaiRecord(0, 0, 'N', 4025000, 'E', 1);
    const MemoryByteSource source(file);
    Mp4File mp4;
    ASSERT_TRUE(mp4.open(source));
    TimedTrack track;
    // With no box found, Read returns false.
    EXPECT_FALSE(SeventyMaiReader::Read(mp4, track));
}

// A 20-byte PNDM sample: the tag, four zero bytes, speed in mph as 16 big-endian bits, two zero
// bytes, then latitude and longitude as signed 32-bit big-endian values.
std::string pndm(std::uint32_t mph, std::int32_t lat, std::int32_t lon)
{
    return "PNDM" + std::string(4, '\0') + be16(mph) + std::string(2, '\0') + be32(std::uint32_t(lat)) + be32(std::uint32_t(lon));
}

TEST(GarminReader, PndmSamplesWithOrWithoutTheirLengthWord)
{
    // Coordinates are fractions of 180 degrees scaled by 2^31, so 40.5 becomes 40.5 / 180 ×
    // 2147483648, about 483183820.
    const std::int32_t lat = std::int32_t(40.5 / 180 * 2147483648.0), lon = std::int32_t(-3.25 / 180 * 2147483648.0);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bare", pndm(30, lat, lon)},
        {"tx3g length", be16(20) + pndm(30, lat, lon)},
        {"size word", be32(24) + pndm(30, lat, lon)},
    };
    // Each prefix, none, a 16-bit length of 20 or a 32-bit size of 24 that counts itself, must
    // give the same fix, so ParseSample recognises and skips a length word of either width.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = GarminReader::ParseSample(c.bytes, 4.0);
        ASSERT_TRUE(s.has_value());
        EXPECT_NEAR(s->latitude, 40.5, 1e-7);
        EXPECT_NEAR(s->longitude, -3.25, 1e-7);
        // 30 mph times 1.609344 gives 48.28032 km/h.
        EXPECT_NEAR(s->speed, 30 * 1.609344, 1e-9);
        EXPECT_DOUBLE_EQ(s->seconds, 4.0);
        EXPECT_FALSE(s->has(TimedSample::Utc));
    }
    // 19 bytes, one short of the 20-byte sample, give no value.
    EXPECT_FALSE(GarminReader::ParseSample(pndm(30, lat, lon).substr(0, 19), 0));
    // A text sample in another layout is no PNDM sample.
    EXPECT_FALSE(GarminReader::ParseSample("gsensori,4,512,1,2,3;GNRMC,", 0));
    // INT32_MIN in both coordinates marks no fix: a sample still comes back, with no fields set.
    const auto noFix = GarminReader::ParseSample(pndm(0, INT32_MIN, INT32_MIN), 0);
    ASSERT_TRUE(noFix.has_value());
    EXPECT_EQ(noFix->fields, 0);
}

TEST(GarminReader, DriveAssistRecordsCarryTheirClockAndANoFixMark)
{
    // Records count seconds from 1904; adding this offset to each second lets the test expect a
    // UTC of exactly second × 1000 ms.
    constexpr std::uint32_t k1904 = 2082844800;
    // A 20-byte record: the clock, speed in mph as 16 bits, six zero bytes, then latitude and
    // longitude on the same 2^31-per-180-degrees scale.
    const auto record = [](std::uint32_t second, std::uint32_t mph, std::uint32_t lat, std::uint32_t lon) {
        return be32(second + k1904) + be16(mph) + std::string(6, '\0') + be32(lat) + be32(lon);
    };
    // The payload opens with the 16-byte kUuid and 17 bytes the reader passes over; the last
    // record, cut to 12 of its 20 bytes, is neither kept nor counted as damage.
    const std::string payload = std::string(GarminReader::kUuid, 16) + std::string(17, '\0')
        + record(1714564800, 10, std::uint32_t(1u << 29), 0) + record(1714564801, 0, 0x80000000u, 0x80000000u)
        + record(1714564700, 10, 0, 0)  // earlier than the first: damage
        + record(1714564802, 20, 0, 0).substr(0, 12);
    TimedTrack track;
    EXPECT_EQ(GarminReader::ParseUuid(payload, track), 2);
    ASSERT_EQ(track.size(), 2u);
    // 1u << 29 is a quarter of 2^31, so 180 × 0.25 gives 45 degrees; 10 mph gives 16.09344 km/h.
    EXPECT_NEAR(track.samples()[0].latitude, 45, 1e-9);
    EXPECT_NEAR(track.samples()[0].speed, 16.09344, 1e-9);
    EXPECT_EQ(track.samples()[0].utcMs, 1714564800000);
    // 0x80000000 in both coordinates is the no-fix mark, leaving the clock alone.
    EXPECT_EQ(track.samples()[1].fields, TimedSample::Utc);
    EXPECT_EQ(track.damagedSamples, 1);
}

// A 32-byte record: latitude and longitude as host-order doubles in signed ddmm.mmm, a 32-bit 650,
// speed in km/h as 16 bits, six clock bytes and four zero bytes.
std::string gps0Record(double lat, double lon, std::uint32_t kmh, const char (&clock)[6])
{
    return raw(lat) + raw(lon) + le32(650) + le16(kmh) + std::string(clock, 6) + std::string(4, '\0');
}

TEST(Gps0Reader, SignedDdmmRecordsTimedByTheirClockAndTheSensorSpreadOverTheRecording)
{
    // The second record's zero position gives a clock-only sample, and the third keeps its clock
    // though its position is damage.
    const std::string gps = gps0Record(4025.008, -342.228, 57, {24, 5, 1, 12, 0, 0}) + gps0Record(0, 0, 0, {24, 5, 1, 12, 0, 2})
        + gps0Record(4099.0, 100.0, 10, {24, 5, 1, 12, 0, 3})  // 99 minutes: damage
        + gps0Record(4025.0, 100.0, 10, {0, 0, 0, 0, 0, 0});   // no clock: a second on
    TimedTrack track;
    // Damage drops only a record's position, so all four records give samples while damagedSamples
    // is 1.
    ASSERT_TRUE(Gps0Reader::ParseGps(gps, track));
    ASSERT_EQ(track.size(), 4u);
    // -342.228 is signed ddmm: 3 degrees 42.228 minutes west.
    EXPECT_NEAR(track.samples()[0].latitude, 40 + 25.008 / 60, 1e-9);
    EXPECT_NEAR(track.samples()[0].longitude, -(3 + 42.228 / 60), 1e-9);
    EXPECT_DOUBLE_EQ(track.samples()[0].speed, 57);
    EXPECT_EQ(track.samples()[0].utcMs, 1714564800000);
    EXPECT_DOUBLE_EQ(track.samples()[1].seconds, 2);  // the clock, not the record's place
    EXPECT_EQ(track.samples()[1].fields, TimedSample::Utc);
    EXPECT_EQ(track.samples()[2].fields, TimedSample::Utc);  // its position left out
    // The clockless record is placed one second after the one before it, 3 + 1 = 4, and claims no
    // UTC.
    EXPECT_DOUBLE_EQ(track.samples()[3].seconds, 4);
    EXPECT_FALSE(track.samples()[3].has(TimedSample::Utc));
    EXPECT_TRUE(track.samples()[3].has(TimedSample::Position));
    EXPECT_EQ(track.damagedSamples, 1);

    TimedTrack sensor;
    // Bytes are signed axis triples at 16 per g, so 16, -24 and 8 give 1.0, -1.5 and 0.5; seven
    // bytes make two records, and spreading 4 seconds over two records puts the second at 2.0.
    Gps0Reader::ParseSensor(std::string{16, -24, 8, 0, 0, 16, 1}, 4.0, sensor);
    ASSERT_EQ(sensor.size(), 2u);  // the odd byte is no record
    EXPECT_DOUBLE_EQ(sensor.samples()[1].seconds, 2.0);
    EXPECT_DOUBLE_EQ(sensor.samples()[0].accelX, 1.0);
    EXPECT_DOUBLE_EQ(sensor.samples()[0].accelY, -1.5);
    EXPECT_DOUBLE_EQ(sensor.samples()[0].accelZ, 0.5);
    TimedTrack unknownLength;
    // With a length of 0 the records are spaced 0.2 s apart: nine bytes give three records and the
    // third sits at 0.4.
    Gps0Reader::ParseSensor(std::string(9, '\0'), 0, unknownLength);
    EXPECT_DOUBLE_EQ(unknownLength.samples()[2].seconds, 0.4);
}

TEST(Gps0Reader, TheLamaxVariantIsSkippedAndCounted)
{
    // A gps0 payload in a layout the reader does not decode, padded with 302 filler bytes.
    const std::string lamax = std::string("\0\0\xf2\xe1\xf0\xeeTT\x98", 9) + std::string(302, 'x');
    const std::string file = movie(2) + box("gps0", lamax);
    const MemoryByteSource source(file);
    Mp4File mp4;
    ASSERT_TRUE(mp4.open(source));
    TimedTrack track;
    // Read still reports the box found, but the track stays empty and the box is counted as one
    // skipped block.
    EXPECT_TRUE(Gps0Reader::Read(mp4, track));
    EXPECT_TRUE(track.empty());
    EXPECT_EQ(track.skippedBlocks, 1);
}

// A 60-byte type-6 packet: a zero word and the type as 16 bits, the GPS time as a double, the fix
// type, latitude and longitude as doubles, then seven floats, among them the east and north
// velocities.
std::string cammGps(double gpsSeconds, std::uint32_t fixType, double lat, double lon, float east, float north)
{
    return le16(0) + le16(6) + raw(gpsSeconds) + le32(fixType) + raw(lat) + raw(lon) + raw(650.0f) + raw(3.0f) + raw(5.0f)
        + raw(east) + raw(north) + raw(0.0f) + raw(0.5f);
}

TEST(CammReader, PacketsOfASampleInTheirOwnSizesAndTheGpsClockAsUtc)
{
    // 2024-05-01T12:00:00Z in GPS time: 18 leap seconds ahead.
    const double gps = 1714564800.0 - 315964800 + 18;
    // The packets follow each other with sizes fixed by their types, three floats after types 2
    // and 3 and three doubles after type 5; ParseSample returns 3, so the type-2 packet adds no
    // sample.
    const std::string sample = cammGps(gps, 3, 40.5, -3.25, 3, 4) + le16(0) + le16(2) + raw(1.0f) + raw(2.0f) + raw(3.0f)
        + le16(0) + le16(3) + raw(-1.0f) + raw(9.80665f) + raw(4.903325f) + le16(0) + le16(5) + raw(41.0) + raw(2.0)
        + raw(100.0);
    TimedTrack track;
    EXPECT_EQ(CammReader::ParseSample(sample, 2.5, 0, track), 3);
    ASSERT_EQ(track.size(), 3u);
    const TimedSample& fix = track.samples()[0];
    EXPECT_EQ(fix.utcMs, 1714564800000);
    EXPECT_DOUBLE_EQ(fix.latitude, 40.5);
    // East 3 and north 4 m/s make 5 m/s, and times 3.6 that is 18 km/h.
    EXPECT_NEAR(fix.speed, 18.0, 1e-5);  // 5 m/s
    const TimedSample& g = track.samples()[1];
    // Camera X right, Y up, Z backwards: forward is -Z, left -X.
    EXPECT_NEAR(g.accelX, -0.5, 1e-6);
    // Dividing by 9.80665 turns m/s² into g: accelX takes -Z (4.903325 gives -0.5), accelY takes
    // -X (-1 gives about 0.102), accelZ takes Y (9.80665 gives 1).
    EXPECT_NEAR(g.accelY, 1.0 / 9.80665, 1e-6);
    EXPECT_NEAR(g.accelZ, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(track.samples()[2].latitude, 41.0);
    // A type-5 packet gives a position only, with no speed or clock.
    EXPECT_EQ(track.samples()[2].fields, TimedSample::Position);
}

TEST(CammReader, NoFixAnUnknownTypeAndACutPacketEndWhatIsRead)
{
    const double gps = 1714564800.0 - 315964800 + 18;
    TimedTrack track;
    // Fix type 0 keeps the GPS clock as UTC but drops position and speed.
    EXPECT_EQ(CammReader::ParseSample(cammGps(gps, 0, 40.5, -3.25, 3, 4), 0, 0, track), 1);
    EXPECT_EQ(track.samples()[0].fields, TimedSample::Utc);
    TimedTrack unknown;
    // An unknown type 9 ends the parse before the good packet behind it, so nothing is read.
    EXPECT_EQ(CammReader::ParseSample(le16(0) + le16(9) + std::string(12, '\0') + cammGps(gps, 3, 1, 1, 0, 0), 0, 0, unknown), 0);
    TimedTrack cut;
    // 59 of the packet's 60 bytes: the cut packet adds nothing.
    EXPECT_EQ(CammReader::ParseSample(cammGps(gps, 3, 1, 1, 0, 0).substr(0, 59), 0, 0, cut), 0);
    // A writer's clock since 1970, told apart by the recording's creation time.
    TimedTrack unixClock;
    // Given a creation time of 1714564800000 ms, the value 1714564800 read as seconds since 1970
    // comes out unchanged as utcMs.
    CammReader::ParseSample(cammGps(1714564800.0, 3, 1, 1, 0, 0), 0, 1714564800000, unixClock);
    EXPECT_EQ(unixClock.samples()[0].utcMs, 1714564800000);
}

// Each line has a clock second, an A or V status, decimal latitude and longitude, speed in cm/s as
// its sixth field, accelerometer values in hundredths of g, then the recording's file name; the
// fourth line's clock does not parse, and the last names another recording.
const char kLog[] =
    "$V02\n"
    "1714536000,A,40.4168000,-3.7038000,3000,1250,5,-12,101,NO20240501-120000-000001F.mp4,0,0,0\n"
    "1714536001,V,0,0,0,0,4,-10,99,NO20240501-120000-000001F.mp4,0,0,0\n"
    "1714536002,A,40.4170000,-3.7036000,3000,1500,5,-12,101,NO20240501-120000-000001F.mp4,0,0,0\r\n"
    "17145360xx,A,40.4,-3.7,0,0,0,0,100,NO20240501-120000-000001F.mp4,0,0,0\n"
    "1714535940,A,10.0,10.0,0,0,0,0,100,NO20240501-115900-000000F.mp4,0,0,0\n";

TEST(SeventyMaiLog, TheLinesOfOneRecordingTimedFromItsFirstAndNoClaimOfUtc)
{
    TimedTrack track;
    // Only lines naming this recording count; of those, the one whose clock does not parse is
    // damage, which leaves three samples.
    ASSERT_TRUE(SeventyMaiLog::Parse(kLog, "NO20240501-120000-000001F.mp4", track));
    ASSERT_EQ(track.size(), 3u);
    const TimedSample& a = track.samples()[0];
    EXPECT_DOUBLE_EQ(a.latitude, 40.4168);
    // 1250 cm/s is 12.5 m/s, and times 3.6 that is 45 km/h.
    EXPECT_NEAR(a.speed, 45.0, 1e-9);  // 1250 cm/s
    EXPECT_DOUBLE_EQ(a.accelY, -0.12);
    EXPECT_FALSE(a.has(TimedSample::Utc));
    // A V line keeps its accelerometer values but gives no fix.
    EXPECT_EQ(track.samples()[1].fields, TimedSample::Accel);  // V: no fix
    // Timed from the first line: 1714536002 minus 1714536000 gives 2.
    EXPECT_DOUBLE_EQ(track.samples()[2].seconds, 2);
    EXPECT_EQ(track.damagedSamples, 1);
    // The rear recording of the same capture takes the front's lines.
    TimedTrack rear;
    // A name that differs only in its last letter before the extension matches the same lines,
    // while one with another time and number matches none.
    EXPECT_TRUE(SeventyMaiLog::Parse(kLog, "NO20240501-120000-000001B.mp4", rear));
    EXPECT_EQ(rear.size(), 3u);
    TimedTrack other;
    EXPECT_FALSE(SeventyMaiLog::Parse(kLog, "NO20240501-120500-000003F.mp4", other));
}

TEST(SeventyMaiLog, FoundAtTheCardsRootForEveryChannelAndReadAgainWhenItChanges)
{
    namespace fs = std::filesystem;
    // A directory unique to the process, removed first so that files left by an earlier run cannot
    // change the outcome.
    const fs::path root = fs::temp_directory_path() / ("kestrel-70mai-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Normal/Front");
    fs::create_directories(root / "Normal/Back");
    const std::string front = (root / "Normal/Front/NO20240501-120000-000001F.mp4").string();
    const std::string rear = (root / "Normal/Back/NO20240501-120000-000001B.mp4").string();
    const std::string foreign = (root / "Normal/Front/REC0001.mp4").string();
    // Each video is a one-byte placeholder file.
    for (const std::string& video : {front, rear, foreign})
        std::ofstream(video) << "x";
    // The log sits at the root, two levels above the Front and Back folders, and both channels
    // must find it there.
    std::ofstream(root / "GPSData000001.txt") << kLog;
    for (const std::string& video : {front, rear}) {
        TimedTrack track;
        EXPECT_TRUE(SeventyMaiLog::ReadSidecar(video, track)) << video;
        EXPECT_EQ(track.source, TelemetrySource::SeventyMai);
        EXPECT_EQ(track.size(), 3u);
    }
    TimedTrack none;
    // A file name outside the recording naming pattern finds no log.
    EXPECT_FALSE(SeventyMaiLog::ReadSidecar(foreign, none));

    // Appending a line changes the file, so the next read must give four samples rather than the
    // three read before.
    std::ofstream(root / "GPSData000001.txt", std::ios::app)
        << "1714536003,A,40.4172,-3.7034,0,0,0,0,100,NO20240501-120000-000001F.mp4,0,0,0\n";
    TimedTrack longer;
    EXPECT_TRUE(SeventyMaiLog::ReadSidecar(front, longer));
    EXPECT_EQ(longer.size(), 4u);
    // The directory is removed so that the next run starts clean.
    fs::remove_all(root);
}

}  // namespace
