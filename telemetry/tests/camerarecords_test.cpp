// The readers of the other cameras' records, on small buffers built here: the
// Nextbase and Vantrue freeGPS layouts, Vantrue's FMAS records, Rove's ssmd
// samples, Kenwood's udta records, the gdat box, binary subtitle samples, drone
// subtitle sidecars in each dialect and DDPAI's NMEA ".gpx". For each, a record
// with a fix, one without, and damage that must give fewer values, never a guess.

#include "fmasreader.h"
#include "gdatreader.h"
#include "kenwoodreader.h"
#include "nmeareader.h"
#include "novatekreader.h"
#include "rovessmdreader.h"
#include "srtreader.h"
#include "subtitlermcreader.h"
#include "texttrackreader.h"
#include "utctime.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Little-endian encoders, low byte first, like the byte order these records use.
std::string le16(std::uint32_t v) { return {char(v), char(v >> 8)}; }
std::string le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// A float's bits go through le32, so the bytes come out little-endian whatever the host.
std::string leFloat(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return le32(b);
}
// A double's low 32 bits go first, then its high 32 bits.
std::string leDouble(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    return le32(std::uint32_t(b)) + le32(std::uint32_t(b >> 32));
}

// Wraps an NMEA body as $body*XX, where XX is the XOR of every body byte in two upper-case hex
// digits.
std::string withChecksum(const std::string& body)
{
    unsigned char x = 0;
    for (const char c : body)
        x ^= static_cast<unsigned char>(c);
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", x);
    return "$" + body + "*" + sum;
}

// 40°30.0000' N, 3°30.0000' W at 20 knots, 2024-05-01 12:00:07 UTC.
const std::string kRmc = withChecksum("GPRMC,120007.00,A,4030.0000,N,00330.0000,W,20.000,90.0,010524,,,A");
// Status V with empty position fields: no fix, though the time and date remain.
const std::string kVoidRmc = withChecksum("GPRMC,120007.00,V,,,,,,,010524,,,N");
// 20 knots times 1.852 gives 37.04 km/h; 4030.0000 N is 40.5 degrees and 00330.0000 W is -3.5.
constexpr double kLat = 40.5, kLon = -3.5, kKmh = 20 * 1.852;

// A 256-byte block whose first 12 bytes are a header holding the freeGPS tag; the rest is zeros
// for fill to overwrite at fixed offsets.
std::string freeGpsBlock(const std::function<void(std::string&)>& fill)
{
    std::string b = std::string("\0\0\1\0freeGPS ", 12);
    b.resize(0x100, '\0');
    fill(b);
    return b;
}

// Overwrites in place, so the block keeps its size while an offset plus length stays inside it.
void put(std::string& b, std::size_t at, const std::string& bytes)
{
    b.replace(at, bytes.size(), bytes);
}

// The sentence starts at 0x50 and the three sensor words at 0x44.
std::string nmeaBlock(const std::string& sentence, std::int32_t accelX)
{
    return freeGpsBlock([&](std::string& b) {
        put(b, 0x34, "20240501140007");  // the camera's local clock
        // The sensor counts 256 per g: 128 gives 0.5 for X and 256 gives 1.0 for Z.
        put(b, 0x44, le32(std::uint32_t(accelX)) + le32(0) + le32(256));
        put(b, 0x50, sentence + "\r\n");
    });
}

// The horsontech tag at 0x30 selects this layout: status and hemisphere letters at 0x40, six clock
// words at 0x44, longitude and latitude as ddmm floats and knots at 0x5c, and sensor words at 0x70
// at 1000 per g, so -500 gives -0.5.
std::string horsontechBlock(char status)
{
    return freeGpsBlock([&](std::string& b) {
        put(b, 0x30, "horsontech");
        put(b, 0x40, std::string{status, 'N', 'W', '\0'});
        put(b, 0x44, le32(24) + le32(5) + le32(1) + le32(12) + le32(0) + le32(7));
        put(b, 0x5c, leFloat(330.0f) + leFloat(4030.0f) + leFloat(20.0f));
        put(b, 0x70, le32(std::uint32_t(-500)) + le32(0) + le32(1000));
    });
}

// Time words and status A at 0x10, latitude and longitude as ddmm doubles with hemisphere words,
// speed and course at 0x40, three date words at 0x50, sensor words 250, 0, 1000 (0.25 and 1.0 g),
// then an RMC sentence at 0x68.
std::string doublesBlock()
{
    return freeGpsBlock([&](std::string& b) {
        put(b, 0x10, le32(12) + le32(0) + le32(7) + le32('A'));
        put(b, 0x20, leDouble(4030.0) + le32('N'));
        put(b, 0x30, leDouble(330.0) + le32('W'));
        put(b, 0x40, leDouble(20.0) + leDouble(90.0));
        put(b, 0x50, le32(24) + le32(5) + le32(1) + le32(250) + le32(0) + le32(1000));
        put(b, 0x68, " " + kRmc + "\r\n");
    });
}

// Every layout with a UTC must give this value, from the RMC time 12:00:07 and its date.
const std::int64_t kUtc = *UtcMsFromCivil(2024, 5, 1, 12, 0, 7);

}  // namespace

// Expected presence per layout: the test checks both Position and Speed against position, and
// accelX is the sensor value expected when accel is set.
struct FreeGpsCase {
    const char* name;
    std::string block;
    bool position, accel, utc;
    double accelX;
};

// Lets gtest print a case by its name rather than its block of bytes.
void PrintTo(const FreeGpsCase& c, std::ostream* out)
{
    *out << c.name;
}

class FreeGpsLayouts : public testing::TestWithParam<FreeGpsCase> {};

TEST_P(FreeGpsLayouts, GiveTheirFixClockAndSensorOrSayWhatIsMissing)
{
    const FreeGpsCase& c = GetParam();
    std::vector<TimedSample> samples;
    int damaged = 0;
    // The damaged out-parameter counts sentences that fail.
    ASSERT_EQ(NovatekReader::DecodeBlock(c.block, samples, &damaged), NovatekReader::Block::Decoded);
    // Only the nmea_damaged case, whose checksum digits are replaced, expects one damaged
    // sentence.
    EXPECT_EQ(damaged, c.name == std::string("nmea_damaged") ? 1 : 0);
    // Every case here gives exactly one sample, and its fields say what is present.
    ASSERT_EQ(samples.size(), 1u);
    const TimedSample& s = samples[0];
    EXPECT_EQ(s.has(TimedSample::Position), c.position);
    EXPECT_EQ(s.has(TimedSample::Speed), c.position);
    EXPECT_EQ(s.has(TimedSample::Accel), c.accel);
    EXPECT_EQ(s.has(TimedSample::Utc), c.utc);
    if (c.position) {
        EXPECT_NEAR(s.latitude, kLat, 1e-6);
        EXPECT_NEAR(s.longitude, kLon, 1e-6);
        EXPECT_NEAR(s.speed, kKmh, 1e-3);
    }
    if (c.accel) {
        EXPECT_DOUBLE_EQ(s.accelX, c.accelX);
        EXPECT_DOUBLE_EQ(s.accelZ, 1.0);
    }
    if (c.utc) {
        EXPECT_EQ(s.utcMs, kUtc);
    }
}

// Each case's name becomes its test name, so names must be distinct and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    NextbaseAndVantrue, FreeGpsLayouts,
    testing::Values(FreeGpsCase{"nmea", nmeaBlock(kRmc, 128), true, true, true, 0.5},
                    // Without a fix the accelerometer is not believed either (as exiftool reads
                    // it); the sentence's UTC still is.
                    FreeGpsCase{"nmea_void", nmeaBlock(kVoidRmc, 128), false, false, true, 0},
                    // A sentence whose checksum fails gives nothing; the camera's clock is no UTC.
                    FreeGpsCase{"nmea_damaged", nmeaBlock(kRmc.substr(0, kRmc.size() - 2) + "00", 128), false, false, false, 0},
                    FreeGpsCase{"horsontech", horsontechBlock('A'), true, true, true, -0.5},
                    FreeGpsCase{"horsontech_void", horsontechBlock('V'), false, true, true, -0.5},
                    FreeGpsCase{"doubles", doublesBlock(), true, true, true, 0.25}),
    [](const testing::TestParamInfo<FreeGpsCase>& info) { return std::string(info.param.name); });

TEST(FreeGpsLayouts, AnUnknownBlockIsSkippedNotGuessed)
{
    std::vector<TimedSample> samples;
    // Bytes at 0x30 that name no known layout make the block Unknown.
    const std::string noise = freeGpsBlock([](std::string& b) { put(b, 0x30, "ZXSBNXYS"); });
    EXPECT_EQ(NovatekReader::DecodeBlock(noise, samples), NovatekReader::Block::Unknown);
    // The doubles layout with its date out of range.
    std::string block = doublesBlock();
    // 13 in the second date word, at 0x54, puts the date out of range.
    put(block, 0x54, le32(13));
    // Unknown blocks add no sample, even the doubles layout with its other fields intact.
    EXPECT_EQ(NovatekReader::DecodeBlock(block, samples), NovatekReader::Block::Unknown);
    EXPECT_TRUE(samples.empty());
}

namespace {

// A 160-byte record: FMAS at 0, SAMM at 0x50, a 16-bit year then month, day, hour, minute and
// second at 0x60, three sensor floats at 0x6c, then status, the longitude and latitude letters and
// the coordinates at 0x78.
std::string fmasRecord(char status)
{
    std::string r(160, '\0');
    put(r, 0, std::string("FMAS\0\0\0\0", 8));
    put(r, 0x50, "SAMM");
    put(r, 0x60, le16(2024) + std::string{5, 1, 12, 0, 7, 0});
    put(r, 0x6c, leFloat(1.0f) + leFloat(-0.25f) + leFloat(0.5f));
    // 3°30' + 600/6000' W, 40°30' + 3000/6000' N, 45 mph.
    put(r, 0x78, std::string{status, 'W', 'N', 3, 30, 0} + le16(600) + std::string{40, 30} + le16(3000) + le16(45) + le16(90));
    return r;
}

}  // namespace

TEST(FmasReader, ReadsTheRecordAsExiftoolDoesAndKeepsTheSensorWithoutAFix)
{
    TimedSample s;
    // 30 minutes plus 3000/6000 is 30.5 minutes, so the latitude is 40.5083 degrees.
    ASSERT_TRUE(FmasReader::DecodeRecord(fmasRecord('A'), s));
    EXPECT_NEAR(s.latitude, 40 + 30.5 / 60, 1e-12);
    EXPECT_NEAR(s.longitude, -(3 + 30.1 / 60), 1e-12);
    EXPECT_NEAR(s.speed, 45 * 1.609344, 1e-9);
    EXPECT_FALSE(s.has(TimedSample::Utc));  // the record's clock states no zone
    // The vertical axis comes first in the record.
    EXPECT_DOUBLE_EQ(s.accelX, -0.25);
    EXPECT_DOUBLE_EQ(s.accelY, 0.5);
    EXPECT_DOUBLE_EQ(s.accelZ, 1.0);

    // A V status keeps only the sensor values.
    ASSERT_TRUE(FmasReader::DecodeRecord(fmasRecord('V'), s));
    EXPECT_EQ(s.fields, TimedSample::Accel);

    // An unknown hemisphere letter at 0x79 drops the position, but the record still decodes.
    std::string wrongLetters = fmasRecord('A');
    wrongLetters[0x79] = 'X';
    ASSERT_TRUE(FmasReader::DecodeRecord(wrongLetters, s));
    EXPECT_FALSE(s.has(TimedSample::Position));

    // 159 bytes, one short of the record, do not decode.
    EXPECT_FALSE(FmasReader::DecodeRecord(fmasRecord('A').substr(0, 159), s));
    std::string gpmf = fmasRecord('A');
    // A record with another tag in place of FMAS is not decoded.
    gpmf.replace(0, 4, "DEVC");
    EXPECT_FALSE(FmasReader::DecodeRecord(gpmf, s));
}

TEST(RoveSsmdReader, SignedMinutesKnotsAndTheNoFixMark)
{
    const std::string clock{24, 5, 1, 12, 0, 7};
    TimedSample s;
    // A 32-byte sample: signed ddmm latitude and longitude as doubles, a 32-bit zero, knots as 16
    // bits (20 gives 37.04 km/h), six clock bytes and four zero bytes.
    ASSERT_TRUE(RoveSsmdReader::DecodeSample(leDouble(4030.0) + leDouble(-330.0) + le32(0) + le16(20) + clock + std::string(4, '\0'), s));
    EXPECT_NEAR(s.latitude, kLat, 1e-12);
    EXPECT_NEAR(s.longitude, kLon, 1e-12);
    EXPECT_NEAR(s.speed, kKmh, 1e-9);
    EXPECT_FALSE(s.has(TimedSample::Utc));

    // A latitude of 4294967295.0 marks no fix: the sample decodes with no fields set.
    ASSERT_TRUE(RoveSsmdReader::DecodeSample(leDouble(4294967295.0) + leDouble(0) + std::string(16, '\0'), s));
    EXPECT_EQ(s.fields, 0);

    // Minutes past 59 or a sample of another size: not this layout.
    EXPECT_FALSE(RoveSsmdReader::DecodeSample(leDouble(4075.0) + leDouble(330.0) + std::string(16, '\0'), s));
    // 12 bytes is not the 32-byte sample size.
    EXPECT_FALSE(RoveSsmdReader::DecodeSample(std::string(12, '\0'), s));
}

TEST(KenwoodReader, RecordsTimedByTheirClockWithTheTriplesSpreadOverTheSecond)
{
    // After the header, records each begin with 0xFE 0xFE; the one reading garbage is the single
    // damaged record.
    const std::string payload = std::string("VIDEO") + std::string(22, 'U')
        + "\xfe\xfe" "20240501120007.20240501120007\x03N40300000W003300000+0650037+100-200+980+000+000+1000"
        + "\xfe\xfe" "garbage"
        + "\xfe\xfe" "20240501120008.20240501120008\x03N00000000E000000000+0000000";
    TimedTrack track;
    ASSERT_TRUE(KenwoodReader::Parse(payload, track));
    // The garbage record is the only one damaged; the last record, all zeros and without a triple,
    // gives neither a sample nor a damage count.
    EXPECT_EQ(track.damagedSamples, 1);
    // Three samples come from the first record: the fix, then one per sensor triple, in
    // thousandths of g, so -200 gives -0.2 and 1000 gives 1.0.
    ASSERT_EQ(track.size(), 3u);
    const TimedSample& fix = track.samples()[0];
    EXPECT_EQ(fix.seconds, 0);
    EXPECT_NEAR(fix.latitude, kLat, 1e-12);
    EXPECT_NEAR(fix.longitude, kLon, 1e-12);
    EXPECT_EQ(fix.speed, 37);
    EXPECT_FALSE(fix.has(TimedSample::Utc));  // the camera's local clock
    EXPECT_EQ(track.samples()[1].fields, TimedSample::Accel);
    EXPECT_DOUBLE_EQ(track.samples()[1].accelY, -0.2);
    EXPECT_DOUBLE_EQ(track.samples()[2].seconds, 0.5);
    EXPECT_DOUBLE_EQ(track.samples()[2].accelZ, 1.0);
    // The second record has no fix (all zeros) and no triple: nothing to show.

    TimedTrack none;
    EXPECT_FALSE(KenwoodReader::Parse("VIDEOUUUU no records", none));
}

TEST(GdatReader, FixesByTheirStatusPlacedByTheirTimes)
{
    // Speeds are in mph (10 gives 16.09344 km/h), the V entry keeps its sensor values but no
    // position, and the string element counts as one damaged entry.
    const QByteArray json = R"({"cameraModel":"622GW","gpsData":[
        {"datetime":"2024-05-01T12:00:07","lat":40.5,"lon":-3.5,"speed":10,"bearing":90,"xAcc":0.1,"yAcc":-0.2,"zAcc":1.0,"gpsStatus":"A"},
        {"datetime":"2024-05-01T12:00:09","lat":0,"lon":0,"speed":0,"xAcc":0.0,"yAcc":0.0,"zAcc":1.0,"gpsStatus":"V"},
        "not a fix"]})";
    TimedTrack track;
    // The box holds the JSON base64-encoded, so the test encodes it with Qt before parsing.
    ASSERT_TRUE(GdatReader::Parse(json.toBase64().toStdString(), track));
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track.damagedSamples, 1);
    const TimedSample& a = track.samples()[0];
    EXPECT_EQ(a.utcMs, kUtc);
    EXPECT_NEAR(a.speed, 16.09344, 1e-9);
    EXPECT_DOUBLE_EQ(a.accelY, -0.2);
    const TimedSample& v = track.samples()[1];
    // Times run from the first datetime: 12:00:09 minus 12:00:07 gives 2.
    EXPECT_DOUBLE_EQ(v.seconds, 2.0);
    EXPECT_FALSE(v.has(TimedSample::Position));
    EXPECT_TRUE(v.has(TimedSample::Accel));

    TimedTrack bad;
    // Text that does not decode to JSON fails, and so does gpsData given as an object rather than
    // an array; neither adds anything.
    EXPECT_FALSE(GdatReader::Parse("not base64 json!", bad));
    EXPECT_FALSE(GdatReader::Parse(QByteArray(R"({"gpsData":{}})").toBase64().toStdString(), bad));
    EXPECT_TRUE(bad.empty());
}

TEST(SubtitleRmcReader, EverySentenceAmongTheBinaryFieldsGetsItsShareOfTheSample)
{
    // Two RMC sentences lie among binary bytes.
    const std::string sample = std::string("\x01\x20\x10\x00\xff", 5) + kRmc + "\r\n" + std::string("\x00\x07", 2)
        + withChecksum("GPRMC,120007.50,A,4030.0000,N,00330.0000,W,20.000,90.0,010524,,,A") + std::string("\x80\x00", 2);
    TimedTrack track;
    // The sample starts at 3.0 and lasts 1.0 second, split between the two sentences, so they land
    // at 3.0 and 3.5.
    EXPECT_EQ(SubtitleRmcReader::ParseSample(sample, 3.0, 1.0, track), 2);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_DOUBLE_EQ(track.samples()[0].seconds, 3.0);
    EXPECT_DOUBLE_EQ(track.samples()[1].seconds, 3.5);
    // The second sentence's time of 120007.50 adds 500 ms to kUtc.
    EXPECT_EQ(track.samples()[1].utcMs, kUtc + 500);

    // An ordinary subtitle whose length word happens to read 0x0120: nothing.
    TimedTrack text;
    // Ordinary text with stray dollar signs holds no complete sentence, so no sample comes out.
    EXPECT_EQ(SubtitleRmcReader::ParseSample(std::string("\x01\x20", 2) + std::string(288, 'a') + " $5 each, $GPS", 0, 1, text), 0);
    EXPECT_TRUE(text.empty());

    const std::string damaged = std::string("\x01\x20", 2) + kRmc.substr(0, kRmc.size() - 2) + "00";
    TimedTrack none;
    // A failing checksum adds no sample and counts one damaged sample.
    EXPECT_EQ(SubtitleRmcReader::ParseSample(damaged, 0, 0.1, none), 0);
    EXPECT_EQ(none.damagedSamples, 1);
}

struct SrtCase {
    const char* name;
    const char* text;
    double lat, lon;
    double speedKmh;  // < 0: none given
};

void PrintTo(const SrtCase& c, std::ostream* out)
{
    *out << c.name;
}

class SrtDialects : public testing::TestWithParam<SrtCase> {};

// In each dialect both cues sit at their start times, 0 and 1 s, carry the same position and claim
// no UTC.
TEST_P(SrtDialects, GiveTheCuesPositionsAtTheirStart)
{
    const SrtCase& c = GetParam();
    TimedTrack track;
    ASSERT_TRUE(SrtReader::Parse(c.text, track));
    ASSERT_EQ(track.size(), 2u);
    EXPECT_DOUBLE_EQ(track.samples()[0].seconds, 0.0);
    EXPECT_DOUBLE_EQ(track.samples()[1].seconds, 1.0);
    for (const TimedSample& s : track.samples()) {
        EXPECT_NEAR(s.latitude, c.lat, 1e-9);
        EXPECT_NEAR(s.longitude, c.lon, 1e-9);
        EXPECT_FALSE(s.has(TimedSample::Utc));
        EXPECT_EQ(s.has(TimedSample::Speed), c.speedKmh >= 0);
        if (c.speedKmh >= 0) {
            EXPECT_NEAR(s.speed, c.speedKmh, 1e-9);
        }
    }
}

// Dialects: bracketed latitude and longitude, the misspelt longtitude with CRLF lines, GPS giving
// longitude before latitude with H.S in m/s (0.8 × 3.6 gives 2.88 km/h), and HOME beside GPS.
INSTANTIATE_TEST_SUITE_P(
    Drones, SrtDialects,
    testing::Values(
        SrtCase{"bracketed",
                "1\n00:00:00,000 --> 00:00:00,033\n<font size=\"36\">SrtCnt : 1, DiffTime : 33ms\n2022-08-07 13:40:40,774,808\n"
                "[iso : 100] [shutter : 1/80.0] [fnum : 280] [ev : 0] [latitude: 41.424724] [longitude: 2.234156] "
                "[altitude: 117.000000] </font>\n\n2\n00:00:01,000 --> 00:00:01,033\n<font size=\"36\">SrtCnt : 2, DiffTime : 33ms\n"
                "2022-08-07 13:40:41,774,808\n[latitude: 41.424724] [longitude: 2.234156] [rel_alt: 1.300 abs_alt: 117.2]</font>\n",
                41.424724, 2.234156, -1},
        SrtCase{"misspelt_crlf",
                "1\r\n00:00:00,000 --> 00:00:00,033\r\nFrameCnt : 1, DiffTime : 33ms\r\n[latitude : -33.865143] [longtitude : 151.209900] "
                "[altitude: 12.0]\r\n\r\n2\r\n00:00:01,000 --> 00:00:01,033\r\nFrameCnt : 2, DiffTime : 33ms\r\n[latitude : -33.865143] "
                "[longtitude : 151.209900] [altitude: 12.0]\r\n",
                -33.865143, 151.2099, -1},
        SrtCase{"gps_per_second",
                "1\n00:00:00,000 --> 00:00:01,000\nF/2.8, SS 400.0, ISO 100, EV 0, GPS (8.6542, 47.4530, 19), D 25.59m, H 20.10m, "
                "H.S 0.80m/s, V.S 0.00m/s\n\n2\n00:00:01,000 --> 00:00:02,000\nF/2.8, SS 400.0, ISO 100, EV 0, GPS (8.6542, 47.4530, 19), "
                "D 25.59m, H 20.10m, H.S 0.80m/s, V.S 0.00m/s\n",
                47.453, 8.6542, 0.8 * 3.6},
        SrtCase{"home_and_gps",
                "1\n00:00:00,000 --> 00:00:01,000\nHOME(149.0251,-35.2044) 2019.01.08 14:45:16\nGPS(149.0251,-35.2044,19) BAROMETER:46.3\n\n"
                "2\n00:00:01,000 --> 00:00:02,000\nHOME(149.0251,-35.2044) 2019.01.08 14:45:17\nGPS(149.0251,-35.2044,19) BAROMETER:46.3\n",
                -35.2044, 149.0251, -1}),
    [](const testing::TestParamInfo<SrtCase>& info) { return std::string(info.param.name); });

TEST(SrtReader, ASubtitleWithoutPositionsOrWithoutAFixIsNoTelemetry)
{
    TimedTrack track;
    // Cues with no position, a position at 0,0 taken as no fix, a latitude of 123 off the globe
    // and a broken timing line each make Parse fail, and the shared track stays empty.
    EXPECT_FALSE(SrtReader::Parse("1\n00:00:01,000 --> 00:00:02,000\nHello there\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n", track));
    EXPECT_FALSE(SrtReader::Parse("1\n00:00:00,000 --> 00:00:00,033\n[latitude: 0.000000] [longitude: 0.000000]\n", track));
    EXPECT_FALSE(SrtReader::Parse("1\n00:00:00,000 --> 00:00:00,033\n[latitude: 123.0] [longitude: 2.0]\n", track));
    EXPECT_FALSE(SrtReader::Parse("99:99:99,999 --> \n[latitude: 41.0] [longitude: 2.0]\n", track));
    EXPECT_TRUE(track.empty());
}

TEST(NmeaReader, ADdpaiGpxOfSentencesIsReadAndARealGpxBesideIsLeftAlone)
{
    // The .gpx shares the video's stem in the same directory; one holding NMEA sentences is read,
    // while a real GPX XML file is refused.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrel-ddpai-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string video = (dir / "20240501120000_0060.mp4").string();
    // A GPSCAMTIME line comes before the sentence; only the RMC gives a sample.
    std::ofstream(dir / "20240501120000_0060.gpx") << "$GPSCAMTIME 20240501120000\r\n" << kRmc << "\r\n";
    TimedTrack track;
    ASSERT_TRUE(NmeaReader::ReadSidecar(video, track));
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track.source, TelemetrySource::Nmea);
    EXPECT_NEAR(track.samples()[0].latitude, kLat, 1e-9);

    // The same file rewritten as GPX XML must now give no track.
    std::ofstream(dir / "20240501120000_0060.gpx", std::ios::trunc)
        << "<?xml version=\"1.0\"?><gpx version=\"1.1\"><trk><trkseg><trkpt lat=\"40.5\" lon=\"-3.5\"/></trkseg></trk></gpx>\n";
    TimedTrack none;
    EXPECT_FALSE(NmeaReader::ReadSidecar(video, none));
    std::filesystem::remove_all(dir);
}

// Thinkware's text track, both dialects: "gsensori,RANGE,COUNTS_PER_G,x,y,z" beside a
// sentence without its "$", and the older "$GxRMC" sentence the F770 and F750 end with NULs.
TEST(TextTrackReader, ThinkwaresDialectsGiveTheFixAndTheSensorOverItsStatedCountsPerG)
{
    // The counts per g follow the range: -67/512 and -134/1024 both give about -0.1309 g for X,
    // and 512 or 1024 gives 1.0 for Z.
    const struct {
        std::string text;
        double perG;
    } cases[] = {
        {"gsensori,4,512,-67,-12,512;" + kRmc.substr(1) + "\r\n;CAR,0,0,0,0.0,0,0,0,0,0,0,0,0", 512},
        {"gsensori,2,1024,-134,-24,1024;" + kRmc + std::string("\0\0\0", 3), 1024},
    };
    for (const auto& c : cases) {
        TimedTrack track;
        // Each text gives one sample joining the fix and the sensor, placed at the start time 2.0.
        ASSERT_EQ(TextTrackReader::ParseSampleText(c.text, 2.0, track), 1) << c.perG;
        const TimedSample& s = track.samples()[0];
        EXPECT_NEAR(s.accelX, -67.0 / 512, 1e-12);
        EXPECT_DOUBLE_EQ(s.accelZ, 1.0);
        ASSERT_TRUE(s.has(TimedSample::Position)) << c.perG;
        EXPECT_NEAR(s.latitude, kLat, 1e-9);
        EXPECT_EQ(s.utcMs, kUtc);
    }
}
