/*
 * Runs exiftool on one file and turns its JSON output into a TimedTrack. Read starts it in a
 * process group of its own with a fixed list of tags, drains its output under a time limit, an
 * output cap and a cancel check, and kills the whole group on any stop. ParseJson gathers the
 * "DocN:Tag" keys into one Document per N, then adds one sample per document in N order.
 */
#include "exiftoolreader.h"

#include "filenamecodec.h"
#include "utctime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <array>
#include <csignal>
#include <cmath>
#include <optional>
#include <map>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxOutputBytes = 64 << 20;

struct Document {
    std::optional<double> time;
    std::optional<double> latitude, longitude, speed;
    QString speedRef;
    std::optional<std::int64_t> utcMs;
    std::optional<std::array<double, 3>> accel;
};

// Accepts a finite JSON number or a string holding one.
std::optional<double> number(const QJsonValue& v)
{
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// Takes the first three of a space-separated string or a JSON array; fewer than three, or any part
// not a finite number, gives nothing.
std::optional<std::array<double, 3>> triple(const QJsonValue& v)
{
    QStringList parts;
    if (v.isString())
        parts = v.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    else if (v.isArray())
        for (const QJsonValue& e : v.toArray())
            parts << QString::number(e.toDouble(), 'g', 17);
    if (parts.size() < 3)
        return std::nullopt;
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        out[static_cast<std::size_t>(i)] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(out[static_cast<std::size_t>(i)]))
            return std::nullopt;
    }
    return out;
}

}  // namespace

bool ExiftoolReader::ParseJson(std::string_view json, TimedTrack& track)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
    // exiftool's -j output is an array with one object per file; only the first is read.
    if (!document.isArray() || document.array().isEmpty() || !document.array().first().isObject())
        return false;
    const QJsonObject object = document.array().first().toObject();
    std::map<int, Document> docs;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        if (!key.startsWith(QLatin1String("Doc")))
            continue;
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        bool ok = false;
        // "Doc3:GPSLatitude", or "Doc3-1:..." for a sub-document.
        const int n = key.mid(3, colon - 3).section(QLatin1Char('-'), 0, 0).toInt(&ok);
        if (colon < 0 || !ok || n <= 0)
            continue;
        Document& d = docs[n];
        const QString tag = key.mid(colon + 1);
        // The first of SampleTime or TimeCode met is kept; the other does not overwrite it.
        if (tag == QLatin1String("SampleTime") || tag == QLatin1String("TimeCode"))
            d.time = d.time ? d.time : number(it.value());
        else if (tag == QLatin1String("GPSLatitude"))
            d.latitude = number(it.value());
        else if (tag == QLatin1String("GPSLongitude"))
            d.longitude = number(it.value());
        else if (tag == QLatin1String("GPSSpeed"))
            d.speed = number(it.value());
        else if (tag == QLatin1String("GPSSpeedRef"))
            d.speedRef = it.value().toString();
        else if (tag == QLatin1String("GPSDateTime")) {
            const QByteArray text = it.value().toString().toUtf8();
            if (const auto ms = ParseUtcIso(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))))
                d.utcMs = *ms;
        } else if (tag == QLatin1String("Accelerometer"))
            d.accel = triple(it.value());
    }
    std::optional<std::int64_t> firstUtc;
    // docs is a std::map, so this and the next loop go in document order and firstUtc is the
    // lowest-numbered document's UTC.
    for (const auto& [n, d] : docs) {
        if (d.utcMs && !firstUtc)
            firstUtc = d.utcMs;
    }
    const std::size_t before = track.size();
    for (const auto& [n, d] : docs) {
        TimedSample s;
        // Time falls back from the sample time to the offset from the first UTC (1500 ms later
        // gives 1.5 s) to the document number, Doc1 at 0 s.
        if (d.time)
            s.seconds = *d.time;
        else if (d.utcMs && firstUtc)
            s.seconds = static_cast<double>(*d.utcMs - *firstUtc) / 1000.0;
        else
            s.seconds = n - 1;
        // A position out of range or exactly 0,0 is dropped.
        if (d.latitude && d.longitude && std::fabs(*d.latitude) <= 90 && std::fabs(*d.longitude) <= 180
            && !(*d.latitude == 0 && *d.longitude == 0)) {
            s.latitude = *d.latitude;
            s.longitude = *d.longitude;
            s.fields |= TimedSample::Position;
        }
        if (d.speed && *d.speed >= 0) {
            // GPSSpeedRef M is taken as miles per hour and N as knots, each converted to km/h;
            // anything else is kept as it is.
            const double factor = d.speedRef == QLatin1String("M") ? 1.609344 : d.speedRef == QLatin1String("N") ? 1.852 : 1.0;
            s.speed = *d.speed * factor;
            s.fields |= TimedSample::Speed;
        }
        if (d.utcMs) {
            s.utcMs = *d.utcMs;
            s.fields |= TimedSample::Utc;
        }
        if (d.accel) {
            s.accelX = (*d.accel)[0];
            s.accelY = (*d.accel)[1];
            s.accelZ = (*d.accel)[2];
            s.fields |= TimedSample::Accel;
        }
        // A document with no usable field adds nothing; a refused add stops the loop.
        if (s.fields != 0 && !track.add(s))
            break;
    }
    if (track.size() == before)
        return false;
    track.source = TelemetrySource::Exiftool;
    track.sortByTime();
    return true;
}

bool ExiftoolReader::Read(const QString& path, TimedTrack& track, int timeoutMs, const QString& program,
                          const std::function<bool()>& cancelled, Outcome* outcome)
{
    Outcome ended = Outcome::Nothing;
    const auto finish = [&](Outcome how, bool found) {
        if (outcome)
            *outcome = how;
        return found;
    };
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that a kill reaches what exiftool starts too; and it dies with the
    // thread that started it, should this program be killed outright.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    // An absolute path never starts with "-", so exiftool cannot take it for an option. Arguments
    // go out as UTF-8, which would change a name holding other bytes: exiftool then reads the
    // file through a descriptor opened here by the name's bytes (it knows the type by content).
    QString file = QFileInfo(path).absoluteFilePath();
    const QByteArray fileBytes = EncodeFileName(file);
    int descriptor = -1;
    if (fileBytes != file.toUtf8()) {
        descriptor = ::open(fileBytes.constData(), O_RDONLY | O_NONBLOCK);  // no O_CLOEXEC: exiftool inherits it
        if (descriptor < 0)
            return finish(Outcome::Nothing, false);
        file = QStringLiteral("/dev/fd/%1").arg(descriptor);
    }
    // Closes the descriptor on every return path; close sets fd to -1 so the destructor does not
    // close it twice.
    struct Descriptor {
        int& fd;
        void close()
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        ~Descriptor() { close(); }
    } held{descriptor};
    // -j asks for JSON, -n for numeric values, -ee for embedded data, and -G3 for the "DocN:" key
    // prefixes ParseJson relies on.
    process.start(program, {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-ee"), QStringLiteral("-G3"),
                            QStringLiteral("-api"), QStringLiteral("LargeFileSupport=1"), QStringLiteral("-GPSLatitude"),
                            QStringLiteral("-GPSLongitude"), QStringLiteral("-GPSSpeed"), QStringLiteral("-GPSSpeedRef"),
                            QStringLiteral("-GPSDateTime"), QStringLiteral("-SampleTime"), QStringLiteral("-TimeCode"),
                            QStringLiteral("-Accelerometer"), file});
    const bool started = process.waitForStarted(timeoutMs);
    // Once started, the child holds its own copy of the descriptor, so this one can go.
    held.close();
    if (!started)
        return finish(Outcome::Nothing, false);
    // setpgid(0, 0) in the child makes its pid the group id, so kill with the negated pid reaches
    // the whole group.
    const qint64 group = process.processId();
    const auto killGroup = [&] {
        if (group > 0)
            ::kill(-static_cast<pid_t>(group), SIGKILL);
    };
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Output is read while the process runs so its pipe keeps draining; each wait lasts at most
    // 200 ms, so timeout and cancellation are checked about five times a second.
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = timeoutMs - clock.elapsed();
        const bool stop = cancelled && cancelled();
        if (left <= 0 || output.size() > kMaxOutputBytes || stop) {
            // Cancellation outranks a timeout; the output cap alone reports Nothing.
            ended = stop ? Outcome::Cancelled : left <= 0 ? Outcome::TimedOut : Outcome::Nothing;
            killGroup();
            process.kill();
            process.waitForFinished(1000);
            return finish(ended, false);
        }
        process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 200)));
        output += process.readAllStandardOutput();
    }
    // Whatever exiftool left running in its group goes with it.
    killGroup();
    output += process.readAllStandardOutput();
    // A crash or kill gives nothing; a normal exit with any exit code is parsed.
    if (process.exitStatus() != QProcess::NormalExit)
        return finish(Outcome::Nothing, false);
    const bool found = ParseJson(std::string_view(output.constData(), static_cast<std::size_t>(output.size())), track);
    return finish(found ? Outcome::Found : Outcome::Nothing, found);
}
