// make-telemetry: writes a short ffmpeg-made MP4 with the telemetry of a known
// drive in one camera family's layout (inside the MP4, beside it, or as a GPS
// track to add), and the samples a reader should find as
// NAME.expected.csv (kestreltrack's "samples" columns).

#include "freegpsblock.h"
#include "knowndrive.h"
#include "mp4editor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Knots per km/h: 1 knot is 1.852 km/h, so 36 km/h becomes 19.438 knots in the RMC speed field and
// 19 in the layouts that round to whole knots.
constexpr double kKnotsPerKmh = 1.0 / 1.852;
// Standard gravity in m/s², used where a layout stores acceleration in m/s² instead of g: 1 g
// becomes 9.80665.
constexpr double kGravity = 9.80665;

// Printed to stdout for --help; printed to stderr, with exit code 2, for any other unknown
// argument, a missing --source or --out, an out-of-range --seconds or an unknown source.
const char kUsage[] =
    "usage: make-telemetry --source SOURCE --out RECORDING.mp4 [--seconds N] [--size WxH]\n"
    "SOURCE: novatek, novatek-noindex, novatek-a119s, novatek-be, gpmf, sei, blackvue,\n"
    "        blackvue-embedded, nmea, text-track, gpx, 70mai, 70mai-nofix, 70mai-log, garmin,\n"
    "        garmin-tx3g, garmin-uuid, gps0, gps0-nofix, camm, none,\n"
    "        nextbase-nmea, nextbase-gdat, nextbase-subtitles, vantrue-s1, vantrue-n4,\n"
    "        vantrue-fmas, rove-ssmd, kenwood, srt, ddpai\n"
    "        (the last ones but vantrue-n4, srt and ddpai also as NAME-nofix: records without a fix)\n"
    "Writes the recording, its sidecars or GPS track, and RECORDING.expected.csv.\n";

// One row of the expected CSV: the drive's state at t, plus four flags saying which columns a
// reader should fill from this record. writeExpected leaves a column empty when its flag is false,
// even though s always holds every value.
struct Expected {
    double t = 0;
    bool position = false, speed = false, accel = false, utc = false;
    DriveState s;
};

// What a full fix at second t says: its position, speed and clock.
Expected fixAt(double t, const DriveState& s)
{
    Expected e;
    e.t = t;
    e.s = s;
    // accel stays false here, so writers whose layout also carries G-sensor values either push
    // separate accel rows or set the flag themselves.
    e.position = e.speed = e.utc = true;
    return e;
}

// Drops the extension only when the last dot lies in the final path component: "a/b.mp4" gives
// "a/b", while "dir.v2/file" comes back whole because its dot is before the slash.
std::string stem(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// Runs ffmpeg synchronously and reports success only for a normal exit with code 0 within 600000
// ms (ten minutes); a timeout, a crash or a binary that cannot start all give false.
bool run(const QStringList& args)
{
    QProcess p;
    // ffmpeg's stderr goes straight to this tool's stderr so its errors stay visible; stdin from
    // the null device keeps ffmpeg from reading the terminal.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The picture's size: small for tests, larger for the benchmark (--size).
QString g_frameSize = QStringLiteral("160x120");

// "--source NAME-nofix" for the other cameras' layouts: their records as a camera
// writes them before it has a fix (the clock and G-sensor where the layout keeps them).
bool g_noFix = false;

// A synthetic test pattern of g_frameSize at fps frames a second. The last two items must stay
// "-t" and its value, because writeTextTrack removes exactly those two to move the duration after
// its second input.
QStringList videoInput(double seconds, int fps)
{
    return {"-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc=size=%1:rate=%2").arg(g_frameSize).arg(fps), "-t", QString::number(seconds)};
}

// "-bf 0" keeps frames in display order, which writeSei relies on when it gives the n-th slice the
// time n/30; "-g 10" puts a keyframe every 10 frames.
QStringList encoder()
{
    return {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-g", "10", "-pix_fmt", "yuv420p"};
}

QString creationTime()
{
    // Must stay in step with KnownDrive::kStartUtcMs, the instant from which every clock, every
    // utc column and every written timestamp is computed.
    return QStringLiteral("creation_time=2024-05-01T12:00:00Z");
}

// Picture only, 10 frames a second, with the creation time set. Most writers start from this file,
// then add their telemetry inside it with Mp4Editor or write it beside it.
bool plainRecording(const std::string& out, double seconds)
{
    return run(videoInput(seconds, 10) + encoder()
               + QStringList{"-metadata", creationTime(), "-f", "mp4", QString::fromStdString(out)});
}

// A UTC wall-clock time; second keeps the milliseconds as a fraction, so formats with sub-second
// clocks can print them.
struct Clock {
    int year, month, day, hour, minute;
    double second;
};

// Turns a drive time t in seconds into the UTC clock at that moment, rounding t to whole
// milliseconds first.
Clock clockAt(double t)
{
    // Example: t = 1.5 gives ms = kStartUtcMs + 1500. The start falls at 12:00:00 of its day, so
    // ofDay = 43201500 and the clock reads 12:00:01.5. Negative t, as in the GPX points before the
    // recording, also works: t = -3 reads 11:59:57.
    const std::int64_t ms = KnownDrive::kStartUtcMs + static_cast<std::int64_t>(std::llround(t * 1000));
    // The drive stays within 2024-05-01.
    const std::int64_t ofDay = ms % 86400000;
    // The date fields are fixed and not derived from ms; only the hour, minute and second come
    // from the time of day.
    Clock c{2024, 5, 1, static_cast<int>(ofDay / 3600000), static_cast<int>(ofDay / 60000 % 60), (ofDay % 60000) / 1000.0};
    return c;
}

// The checksum XORs every character between "$" and "*", and snprintf prints it as two uppercase
// hex digits, which is the form NMEA readers compare against.
std::string nmeaSentence(const std::string& body)
{
    unsigned char x = 0;
    for (const char ch : body)
        x ^= static_cast<unsigned char>(ch);
    char sum[8];
    std::snprintf(sum, sizeof sum, "*%02X", x);
    return "$" + body + sum;
}

// The hemisphere is carried in the letters. The %09.4f and %010.4f fields zero-pad to the 4- and
// 5-digit degree widths of latitude and longitude, so the start latitude's DDmm.mmmm value
// 4025.008 prints as "4025.0080".
std::string coordinates(const DriveState& s)
{
    char text[96];
    std::snprintf(text, sizeof text, "%09.4f,%c,%010.4f,%c", DegreesAsDdmm(s.latitude), s.latitude < 0 ? 'S' : 'N',
                  DegreesAsDdmm(s.longitude), s.longitude < 0 ? 'W' : 'E');
    return text;
}

// Fields in order: time with hundredths, status A, the position, speed in knots, course in
// degrees, the date as ddmmyy, empty magnetic variation and mode A. For example, 36 km/h is
// written as 19.438.
std::string rmc(const char* talker, double t, const DriveState& s)
{
    const Clock c = clockAt(t);
    char text[160];
    std::snprintf(text, sizeof text, "%sRMC,%02d%02d%05.2f,A,%s,%.3f,%.2f,%02d%02d%02d,,,A", talker, c.hour, c.minute,
                  c.second, coordinates(s).c_str(), s.speedKmh * kKnotsPerKmh, s.headingDegrees, c.day, c.month,
                  c.year % 100);
    return nmeaSentence(text);
}

// A GGA with fix quality 1, 8 satellites, HDOP 0.9, altitude 650 m and geoid separation 50 m. The
// 650 m matches the altitude the other layouts write.
std::string gga(const char* talker, double t, const DriveState& s)
{
    const Clock c = clockAt(t);
    char text[160];
    std::snprintf(text, sizeof text, "%sGGA,%02d%02d%05.2f,%s,1,08,0.9,650.0,M,50.0,M,,", talker, c.hour, c.minute,
                  c.second, coordinates(s).c_str());
    return nmeaSentence(text);
}

// ---- Novatek freeGPS ------------------------------------------------------

// An RMC sentence of a receiver without a fix: its clock only.
std::string voidRmc(const char* talker, double t)
{
    // Status V with empty position, speed and course fields, but the time and date are real. This
    // is why the no-fix layouts that carry this sentence still expect a utc column.
    const Clock c = clockAt(t);
    char text[96];
    std::snprintf(text, sizeof text, "%sRMC,%02d%02d%05.2f,V,,,,,,,%02d%02d%02d,,,N", talker, c.hour, c.minute, c.second, c.day,
                  c.month, c.year % 100);
    return nmeaSentence(text);
}

// Rounds to the nearest integer and keeps the two's-complement bits, so negative values survive
// the unsigned Le32: -0.5 g × 1000 = -500 is written as 0xFFFFFE0C.
std::string le32s(double v)
{
    return Le32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v))));
}

// Declared ahead because freeGpsVariant needs it, while its definition sits with the SEI writer
// further down.
std::string leDouble(double d);

// The clear layouts beside the common record: NMEA
// text after the camera's ASCII clock (2), the "horsontech" record (10), the
// double-precision one with its RMC (15); all after the block's first 16 bytes.
std::string freeGpsVariant(int layout, double t, const DriveState& s)
{
    // r uses offsets from the start of the whole 0x100-byte block, so each put offset matches the
    // block's own layout. novatekBlock has already written the first 16 bytes, hence the
    // substr(0x10) at the end.
    const Clock c = clockAt(t);
    const char ns = s.latitude < 0 ? 'S' : 'N', ew = s.longitude < 0 ? 'W' : 'E';
    std::string r(0x100, '\0');
    auto put = [&r](std::size_t at, const std::string& bytes) { r.replace(at, bytes.size(), bytes); };
    if (layout == 2) {
        // The camera clock is 14 ASCII digits, yyyymmddhhmmss, with the second truncated. The
        // G-sensor follows at 0x44 in 1/256 g, so 1 g is 256.
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute,
                      static_cast<int>(c.second));
        put(0x34, std::string(stamp, 14));
        put(0x44, le32s(s.accel[0] * 256) + le32s(s.accel[1] * 256) + le32s(s.accel[2] * 256));
        // Without a fix only the void RMC is written; with one, RMC then GGA, each ended by CRLF.
        put(0x50, g_noFix ? voidRmc("GP", t) + "\r\n" : rmc("GP", t, s) + "\r\n" + gga("GP", t, s) + "\r\n");
    } else if (layout == 10) {
        // The marker string at 0x30 opens this record; 0x40 holds the status letter and both
        // hemisphere letters.
        put(0x30, "horsontech");
        put(0x40, std::string{g_noFix ? 'V' : 'A', ns, ew, '\0'});
        put(0x44, Le32(std::uint32_t(c.year - 2000)) + Le32(std::uint32_t(c.month)) + Le32(std::uint32_t(c.day))
                      + Le32(std::uint32_t(c.hour)) + Le32(std::uint32_t(c.minute)) + Le32(std::uint32_t(c.second)));
        // Longitude comes before latitude here, both as DDmm.mmmm floats, followed by knots,
        // heading and the 650 m altitude. The G-sensor at 0x70 is in milli-g.
        put(0x5c, LeFloat(float(DegreesAsDdmm(s.longitude))) + LeFloat(float(DegreesAsDdmm(s.latitude)))
                      + LeFloat(float(s.speedKmh * kKnotsPerKmh)) + LeFloat(float(s.headingDegrees)) + LeFloat(650.0f));
        put(0x70, le32s(s.accel[0] * 1000) + le32s(s.accel[1] * 1000) + le32s(s.accel[2] * 1000));
    } else {
        // Layout 15: hour, minute, second and status as LE32 words. Then each coordinate as a
        // double with its hemisphere letter, speed and heading as doubles, the date, milli-g at
        // 0x5c, and a space-led GN RMC at 0x68.
        put(0x10, Le32(std::uint32_t(c.hour)) + Le32(std::uint32_t(c.minute)) + Le32(std::uint32_t(c.second)) + Le32('A'));
        put(0x20, leDouble(DegreesAsDdmm(s.latitude)) + Le32(std::uint32_t(ns)) + Le32(0));
        put(0x30, leDouble(DegreesAsDdmm(s.longitude)) + Le32(std::uint32_t(ew)) + Le32(0));
        put(0x40, leDouble(s.speedKmh * kKnotsPerKmh) + leDouble(s.headingDegrees));
        put(0x50, Le32(std::uint32_t(c.year - 2000)) + Le32(std::uint32_t(c.month)) + Le32(std::uint32_t(c.day)));
        put(0x5c, le32s(s.accel[0] * 1000) + le32s(s.accel[1] * 1000) + le32s(s.accel[2] * 1000));
        put(0x68, " " + rmc("GN", t, s) + "\r\n");
    }
    // Drops the 16 bytes novatekBlock writes itself (the size, "freeGPS " and a word), so the
    // remainder starts at block offset 0x10.
    return r.substr(0x10);
}

// Builds one block of size bytes for second t in the given layout. Every layout except 3 ends by
// resizing to size, which pads the rest with zeros.
std::string novatekBlock(int layout, double t, const DriveState& s, std::uint32_t size)
{
    // Layout 3 is built entirely by FreeGpsBlock from the drive state. Its utcMs is the same
    // start-plus-rounded-milliseconds sum that clockAt uses.
    if (layout == 3) {
        FreeGpsRecord r;
        r.utcMs = KnownDrive::kStartUtcMs + static_cast<std::int64_t>(std::llround(t * 1000));
        r.latitude = s.latitude;
        r.longitude = s.longitude;
        r.speedKmh = s.speedKmh;
        r.headingDegrees = s.headingDegrees;
        std::copy(std::begin(s.accel), std::end(s.accel), r.accel);
        return FreeGpsBlock(r, size);
    }
    // The 16-byte head the other layouts share: the big-endian block size, "freeGPS " and a
    // little-endian word.
    std::string b = Mp4Editor::Be32(size) + "freeGPS " + Le32(0x4c);
    const Clock c = clockAt(t);
    if (layout == 2 || layout == 10 || layout == 15) {
        b += freeGpsVariant(layout, t, s);
        b.resize(size, '\0');
        return b;
    }
    // The status letter is always A here, because the two layouts below have no no-fix form.
    const std::string letters = std::string("A") + (s.latitude < 0 ? 'S' : 'N') + (s.longitude < 0 ? 'W' : 'E') + '\0';
    const std::string clock = Le32(static_cast<std::uint32_t>(c.hour)) + Le32(static_cast<std::uint32_t>(c.minute))
        + Le32(static_cast<std::uint32_t>(c.second)) + Le32(static_cast<std::uint32_t>(c.year - 2000))
        + Le32(static_cast<std::uint32_t>(c.month)) + Le32(static_cast<std::uint32_t>(c.day));
    const std::string values = LeFloat(static_cast<float>(DegreesAsDdmm(s.latitude))) + LeFloat(static_cast<float>(DegreesAsDdmm(s.longitude)))
        + LeFloat(static_cast<float>(s.speedKmh * kKnotsPerKmh)) + LeFloat(static_cast<float>(s.headingDegrees));
    // Layout 17: the six LE32 clock words at 0x30, the status and hemisphere letters, then
    // latitude, longitude, knots and heading as floats.
    if (layout == 17) {
        b.resize(0x30, '\0');
        b += clock + letters + values;
    } else {
        // The remaining layout (20) is big-endian. It holds "$S", speed in m/s × 100, heading ×
        // 100, the full year, and one byte each for month, day, hour and minute. Then come seconds
        // × 10, a byte 2, and latitude and longitude × 1e7 as signed 32-bit words. Example: 36
        // km/h is 10 m/s, written as 1000.
        b.resize(0x30, '\0');
        b += "$S" + Mp4Editor::Be16(static_cast<std::uint32_t>(std::lround(s.speedKmh / 3.6 * 100)))
            + Mp4Editor::Be16(static_cast<std::uint32_t>(std::lround(s.headingDegrees * 100)) & 0xffff)
            + Mp4Editor::Be16(static_cast<std::uint32_t>(c.year)) + static_cast<char>(c.month) + static_cast<char>(c.day)
            + static_cast<char>(c.hour) + static_cast<char>(c.minute)
            + Mp4Editor::Be16(static_cast<std::uint32_t>(std::lround(c.second * 10))) + '\2'
            + Mp4Editor::Be32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s.latitude * 1e7))))
            + Mp4Editor::Be32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s.longitude * 1e7))))
            + '\x10';
    }
    b.resize(size, '\0');
    return b;
}

// Expected rows are built first, one per whole second (12.5 s gives 12 blocks), and the blocks are
// then written from those same rows. This way the file and the CSV hold identical states.
bool writeNovatek(const std::string& out, const KnownDrive& drive, int layout, bool index, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    const int blocks = static_cast<int>(drive.seconds());
    for (int i = 0; i < blocks; ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        e.position = e.speed = e.utc = !g_noFix;
        // Only layouts 3, 2, 10 and 15 carry G-sensor values; layouts 17 and 20 have none.
        e.accel = layout == 3 || layout == 2 || layout == 10 || layout == 15;
        if (g_noFix) {
            // The NMEA layout's sentence keeps its clock; its G-sensor counts only beside a fix.
            e.utc = layout == 2 || layout == 10;
            e.accel = layout == 10;
        }
        expected.push_back(e);
    }
    if (layout == 20 || layout == 15) {
        // Inside a media-data box, on the 32 KiB grid, as these cameras place them.
        constexpr std::uint32_t kBlock = 0x8000;
        const std::uint64_t at = mp4.nextTopLevelOffset();
        // Example: with the next top-level box at offset 100000, its payload starts at 100008,
        // which rounds up to 131072 (4 × 32768). That leaves 31064 zero bytes of padding, so the
        // first block sits exactly on the grid and each following block starts 32768 bytes later.
        const std::uint64_t first = (at + 8 + kBlock - 1) / kBlock * kBlock;
        std::string payload(static_cast<std::size_t>(first - at - 8), '\0');
        for (const Expected& e : expected)
            payload += novatekBlock(layout, e.t, e.s, kBlock);
        mp4.appendTopLevel(Mp4Editor::Box("mdat", payload));
        return mp4.save(out);
    }
    // Otherwise each block is its own 256-byte top-level box, appended one after another.
    constexpr std::uint32_t kBlock = 0x100;
    std::string table;
    std::size_t indexAt = 0;
    // The index first goes in with zero offsets to learn where it lands. Its size does not depend
    // on the offsets, so it can be patched in place once the blocks' positions are known.
    if (index) {
        for (int i = 0; i < blocks; ++i)
            table += Mp4Editor::Be32(0) + Mp4Editor::Be32(kBlock);
        indexAt = mp4.insertAfterMovieHeader(Mp4Editor::Box("gps ", Mp4Editor::Be32(0x101) + Mp4Editor::Be32(blocks) + table));
    }
    // Inserting the index moved everything after the movie, so the base is read only afterwards.
    // Block i then starts at base + 256 × i, truncated to 32 bits in the table.
    const std::uint64_t base = mp4.nextTopLevelOffset();
    table.clear();
    for (int i = 0; i < blocks; ++i) {
        table += Mp4Editor::Be32(static_cast<std::uint32_t>(base + std::uint64_t(i) * kBlock)) + Mp4Editor::Be32(kBlock);
        mp4.appendTopLevel(novatekBlock(layout, expected[static_cast<std::size_t>(i)].t, expected[static_cast<std::size_t>(i)].s, kBlock));
    }
    // indexAt + 16 skips the box's 8-byte header, the 0x101 word and the count, landing on the
    // first offset/size pair.
    if (index)
        mp4.patchMovie(indexAt + 16, table);
    return mp4.save(out);
}

// ---- GPMF -----------------------------------------------------------------

std::string klv(const char* key, char type, std::size_t structSize, std::size_t repeat, const std::string& data)
{
    // The header is the four key characters, the type letter, the struct size in one byte and the
    // repeat count as a big-endian 16-bit word. Data is zero-padded to a multiple of 4, so the
    // 9-byte "GPS (5 Hz" name makes a 20-byte item.
    std::string item = std::string(key, 4) + type + static_cast<char>(structSize) + Mp4Editor::Be16(static_cast<std::uint32_t>(repeat)) + data;
    item.resize(8 + ((data.size() + 3) & ~std::size_t(3)), '\0');
    return item;
}

std::string nested(const char* key, const std::string& data)
{
    // A container item: type 0, struct size 1, and the repeat count set to the byte length of its
    // nested items.
    return klv(key, '\0', 1, data.size(), data);
}

std::string gpmfPayload(const KnownDrive& drive, int second, std::vector<Expected>& expected)
{
    // One payload covers one second: 18 GPS samples and 200 accelerometer samples, each pushed as
    // its own expected row at j/18 or j/200 past the second.
    constexpr int kGpsRate = 18, kAccelRate = 200;
    std::string gps;
    for (int j = 0; j < kGpsRate; ++j) {
        const double t = second + static_cast<double>(j) / kGpsRate;
        Expected e = fixAt(t, drive.at(t));
        expected.push_back(e);
        // Each GPS5 sample is five signed 32-bit words, scaled by the SCAL divisors below:
        // latitude and longitude × 1e7, altitude × 1000, then the speed twice, × 1000 and × 100.
        // For example, 36 km/h is 10 m/s, written as 10000 and 1000.
        for (const double v : {e.s.latitude * 1e7, e.s.longitude * 1e7, 650.0 * 1000, e.s.speedKmh / 3.6 * 1000,
                               e.s.speedKmh / 3.6 * 100})
            gps += Mp4Editor::Be32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v))));
    }
    std::string accel;
    // Accelerometer values are m/s² × 418, matching the SCAL of that stream: 1 g becomes 9.80665 ×
    // 418 ≈ 4099.
    for (int j = 0; j < kAccelRate; ++j) {
        const double t = second + static_cast<double>(j) / kAccelRate;
        Expected e;
        e.t = t;
        e.s = drive.at(t);
        e.accel = true;
        expected.push_back(e);
        // As a HERO5 writes them: the camera's Z (up), X (right), Y (out of the lens), so that a
        // reader turning them into the car's axes (X forward, Y left, Z up) gives the drive's own.
        for (const double g : {e.s.accel[2], -e.s.accel[1], e.s.accel[0]})
            accel += Mp4Editor::Be16(static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(g * kGravity * 418))) & 0xffff);
    }
    // GPSU is the second's UTC as yymmddhhmmss.sss, 16 characters. Only the whole second's clock
    // is given; the 18 samples are spaced by their index.
    const Clock c = clockAt(second);
    char gpsu[40];
    std::snprintf(gpsu, sizeof gpsu, "%02d%02d%02d%02d%02d%06.3f", c.year % 100, c.month, c.day, c.hour, c.minute, c.second);
    std::string scale;
    // One divisor per GPS5 field, in the same order as the values written above.
    for (const std::uint32_t d : {10000000u, 10000000u, 1000u, 1000u, 100u})
        scale += Mp4Editor::Be32(d);
    const std::string gpsStream = nested("STRM", klv("STNM", 'c', 1, 9, "GPS (5 Hz")
                                                     + klv("GPSF", 'L', 4, 1, Mp4Editor::Be32(3))
                                                     + klv("GPSU", 'U', 16, 1, std::string(gpsu, 16))
                                                     + klv("SCAL", 'l', 4, 5, scale) + klv("GPS5", 'l', 20, kGpsRate, gps));
    // The length 50 takes the literal's 49 characters plus its terminating zero byte.
    static const std::string kAccelName("Accelerometer (up/down, right/left, forward/back)", 50);
    const std::string accelStream = nested("STRM", klv("STNM", 'c', 1, kAccelName.size(), kAccelName) + klv("SIUN", 'c', 4, 1, "m/s2")
                                                       + klv("SCAL", 's', 2, 1, Mp4Editor::Be16(418))
                                                       + klv("ACCL", 's', 6, kAccelRate, accel));
    // The payload is one DEVC container holding the device id, its name and the two streams.
    return nested("DEVC", klv("DVID", 'L', 4, 1, Mp4Editor::Be32(1)) + klv("DVNM", 'c', 1, 6, "Camera") + gpsStream + accelStream);
}

// A track of timed data samples, one per chunk, each sampleMs long: handler
// "meta" with a "gpmd" or "camm" entry, "text" with a "text" entry, ...
std::string dataTrack(const char* handler, const std::string& sampleEntry, const std::vector<std::uint32_t>& sizes,
                      const std::vector<std::uint64_t>& offsets, std::uint32_t sampleMs, const std::string& name = "Telemetry")
{
    using E = Mp4Editor;
    // durationMs = n × sampleMs in the mdhd timescale of 1000 per second, so one stts entry can
    // give every sample the same length.
    const std::uint32_t n = static_cast<std::uint32_t>(sizes.size());
    const std::uint32_t durationMs = n * sampleMs;
    std::string matrix = E::Be32(0x10000) + E::Be32(0) + E::Be32(0) + E::Be32(0) + E::Be32(0x10000) + E::Be32(0) + E::Be32(0)
        + E::Be32(0) + E::Be32(0x40000000);
    const std::string tkhd = E::FullBox("tkhd", 0, 3, E::Be32(0) + E::Be32(0) + E::Be32(9) + E::Be32(0) + E::Be32(durationMs)
                                                          + E::Be64(0) + E::Be16(0) + E::Be16(0) + E::Be16(0) + E::Be16(0)
                                                          + matrix + E::Be32(0) + E::Be32(0));
    // With a timescale of 1000, both durationMs and the stts delta are in milliseconds.
    const std::string mdhd = E::FullBox("mdhd", 0, 0, E::Be32(0) + E::Be32(0) + E::Be32(1000) + E::Be32(durationMs) + E::Be16(0x55c4) + E::Be16(0));
    const std::string hdlr = E::FullBox("hdlr", 0, 0, E::Be32(0) + std::string(handler, 4) + std::string(12, '\0') + name + '\0');
    const std::string dinf = E::Box("dinf", E::FullBox("dref", 0, 0, E::Be32(1) + E::FullBox("url ", 0, 1, "")));
    // Offsets go into fixed-size 32-bit stco entries. The track's byte length therefore depends on
    // n and the name but never on the offset values, which lets callers build it twice and patch
    // the second version over the first.
    std::string sizeTable, offsetTable;
    for (std::uint32_t i = 0; i < n; ++i) {
        sizeTable += E::Be32(sizes[i]);
        offsetTable += E::Be32(static_cast<std::uint32_t>(offsets[i]));
    }
    // One sample description with data-reference index 1. stts gives all n samples the same
    // duration, stsc puts one sample in every chunk so each stco entry is a sample's own offset,
    // and stsz with size 0 is followed by every sample's size.
    const std::string stbl = E::Box("stbl", E::FullBox("stsd", 0, 0, E::Be32(1) + E::Box(sampleEntry.c_str(), std::string(6, '\0') + E::Be16(1) + E::Be32(0)))
                                                + E::FullBox("stts", 0, 0, E::Be32(1) + E::Be32(n) + E::Be32(sampleMs))
                                                + E::FullBox("stsc", 0, 0, E::Be32(1) + E::Be32(1) + E::Be32(1) + E::Be32(1))
                                                + E::FullBox("stsz", 0, 0, E::Be32(0) + E::Be32(n) + sizeTable)
                                                + E::FullBox("stco", 0, 0, E::Be32(n) + offsetTable));
    const std::string minf = E::Box("minf", E::FullBox("nmhd", 0, 0, "") + dinf + stbl);
    // The finished trak nests tkhd, then mdia holding mdhd, hdlr and minf.
    return E::Box("trak", tkhd + E::Box("mdia", mdhd + hdlr + minf));
}

std::string gpmdTrack(const std::vector<std::uint32_t>& sizes, const std::vector<std::uint64_t>& offsets, std::uint32_t durationMs)
{
    // Spreads durationMs evenly over the samples: 12000 ms over 12 payloads gives 1000 ms each.
    // With no samples the whole duration is passed as is.
    return dataTrack("meta", "gpmd", sizes, offsets, sizes.empty() ? durationMs : durationMs / static_cast<std::uint32_t>(sizes.size()),
                     "GoPro MET");
}

// Appends payloads as the samples of a data track and their media data.
bool appendDataTrack(Mp4Editor& mp4, const char* handler, const std::string& sampleEntry,
                     const std::vector<std::string>& payloads, std::uint32_t sampleMs)
{
    // Works in two passes. The track goes in with zero offsets so the movie reaches its final
    // size; only then is the mdat's position known, and its data starts 8 bytes in, after the box
    // header. The rebuilt track has the same length, so patchMovie overwrites it exactly.
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint64_t> offsets(payloads.size(), 0);
    for (const std::string& p : payloads)
        sizes.push_back(static_cast<std::uint32_t>(p.size()));
    const std::size_t at = mp4.appendToMovie(dataTrack(handler, sampleEntry, sizes, offsets, sampleMs));
    std::uint64_t offset = mp4.nextTopLevelOffset() + 8;
    std::string data;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        offsets[i] = offset;
        offset += payloads[i].size();
        data += payloads[i];
    }
    mp4.patchMovie(at, dataTrack(handler, sampleEntry, sizes, offsets, sampleMs));
    mp4.appendTopLevel(Mp4Editor::Box("mdat", data));
    // Always returns true; callers rely only on the save's result.
    return true;
}

// Uses the same two-pass scheme as appendDataTrack, with the track from gpmdTrack. Each payload
// covers one second, hence 1000 ms per payload.
bool writeGpmf(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    std::vector<std::string> payloads;
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i)
        payloads.push_back(gpmfPayload(drive, i, expected));
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint64_t> offsets(payloads.size(), 0);
    for (const std::string& p : payloads)
        sizes.push_back(static_cast<std::uint32_t>(p.size()));
    const std::uint32_t duration = static_cast<std::uint32_t>(payloads.size() * 1000);
    const std::size_t at = mp4.appendToMovie(gpmdTrack(sizes, offsets, duration));
    std::uint64_t offset = mp4.nextTopLevelOffset() + 8;
    std::string data;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        offsets[i] = offset;
        offset += payloads[i].size();
        data += payloads[i];
    }
    mp4.patchMovie(at, gpmdTrack(sizes, offsets, duration));
    mp4.appendTopLevel(Mp4Editor::Box("mdat", data));
    return mp4.save(out);
}

// ---- SEI ------------------------------------------------------------------

std::string varint(std::uint64_t v)
{
    // Little-endian base 128: seven bits per byte, with the high bit set on every byte but the
    // last. For example, 300 becomes 0xAC 0x02.
    std::string out;
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
    return out;
}

std::string leDouble(double d)
{
    // memcpy takes the double's IEEE bits; the loop then emits them lowest byte first, whatever
    // the host's byte order.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    std::string out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    return out;
}

std::string seiNal(std::uint64_t frame, const DriveState& s)
{
    // Fields are written as protobuf keys (field number << 3 | wire type). Fields 1 and 2 are
    // varints with value 1, field 3 is the frame number, and field 4 (wire type 5) is a 32-bit
    // float speed in m/s.
    std::string m = varint(1 << 3) + varint(1) + varint(2 << 3) + varint(1) + varint(3 << 3) + varint(frame);
    m += varint((4 << 3) | 5) + LeFloat(static_cast<float>(s.speedKmh / 3.6));
    // Field 9 appears only while braking harder than 0.3 g along the car.
    if (s.accel[1] < -0.3)
        m += varint(9 << 3) + varint(1);
    // Fields 11 to 13 are 64-bit doubles (wire type 1): latitude, longitude and heading. Fields 14
    // to 16 are the three axes in m/s².
    m += varint((11 << 3) | 1) + leDouble(s.latitude) + varint((12 << 3) | 1) + leDouble(s.longitude);
    m += varint((13 << 3) | 1) + leDouble(s.headingDegrees);
    for (int i = 0; i < 3; ++i)
        m += varint(static_cast<std::uint64_t>(((14 + i) << 3) | 1)) + leDouble(s.accel[i] * kGravity);
    // The message follows a fixed 4-byte prefix inside the SEI payload.
    const std::string payload = std::string(3, '\x42') + '\x69' + m;
    // SEI payload type 5, then the size in runs of 255: a 300-byte payload is written as 0xFF then
    // 45. The final 0x80 is the stop bit that ends the raw payload.
    std::string rbsp(1, '\x05');
    std::size_t size = payload.size();
    while (size >= 255) {
        rbsp.push_back('\xff');
        size -= 255;
    }
    rbsp.push_back(static_cast<char>(size));
    rbsp += payload;
    rbsp.push_back('\x80');
    // Emulation prevention: no 00 00 0x (x <= 3) may appear in the unit.
    std::string nal(1, '\x06');
    int zeros = 0;
    for (const char c : rbsp) {
        if (zeros >= 2 && static_cast<std::uint8_t>(c) <= 3) {
            nal.push_back('\x03');
            zeros = 0;
        }
        nal.push_back(c);
        zeros = c == 0 ? zeros + 1 : 0;
    }
    return nal;
}

bool writeSei(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    constexpr int kFps = 30;
    // The raw stream is written next to the output, rewritten in place, and removed after the
    // remux.
    const std::string raw = stem(out) + ".h264";
    if (!run(videoInput(drive.seconds(), kFps) + encoder() + QStringList{"-f", "h264", QString::fromStdString(raw)}))
        return false;
    std::ifstream in(raw, std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Split at start codes; put a telemetry SEI before each frame's slice.
    std::vector<std::size_t> starts;
    // Each 00 00 01 marks a unit. starts records the byte after the code, and i skips past the
    // code so its own bytes are not matched again.
    for (std::size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::string rewritten;
    std::uint64_t frame = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // A unit runs up to the next start code. Trailing zeros are trimmed, so the leading zero
        // of a 4-byte start code is not kept as part of the unit before it.
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        while (end > starts[k] && stream[end - 1] == 0)
            --end;
        const std::string unit = stream.substr(starts[k], end - starts[k]);
        const int type = unit.empty() ? 0 : unit[0] & 0x1f;
        // Types 1 and 5 are slices. Each slice counts as one frame, so with -bf 0 the k-th slice
        // is shown at k/30 s, and its telemetry SEI is placed just before it.
        if (type == 1 || type == 5) {
            const double t = static_cast<double>(frame) / kFps;
            Expected e;
            e.t = t;
            e.s = drive.at(t);
            // These rows carry no UTC, because the SEI message holds no clock.
            e.position = e.speed = e.accel = true;
            expected.push_back(e);
            rewritten += std::string("\0\0\0\1", 4) + seiNal(frame, e.s);
            ++frame;
        }
        // Every unit, slice or not, is re-emitted after a 4-byte start code.
        rewritten += std::string("\0\0\0\1", 4) + unit;
    }
    std::ofstream(raw, std::ios::binary | std::ios::trunc) << rewritten;
    // -framerate gives the raw stream its 30 frames a second; -c copy keeps the inserted SEI units
    // untouched in the MP4.
    const bool ok = run({"-v", "error", "-y", "-framerate", QString::number(kFps), "-i", QString::fromStdString(raw), "-c", "copy",
                         "-metadata", creationTime(), "-f", "mp4", QString::fromStdString(out)});
    std::remove(raw.c_str());
    return ok;
}

// ---- BlackVue -------------------------------------------------------------

bool writeBlackVue(const std::string& out, const KnownDrive& drive, bool sidecars, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    std::string gps, accel;
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e = fixAt(i, drive.at(i));
        expected.push_back(e);
        // Each line starts with its Unix time in milliseconds in brackets; a second's RMC and GGA
        // share the same stamp.
        const std::string stamp = "[" + std::to_string(KnownDrive::kStartUtcMs + std::int64_t(i) * 1000) + "]";
        gps += stamp + rmc("GP", i, e.s) + "\r\n" + stamp + gga("GP", i, e.s) + "\r\n";
    }
    // 10 Hz records of 10 bytes each: big-endian milliseconds since the start, then the three axes
    // as signed 16-bit values in 1/128 g. For example, -0.5 g is written as -64.
    for (int i = 0; i < static_cast<int>(drive.seconds() * 10); ++i) {
        Expected e;
        e.t = i / 10.0;
        e.s = drive.at(e.t);
        e.accel = true;
        expected.push_back(e);
        accel += Mp4Editor::Be32(static_cast<std::uint32_t>(i * 100));
        for (const double g : e.s.accel)
            accel += Mp4Editor::Be16(static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(g * 128))) & 0xffff);
    }
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    // sttm holds the start as 64-bit Unix milliseconds. The same gps and accel bytes go into this
    // free box and, with sidecars, into the files beside it.
    mp4.appendTopLevel(Mp4Editor::Box("free", Mp4Editor::Box("sttm", Mp4Editor::Be64(KnownDrive::kStartUtcMs))
                                                  + Mp4Editor::Box("gps ", gps) + Mp4Editor::Box("3gf ", accel)));
    if (!mp4.save(out))
        return false;
    if (sidecars) {
        // BASE + channel letter + ".mp4": the sidecars drop the letter.
        const std::string base = stem(out).substr(0, stem(out).size() - 1);
        // Example: "rec/clipF.mp4" gives the sidecars "rec/clip.gps" and "rec/clip.3gf".
        std::ofstream(base + ".gps", std::ios::binary) << gps;
        std::ofstream(base + ".3gf", std::ios::binary) << accel;
    }
    return true;
}

// ---- NMEA sidecar and text track ------------------------------------------

bool writeNmea(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    // A sentence damaged on the card: its checksum does not match, so it is left out.
    std::string text = "$GNRMC,115959.00,A,4000.0000,N,00300.0000,W,10.0,0.0,010524,,,A*00\r\n";
    // Each second gives two rows at the same t: the fix, and a G-sensor row with only accel. The
    // stable_sort in writeExpected keeps the fix row first.
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e = fixAt(i, drive.at(i));
        expected.push_back(e);
        Expected a = e;
        a.position = a.speed = a.utc = false;
        a.accel = true;
        expected.push_back(a);
        char sensor[96];
        // G-sensor values are printed in g with three decimals.
        std::snprintf(sensor, sizeof sensor, "$GSENSOR,%.3f,%.3f,%.3f", e.s.accel[0], e.s.accel[1], e.s.accel[2]);
        text += rmc("GN", i, e.s) + "\r\n" + gga("GN", i, e.s) + "\r\n" + sensor + "\r\n";
    }
    // The sidecar takes the recording's stem with an uppercase ".NMEA" extension.
    std::ofstream(stem(out) + ".NMEA", std::ios::binary) << text;
    return true;
}

bool writeTextTrack(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    // One cue per second, all fields separated by semicolons: "gsensori" values in 1/512 g, the
    // RMC without its "$", then a fixed CAR field.
    const std::string srt = stem(out) + ".srt";
    std::string cues;
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        e.position = e.speed = e.utc = e.accel = true;
        expected.push_back(e);
        char line[96];
        std::snprintf(line, sizeof line, "gsensori,4,512,%ld,%ld,%ld;", std::lround(e.s.accel[0] * 512),
                      std::lround(e.s.accel[1] * 512), std::lround(e.s.accel[2] * 512));
        char times[64];
        // Cue times are whole seconds, with cue i spanning i to i + 1.
        std::snprintf(times, sizeof times, "00:00:%02d,000 --> 00:00:%02d,000", i, i + 1);
        cues += std::to_string(i + 1) + "\n" + times + "\n" + line + rmc("GN", i, e.s).substr(1) + ";CAR,0,0,0,0.0,0,0,0,0,0,0,0,0\n\n";
    }
    std::ofstream(srt, std::ios::binary) << cues;
    // The duration after the subtitles' input, so it bounds the output (an
    // input option there would bound the subtitles and leave the picture endless).
    QStringList input = videoInput(drive.seconds(), 10);
    // Drops "-t" and its value, the last two items of videoInput.
    input.removeLast();
    input.removeLast();
    // -map 0:v and -map 1 keep only the pattern's video and the subtitle stream.
    const bool ok = run(input + QStringList{"-i", QString::fromStdString(srt), "-t", QString::number(drive.seconds()), "-map", "0:v", "-map", "1"}
                        + encoder() + QStringList{"-c:s", "mov_text", "-metadata", creationTime(), "-f", "mp4", QString::fromStdString(out)});
    std::remove(srt.c_str());
    if (!ok)
        return false;
    // ffmpeg names the track a subtitle ("sbtl"); these cameras write a text track.
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    // In an hdlr box the handler type sits 12 bytes after the "hdlr" type code: 4 for the code, 4
    // for version and flags, 4 reserved. Every match in the movie is checked, and only the "sbtl"
    // ones are rewritten.
    for (std::size_t at = mp4.movie().find("hdlr"); at != std::string::npos; at = mp4.movie().find("hdlr", at + 4)) {
        if (mp4.movie().compare(at + 12, 4, "sbtl") == 0)
            mp4.patchMovie(at + 12, "text");
    }
    return mp4.save(out);
}

// ---- 70mai, Garmin, gps0/gsen, camm -----------------------------------------

std::string le16(std::uint32_t v)
{
    // Little-endian 16-bit, keeping only the low two bytes of v.
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

std::string leBytes(const void* value, std::size_t size)
{
    // The tools run on little-endian machines, as the formats' own writers do.
    return std::string(static_cast<const char*>(value), size);
}

std::string leF64(double v)
{
    return leBytes(&v, sizeof v);
}

std::string leF32(float v)
{
    return leBytes(&v, sizeof v);
}

std::int64_t unixSecondsAt(double t)
{
    // Whole Unix seconds at drive time t, rounded down from the milliseconds.
    return (KnownDrive::kStartUtcMs + static_cast<std::int64_t>(std::llround(t * 1000))) / 1000;
}

// One fix a second for the drive's length; noFix leaves every second without one.
std::vector<Expected> secondsOfDrive(const KnownDrive& drive, bool noFix)
{
    // Only position and speed depend on noFix; utc and accel are left false for the caller to set.
    std::vector<Expected> out;
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        e.position = e.speed = !noFix;
        out.push_back(e);
    }
    return out;
}

// 70mai: the top-level "GPS " box, 36-byte records ended by an all-zero one.
bool writeSeventyMai(const std::string& out, const KnownDrive& drive, bool noFix, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    std::string records;
    for (Expected e : secondsOfDrive(drive, noFix)) {
        // DDmm.mmm x 1000: the file's positions are what a reader can give back.
        const auto ddmm = [](double degrees) {
            // DDmm.mmm × 1000 as an unsigned integer: 40.4168° is 4025.008, stored as 4025008.
            return static_cast<std::uint32_t>(std::llround(DegreesAsDdmm(std::fabs(degrees)) * 1000));
        };
        const auto degrees = [](std::uint32_t raw, double sign) {
            // The inverse: 4025008 / 100000 = 40 degrees, and 25008 / 1000 = 25.008 minutes, which
            // is 0.4168°. So the value reads back as 40.4168, with the original sign restored.
            return std::copysign(raw / 100000 + (raw % 100000) / 1000.0 / 60.0, sign);
        };
        const std::uint32_t lat = ddmm(e.s.latitude), lon = ddmm(e.s.longitude);
        const std::uint32_t speed = static_cast<std::uint32_t>(std::llround(e.s.speedKmh * 1000));
        // Each 36-byte record: two words of 1, the second, speed in km/h × 1000, then 10 bytes of
        // hemisphere letters and positions (zeros without a fix), then 10 zero bytes.
        records += Le32(1) + Le32(1) + Le32(static_cast<std::uint32_t>(e.t)) + Le32(speed);
        if (noFix)
            records += std::string(10, '\0');
        else
            records += std::string(1, e.s.latitude < 0 ? 'S' : 'N') + Le32(lat) + (e.s.longitude < 0 ? 'W' : 'E') + Le32(lon);
        records += std::string(10, '\0');
        // The expected row takes the round-tripped values, so it matches exactly what a reader can
        // decode.
        e.s.latitude = degrees(lat, e.s.latitude);
        e.s.longitude = degrees(lon, e.s.longitude);
        e.s.speedKmh = speed / 1000.0;
        // A second without a fix gives nothing.
        if (!noFix)
            expected.push_back(e);
    }
    // An all-zero record ends the list.
    records += std::string(36, '\0');
    mp4.insertBeforeMovie(Mp4Editor::Box("GPS ", records));
    return mp4.save(out);
}

// The 70mai log at the card's root, two folders above the recording when
// it lies in Normal/Front (else beside it): this recording's lines, a
// recording's before it, a damaged line; the clock 8 hours behind UTC.
bool writeSeventyMaiLog(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    // Without a slash, name is the whole path, since npos + 1 wraps to 0.
    const std::size_t slash = out.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : out.substr(0, slash);
    const std::string name = out.substr(slash + 1);
    // Example: "card/Normal/Front" ends in those 12 characters, so root is "card" (dropping 13
    // removes the slash too). A folder of just "Normal/Front" is not longer than 12, so it stays
    // the root.
    const bool nested = folder.size() > 12 && folder.compare(folder.size() - 12, 12, "Normal/Front") == 0;
    const std::string root = nested ? folder.substr(0, folder.size() - 13) : folder;
    std::string log = "$V02\n";
    const std::int64_t camera = KnownDrive::kStartUtcMs / 1000 - 8 * 3600;
    // Three lines a minute earlier that name another recording, then an unparseable line; none of
    // them gets an expected row.
    for (int i = 0; i < 3; ++i)
        log += std::to_string(camera - 60 + i) + ",A,40.000000,-3.000000,0,500,0,0,100,NO20240501-115900-000000F.mp4,0,0,0\n";
    log += "garbage,A\n";
    char line[256];
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        e.position = e.speed = e.accel = true;
        // Speed in cm/s: 36 km/h / 0.036 = 1000. The expected speed is recomputed from that
        // integer.
        const long cms = std::lround(e.s.speedKmh / 0.036);
        long g[3];
        for (int k = 0; k < 3; ++k) {
            // G-sensor values are in 1/100 g, and the expected values are rounded to the same
            // step.
            g[k] = std::lround(e.s.accel[k] * 100);
            e.s.accel[k] = g[k] / 100.0;
        }
        // Fields: camera seconds, status, decimal degrees to 7 places, heading × 100, speed in
        // cm/s, the three axes, and the recording's file name.
        std::snprintf(line, sizeof line, "%lld,A,%.7f,%.7f,%ld,%ld,%ld,%ld,%ld,%s,0,0,0\n", static_cast<long long>(camera + i),
                      e.s.latitude, e.s.longitude, std::lround(e.s.headingDegrees * 100), cms, g[0], g[1], g[2], name.c_str());
        log += line;
        e.s.speedKmh = cms * 0.036;
        expected.push_back(e);
    }
    // Written under root with a fixed file name.
    std::ofstream(root + "/GPSData000001.txt", std::ios::binary) << log;
    return true;
}

std::uint32_t garminDegrees(double degrees)
{
    // Degrees as 32-bit semicircles, where 180° is 2^31: 40.4168° gives about 482.19 million, and
    // negative values keep their two's-complement bits.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(degrees / 180.0 * 2147483648.0)));
}

// Garmin: PNDM samples in a text track (in a subtitle track, each after its
// 16-bit length, as concatenated recordings have them), or the DriveAssist's uuid box.
enum class GarminLayout { Text, Subtitle, Uuid };

bool writeGarmin(const std::string& out, const KnownDrive& drive, GarminLayout layout, std::vector<Expected>& expected)
{
    constexpr double kKmhPerMph = 1.609344;
    constexpr std::int64_t kSeconds1904To1970 = 2082844800;
    if (!plainRecording(out, drive.seconds()))
        return false;
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    std::vector<std::string> samples;
    // The box starts with a fixed 16-byte identifier and 17 zero bytes, followed by the records.
    std::string records = std::string("\x9b\x63\x0f\x8d\x63\x74\x40\xec\x82\x04\xbc\x5f\xf5\x09\x17\x28", 16) + std::string(17, '\0');
    const bool uuid = layout == GarminLayout::Uuid;
    for (Expected e : secondsOfDrive(drive, false)) {
        // Whole mph: 36 km/h is 22.37 mph, written as 22. The expected speed becomes 22 × 1.609344
        // = 35.406 km/h.
        const std::uint32_t mph = static_cast<std::uint32_t>(std::lround(e.s.speedKmh / kKmhPerMph));
        const std::string fix = Mp4Editor::Be32(garminDegrees(e.s.latitude)) + Mp4Editor::Be32(garminDegrees(e.s.longitude));
        // A uuid record is 20 bytes: seconds since 1904, mph, 6 zero bytes, then latitude and
        // longitude. A track sample is also 20 bytes: "PNDM", 4 zeros, mph, 2 zeros and the fix;
        // the subtitle form puts that length, 20, in front.
        if (uuid)
            records += Mp4Editor::Be32(static_cast<std::uint32_t>(unixSecondsAt(e.t) + kSeconds1904To1970)) + Mp4Editor::Be16(mph)
                + std::string(6, '\0') + fix;
        else
            samples.push_back((layout == GarminLayout::Subtitle ? Mp4Editor::Be16(20) : std::string()) + "PNDM"
                              + std::string(4, '\0') + Mp4Editor::Be16(mph) + std::string(2, '\0') + fix);
        // Only the uuid records carry a clock.
        e.utc = uuid;
        e.s.speedKmh = mph * kKmhPerMph;
        expected.push_back(e);
    }
    // The uuid box goes after the movie header; the other layouts become a track of one-second
    // samples.
    if (uuid)
        mp4.insertAfterMovieHeader(Mp4Editor::Box("uuid", records));
    else if (layout == GarminLayout::Subtitle)
        appendDataTrack(mp4, "sbtl", "tx3g", samples, 1000);
    else
        appendDataTrack(mp4, "text", "text", samples, 1000);
    return mp4.save(out);
}

// gps0 (32-byte records a second) and gsen (3-byte records, 5 a second).
bool writeGps0(const std::string& out, const KnownDrive& drive, bool noFix, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    std::string gps, sensor;
    for (Expected e : secondsOfDrive(drive, noFix)) {
        const Clock c = clockAt(e.t);
        // Whole km/h, and the expected row gets the rounded value.
        const std::uint32_t kmh = static_cast<std::uint32_t>(std::lround(e.s.speedKmh));
        // Signed DDmm.mmmm as a double, or zero without a fix.
        const double lat = noFix ? 0 : std::copysign(DegreesAsDdmm(std::fabs(e.s.latitude)), e.s.latitude);
        const double lon = noFix ? 0 : std::copysign(DegreesAsDdmm(std::fabs(e.s.longitude)), e.s.longitude);
        // Each 32-byte record: two doubles, 650 as a word, km/h, year since 2000, month, day,
        // hour, minute, whole second, the heading halved to fit one byte (359° becomes 180), and
        // three fixed bytes.
        gps += leF64(lat) + leF64(lon) + Le32(650) + le16(kmh) + static_cast<char>(c.year - 2000) + static_cast<char>(c.month)
            + static_cast<char>(c.day) + static_cast<char>(c.hour) + static_cast<char>(c.minute)
            + static_cast<char>(static_cast<int>(c.second)) + static_cast<char>(std::lround(e.s.headingDegrees / 2))
            + std::string("\1\1\0", 3);
        // The clock is written even without a fix, so utc is always expected.
        e.utc = true;
        e.s.speedKmh = kmh;
        expected.push_back(e);
    }
    for (int i = 0; i < static_cast<int>(drive.seconds() * 5); ++i) {
        Expected e;
        e.t = i / 5.0;
        e.s = drive.at(e.t);
        e.accel = true;
        for (double& g : e.s.accel) {
            // Each axis is one signed byte in 1/16 g, clamped to -128..127, which is -8 g to about
            // 7.94 g; 1 g is 16. The expected value is the clamped count converted back to g.
            const long counts = std::clamp(std::lround(g * 16), -128L, 127L);
            sensor += static_cast<char>(static_cast<std::int8_t>(counts));
            g = counts / 16.0;
        }
        expected.push_back(e);
    }
    // Both boxes go before the movie box, gps0 first.
    mp4.insertBeforeMovie(Mp4Editor::Box("gps0", gps) + Mp4Editor::Box("gsen", sensor));
    return mp4.save(out);
}

// camm: a GPS fix (type 6) with an accelerometer reading (type 3) each
// second, the accelerometer alone every tenth in between; the camera looks
// ahead, its X right, Y up, Z backwards.
bool writeCamm(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    constexpr std::int64_t kGpsEpoch = 315964800, kLeapSeconds = 18;
    if (!plainRecording(out, drive.seconds()))
        return false;
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    std::vector<std::string> samples;
    for (int i = 0; i < static_cast<int>(drive.seconds() * 10); ++i) {
        const double t = i / 10.0;
        std::string sample;
        Expected a;
        a.t = t;
        a.s = drive.at(t);
        a.accel = true;
        // Every tenth sample (i = 0, 10, 20, …) opens with the fix. The fix row and the accel row
        // are separate expected rows at the same t.
        if (i % 10 == 0) {
            Expected e = a;
            e.accel = false;
            e.position = e.speed = e.utc = true;
            const double heading = e.s.headingDegrees * 3.14159265358979323846 / 180.0;
            // Velocity is split by heading: east = v sin(heading), north = v cos(heading). At a
            // heading of 90°, all of it is east.
            const float east = static_cast<float>(e.s.speedKmh / 3.6 * std::sin(heading));
            const float north = static_cast<float>(e.s.speedKmh / 3.6 * std::cos(heading));
            // GPS seconds count from kGpsEpoch plus the leap seconds, so the start, 1714564800
            // Unix seconds, becomes 1714564800 - 315964800 + 18 = 1398600018.
            const double gpsSeconds = (KnownDrive::kStartUtcMs / 1000 - kGpsEpoch + kLeapSeconds) + t;
            // The record: reserved and type words, GPS seconds, a fix word, latitude and longitude
            // as doubles, then floats for the 650 m altitude, two accuracies, east and north
            // velocity, a zero and 0.5.
            sample += le16(0) + le16(6) + leF64(gpsSeconds) + Le32(3) + leF64(e.s.latitude) + leF64(e.s.longitude)
                + leF32(650) + leF32(3) + leF32(5) + leF32(east) + leF32(north) + leF32(0) + leF32(0.5f);
            // The expected speed is rebuilt from the float components, so it carries their float
            // rounding.
            e.s.speedKmh = std::hypot(double(east), double(north)) * 3.6;
            expected.push_back(e);
        }
        // The drive's X, Y, Z as the camera's -Z, -X, Y.
        sample += le16(0) + le16(3) + leF32(static_cast<float>(-a.s.accel[1] * kGravity))
            + leF32(static_cast<float>(a.s.accel[2] * kGravity)) + leF32(static_cast<float>(-a.s.accel[0] * kGravity));
        expected.push_back(a);
        samples.push_back(sample);
    }
    // Ten samples a second, 100 ms each.
    appendDataTrack(mp4, "meta", "camm", samples, 100);
    return mp4.save(out);
}

// ---- Other cameras' tracks, boxes and sidecars -----------------------------

// A recording with a track of the given samples, sampleMs apart.
bool writeSampleTrack(const std::string& out, double seconds, const char* handler, const char* entry,
                      const std::vector<std::string>& payloads, std::uint32_t sampleMs)
{
    Mp4Editor mp4;
    // Fails if either the encode or the load fails.
    if (!plainRecording(out, seconds) || !mp4.load(out))
        return false;
    appendDataTrack(mp4, handler, entry, payloads, sampleMs);
    return mp4.save(out);
}

// Whole degrees, whole minutes and the minutes' fraction in 1/6000, as the FMAS record holds them.
void fmasDegrees(double degrees, std::uint8_t& whole, std::uint8_t& minutes, std::uint16_t& fraction)
{
    // Only the magnitude is used; the sign goes in the hemisphere letter. Example: 40.4168 gives
    // whole 40, m = 25.008, minutes 25 and fraction round(0.008 × 6000) = 48. fmasValue then gives
    // back 40 + 25.008/60 = 40.4168.
    const double a = std::fabs(degrees);
    whole = static_cast<std::uint8_t>(a);
    const double m = (a - whole) * 60;
    minutes = static_cast<std::uint8_t>(m);
    fraction = static_cast<std::uint16_t>(std::lround((m - minutes) * 6000));
}

double fmasValue(std::uint8_t whole, std::uint8_t minutes, std::uint16_t fraction)
{
    return whole + (minutes + fraction / 6000.0) / 60.0;
}

bool writeFmas(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    constexpr double kMph = 1.609344;
    std::vector<std::string> payloads;
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        const Clock c = clockAt(i);
        // One 160-byte record per second, with put writing each field at a fixed offset.
        std::string r(160, '\0');
        auto put = [&r](std::size_t at, const std::string& bytes) { r.replace(at, bytes.size(), bytes); };
        put(0, std::string("FMAS\0\0\0\0", 8));
        put(0x48, "OFNIMMAS");
        put(0x50, "SAMM" + Le32(1));
        // The full year as little-endian 16-bit, then month, day, hour, minute and whole second as
        // single bytes.
        put(0x60, le16(std::uint32_t(c.year)) + std::string{char(c.month), char(c.day), char(c.hour), char(c.minute), char(c.second), '\0'});
        // The vertical axis first.
        put(0x6c, LeFloat(float(e.s.accel[2])) + LeFloat(float(e.s.accel[0])) + LeFloat(float(e.s.accel[1])));
        std::uint8_t lonW, lonM, latW, latM;
        std::uint16_t lonF, latF;
        fmasDegrees(e.s.longitude, lonW, lonM, lonF);
        fmasDegrees(e.s.latitude, latW, latM, latF);
        const auto mph = static_cast<std::uint32_t>(std::lround(e.s.speedKmh / kMph));
        // The status letter, the longitude and latitude hemisphere letters, longitude whole
        // degrees and minutes, a pad byte, its fraction, latitude whole degrees, minutes and
        // fraction, then mph and heading in whole degrees.
        put(0x78, std::string{g_noFix ? 'V' : 'A', e.s.longitude < 0 ? 'W' : 'E', e.s.latitude < 0 ? 'S' : 'N', char(lonW), char(lonM), '\0'}
                      + le16(lonF) + std::string{char(latW), char(latM)} + le16(latF) + le16(mph)
                      + le16(std::uint32_t(std::lround(e.s.headingDegrees))));
        payloads.push_back(r);
        // What the record can hold: whole mph, minutes in 1/6000.
        e.s.speedKmh = mph * kMph;
        e.s.latitude = std::copysign(fmasValue(latW, latM, latF), e.s.latitude);
        e.s.longitude = std::copysign(fmasValue(lonW, lonM, lonF), e.s.longitude);
        // Without a fix the record still carries the accelerometer, so the row keeps only accel;
        // utc is never expected from this layout.
        e.position = e.speed = !g_noFix;
        e.accel = true;
        expected.push_back(e);
    }
    return writeSampleTrack(out, drive.seconds(), "meta", "gpmd", payloads, 1000);
}

bool writeRoveSsmd(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    std::vector<std::string> payloads;
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        const Clock c = clockAt(i);
        // Whole knots: 36 km/h is 19.44 knots, written as 19, so the expected speed is 19 × 1.852
        // = 35.188 km/h.
        const auto knots = static_cast<std::uint32_t>(std::lround(e.s.speedKmh * kKnotsPerKmh));
        // Signed DDDmm.mmmm.
        std::string r = g_noFix ? leDouble(4294967295.0) + leDouble(0) + Le32(0) + le16(0) + std::string(10, '\0') :
                                  leDouble(std::copysign(DegreesAsDdmm(e.s.latitude), e.s.latitude))
            + leDouble(std::copysign(DegreesAsDdmm(e.s.longitude), e.s.longitude)) + Le32(0) + le16(knots)
            + std::string{char(c.year - 2000), char(c.month), char(c.day), char(c.hour), char(c.minute), char(c.second)}
            + std::string("\xff\x01\x01\x00", 4);
        // Both branches give 32 bytes: two doubles, a word, 2 bytes, then 10 bytes (a zero run, or
        // the clock and four fixed bytes).
        payloads.push_back(r);
        e.s.speedKmh = knots * 1.852;
        e.position = e.speed = true;
        // A second without a fix yields no row at all, since this record has no accelerometer.
        if (!g_noFix)
            expected.push_back(e);
    }
    return writeSampleTrack(out, drive.seconds(), "meta", "ssmd", payloads, 1000);
}

// The 322GW family's subtitle samples: ten a second, each 0x01 0x20, binary
// fields, an RMC sentence, more binary fields.
bool writeNextbaseSubtitles(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    std::vector<std::string> payloads;
    // Ten samples a second, so 100 ms each.
    for (int i = 0; i < static_cast<int>(drive.seconds() * 10); ++i) {
        Expected e;
        e.t = i / 10.0;
        e.s = drive.at(e.t);
        e.position = e.speed = !g_noFix;
        // The void RMC keeps the clock, so utc is expected even without a fix. The accelerometer
        // words (1/256 g) are written, but no accel column is expected from them.
        e.utc = true;
        expected.push_back(e);
        std::string p("\x01\x20", 2);
        for (const double g : e.s.accel)
            p += le16(static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(g * 256))) & 0xffff);
        // Each sample: 0x01 0x20, three accelerometer words, 4 fixed bytes, the RMC with CRLF,
        // then 4 more fixed bytes.
        p += std::string("\x00\x24\x00\x11", 4) + (g_noFix ? voidRmc("GP", e.t) : rmc("GP", e.t, e.s)) + "\r\n"
            + std::string("\x00\x07\x80\x00", 4);
        payloads.push_back(p);
    }
    return writeSampleTrack(out, drive.seconds(), "text", "tx3g", payloads, 100);
}

bool writeKenwood(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    constexpr int kTriples = 5;
    // The payload opens with "VIDEO" and 22 'U's, followed by the per-second records.
    std::string payload = "VIDEO" + std::string(22, 'U');
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        const Clock c = clockAt(i);
        char head[96];
        std::snprintf(head, sizeof head, "%04d%02d%02d%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute,
                      static_cast<int>(c.second));
        // DDmm.mmmm × 1e4 as integers, or zero without a fix: 4025.008 becomes 40250080, filling
        // the 8-digit latitude field.
        const long lat = g_noFix ? 0 : std::lround(DegreesAsDdmm(e.s.latitude) * 1e4);
        const long lon = g_noFix ? 0 : std::lround(DegreesAsDdmm(e.s.longitude) * 1e4);
        const long kmh = std::lround(e.s.speedKmh);
        char fix[64];
        // The fix: hemisphere and 8 digits, hemisphere and 9 digits, "+0650", then km/h in three
        // digits.
        std::snprintf(fix, sizeof fix, "%c%08ld%c%09ld+0650%03ld", e.s.latitude < 0 ? 'S' : 'N', lat,
                      e.s.longitude < 0 ? 'W' : 'E', lon, kmh);
        // Each second: two 0xFE bytes, the clock twice separated by ".", a byte 3, the fix, then
        // five accelerometer triples.
        payload += "\xfe\xfe" + std::string(head) + "." + std::string(head) + "\x03" + fix;
        e.s.speedKmh = static_cast<double>(kmh);
        e.position = e.speed = true;
        if (!g_noFix)
            expected.push_back(e);
        // Five triples a second at 0.2 s steps, in signed milli-g: -0.35 g prints as "-350".
        for (int k = 0; k < kTriples; ++k) {
            Expected a;
            a.t = i + static_cast<double>(k) / kTriples;
            a.s = drive.at(a.t);
            a.accel = true;
            expected.push_back(a);
            char triple[48];
            std::snprintf(triple, sizeof triple, "%+04ld%+04ld%+04ld", std::lround(a.s.accel[0] * 1000),
                          std::lround(a.s.accel[1] * 1000), std::lround(a.s.accel[2] * 1000));
            payload += triple;
        }
    }
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    // Everything goes into one top-level udta box.
    mp4.appendTopLevel(Mp4Editor::Box("udta", payload));
    return mp4.save(out);
}

bool writeGdat(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    // A QByteArray is used so the finished JSON can go through toBase64.
    QByteArray json = R"({"cameraModel":"622GW","gpsData":[)";
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e;
        e.t = i;
        e.s = drive.at(i);
        e.position = e.speed = !g_noFix;
        // The clock and the axes are written either way; only position and speed depend on the
        // fix.
        e.accel = e.utc = true;
        expected.push_back(e);
        const Clock c = clockAt(i);
        char fix[400];
        // speed is written in mph (km/h / 1.609344); gpsStatus carries the fix letter.
        std::snprintf(fix, sizeof fix,
                      R"(%s{"datetime":"%04d-%02d-%02dT%02d:%02d:%02d","lat":%.8f,"lon":%.8f,"speed":%.4f,"bearing":%.2f,)"
                      R"("xAcc":%.5f,"yAcc":%.5f,"zAcc":%.5f,"gpsStatus":"%s"})",
                      i ? "," : "", c.year, c.month, c.day, c.hour, c.minute, static_cast<int>(c.second), e.s.latitude,
                      e.s.longitude, e.s.speedKmh / 1.609344, e.s.headingDegrees, e.s.accel[0], e.s.accel[1], e.s.accel[2],
                      g_noFix ? "V" : "A");
        json += fix;
    }
    json += "]}";
    Mp4Editor mp4;
    if (!mp4.load(out))
        return false;
    // The JSON is base64-encoded into a top-level "gdat" box.
    mp4.appendTopLevel(Mp4Editor::Box("gdat", json.toBase64().toStdString()));
    return mp4.save(out);
}

// A drone-style subtitle sidecar, one cue a frame (10 a second).
bool writeSrt(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    std::string srt;
    // Cue i spans i/10 to (i + 1)/10 s: i = 615 gives 00:01:01,500 --> 00:01:01,600.
    for (int i = 0; i < static_cast<int>(drive.seconds() * 10); ++i) {
        Expected e;
        e.t = i / 10.0;
        e.s = drive.at(e.t);
        // Only position is expected from these cues.
        e.position = true;
        expected.push_back(e);
        const Clock c = clockAt(e.t);
        char cue[512];
        std::snprintf(cue, sizeof cue,
                      "%d\n00:%02d:%02d,%03d --> 00:%02d:%02d,%03d\n<font size=\"36\">SrtCnt : %d, DiffTime : 100ms\n"
                      "%04d-%02d-%02d %02d:%02d:%06.3f\n[iso : 100] [shutter : 1/80.0] [fnum : 280] [ev : 0] [ct : 5744] "
                      "[color_md : default] [focal_len : 240] [latitude: %.6f] [longitude: %.6f] [altitude: 650.000000] </font>\n\n",
                      i + 1, i / 600, i / 10 % 60, i % 10 * 100, (i + 1) / 600, (i + 1) / 10 % 60, (i + 1) % 10 * 100, i + 1,
                      c.year, c.month, c.day, c.hour,
                      c.minute, c.second, e.s.latitude, e.s.longitude);
        srt += cue;
    }
    // An uppercase ".SRT" sidecar beside the recording.
    std::ofstream(stem(out) + ".SRT", std::ios::binary) << srt;
    return true;
}

// DDPAI's ".gpx" that holds NMEA sentences after a camera-time header.
bool writeDdpai(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    // A header line with the camera's time, then RMC and GGA for each second.
    std::string text = "$GPSCAMTIME 20240501120000\r\n";
    for (int i = 0; i < static_cast<int>(drive.seconds()); ++i) {
        Expected e = fixAt(i, drive.at(i));
        expected.push_back(e);
        text += rmc("GN", i, e.s) + "\r\n" + gga("GN", i, e.s) + "\r\n";
    }
    std::ofstream(stem(out) + ".gpx", std::ios::binary) << text;
    return true;
}

// ---- An external GPS track -------------------------------------------------

bool writeGpx(const std::string& out, const KnownDrive& drive, std::vector<Expected>& expected)
{
    if (!plainRecording(out, drive.seconds()))
        return false;
    // The logger ran from before the recording to after it.
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"make-telemetry\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n <trk><trkseg>\n";
    // Points run from 3 s before to 3 s after the drive. Before it, drive.at(0) supplies the start
    // position, while clockAt(i) still gives each point its own time, e.g. 11:59:57 for i = -3.
    for (int i = -3; i <= static_cast<int>(drive.seconds()) + 3; ++i) {
        Expected e = fixAt(i, drive.at(std::max(0, i)));
        expected.push_back(e);
        const Clock c = clockAt(i);
        char point[256];
        // The extension speed is in m/s (km/h / 3.6); the time is whole seconds with a Z suffix.
        std::snprintf(point, sizeof point,
                      "  <trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>650.0</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>"
                      "<extensions><speed>%.3f</speed></extensions></trkpt>\n",
                      e.s.latitude, e.s.longitude, c.year, c.month, c.day, c.hour, c.minute, static_cast<int>(c.second),
                      e.s.speedKmh / 3.6);
        gpx += point;
    }
    gpx += " </trkseg></trk>\n</gpx>\n";
    std::ofstream(stem(out) + ".gpx", std::ios::binary) << gpx;
    return true;
}

// Takes expected by value so it can sort its own copy.
void writeExpected(const std::string& out, std::vector<Expected> expected)
{
    // stable_sort orders the rows from every writer's loops by t; rows with equal t keep the order
    // they were pushed in.
    std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.t < b.t; });
    std::ofstream csv(stem(out) + ".expected.csv", std::ios::binary | std::ios::trunc);
    // Every row has eight fields, and a field is left empty when its flag is false.
    csv << "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc\n";
    char line[256];
    for (const Expected& e : expected) {
        std::snprintf(line, sizeof line, "%.4f,", e.t);
        csv << line;
        if (e.position) {
            std::snprintf(line, sizeof line, "%.8f,%.8f,", e.s.latitude, e.s.longitude);
            csv << line;
        } else {
            // ",," keeps latitude and longitude empty so the columns stay aligned.
            csv << ",,";
        }
        if (e.speed) {
            std::snprintf(line, sizeof line, "%.3f", e.s.speedKmh);
            csv << line;
        }
        // Each axis field is led by its own comma, which also closes the speed field before it.
        for (const double g : e.s.accel) {
            csv << ',';
            if (e.accel) {
                std::snprintf(line, sizeof line, "%.5f", g);
                csv << line;
            }
        }
        csv << ',';
        // The utc column is clockAt(e.t), the record's own time.
        if (e.utc) {
            const Clock c = clockAt(e.t);
            std::snprintf(line, sizeof line, "%04d-%02d-%02dT%02d:%02d:%06.3fZ", c.year, c.month, c.day, c.hour, c.minute, c.second);
            csv << line;
        }
        csv << '\n';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string source, out;
    // The default length is 12 seconds.
    double seconds = 12;
    // Each option takes the next argument. Any other argument, or an option with nothing after it,
    // prints usage and exits: 0 for --help, 2 otherwise.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--size" && i + 1 < argc)
            g_frameSize = QString::fromLatin1(argv[++i]);
        else {
            std::fputs(kUsage, arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 2;
        }
    }
    // The negated range test also rejects NaN. atof gives 0 for text that is not a number, which
    // falls below the 2 s minimum.
    if (source.empty() || out.empty() || !(seconds >= 2 && seconds <= 600)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    static const char kNoFix[] = "-nofix";
    // For these seven layouts, "NAME-nofix" sets g_noFix and is mapped back to NAME. The other
    // "-nofix" sources are recognized by name in the branches below and passed to their writers as
    // a parameter.
    for (const char* layout : {"nextbase-nmea", "vantrue-s1", "vantrue-fmas", "rove-ssmd", "nextbase-subtitles", "kenwood",
                               "nextbase-gdat"}) {
        if (source == std::string(layout) + kNoFix) {
            source = layout;
            g_noFix = true;
        }
    }
    // The drive is built once, and every writer reads its states from it.
    const KnownDrive drive(seconds);
    std::vector<Expected> expected;
    bool ok = false;
    // The freeGPS sources choose a layout number (3, 17, 20, 2, 10, 15) and whether a "gps " index
    // is written; layouts 20 and 15 go into an mdat instead.
    if (source == "novatek")
        ok = writeNovatek(out, drive, 3, true, expected);
    else if (source == "novatek-noindex")
        ok = writeNovatek(out, drive, 3, false, expected);
    else if (source == "novatek-a119s")
        ok = writeNovatek(out, drive, 17, true, expected);
    else if (source == "novatek-be")
        ok = writeNovatek(out, drive, 20, false, expected);
    else if (source == "gpmf")
        ok = writeGpmf(out, drive, expected);
    else if (source == "sei")
        ok = writeSei(out, drive, expected);
    else if (source == "blackvue")
        ok = writeBlackVue(out, drive, true, expected);
    else if (source == "blackvue-embedded")
        ok = writeBlackVue(out, drive, false, expected);
    else if (source == "nmea")
        ok = writeNmea(out, drive, expected);
    else if (source == "text-track")
        ok = writeTextTrack(out, drive, expected);
    else if (source == "gpx")
        ok = writeGpx(out, drive, expected);
    else if (source == "70mai-log")
        ok = writeSeventyMaiLog(out, drive, expected);
    else if (source == "70mai" || source == "70mai-nofix")
        ok = writeSeventyMai(out, drive, source == "70mai-nofix", expected);
    else if (source == "garmin")
        ok = writeGarmin(out, drive, GarminLayout::Text, expected);
    else if (source == "garmin-tx3g")
        ok = writeGarmin(out, drive, GarminLayout::Subtitle, expected);
    else if (source == "garmin-uuid")
        ok = writeGarmin(out, drive, GarminLayout::Uuid, expected);
    else if (source == "gps0" || source == "gps0-nofix")
        ok = writeGps0(out, drive, source == "gps0-nofix", expected);
    else if (source == "camm")
        ok = writeCamm(out, drive, expected);
    else if (source == "nextbase-nmea")
        ok = writeNovatek(out, drive, 2, true, expected);
    else if (source == "vantrue-s1")
        ok = writeNovatek(out, drive, 10, true, expected);
    else if (source == "vantrue-n4")
        ok = writeNovatek(out, drive, 15, true, expected);
    else if (source == "vantrue-fmas")
        ok = writeFmas(out, drive, expected);
    else if (source == "rove-ssmd")
        ok = writeRoveSsmd(out, drive, expected);
    else if (source == "nextbase-subtitles")
        ok = writeNextbaseSubtitles(out, drive, expected);
    else if (source == "kenwood")
        ok = writeKenwood(out, drive, expected);
    else if (source == "nextbase-gdat")
        ok = writeGdat(out, drive, expected);
    else if (source == "srt")
        ok = writeSrt(out, drive, expected);
    else if (source == "ddpai")
        ok = writeDdpai(out, drive, expected);
    else if (source == "none")
        ok = plainRecording(out, seconds);
    else {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // On failure no expected CSV is written, and the exit code is 1.
    if (!ok) {
        std::fprintf(stderr, "make-telemetry: could not write %s\n", out.c_str());
        return 1;
    }
    // "none" leaves expected empty, so its CSV holds only the header.
    writeExpected(out, expected);
    return 0;
}
