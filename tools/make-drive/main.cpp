// make-drive: writes one drive as a camera cuts it, for the tests and
// benchmarks of drives: N consecutive recordings (front, and rear with
// --rear) whose every frame shows its number as a visible code (the layout of
// playback/tests/codedvideo.h), the numbers running on across the files,
// starts known from the names, the containers and the telemetry, and the
// telemetry of a known drive (Novatek freeGPS in the MP4, or a camera log
// beside it) with known distance, top speed and events. drive-truth.txt
// beside them says what a reader should find.

#include "cameraclock.h"
#include "driveprofile.h"
#include "freegpsblock.h"
#include "mp4editor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help and to standard error after a bad argument or a failed
// check.
const char kUsage[] =
    "usage: make-drive --out FOLDER [--files N] [--seconds S] [--fps F] [--size WxH]\n"
    "                  [--container mp4|mov|mkv|ts|asf] [--codec h264|h265]\n"
    "                  [--names viofo|blackvue|70mai|mio|plain|camera] [--rear] [--rear-offset S]\n"
    "                  [--telemetry freegps|log|none] [--kmh] [--audio] [--no-creation-time]\n"
    "                  [--start \"YYYY-MM-DD HH:MM:SS\"] [--gap-before I:S]... [--event S]... [--tiny]\n"
    "Writes N recordings of S seconds each (defaults 3 and 4) and FOLDER/drive-truth.txt.\n"
    "--gap-before I:S starts recording I (1-based) and those after it S seconds later on\n"
    "the camera's clock; --event S puts a hard brake S seconds into the drive; --tiny\n"
    "writes one frame a second at 64x64 without a code, for listing benchmarks.\n";

constexpr double kKmhPerKnot = 1.852;
constexpr double kKmhPerMph = 1.609344;
constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
// Each freeGPS block is 256 bytes, and the index in the "gps " box gives every block this size.
constexpr std::uint32_t kFreeGpsBlock = 0x100;
// MP4 movie header times count seconds from 1904, while Qt counts from 1970.
constexpr qint64 kSecondsFrom1904To1970 = 2082844800;

// An empty names or telemetry field means "choose from the container"; parseArguments fills it in
// after reading the arguments.
struct Options {
    QString out;
    int files = 3;
    int seconds = 4;
    int fps = 25;
    int width = 192, height = 108;
    QString container = QStringLiteral("mp4");
    QString codec = QStringLiteral("h264");
    QString names;
    bool rear = false;
    int rearOffset = 0;
    QString telemetry;
    bool kmh = false;
    bool audio = false;
    bool creationTime = true;
    QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::UTC);
    // A recording given twice with --gap-before keeps the last gap.
    std::map<int, int> gapsBefore;  // 1-based recording, seconds
    std::vector<double> events;
    bool tiny = false;
};

struct Fix {
    double latitude = 0, longitude = 0;
};

// Haversine distance on a sphere. The min(1.0, ...) keeps asin in its domain when rounding pushes
// sqrt(h) slightly above 1.
double distanceMetres(const Fix& a, const Fix& b)
{
    const double r = kPi / 180.0;
    const double dLat = (b.latitude - a.latitude) * r, dLon = (b.longitude - a.longitude) * r;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(a.latitude * r) * std::cos(b.latitude * r) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

// Degrees as the freeGPS reader gets them back from the block's float DDDmm.mmmm.
double freeGpsDegrees(double degrees)
{
    // Converts to degrees-and-minutes, rounds through float as the block stores it, then converts
    // back, so the truth matches the decoded value. For example, 52.5163 becomes 5230.978, then 52
    // + 30.978 / 60, minus the float rounding. The sign is taken off first and put back at the
    // end.
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    const double raw = double(float(whole * 100 + (a - whole) * 60));
    const double back = std::floor(raw / 100) + (raw - std::floor(raw / 100) * 100) / 60;
    return degrees < 0 ? -back : back;
}

// Per-recording truth. first and last stay empty when there is no telemetry, so no distance
// between files is added for such recordings.
struct FileTruth {
    QString front, rear;
    QDateTime start;  // camera clock
    int firstFrame = 0;
    int frames = 0;
    int events = 0;
    double distanceMetres = 0;
    double topSpeedKmh = 0;
    std::optional<Fix> first, last;
};

QString extensionOf(const Options& o)
{
    // Any container other than asf, mkv, ts or mov gets ".MP4"; the upper or lower case matches
    // what cameras write.
    if (o.container == u"asf")
        return QStringLiteral(".asf");
    if (o.container == u"mkv")
        return QStringLiteral(".mkv");
    if (o.container == u"ts")
        return QStringLiteral(".TS");
    if (o.container == u"mov")
        return QStringLiteral(".MOV");
    return QStringLiteral(".MP4");
}

// The file name a camera of the family gives recording `index` (1-based) started at `when`.
QString fileName(const Options& o, int index, const QDateTime& when, bool rear)
{
    const QString ext = extensionOf(o);
    const auto t = [&](const char* format) { return when.toString(QString::fromLatin1(format)); };
    if (o.names == u"camera")
        return QStringLiteral("REC%1").arg(index, 4, 10, QLatin1Char('0')) + ext;
    if (o.names == u"blackvue")
        return t("yyyyMMdd_HHmmss") + (rear ? QStringLiteral("_NR") : QStringLiteral("_NF")) + ext.toLower();
    if (o.names == u"70mai")
        return QStringLiteral("NO") + t("yyyyMMdd-HHmmss") + QStringLiteral("-%1").arg(index, 6, 10, QLatin1Char('0'))
               + (rear ? u'B' : u'F') + ext.toLower();
    if (o.names == u"mio")
        return QStringLiteral("FILE") + t("yyMMdd-HHmmss") + (rear ? u'R' : u'F') + ext;
    if (o.names == u"plain")
        return QStringLiteral("CLIP%1").arg(index, 4, 10, QLatin1Char('0')) + (rear ? QStringLiteral("_R") : QString())
               + ext;
    // Every other family name, including the default "viofo", gets the date, the four-digit index
    // and F or R.
    return t("yyyy_MMdd_HHmmss") + QStringLiteral("_%1").arg(index, 4, 10, QLatin1Char('0')) + (rear ? u'R' : u'F') + ext;
}

// Standard input is the null device so ffmpeg never waits on it. Errors go straight to this
// program's standard error. Success needs a normal exit with code 0 within 600000 ms.
bool runFfmpeg(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString muxerOf(const Options& o)
{
    if (o.container == u"mkv")
        return QStringLiteral("matroska");
    if (o.container == u"ts")
        return QStringLiteral("mpegts");
    // mp4, mov and asf are already ffmpeg muxer names, so they pass through unchanged.
    return o.container;
}

// One coded recording: frames numbered from firstFrame, a continuous tone
// whose phase runs on from driveSeconds.
bool encodeCoded(const Options& o, const QString& path, int firstFrame, double driveSeconds, bool rear,
                 const QDateTime& created)
{
    // The code band is the top eighth of the frame; a 108-row frame gives 13 rows.
    const int band = o.height / 8;
    // Front and rear get different background colours, so the two streams can be told apart.
    const QString colour = rear ? QStringLiteral("0x7f2a1f") : QStringLiteral("0x1f4e79");
    QStringList a{"-f", "lavfi", "-i",
                  QStringLiteral("color=c=%1:size=%2x%3:rate=%4:duration=%5")
                      .arg(colour)
                      .arg(o.width)
                      .arg(o.height)
                      .arg(o.fps)
                      .arg(o.seconds)};
    // The tone's time is offset by the drive seconds, so recordings played end to end form one
    // unbroken 440 Hz wave.
    if (o.audio)
        a << "-f" << "lavfi" << "-i"
          << QStringLiteral("aevalsrc=0.4*sin(2*PI*440*(t+%1)):s=48000:c=mono:d=%2").arg(driveSeconds, 0, 'f', 6).arg(o.seconds);
    // The number large for a person, and the code along the top for a test:
    // slot s of the band holds bit s of 2 * number + 1.
    const QString text = QStringLiteral("drawtext=text='%1 %{eif\\:n+%2\\:d}':fontcolor=white:fontsize=%3:"
                                        "x=(w-tw)/2:y=%4+(h-%4-th)/2")
                             .arg(rear ? QStringLiteral("R") : QStringLiteral("F"))
                             .arg(firstFrame)
                             .arg(o.height / 4)
                             .arg(band);
    // Inside the band, the width is split into 16 slots, and only slots 0 to 9 carry bits. Slot s
    // is white (235) when bit s of 2 * number + 1 is set, and black (16) otherwise. Bit 0 is
    // always set as a marker. For example, frame 100 gives 201, which lights slots 0, 3, 6 and 7.
    // Ten slots hold numbers up to 511. Chroma is set to neutral 128 in the band; the chroma plane
    // is half height, hence %1/2.
    const QString code = QStringLiteral("geq=lum='if(lt(Y,%1),if(lt(X*16/W,10)*bitand((N+%2)*2+1,pow(2,floor(X*16/W))),"
                                        "235,16),lum(X,Y))':cb='if(lt(Y,%1/2),128,cb(X,Y))':cr='if(lt(Y,%1/2),128,"
                                        "cr(X,Y))'")
                             .arg(band)
                             .arg(firstFrame);
    a << "-vf" << text + u',' + code;
    if (o.container == u"asf") {
        // ASF uses WMV2 with a keyframe every half second, but at least every frame when fps is 1.
        a << "-c:v" << "wmv2" << "-q:v" << "3" << "-g" << QString::number(std::max(1, o.fps / 2));
        if (o.audio)
            a << "-c:a" << "wmav2" << "-b:a" << "64k";
    } else {
        if (o.codec == u"h265") {
            // H.265 gets a keyframe each second. The hvc1 tag is set for MP4 and MOV.
            a << "-c:v" << "libx265" << "-preset" << "veryfast" << "-x265-params"
              << QStringLiteral("qp=14:keyint=%1:log-level=error").arg(o.fps);
            if (o.container == u"mp4" || o.container == u"mov")
                a << "-tag:v" << "hvc1";
        } else {
            a << "-c:v" << "libx264" << "-preset" << "veryfast" << "-qp" << "12" << "-g" << QString::number(o.fps);
        }
        a << "-pix_fmt" << "yuv420p";
        if (o.audio)
            a << "-c:a" << "aac" << "-b:a" << "96k";
    }
    // An invalid time, which is what --no-creation-time passes, leaves out the creation_time tag
    // entirely.
    if (created.isValid())
        a << "-metadata" << QStringLiteral("creation_time=") + created.toUTC().toString(Qt::ISODate);
    a << "-f" << muxerOf(o) << path;
    return runFfmpeg(a);
}

// The tiny base recording every file of --tiny copies: one frame a second.
bool encodeTinyBase(const Options& o, const QString& path)
{
    return runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=0x1f4e79:size=64x64:rate=1:duration=%1").arg(o.seconds),
                      "-c:v", "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p", "-f", "mp4", path});
}

// The movie header's creation and modification times (ffmpeg's version 0 header).
bool setCreation(Mp4Editor& mp4, const QDateTime& created)
{
    // Looks for the first "mvhd" in the movie bytes. at >= 4 makes sure a size field precedes it.
    // The version byte after the type must be 0, so the two 32-bit times sit at offsets 8 and 12
    // from the type. An invalid time writes 0 to both.
    const std::string& movie = mp4.movie();
    const std::size_t at = movie.find("mvhd");
    if (at == std::string::npos || at < 4 || movie[at + 4] != 0)
        return false;
    const std::uint32_t value = created.isValid() ? std::uint32_t(created.toSecsSinceEpoch() + kSecondsFrom1904To1970) : 0;
    mp4.patchMovie(at + 8, Mp4Editor::Be32(value) + Mp4Editor::Be32(value));
    return true;
}

// freeGPS blocks, one a second, indexed from the movie's "gps " box.
void addFreeGps(Mp4Editor& mp4, const std::vector<FreeGpsRecord>& records)
{
    // The first table is made of placeholders, so the "gps " box already has its final size when
    // it is inserted; the real offsets are known only afterwards.
    std::string table;
    for (std::size_t i = 0; i < records.size(); ++i)
        table += Mp4Editor::Be32(0) + Mp4Editor::Be32(kFreeGpsBlock);
    const std::size_t indexAt = mp4.insertAfterMovieHeader(
        Mp4Editor::Box("gps ", Mp4Editor::Be32(0x101) + Mp4Editor::Be32(std::uint32_t(records.size())) + table));
    // Read after the insertion, because inserting the box moves everything that follows it.
    // Offsets are stored in 32 bits.
    const std::uint64_t base = mp4.nextTopLevelOffset();
    table.clear();
    for (std::size_t i = 0; i < records.size(); ++i) {
        table += Mp4Editor::Be32(std::uint32_t(base + i * kFreeGpsBlock)) + Mp4Editor::Be32(kFreeGpsBlock);
        mp4.appendTopLevel(FreeGpsBlock(records[i], kFreeGpsBlock));
    }
    // Offset 16 skips the box size, the box type, the 0x101 word and the count, and lands on the
    // first table entry.
    mp4.patchMovie(indexAt + 16, table);
}

bool parseArguments(int argc, char** argv, Options& o)
{
    // The arguments come from QCoreApplication, so argc and argv are not read here.
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto value = [&]() -> QString { return ++i < args.size() ? args[i] : QString(); };
        bool ok = true;
        if (arg == u"--out")
            o.out = value();
        else if (arg == u"--files")
            o.files = value().toInt(&ok);
        else if (arg == u"--seconds")
            o.seconds = value().toInt(&ok);
        else if (arg == u"--fps")
            o.fps = value().toInt(&ok);
        else if (arg == u"--size") {
            const QStringList wh = value().split(u'x');
            ok = wh.size() == 2;
            if (ok) {
                o.width = wh[0].toInt(&ok);
                // The height is parsed only when the width parsed; otherwise ok stays false.
                o.height = ok ? wh[1].toInt(&ok) : 0;
            }
        } else if (arg == u"--container")
            o.container = value().toLower();
        else if (arg == u"--codec")
            o.codec = value().toLower();
        else if (arg == u"--names")
            o.names = value().toLower();
        else if (arg == u"--rear")
            o.rear = true;
        else if (arg == u"--rear-offset")
            o.rearOffset = value().toInt(&ok);
        else if (arg == u"--telemetry")
            o.telemetry = value().toLower();
        else if (arg == u"--kmh")
            o.kmh = true;
        else if (arg == u"--audio")
            o.audio = true;
        else if (arg == u"--no-creation-time")
            o.creationTime = false;
        else if (arg == u"--start") {
            o.start = QDateTime::fromString(value(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The time is read as UTC. A string that does not match the format gives an invalid
            // time and fails the argument.
            o.start.setTimeSpec(Qt::UTC);
            ok = o.start.isValid();
        } else if (arg == u"--gap-before") {
            const QStringList parts = value().split(u':');
            bool ok2 = false;
            ok = parts.size() == 2;
            // Both the recording number and the seconds must be integers; ok comes from the first
            // part and ok2 from the second.
            if (ok)
                o.gapsBefore[parts[0].toInt(&ok)] = parts[1].toInt(&ok2);
            ok = ok && ok2;
        } else if (arg == u"--event")
            o.events.push_back(value().toDouble(&ok));
        else if (arg == u"--tiny")
            o.tiny = true;
        else if (arg == u"-h" || arg == u"--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "make-drive: bad argument %s\n%s", qPrintable(arg), kUsage);
            return false;
        }
    }
    (void)argc;
    (void)argv;
    // ASF defaults to camera names with a log. MP4 and MOV default to viofo names with freeGPS.
    // Other containers default to viofo names with no telemetry.
    if (o.names.isEmpty())
        o.names = o.container == u"asf" ? QStringLiteral("camera") : QStringLiteral("viofo");
    if (o.telemetry.isEmpty())
        o.telemetry = o.container == u"asf" ? QStringLiteral("log")
                      : (o.container == u"mp4" || o.container == u"mov") ? QStringLiteral("freegps")
                                                                         : QStringLiteral("none");
    const bool mp4 = o.container == u"mp4" || o.container == u"mov";
    // freeGPS and --tiny need an MP4 or MOV to edit, and ASF allows no rear stream.
    if (o.out.isEmpty() || o.files < 1 || o.seconds < 1 || o.fps < 1 || (o.telemetry == u"freegps" && !mp4)
        || (o.tiny && !mp4) || (o.container == u"asf" && o.rear)) {
        std::fputs(kUsage, stderr);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    // Bad arguments exit with 2; every later failure exits with 1.
    if (!parseArguments(argc, argv, o))
        return 2;
    if (!QDir().mkpath(o.out)) {
        std::fprintf(stderr, "make-drive: cannot make %s\n", qPrintable(o.out));
        return 1;
    }
    const QString folder = QDir(o.out).absolutePath() + u'/';
    // Drive time is files times seconds; gaps move only the camera's clock, not the drive.
    const double driveSeconds = double(o.files) * o.seconds;

    // Each brake lies inside one recording: one that would cross a boundary
    // moves to the middle of the recording it starts in.
    std::vector<double> brakes;
    for (double t : o.events) {
        // Example with 4-second files: an event at 3.8 falls in file 0, 3.8 s in, and 3.8 + 1.5
        // passes 3.5, so it moves to 0 + (4 - 1.5) / 2 = 1.25. Events past the end clamp to the
        // last file, and negative ones to the first.
        const int file = std::clamp(int(t / o.seconds), 0, o.files - 1);
        const double into = t - file * o.seconds;
        if (into < 0.5 || into + DriveProfile::kBrakeSeconds > o.seconds - 0.5)
            t = file * o.seconds + std::max(0.0, (o.seconds - DriveProfile::kBrakeSeconds) / 2);
        brakes.push_back(t);
    }
    const DriveProfile profile(driveSeconds, brakes);

    QString tinyBase;
    if (o.tiny) {
        // The base file is written in the output folder and removed once every recording is made.
        tinyBase = folder + QStringLiteral(".make-drive-base.mp4");
        if (!encodeTinyBase(o, tinyBase)) {
            std::fprintf(stderr, "make-drive: ffmpeg could not make the base recording\n");
            return 1;
        }
    }

    std::vector<FileTruth> truth;
    int shift = 0;  // seconds the camera's clock is ahead of the drive's
    for (int i = 0; i < o.files; ++i) {
        if (const auto gap = o.gapsBefore.find(i + 1); gap != o.gapsBefore.end())
            shift += gap->second;
        const double driveStart = double(i) * o.seconds;
        FileTruth file;
        // The camera time is the option start plus the drive offset plus all the gaps so far.
        // Frame numbers run on, for example file 2 of 4-second 25 fps recordings starts at 200.
        file.start = o.start.addSecs(qint64(driveStart) + shift);
        file.firstFrame = i * o.seconds * o.fps;
        file.frames = o.seconds * o.fps;
        file.front = fileName(o, i + 1, file.start, false);
        const QDateTime created = o.creationTime ? file.start : QDateTime();
        const QString frontPath = folder + file.front;

        // Telemetry: what is written, and what a reader gets back from it.
        std::vector<FreeGpsRecord> records;
        std::string log;
        const bool freeGps = o.telemetry == u"freegps";
        const bool camLog = o.telemetry == u"log";
        // freeGPS has one sample a second and the log ten a second; with no telemetry the loop
        // does not run.
        const int samples = freeGps ? o.seconds : camLog ? o.seconds * 10 : 0;
        bool braking = false;
        for (int k = 0; k < samples; ++k) {
            const double local = freeGps ? k : k / 10.0;
            const ProfileState s = profile.at(driveStart + local);
            Fix fix{s.latitude, s.longitude};
            double kmh = s.speedKmh;
            if (freeGps) {
                FreeGpsRecord r;
                r.utcMs = file.start.toMSecsSinceEpoch() + qint64(k) * 1000;
                r.latitude = s.latitude;
                r.longitude = s.longitude;
                r.speedKmh = s.speedKmh;
                r.headingDegrees = s.headingDegrees;
                std::copy(std::begin(s.accel), std::end(s.accel), r.accel);
                records.push_back(r);
                // The truth takes the position as a reader decodes it, and the speed rounded
                // through float knots as the block stores it.
                fix = {freeGpsDegrees(s.latitude), freeGpsDegrees(s.longitude)};
                kmh = double(float(s.speedKmh / kKmhPerKnot)) * kKmhPerKnot;
            } else {
                TelemetrySample sample;
                // The camera's axes: X along the car, braking positive; Y across.
                sample.accelX = -s.accel[1];
                sample.accelY = s.accel[0];
                sample.accelZ = s.accel[2];
                sample.latitude = s.latitude;
                sample.longitude = s.longitude;
                // Speed is logged in mph unless --kmh is given; the truth converts it back to km/h
                // from the logged value.
                sample.speed = o.kmh ? s.speedKmh : s.speedKmh / kKmhPerMph;
                log += TelemetryRecordAt(sample, file.start.addMSecs(qint64(k) * 100)) + "\r\n";
                kmh = o.kmh ? sample.speed : sample.speed * kKmhPerMph;
            }
            // The file's distance is the sum of the distances between its consecutive samples.
            if (file.last)
                file.distanceMetres += distanceMetres(*file.last, fix);
            else
                file.first = fix;
            file.last = fix;
            file.topSpeedKmh = std::max(file.topSpeedKmh, kmh);
            // Only the rising edge of braking counts, so one brake window sampled many times is a
            // single event.
            if (s.braking && !braking)
                ++file.events;
            braking = s.braking;
        }

        if (o.tiny) {
            Mp4Editor mp4;
            // A tiny file is a copy of the base with its own creation time, plus freeGPS if
            // chosen.
            if (!mp4.load(tinyBase.toStdString()) || !setCreation(mp4, created))
                return 1;
            if (freeGps)
                addFreeGps(mp4, records);
            if (!mp4.save(frontPath.toStdString()))
                return 1;
        } else {
            if (!encodeCoded(o, frontPath, file.firstFrame, driveStart, false, created)) {
                std::fprintf(stderr, "make-drive: ffmpeg could not make %s\n", qPrintable(frontPath));
                return 1;
            }
            // freeGPS is added by editing the encoded file afterwards, because ffmpeg does not
            // write it.
            if (freeGps) {
                Mp4Editor mp4;
                if (!mp4.load(frontPath.toStdString()))
                    return 1;
                addFreeGps(mp4, records);
                if (!mp4.save(frontPath.toStdString()))
                    return 1;
            }
        }
        if (camLog) {
            // The log shares the video's name with .LOG in place of its extension.
            QFile out(frontPath.left(frontPath.lastIndexOf(u'.')) + QStringLiteral(".LOG"));
            if (!out.open(QIODevice::WriteOnly) || out.write(log.data(), qint64(log.size())) != qint64(log.size()))
                return 1;
        }
        if (o.rear) {
            // The rear starts rearOffset seconds later on the clock, and its frame numbers and
            // tone are shifted to match. The rear stream gets no telemetry.
            const QDateTime rearStart = file.start.addSecs(o.rearOffset);
            file.rear = fileName(o, i + 1, rearStart, true);
            const QString rearPath = folder + file.rear;
            const QDateTime rearCreated = o.creationTime ? rearStart : QDateTime();
            if (o.tiny) {
                Mp4Editor mp4;
                if (!mp4.load(tinyBase.toStdString()) || !setCreation(mp4, rearCreated) || !mp4.save(rearPath.toStdString()))
                    return 1;
            } else if (!encodeCoded(o, rearPath, file.firstFrame + o.rearOffset * o.fps, driveStart + o.rearOffset, true,
                                    rearCreated)) {
                std::fprintf(stderr, "make-drive: ffmpeg could not make %s\n", qPrintable(rearPath));
                return 1;
            }
        }
        truth.push_back(file);
    }
    if (!tinyBase.isEmpty())
        QFile::remove(tinyBase);

    // The whole set as one drive: the road between the files counts too.
    double distance = 0, top = 0;
    int events = 0;
    // The gap from one file's last fix to the next file's first fix counts toward the drive's
    // distance.
    for (std::size_t i = 0; i < truth.size(); ++i) {
        distance += truth[i].distanceMetres;
        if (i > 0 && truth[i - 1].last && truth[i].first)
            distance += distanceMetres(*truth[i - 1].last, *truth[i].first);
        top = std::max(top, truth[i].topSpeedKmh);
        events += truth[i].events;
    }
    QString text = QStringLiteral("# make-drive: what a reader should find\n");
    const auto line = [&](const QString& key, const QString& value) { text += key + u'=' + value + u'\n'; };
    line(QStringLiteral("files"), QString::number(o.files));
    line(QStringLiteral("seconds_per_file"), QString::number(o.seconds));
    line(QStringLiteral("fps"), QString::number(o.fps));
    line(QStringLiteral("frames"), QString::number(o.files * o.seconds * o.fps));
    line(QStringLiteral("start"), o.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    line(QStringLiteral("duration_s"), QString::number(driveSeconds, 'f', 3));
    line(QStringLiteral("telemetry"), o.telemetry);
    // Distance, top speed and events are written only when there is telemetry to read them from.
    if (o.telemetry != u"none") {
        line(QStringLiteral("distance_m"), QString::number(distance, 'f', 3));
        line(QStringLiteral("top_speed_kmh"), QString::number(top, 'f', 4));
        line(QStringLiteral("events"), QString::number(events));
    }
    // The brake times written are the ones after moving, one line each.
    for (const double b : brakes)
        line(QStringLiteral("event_drive_s"), QString::number(b, 'f', 3));
    for (const FileTruth& f : truth) {
        // A missing rear name is written as "-", so each field keeps its position in the line.
        text += QStringLiteral("file=%1 rear=%2 start=%3 first_frame=%4 frames=%5 events=%6 distance_m=%7 "
                               "top_speed_kmh=%8\n")
                    .arg(f.front, f.rear.isEmpty() ? QStringLiteral("-") : f.rear,
                         f.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                    .arg(f.firstFrame)
                    .arg(f.frames)
                    .arg(f.events)
                    .arg(f.distanceMetres, 0, 'f', 3)
                    .arg(f.topSpeedKmh, 0, 'f', 4);
    }
    QFile out(folder + QStringLiteral("drive-truth.txt"));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        return 1;
    return 0;
}
