// The readers of the telemetry sources, on small buffers built here: each
// layout's fields, units and clocks, and the damaged inputs that must give
// fewer samples, never a crash or a guess.

#include "blackvuereader.h"
#include "bytesource.h"
#include "mp4file.h"
#include "exiftoolreader.h"
#include "gpmfreader.h"
#include "gpxreader.h"
#include "nmeareader.h"
#include "nmeasentence.h"
#include "novatekreader.h"
#include "seimessage.h"
#include "seireader.h"
#include "texttrackreader.h"
#include "timedevents.h"
#include "utctime.h"

#include "skiporfail.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Big-endian 16 bits: high byte first. Bits above 16 are lost when converting to char.
std::string be16(std::uint32_t v) { return {char(v >> 8), char(v)}; }
// Big-endian 32 bits as two big-endian halves, high half first.
std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xffff); }
// Little-endian 32 bits: lowest byte first.
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string leFloat(float f)
{
    // memcpy copies the float's bits into an integer without a pointer cast; they are then written
    // little-endian.
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return le32(b);
}

// NMEA framing: the checksum is the XOR of every byte between '$' and '*', printed as two
// upper-case hex digits. sum has room for those two and the NUL.
std::string withChecksum(const std::string& body)
{
    unsigned char x = 0;
    for (const char c : body)
        x ^= static_cast<unsigned char>(c);
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", x);
    return "$" + body + "*" + sum;
}

}  // namespace

TEST(UtcTime, RoundTripsAndReadsTheFormsFilesUse)
{
    const auto ms = UtcMsFromCivil(2024, 5, 1, 12, 0, 7.25);
    ASSERT_TRUE(ms);
    EXPECT_EQ(*ms, 1714564807250LL);
    EXPECT_EQ(FormatUtcIso(*ms), "2024-05-01T12:00:07.250Z");
    EXPECT_EQ(FormatUtcIso(1714564800000LL), "2024-05-01T12:00:00Z");
    struct Case {
        const char* text;
        std::int64_t expected;  // -1: not a time
    } cases[] = {
        {"2024-05-01T12:00:07Z", 1714564807000LL},
        {"2024-05-01T12:00:07.5Z", 1714564807500LL},
        {"2024:05:01 12:00:07Z", 1714564807000LL},   // exiftool's form
        {"2024-05-01T14:00:07+02:00", 1714564807000LL},
        {" 2024-05-01T12:00:07 ", 1714564807000LL},  // no zone: UTC
        {"2024-13-01T12:00:07Z", -1},
        {"2024-05-01T12:00Z", -1},
        {"yesterday", -1},
        {"", -1},
    };
    // A "+02:00" zone subtracts two hours, so 14:00:07 local is 12:00:07 UTC. A time with no
    // seconds, month 13, plain words and "" are all refused.
    for (const Case& c : cases) {
        const auto got = ParseUtcIso(c.text);
        if (c.expected < 0)
            EXPECT_FALSE(got) << c.text;
        else
            EXPECT_EQ(got.value_or(-1), c.expected) << c.text;
    }
}

TEST(NmeaSentence, ReadsRmcAndGgaOfAnyTalkerAndChecksTheirSums)
{
    // Expected values for this line: latitude 4529.87489 is 45° plus 29.87489 minutes, west makes
    // the longitude negative, 6.225 knots times 1.852 gives km/h, and date 310819 with 161313.00
    // gives 2019-08-31T16:13:13.
    const std::string rmc = withChecksum("GNRMC,161313.00,A,4529.87489,N,07337.01215,W,6.225,35.34,310819,,,A");
    struct Case {
        std::string line;
        bool taken;
        NmeaSentence::Kind kind;
        bool position;
    } cases[] = {
        {rmc, true, NmeaSentence::Kind::Rmc, true},
        {rmc + "\r\n", true, NmeaSentence::Kind::Rmc, true},
        {rmc.substr(1), true, NmeaSentence::Kind::Rmc, true},  // without "$", as text tracks write it
        {rmc.substr(0, rmc.size() - 2) + "00", false, {}, false},  // wrong checksum
        {"$GPRMC,161313.00,A,4529.87489,N,07337.01215,W,6.225,35.34,310819,,,A", true, NmeaSentence::Kind::Rmc, true},
        {withChecksum("GPRMC,161313.00,V,,,,,,,310819,,,N"), true, NmeaSentence::Kind::Rmc, false},  // no fix
        {withChecksum("GPGGA,161313.00,4529.87489,N,07337.01215,W,1,08,0.9,10.0,M,,M,,"), true, NmeaSentence::Kind::Gga, true},
        {withChecksum("GPGGA,161313.00,4529.87489,N,07337.01215,W,0,00,,,M,,M,,"), true, NmeaSentence::Kind::Gga, false},
        {"$GSENSOR,0.012,-0.340,0.981", true, NmeaSentence::Kind::GSensor, false},
        {"$GSENSOR,0.012,x,0.981", false, {}, false},
        {withChecksum("GPGSV,3,1,11,03,03,111,00"), false, {}, false},
        {withChecksum("GPRMC,161313.00,A,4599.0,N,07337.01215,W,6.2,35.3,310819,,,A"), true, NmeaSentence::Kind::Rmc, false},
        {"", false, {}, false},
        {"$", false, {}, false},
    };
    for (const Case& c : cases) {
        NmeaSentence s;
        EXPECT_EQ(ParseNmeaSentence(c.line, s), c.taken) << c.line;
        if (!c.taken)
            continue;
        EXPECT_EQ(s.kind, c.kind) << c.line;
        EXPECT_EQ(s.hasPosition, c.position) << c.line;
    }
    NmeaSentence s;
    ASSERT_TRUE(ParseNmeaSentence(rmc, s));
    EXPECT_NEAR(s.latitude, 45 + 29.87489 / 60, 1e-9);
    EXPECT_NEAR(s.longitude, -(73 + 37.01215 / 60), 1e-9);
    EXPECT_NEAR(s.speedKmh, 6.225 * 1.852, 1e-9);
    EXPECT_EQ(FormatUtcIso(s.utcMs), "2019-08-31T16:13:13Z");
}

TEST(NmeaReader, OneSampleAMomentWithTheSensorLinesBetween)
{
    // Three seconds, each with an RMC and a GGA of the same time and two sensor lines. The
    // expected 9 samples show the RMC and GGA of one time merge into one fix.
    std::string text;
    for (int i = 0; i < 3; ++i) {
        char t[16];
        // Gives 120000.00, 120001.00, 120002.00: one fix a second.
        std::snprintf(t, sizeof t, "1200%02d.00", i);
        text += withChecksum(std::string("GNRMC,") + t + ",A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A") + "\r\n";
        text += withChecksum(std::string("GNGGA,") + t + ",4025.0000,N,00342.0000,W,1,08,0.9,650.0,M,50.0,M,,") + "\r\n";
        text += "$GSENSOR,0.1,0.2,1.0\r\n$GSENSOR,0.3,0.4,1.0\r\n";
    }
    TimedTrack track;
    ASSERT_TRUE(NmeaReader::Parse(text, track));
    ASSERT_EQ(track.size(), 9u);  // 3 fixes, 6 sensor lines
    const auto& s = track.samples();
    // Seconds count from the first fix, and 10 knots is 18.52 km/h. Two sensor lines within one
    // second are spread evenly, so they land at 0.0 and 0.5, and the next fix comes at 1.0.
    EXPECT_DOUBLE_EQ(s[0].seconds, 0.0);
    EXPECT_TRUE(s[0].has(TimedSample::Position) && s[0].has(TimedSample::Speed) && s[0].has(TimedSample::Utc));
    EXPECT_NEAR(s[0].speed, 18.52, 1e-9);
    // Two sensor lines in a second: at its start and its middle.
    EXPECT_DOUBLE_EQ(s[1].seconds, 0.0);
    EXPECT_DOUBLE_EQ(s[2].seconds, 0.5);
    EXPECT_NEAR(s[2].accelX, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(s[3].seconds, 1.0);
}

TEST(NovatekReader, DecodesTheThreeLayoutsAndSkipsTheRest)
{
    const std::string header = be32(0x100) + "freeGPS " + le32(0x4c);
    // Read together with the expected 2024-05-01T12:00:07, the six fields run hour, minute,
    // second, two-digit year, month, day.
    const std::string clock = le32(12) + le32(0) + le32(7) + le32(24) + le32(5) + le32(1);
    const std::string values = leFloat(4025.0f) + leFloat(342.0f) + leFloat(10.0f) + leFloat(90.0f);

    // Per the expectations: "ASW" means status active, south, west, so both coordinates are
    // negative. 4025.0 is 40° 25'. 10.0 in knots gives 18.52 km/h. The accelerometer counts 256,
    // -128 and 512 divided by 256 give 1.0, -0.5 and 2.0.
    std::string common = header + clock + "ASW" + '\0' + values + le32(256) + le32(static_cast<std::uint32_t>(-128)) + le32(512);
    common.resize(0x100, '\0');
    // The same clock and values placed at offset 0x30 with no accelerometer fields; "ANE" gives a
    // positive latitude.
    std::string a119s = header;
    a119s.resize(0x30, '\0');
    a119s += clock + "ANE" + '\0' + values;
    a119s.resize(0x100, '\0');
    // Status "V": the sample keeps its time but gets no position.
    std::string noFix = header + clock + "V" + std::string(3, '\0') + values;
    noFix.resize(0x100, '\0');
    std::string bigEndian = header;
    bigEndian.resize(0x30, '\0');
    // Big-endian layout. The expected -40.4168 and -3.7038 show the two signed 32-bit coordinates
    // are in units of 1e-7 degree. The expected clock is 12:00:07.500.
    bigEndian += "$S" + be16(1000) + be16(9000) + be16(2024) + std::string("\x05\x01\x0c\x00", 4) + be16(75) + "\x02"
        + be32(static_cast<std::uint32_t>(-404168000)) + be32(static_cast<std::uint32_t>(-37038000)) + "\x10";
    bigEndian.resize(0x8000, '\0');
    // A body that matches none of the layouts: it must come back Unknown without adding a sample.
    std::string encrypted = header + "\x01\x03\xaa\xaa\xf2\xe1\xf0\xee\x54\x54";
    encrypted.resize(0x100, '\x9a');

    std::vector<TimedSample> out;
    ASSERT_EQ(NovatekReader::DecodeBlock(common, out), NovatekReader::Block::Decoded);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].latitude, -(40 + 25.0 / 60), 1e-6);
    EXPECT_NEAR(out[0].longitude, -(3 + 42.0 / 60), 1e-6);
    EXPECT_NEAR(out[0].speed, 18.52, 1e-4);
    EXPECT_EQ(FormatUtcIso(out[0].utcMs), "2024-05-01T12:00:07Z");
    EXPECT_DOUBLE_EQ(out[0].accelX, 1.0);
    EXPECT_DOUBLE_EQ(out[0].accelY, -0.5);
    EXPECT_DOUBLE_EQ(out[0].accelZ, 2.0);

    out.clear();
    ASSERT_EQ(NovatekReader::DecodeBlock(a119s, out), NovatekReader::Block::Decoded);
    EXPECT_NEAR(out.at(0).latitude, 40 + 25.0 / 60, 1e-6);
    EXPECT_FALSE(out[0].has(TimedSample::Accel));

    out.clear();
    ASSERT_EQ(NovatekReader::DecodeBlock(noFix, out), NovatekReader::Block::Decoded);
    EXPECT_FALSE(out.at(0).has(TimedSample::Position));
    EXPECT_TRUE(out[0].has(TimedSample::Utc));

    out.clear();
    ASSERT_EQ(NovatekReader::DecodeBlock(bigEndian, out), NovatekReader::Block::Decoded);
    EXPECT_NEAR(out.at(0).latitude, -40.4168, 1e-9);
    EXPECT_NEAR(out[0].longitude, -3.7038, 1e-9);
    EXPECT_NEAR(out[0].speed, 36.0, 1e-9);
    EXPECT_EQ(FormatUtcIso(out[0].utcMs), "2024-05-01T12:00:07.500Z");

    out.clear();
    EXPECT_EQ(NovatekReader::DecodeBlock(encrypted, out), NovatekReader::Block::Unknown);
    EXPECT_EQ(NovatekReader::DecodeBlock(common.substr(0, 0x50), out), NovatekReader::Block::Unknown);
    EXPECT_EQ(NovatekReader::DecodeBlock("", out), NovatekReader::Block::Unknown);
    EXPECT_TRUE(out.empty());
}

namespace {

// One GPMF item: a 4-byte key, a type char, a one-byte struct size and a big-endian 16-bit repeat
// count, then the data zero-padded to a multiple of 4. For 5 data bytes, (5 + 3) & ~3 = 8, making
// a 16-byte item. Only the first 4 bytes of key are read.
std::string klv(const char* key, char type, int size, int repeat, const std::string& data)
{
    std::string item = std::string(key, 4) + type + char(size) + be16(static_cast<std::uint32_t>(repeat)) + data;
    item.resize(8 + ((data.size() + 3) & ~std::size_t(3)), '\0');
    return item;
}

// A container: type 0, struct size 1, and the repeat is the byte length of the nested items.
std::string nest(const char* key, const std::string& data) { return klv(key, 0, 1, static_cast<int>(data.size()), data); }

// One device holding a GPS stream of two identical GPS5 records and a one-sample ACCL stream.
// Divided by SCAL, the record gives 40.4168°, -3.7038°, 650 m and 10 m/s, which is 36 km/h. fix
// goes into GPSF.
std::string gpmf(std::uint32_t fix)
{
    std::string gps;
    for (const std::int32_t v : {404168000, -37038000, 650000, 10000, 1000})
        gps += be32(static_cast<std::uint32_t>(v));
    gps += gps;
    std::string scale;
    for (const std::uint32_t d : {10000000u, 10000000u, 1000u, 1000u, 100u})
        scale += be32(d);
    const std::string gpsStream = nest("STRM", klv("GPSF", 'L', 4, 1, be32(fix)) + klv("GPSU", 'U', 16, 1, "240501120007.500")
                                                   + klv("SCAL", 'l', 4, 5, scale) + klv("GPS5", 'l', 20, 2, gps));
    // lround(980.665) = 981 counts; divided by SCAL 100 that is 9.81 m/s², about 1 g.
    const std::string accel = be16(static_cast<std::uint32_t>(std::lround(9.80665 * 100))) + be16(0) + be16(0);
    const std::string accelStream = nest("STRM", klv("SCAL", 's', 2, 1, be16(100)) + klv("ACCL", 's', 6, 1, accel));
    return nest("DEVC", klv("DVID", 'L', 4, 1, be32(1)) + gpsStream + accelStream);
}

}  // namespace

TEST(GpmfReader, ScalesPositionsSpeedAndAccelerationAndSpreadsThemOverThePayload)
{
    TimedTrack track;
    // The payload starts at 4 s and lasts 1 s. The two GPS records share that second, at 4.0 and
    // 4.5. The second takes GPSU 12:00:07.500 plus 0.5 s, which is 12:00:08.
    ASSERT_TRUE(GpmfReader::ParsePayload(gpmf(3), 4.0, 1.0, track));
    track.sortByTime();
    ASSERT_EQ(track.size(), 3u);
    const auto& s = track.samples();
    EXPECT_DOUBLE_EQ(s[0].seconds, 4.0);
    EXPECT_NEAR(s[0].latitude, 40.4168, 1e-12);
    EXPECT_NEAR(s[0].longitude, -3.7038, 1e-12);
    EXPECT_NEAR(s[0].speed, 36.0, 1e-9);
    EXPECT_EQ(FormatUtcIso(s[0].utcMs), "2024-05-01T12:00:07.500Z");
    EXPECT_TRUE(s[1].has(TimedSample::Accel));
    EXPECT_NEAR(s[1].accelX, 1.0, 1e-3);
    EXPECT_DOUBLE_EQ(s[2].seconds, 4.5);
    EXPECT_EQ(FormatUtcIso(s[2].utcMs), "2024-05-01T12:00:08Z");

    TimedTrack noFix;
    // GPSF 0 means no lock: the samples are kept but none carries a position.
    ASSERT_TRUE(GpmfReader::ParsePayload(gpmf(0), 0, 1, noFix));
    EXPECT_FALSE(noFix.has(TimedSample::Position));
}

TEST(GpmfReader, Gps9CarriesItsOwnFixAndUtc)
{
    // lat, lon, alt, 2D speed, 3D speed, days since 2000, seconds of the day, DOP, fix
    std::string record;
    // 8887 days from 2000-01-01 is 2024-05-01 (8766 days to 2024-01-01 plus 121). 43207500 over
    // its scale 1000 is 43207.5 s, which is 12:00:07.5.
    for (const std::int32_t v : {404168000, -37038000, 650000, 10000, 10000, 8887, 43207500})
        record += be32(static_cast<std::uint32_t>(v));
    const std::string withFix = record + be16(150) + be16(3);
    const std::string withoutFix = record + be16(150) + be16(0);
    std::string scale;
    for (const std::uint32_t d : {10000000u, 10000000u, 1000u, 1000u, 100u, 1u, 1000u, 100u, 1u})
        scale += be32(d);
    // Seven 32-bit and two 16-bit fields make 32 bytes, matching the struct size. The repeat of 2
    // carries one record with fix 3 and one with fix 0.
    const std::string stream = nest("STRM", klv("TYPE", 'c', 1, 9, "lllllllSS") + klv("SCAL", 'l', 4, 9, scale)
                                                + klv("GPS9", '?', 32, 2, withFix + withoutFix));
    TimedTrack track;
    ASSERT_TRUE(GpmfReader::ParsePayload(nest("DEVC", stream), 0.0, 0.2, track));
    ASSERT_EQ(track.size(), 2u);
    const TimedSample& s = track.samples()[0];
    EXPECT_NEAR(s.latitude, 40.4168, 1e-12);
    EXPECT_NEAR(s.speed, 36.0, 1e-9);
    EXPECT_EQ(FormatUtcIso(s.utcMs), "2024-05-01T12:00:07.500Z");
    // The record without a fix still carries its own UTC, unlike GPS5, which takes its time from
    // GPSU.
    EXPECT_FALSE(track.samples()[1].has(TimedSample::Position));  // no fix
    EXPECT_TRUE(track.samples()[1].has(TimedSample::Utc));
}

TEST(GpmfReader, TellsGpmfFromOtherDataInTheSameTrack)
{
    const std::string good = gpmf(3);
    EXPECT_TRUE(GpmfReader::IsGpmf(good));
    struct Case {
        const char* name;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"freeGPS-like record", "\x0a\0\0\0\x0b\0\0\0\x07\0\0\0ANW1" + std::string(64, '\x42')},
        {"text", "XZ1Y2Z3G4$GPRMC,..."},
        {"size past the end", good.substr(0, good.size() - 4)},
        {"unprintable key", "DEV\x01" + good.substr(4)},
        {"not a container first", klv("DVID", 'L', 4, 1, be32(1))},
    };
    // Every rejected payload must also give no samples through ParsePayload, so IsGpmf and
    // ParsePayload agree. Dropping the last 4 bytes leaves a declared size running past the end.
    for (const Case& c : cases) {
        TimedTrack track;
        EXPECT_FALSE(GpmfReader::IsGpmf(c.payload)) << c.name;
        EXPECT_FALSE(GpmfReader::ParsePayload(c.payload, 0, 1, track)) << c.name;
        EXPECT_TRUE(track.empty()) << c.name;
    }
}

namespace {

std::string leDouble(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    // Little-endian double: low 32 bits first, each half in little-endian order.
    return le32(static_cast<std::uint32_t>(b)) + le32(static_cast<std::uint32_t>(b >> 32));
}

// An SEI unit holding one user-data message with the given payload, escaped.
std::string seiUnit(const std::string& payload)
{
    // The user-data payload type 5, then one size byte, so payloads must stay under 255 bytes,
    // then the payload and the 0x80 stop bit.
    std::string rbsp = "\x05";
    rbsp.push_back(static_cast<char>(payload.size()));
    rbsp += payload + "\x80";
    // 0x06 is the header of an SEI NAL unit.
    std::string nal = "\x06";
    int zeros = 0;
    for (const char c : rbsp) {
        // H.264 emulation prevention: after two zero bytes, a byte of 0 to 3 gets a 0x03 inserted
        // before it, and the zero run restarts. The reader has to strip these before decoding.
        if (zeros >= 2 && static_cast<unsigned char>(c) <= 3) {
            nal.push_back('\x03');
            zeros = 0;
        }
        nal.push_back(c);
        zeros = c == 0 ? zeros + 1 : 0;
    }
    return nal;
}

}  // namespace

TEST(SeiReader, ReadsTheCarsMessageThroughEmulationPreventionAndIgnoresEncoderText)
{
    // speed 10 m/s, position with zero bytes (so the unit needs escapes), accel 9.80665 m/s² on x
    const std::string message = std::string("\x25") + leFloat(10.0f) + "\x59" + leDouble(40.0) + "\x61" + leDouble(-3.5)
        + "\x71" + leDouble(9.80665) + "\x48\x01";
    const std::string unit = seiUnit("\x42\x42\x42\x69" + message);
    // The zero bytes in leDouble(40.0) force at least one escape, so this case really exercises
    // unescaping.
    ASSERT_NE(unit.find(std::string("\0\0\3", 3)), std::string::npos);
    TimedTrack track;
    EXPECT_EQ(SeiReader::ParseNal(unit, 2.5, track), 1);
    ASSERT_EQ(track.size(), 1u);
    const TimedSample& s = track.samples()[0];
    EXPECT_DOUBLE_EQ(s.seconds, 2.5);
    EXPECT_DOUBLE_EQ(s.latitude, 40.0);
    EXPECT_DOUBLE_EQ(s.longitude, -3.5);
    EXPECT_NEAR(s.speed, 36.0, 1e-5);
    EXPECT_NEAR(s.accelX, 1.0, 1e-12);

    // x264 writes its settings as user data with its own UUID: not telemetry.
    const std::string x264 = seiUnit("\xdc\x45\xe9\xbd\xe6\xd9\x48\xb7\x96\x2c\xd8\x20\xd9\x23\xee\xef" + std::string("x264 - core 164"));
    TimedTrack none;
    EXPECT_EQ(SeiReader::ParseNal(x264, 0, none), 0);
    // None of these may add a sample: a field that fails to decode, a unit cut to 9 bytes, and a
    // NAL of type 0x65 & 0x1f = 5 (a slice).
    EXPECT_EQ(SeiReader::ParseNal(seiUnit("\x42\x42\x42\x69\xff\xff"), 0, none), 0);  // broken message
    EXPECT_EQ(SeiReader::ParseNal(unit.substr(0, 9), 0, none), 0);                      // cut short
    EXPECT_EQ(SeiReader::ParseNal("\x65\x88", 0, none), 0);                            // a slice, not an SEI
    EXPECT_TRUE(none.empty());
}

TEST(BlackVueReader, GpsLogAndAccelerometerRecordsWithTheirTimes)
{
    const std::string rmc = withChecksum("GPRMC,120000.00,A,4025.0000,N,00342.0000,W,10.0,0.0,010524,,,A");
    const std::string later = withChecksum("GPRMC,120001.00,A,4025.0100,N,00342.0000,W,12.0,0.0,010524,,,A");
    // Each line is "[Unix ms]" plus a sentence, and seconds run from the first stamp, so the
    // second fix is at 1.0. The second sentence is followed straight by a bracket and is still
    // taken. An empty stamp and "[garbage" give nothing. 12 knots times 1.852 is the second fix's
    // speed.
    const std::string log = "[1714564800000]" + rmc + "\r\n[1714564801000]" + later + "[1714564801000]\r\n[garbage\r\n";
    TimedTrack track;
    ASSERT_TRUE(BlackVueReader::ParseGpsLog(log, track));
    ASSERT_EQ(track.size(), 2u);
    EXPECT_DOUBLE_EQ(track.samples()[1].seconds, 1.0);
    EXPECT_NEAR(track.samples()[1].speed, 12 * 1.852, 1e-9);

    // Each record is a big-endian 32-bit time in ms and three signed 16-bit axes. Time 100 gives
    // 0.1 s, and per the expectations -64 and 128 divided by 128 give -0.5 g and 1.0 g. Time
    // 0xffffffff ends the read, so the third and fourth records are never used.
    const std::string records = be32(100) + be16(0) + be16(static_cast<std::uint32_t>(-64) & 0xffff) + be16(128)
        + be32(200) + be16(12) + be16(0) + be16(130) + be32(0xffffffff) + be16(1) + be16(1) + be16(1) + be32(300) + "\1";
    TimedTrack accel;
    ASSERT_TRUE(BlackVueReader::Parse3gf(records, accel));
    ASSERT_EQ(accel.size(), 2u);  // stops at the end marker
    EXPECT_DOUBLE_EQ(accel.samples()[0].seconds, 0.1);
    EXPECT_DOUBLE_EQ(accel.samples()[0].accelY, -0.5);
    EXPECT_DOUBLE_EQ(accel.samples()[0].accelZ, 1.0);  // a car at rest: 1 g

    // The name's last two letters before the extension are replaced by their first: "_NF" gives
    // "_N" and "_ERS" gives "_E". Names not in that form give no bases.
    const std::vector<std::string> names[] = {
        BlackVueReader::SidecarBases("/card/Record/20240501_120000_NF.mp4"),
        BlackVueReader::SidecarBases("/card/Record/20240501_120000_ERS.mp4"),
        BlackVueReader::SidecarBases("/card/Record/clip.mp4"),
        BlackVueReader::SidecarBases("/card/R.x/F"),
    };
    EXPECT_EQ(names[0], std::vector<std::string>{"/card/Record/20240501_120000_N"});
    EXPECT_EQ(names[1], std::vector<std::string>{"/card/Record/20240501_120000_E"});
    EXPECT_TRUE(names[2].empty());
    EXPECT_TRUE(names[3].empty());
}

TEST(TextTrackReader, OneSampleJoinsItsSensorAndItsFix)
{
    // One text sample holds a sensor part, a fix and a CAR part. The expected -67 / 512 and 1.0
    // show the counts -67 and 512 divided by 512. The fix gives position and UTC.
    const std::string text = "gsensori,4,512,-67,-12,512;GNRMC,161313.00,A,4529.87489,N,07337.01215,W,6.225,35.34,310819,,,A*52\r\n;CAR,0,0,0,0.0,0,0,0,0,0,0,0,0";
    TimedTrack track;
    ASSERT_EQ(TextTrackReader::ParseSampleText(text, 3.0, track), 1);
    const TimedSample& s = track.samples()[0];
    EXPECT_DOUBLE_EQ(s.seconds, 3.0);
    EXPECT_NEAR(s.accelX, -67.0 / 512, 1e-12);
    EXPECT_DOUBLE_EQ(s.accelZ, 1.0);
    EXPECT_TRUE(s.has(TimedSample::Position));
    EXPECT_EQ(FormatUtcIso(s.utcMs), "2019-08-31T16:13:13Z");
    TimedTrack none;
    // Text without a sensor part or fix, and binary bytes, add nothing.
    EXPECT_EQ(TextTrackReader::ParseSampleText("Hello, world", 0, none), 0);
    EXPECT_EQ(TextTrackReader::ParseSampleText(std::string("\0\x01PNDM\xff", 7), 0, none), 0);
}

TEST(NovatekReader, AnIndexPointingIntoTheVideoIsSkippedAndCounted)
{
    auto box = [](const char* type, const std::string& payload) {
        return be32(static_cast<std::uint32_t>(payload.size() + 8)) + type + payload;
    };
    std::string block = be32(0x100) + "freeGPS " + le32(0x4c) + le32(12) + le32(0) + le32(7) + le32(24) + le32(5)
        + le32(1) + "ANW" + '\0' + leFloat(4025.0f) + leFloat(342.0f) + leFloat(10.0f) + leFloat(90.0f);
    block.resize(0x100, '\0');
    // ftyp (12 bytes) and mdat (520 bytes): index offset 40 falls inside mdat's filler, not on a
    // block.
    const std::string head = box("ftyp", "isom") + box("mdat", std::string(512, '\x17'));
    // The index names a place in the video data, then the real block after the movie box.
    const std::string movieWithout = box("moov", box("mvhd", std::string(100, '\0')) + box("gps ", std::string(24, '\0')));
    const std::uint32_t blockAt = static_cast<std::uint32_t>(head.size() + movieWithout.size());
    // A count of 2, then two (offset, size) entries: the first points into mdat, the second at the
    // real block.
    const std::string index = be32(0) + be32(2) + be32(40) + be32(0x100) + be32(blockAt) + be32(0x100);
    const std::string bytes = head + box("moov", box("mvhd", std::string(100, '\0')) + box("gps ", index)) + block;
    ASSERT_EQ(bytes.size(), blockAt + 0x100u);
    MemoryByteSource source(bytes);
    Mp4File file;
    ASSERT_TRUE(file.open(source));
    TimedTrack track;
    ASSERT_TRUE(NovatekReader::Read(file, track));
    // The bad entry is skipped and counted, and the real block still gives its sample at second 1,
    // one second per index entry.
    EXPECT_EQ(track.skippedBlocks, 1);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_DOUBLE_EQ(track.samples()[0].seconds, 1.0);  // the second entry of the index: its second
}

TEST(GpxReader, PointsWithTimesAndSpeedsGivenOrDerived)
{
    const std::string gpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>
<trkpt lat="40.0" lon="-3.0"><time>2024-05-01T12:00:00Z</time></trkpt>
<trkpt lat="40.0001" lon="-3.0"><time>2024-05-01T12:00:01Z</time><extensions><speed>11.1</speed></extensions></trkpt>
<trkpt lat="40.0002" lon="-3.0"><time>2024-05-01T12:00:02Z</time></trkpt>
<trkpt lat="95" lon="0"><time>2024-05-01T12:00:03Z</time></trkpt>
<trkpt lat="40.0003" lon="-3.0"></trkpt>
</trkseg></trk></gpx>)";
    TimedTrack track;
    ASSERT_TRUE(GpxReader::Parse(gpx, track));
    // lat 95 is off the globe and the last point has no time, so 3 of the 5 remain. The extension
    // speed is in m/s: 11.1 × 3.6 km/h.
    ASSERT_EQ(track.size(), 3u);  // off the globe and untimed points are left out
    EXPECT_NEAR(track.samples()[1].speed, 11.1 * 3.6, 1e-9);
    // Derived from the next point: 0.0001° of latitude is about 11.12 m in 1 s, which is about
    // 40.03 km/h, within 0.2.
    EXPECT_NEAR(track.samples()[0].speed, 0.0001 * 111195 * 3.6, 0.2);  // from its neighbour
    EXPECT_DOUBLE_EQ(track.samples()[2].seconds, 2.0);
    for (const char* bad : {"", "<gpx", "<kml><trkpt lat='1' lon='1'/></kml>", "not xml at all"}) {
        TimedTrack none;
        EXPECT_FALSE(GpxReader::Parse(bad, none)) << bad;
    }
}

TEST(ExiftoolReader, OneSamplePerEmbeddedDocumentTimedAndInKmh)
{
    const std::string json = R"([{"SourceFile":"a.mp4","Main:Duration":12,
      "Doc1:SampleTime":0.5,"Doc1:GPSLatitude":40.1,"Doc1:GPSLongitude":-3.2,"Doc1:GPSSpeed":10,"Doc1:GPSSpeedRef":"M",
      "Doc1:GPSDateTime":"2024:05:01 12:00:07Z",
      "Doc2:SampleTime":1.5,"Doc2:Accelerometer":"0.1 -0.2 0.98",
      "Doc3:GPSDateTime":"2024:05:01 12:00:09Z","Doc3:GPSLatitude":0,"Doc3:GPSLongitude":0}])";
    TimedTrack track;
    ASSERT_TRUE(ExiftoolReader::ParseJson(json, track));
    ASSERT_EQ(track.size(), 3u);
    const auto& s = track.samples();
    EXPECT_DOUBLE_EQ(s[0].seconds, 0.5);
    // GPSSpeedRef "M" is miles per hour: 10 × 1.609344 = 16.09344 km/h.
    EXPECT_NEAR(s[0].speed, 16.09344, 1e-9);
    EXPECT_NEAR(s[1].accelZ, 0.98, 1e-12);
    EXPECT_FALSE(s[2].has(TimedSample::Position));  // 0/0 is no fix
    EXPECT_DOUBLE_EQ(s[2].seconds, 2.0);             // by its GPS time from the first
    // An empty document, an empty array, an object in place of an array, a file entry without
    // samples, or a latitude that is not a number all give false.
    for (const char* bad : {"", "[]", "{}", "[{\"SourceFile\":\"a\"}]", "[{\"Doc1:GPSLatitude\":\"x\"}]"}) {
        TimedTrack none;
        EXPECT_FALSE(ExiftoolReader::ParseJson(bad, none)) << bad;
    }
}

TEST(ExiftoolReader, AMissingProgramIsNoTelemetry)
{
    TimedTrack track;
    // A program path that cannot run gives false and no samples, not an error.
    EXPECT_FALSE(ExiftoolReader::Read("/nonexistent.mp4", track, 5000, "/nonexistent/exiftool"));
    EXPECT_TRUE(track.empty());
}

TEST(NovatekReader, GValuesNoSensorGivesAreDroppedAndCountedNotShown)
{
    // A camera that writes -2^31 and 2^31 - 1 into its accelerometer fields (no sensor fitted):
    // read as counts / 256 they would be X -8388608 g and events everywhere.
    auto box = [](const char* type, const std::string& payload) {
        return be32(static_cast<std::uint32_t>(payload.size() + 8)) + type + payload;
    };
    std::string blocks;
    for (int i = 0; i < 3; ++i) {
        // Three blocks one second apart (seconds 7, 8, 9), each with accelerometer fields
        // 0x80000000, 0x7fffffff and 0x80000000.
        std::string block = be32(0x100) + "freeGPS " + le32(0x4c) + le32(12) + le32(0) + le32(7 + i) + le32(24)
            + le32(5) + le32(1) + "ANW" + '\0' + leFloat(4025.0f) + leFloat(342.0f) + leFloat(10.0f) + leFloat(90.0f)
            + le32(0x80000000u) + le32(0x7fffffffu) + le32(0x80000000u);
        block.resize(0x100, '\0');
        blocks += block;
    }
    const std::string head = box("ftyp", "isom");
    // The 32-byte gps box matches the final index (count header 8 bytes plus 3 × 8), so `at` is
    // the real offset of the first block.
    const std::string movie = box("moov", box("mvhd", std::string(100, '\0')) + box("gps ", std::string(32, '\0')));
    const auto at = static_cast<std::uint32_t>(head.size() + movie.size());
    std::string index = be32(0) + be32(3);
    for (std::uint32_t i = 0; i < 3; ++i)
        index += be32(at + i * 0x100) + be32(0x100);
    const std::string bytes = head + box("moov", box("mvhd", std::string(100, '\0')) + box("gps ", index)) + blocks;
    MemoryByteSource source(bytes);
    Mp4File file;
    ASSERT_TRUE(file.open(source));
    TimedTrack track;
    ASSERT_TRUE(NovatekReader::Read(file, track));
    ASSERT_EQ(track.size(), 3u);  // the fixes stay
    // One damaged sample per block: the accelerometer values are dropped while each block's fix is
    // kept.
    EXPECT_EQ(track.damagedSamples, 3);
    EXPECT_FALSE(track.has(TimedSample::Accel));
    EXPECT_TRUE(track.samples()[2].has(TimedSample::Position));
    EXPECT_TRUE(DetectTimedEvents(track, GSensorLimits{}).empty());
}

TEST(NmeaSentence, AChecksumThatIsNotTwoHexDigitsIsRefusedAsDamage)
{
    const auto lowerSum = [](std::string line) {
        // Lower-cases from '*' to the end. With no '*', find gives npos and the loop does not run.
        for (std::size_t i = line.find('*'); i < line.size(); ++i)
            line[i] = char(std::tolower(static_cast<unsigned char>(line[i])));
        return line;
    };
    const std::string body = "GPRMC,161313.00,A,4529.87489,N,07337.01215,W,6.225,35.34,310819,,,A";
    const std::string good = withChecksum(body);
    const struct {
        const char* name;
        std::string line;
        bool taken;
        bool damaged;
    } cases[] = {
        {"matching sum", good, true, false},
        {"matching sum in lower case", lowerSum(good), true, false},
        {"no sum", "$" + body, true, false},
        {"sum that does not match", "$" + body + "*00", false, true},
        {"letters that are not hex", "$" + body + "*4ZZ", false, true},
        {"one digit", "$" + body + "*4", false, true},
        {"star alone", "$" + body + "*", false, true},
        {"junk after a matching sum", good + "GARBAGE", false, true},
        {"another sentence type", withChecksum("GPGSV,3,1,11,03,03,111,00"), false, false},
    };
    for (const auto& c : cases) {
        NmeaSentence s;
        EXPECT_EQ(ParseNmeaSentence(c.line, s), c.taken) << c.name;
        EXPECT_EQ(s.damaged, c.damaged) << c.name;
    }
    // A sidecar counts what it refused for damage, beside the fixes it took.
    TimedTrack track;
    // One good fix, one sum of "4ZZ" counted as damage, and a GSV that is refused but not counted,
    // so 1 sample and 1 damaged.
    ASSERT_TRUE(NmeaReader::Parse(good + "\r\n$" + body + "*4ZZ\r\n" + withChecksum("GPGSV,3,1,11") + "\r\n", track));
    EXPECT_EQ(track.size(), 1u);
    EXPECT_EQ(track.damagedSamples, 1);
    // One whose every sentence is damaged gives nothing, and still says how much it refused.
    TimedTrack none;
    EXPECT_FALSE(NmeaReader::Parse("$" + body + "*00\r\n" + good + "GARBAGE\r\n$" + body + "*4\r\n", none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.damagedSamples, 3);
}

TEST(SeiReader, AMessageThatIsCutShortOrDoesNotDecodeIsCounted)
{
    std::string message;
    message += char((11 << 3) | 1) + leDouble(40.4168);
    message += char((12 << 3) | 1) + leDouble(-3.7038);
    const std::string whole = seiUnit("\x42\x42\x42\x69" + message);
    const struct {
        const char* name;
        std::string unit;
        int added;
        int damaged;
    } cases[] = {
        {"whole", whole, 1, 0},
        {"a field that does not decode", seiUnit("\x42\x42\x42\x69\xff\xff"), 0, 1},
        {"cut short", whole.substr(0, 12), 0, 1},
        {"an encoder's text", seiUnit(std::string(16, '\x11') + "x264 - core 164"), 0, 0},
    };
    for (const auto& c : cases) {
        TimedTrack track;
        EXPECT_EQ(SeiReader::ParseNal(c.unit, 0.0, track), c.added) << c.name;
        EXPECT_EQ(track.damagedSamples, c.damaged) << c.name;
    }
}

namespace {

// An ACCL stream of one sample, the camera at rest (gravity, +1 g on its Z up axis) and moving
// forward at 0.5 g (its Y, out of the lens) and to its right at 0.25 g (its X), written in
// the value order the letters give (lower case: that axis negated), in m/s² with SCAL 100.
std::string restingAccel(const char* order, const std::string& name, bool stated)
{
    // Values in g in the camera's own axes; each is written in m/s² scaled by 100. For example, Z
    // 1.0 gives lround(980.665) = 981.
    const double camera[3] = {0.25, 0.5, 1.0};  // X right, Y forward, Z up
    std::string values;
    for (int i = 0; i < 3; ++i) {
        const char c = order[i];
        const int axis = (c == 'X' || c == 'x') ? 0 : (c == 'Y' || c == 'y') ? 1 : 2;
        // Lower-case letters sort after every upper-case letter, so only they negate.
        const double sign = c >= 'a' ? -1.0 : 1.0;
        // Through int16_t, a negative value keeps its two's-complement low 16 bits for be16.
        values += be16(static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(sign * camera[axis] * 9.80665 * 100))));
    }
    std::string stream;
    if (!name.empty())
        stream += klv("STNM", 'c', 1, static_cast<int>(name.size()), name);
    // ORIN is written only for cases that state the order, so the others must find it from the
    // stream name or the device name.
    if (stated)
        stream += klv("ORIN", 'c', 1, 3, order);
    stream += klv("SCAL", 's', 2, 1, be16(100)) + klv("ACCL", 's', 6, 1, values);
    return nest("STRM", stream);
}

}  // namespace

// The car's axes for a camera looking ahead, whatever order the camera writes: X along the
// drive (forward), Y across (left), Z up, as the other sources read.
TEST(GpmfReader, TheAccelerometerComesInTheCarsAxesByTheOrderTheStreamStatesOrTheModelDocuments)
{
    const struct {
        const char* name;
        const char* device;
        std::string streamName;
        const char* order;
        bool stated;  // ORIN in the stream
    } cases[] = {
        {"HERO5 (no ORIN, its stream names the order)", "Camera", "Accelerometer (up/down, right/left, forward/back)", "ZXY", false},
        {"HERO6 first firmware (named order)", "Hero6 Black", "Accelerometer (up/down, right/left, forward/back)", "ZXY", false},
        {"HERO6 with ORIN YxZ", "Hero6 Black", "Accelerometer", "YxZ", true},
        {"MAX with ORIN XzY", "GoPro Max", "Accelerometer", "XzY", true},
        {"later model without ORIN (documented Y,-X,Z)", "HERO8 Black", "Accelerometer", "YxZ", false},
        {"Fusion (documented -Y,X,Z)", "Fusion", "Accelerometer (up/down, right/left, forward/back)", "yXZ", false},
    };
    for (const auto& c : cases) {
        // DVNM names the model; with no ORIN, the model or the stream name decides the axis order.
        const std::string payload = nest("DEVC", klv("DVID", 'L', 4, 1, be32(1))
                                                     + klv("DVNM", 'c', 1, static_cast<int>(std::strlen(c.device)), c.device)
                                                     + restingAccel(c.order, c.streamName, c.stated));
        TimedTrack track;
        ASSERT_TRUE(GpmfReader::ParsePayload(payload, 0, 1, track)) << c.name;
        ASSERT_EQ(track.size(), 1u) << c.name;
        const TimedSample& s = track.samples()[0];
        // Each case's camera is turned into the car's axes: camera Y forward becomes X 0.5, camera
        // X right becomes Y -0.25, and camera Z up stays Z 1.0.
        EXPECT_NEAR(s.accelX, 0.5, 0.01) << c.name;    // forward
        EXPECT_NEAR(s.accelY, -0.25, 0.01) << c.name;  // to the right is negative on a left-pointing Y
        EXPECT_NEAR(s.accelZ, 1.0, 0.01) << c.name;    // gravity on Z
    }
}

// A camera on a drone: the drone's positions are timed by its system clock, and SYST pairs that
// clock with UTC; each fix gets its UTC from the pairs around it.
TEST(GpmfReader, TheDronesPositionsGetTheirUtcFromItsClockPairs)
{
    const auto payload = [](std::int64_t systemMicros, std::int64_t utcMillis, std::uint32_t fixMillis) {
        // GLPI: time (ms), lat, lon, alt, relative alt (scaled), velocities north, east, down (cm/s), heading.
        std::string fix = be32(fixMillis) + be32(static_cast<std::uint32_t>(331253688)) + be32(static_cast<std::uint32_t>(-1173310668))
            + be32(15711) + be32(2003) + be16(88) + be16(static_cast<std::uint32_t>(-75)) + be16(static_cast<std::uint32_t>(-8)) + be16(33156);
        std::string glpiScale, systScale;
        for (const std::uint32_t d : {1000u, 10000000u, 10000000u, 1000u, 1000u, 100u, 100u, 100u, 100u})
            glpiScale += be32(d);
        for (const std::uint32_t d : {1000000u, 1000u})
            systScale += be32(d);
        // Each lambda writes a 64-bit value high word first. The two together fill the 16-byte
        // SYST struct.
        const std::string be64 = [] (std::int64_t v) {
            return be32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32)) + be32(static_cast<std::uint32_t>(v));
        }(systemMicros) + [] (std::int64_t v) {
            return be32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32)) + be32(static_cast<std::uint32_t>(v));
        }(utcMillis);
        const std::string position = nest("STRM", klv("TYPE", 'c', 1, 9, "LllllsssS") + klv("SCAL", 'l', 4, 9, glpiScale)
                                                      + klv("GLPI", '?', 28, 1, fix));
        const std::string clock = nest("STRM", klv("TYPE", 'c', 1, 2, "JJ") + klv("SCAL", 'l', 4, 2, systScale)
                                                   + klv("SYST", '?', 16, 1, be64));
        return nest("DEVC", klv("DVID", 'L', 4, 1, be32(2)) + klv("DVNM", 'c', 1, 16, "GoPro Karma v1.0") + position + clock);
    };
    // The clock pairs as the sample's first payload has them: 146.544283 s of the system clock is
    // 2017-04-17 19:27:57.999 UTC; the fix at 146.071 s lies 0.473283 s before.
    TimedTrack track;
    // The fix is 146.544283 - 146.071 = 0.473283 s before the clock pair, so 57.999 - 0.473283 =
    // 57.525717 s, printed as .526.
    ASSERT_TRUE(GpmfReader::ParsePayload(payload(146544283, 1492457277999LL, 146071), 0, 1, track));
    ASSERT_EQ(track.size(), 1u);
    ASSERT_TRUE(track.samples()[0].has(TimedSample::Utc));
    EXPECT_EQ(FormatUtcIso(track.samples()[0].utcMs), "2017-04-17T19:27:57.526Z");
    // Without a clock pair the fix keeps no UTC rather than a guessed one.
    std::string alone = payload(146544283, 1492457277999LL, 146071);
    TimedTrack unclocked;
    // Renaming the key keeps every size intact, so the payload still parses but has no clock pair.
    const std::size_t syst = alone.find("SYST");
    alone.replace(syst, 4, "XXXX");
    ASSERT_TRUE(GpmfReader::ParsePayload(alone, 0, 1, unclocked));
    ASSERT_EQ(unclocked.size(), 1u);
    EXPECT_FALSE(unclocked.samples()[0].has(TimedSample::Utc));
}

namespace {

// Whether pid ends (or is a zombie its new parent has yet to reap) within a while: a signal
// sent is not yet a process ended.
bool processEnds(pid_t pid)
{
    // At most 500 tries 20 ms apart, about 10 s in all.
    for (int i = 0; i < 500; ++i) {
        // kill with signal 0 sends nothing; it fails once the pid no longer exists.
        if (::kill(pid, 0) != 0)
            return true;
        std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, state;
        // The third field of /proc/<pid>/stat is the process state; "Z" is a zombie.
        status >> pidText >> name >> state;
        if (state == "Z")
            return true;
        ::usleep(20000);
    }
    return false;
}

}  // namespace

// A time-out or a cancel ends exiftool and everything it started (its process group), and the
// caller learns which of the two it was.
TEST(ExiftoolReader, ATimeOutOrACancelEndsExiftoolAndWhatItStarted)
{
    // The directory name carries this process's pid, so concurrent runs do not share a script.
    const std::string dir = testing::TempDir() + "exiftool-group-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string program = dir + "/exiftool";
    {
        std::ofstream script(program);
        // The script starts a 300 s sleep in the background, writes its pid beside itself and
        // waits. Ending only the shell would leave the sleep running, which processEnds catches.
        script << "#!/bin/sh\nsleep 300 &\necho $! > \"$0.child\"\nwait\n";
    }
    // owner_all includes execute, so the script can be run.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const struct {
        const char* name;
        int timeoutMs;
        bool cancel;
        ExiftoolReader::Outcome outcome;
    } cases[] = {
        {"time-out", 500, false, ExiftoolReader::Outcome::TimedOut},
        {"cancel", 60000, true, ExiftoolReader::Outcome::Cancelled},
    };
    for (const auto& c : cases) {
        // A stale pid file from the previous case would let the cancel fire before this run's
        // child exists.
        std::filesystem::remove(program + ".child");
        TimedTrack track;
        ExiftoolReader::Outcome outcome = ExiftoolReader::Outcome::Found;
        // The cancel comes once the stand-in has started its child.
        const auto cancelled = [&] { return c.cancel && std::filesystem::exists(program + ".child"); };
        // Read gets the time-out, the script's path, the cancel check and where to report which
        // way the run ended; each case must return false.
        EXPECT_FALSE(ExiftoolReader::Read("/nonexistent.mp4", track, c.timeoutMs, QString::fromStdString(program),
                                          cancelled, &outcome))
            << c.name;
        EXPECT_EQ(outcome, c.outcome) << c.name;
        std::ifstream childFile(program + ".child");
        pid_t child = 0;
        childFile >> child;
        ASSERT_GT(child, 0) << c.name;
        EXPECT_TRUE(processEnds(child)) << c.name << ": exiftool's child " << child << " is left running";
        ::kill(child, SIGKILL);
    }
    std::filesystem::remove_all(dir);
}

#if KESTREL_HAVE_SHARED_SAMPLES
// The raw GPMF payloads of real cameras (a HERO5, a HERO6 in two firmwares, a HERO5 on a drone,
// a Fusion), each writing its accelerometer in an order of its own: read at rest-ish, gravity
// comes on the car's Z; the GPS clock (GPSU, or the drone's clock pairs) times every fix.
TEST(GpmfSamples, EveryRawPayloadGivesGravityOnZAndTheGpsClockOnEveryFix)
{
    const struct {
        const char* file;
        // A floor on the mean Z over every accelerometer sample, not an exact value.
        double minimumZ;          // mean of the car's Z, in g
        bool fixes;               // the receiver had a lock (GPSF 2 or 3)
        const char* firstFixUtc;  // the first fix's UTC, nullptr: none to check
    } cases[] = {
        {"hero5.raw", 0.9, true, "2017-04-17T17:31:03Z"},
        {"hero6.raw", 0.9, false, nullptr},      // GPSF 0: no lock, so no fix
        {"hero6+ble.raw", 0.9, false, nullptr},  // GPSF 0
        {"karma.raw", 0.9, true, nullptr},  // the drone's fixes: its clock pairs lie in the file's other payloads
        {"Fusion.raw", 0.6, true, "2018-03-23T17:25:37.375Z"},
    };
    for (const auto& c : cases) {
        std::ifstream in(std::string(KESTREL_SAMPLES_DIR "/gopro/") + c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TimedTrack track;
        ASSERT_TRUE(GpmfReader::ParsePayload(bytes, 0, 1, track)) << c.file;
        // Sorting first makes firstFix the earliest sample with a position.
        track.sortByTime();
        double z = 0;
        int accel = 0;
        const TimedSample* firstFix = nullptr;
        for (const TimedSample& s : track.samples()) {
            if (s.has(TimedSample::Accel)) {
                z += s.accelZ;
                ++accel;
            }
            if (s.has(TimedSample::Position) && !firstFix)
                firstFix = &s;
            // Every fix must carry UTC only in cases that give a first-fix time to compare.
            if (s.has(TimedSample::Position) && c.firstFixUtc) {
                EXPECT_TRUE(s.has(TimedSample::Utc)) << c.file << ": a fix at " << s.seconds << " s without UTC";
            }
        }
        ASSERT_GT(accel, 0) << c.file;
        EXPECT_GT(z / accel, c.minimumZ) << c.file << ": gravity is not on Z";
        EXPECT_EQ(firstFix != nullptr, c.fixes) << c.file;
        if (firstFix && c.firstFixUtc) {
            EXPECT_EQ(FormatUtcIso(firstFix->utcMs), c.firstFixUtc) << c.file;
        }
    }
}
#else
// Without the real recordings their cases are not built; say so, and fail where every tool is due.
TEST(GpmfSamples, AreThere)
{
    KESTREL_GTEST_SKIP_OR_FAIL("The shared samples folder (../shared/samples) is absent, so the real camera "
                               "recordings are not tested.");
}
#endif
