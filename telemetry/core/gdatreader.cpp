/*
 * Reads Nextbase telemetry stored as Base64 JSON in a top-level "gdat" box. Read finds the box and
 * Parse decodes it. Each entry of the gpsData array becomes one sample, with time, position, speed
 * and accelerometer values where they are present.
 */
#include "gdatreader.h"

#include "utctime.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

constexpr double kKmhPerMph = 1.609344;
constexpr std::uint64_t kMaxBoxBytes = 32u << 20;

std::optional<double> number(const QJsonObject& o, const char* key)
{
    // A string is accepted when Qt converts it to a number, so "12.5" gives 12.5. A missing key or
    // non-numeric text gives nothing.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toDouble();
    // Some writers quote their numbers.
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

bool GdatReader::Parse(std::string_view payload, TimedTrack& track)
{
    const QByteArray json = QByteArray::fromBase64(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonValue data = doc.object().value(QLatin1String("gpsData"));
    if (!data.isArray())
        return false;
    std::optional<std::int64_t> first;
    int index = 0;
    for (const QJsonValue& item : data.toArray()) {
        // An entry is timed by its index until it has a datetime. Stamped entries count seconds
        // from the first stamped one, so an entry stamped 2.5 s after that one sits at 2.5.
        const int n = index++;
        if (!item.isObject()) {
            ++track.damagedSamples;
            continue;
        }
        const QJsonObject fix = item.toObject();
        TimedSample s;
        s.seconds = n;
        if (const auto utc = ParseUtcIso(fix.value(QLatin1String("datetime")).toString().toStdString())) {
            if (!first)
                first = *utc;
            s.utcMs = *utc;
            s.fields |= TimedSample::Utc;
            s.seconds = static_cast<double>(*utc - *first) / 1000.0;
        }
        const auto lat = number(fix, "lat"), lon = number(fix, "lon"), speed = number(fix, "speed");
        // A position needs status A and both coordinates. Speed, given in mph, is kept only beside
        // a position.
        if (fix.value(QLatin1String("gpsStatus")).toString() == QLatin1String("A") && lat && lon) {
            s.latitude = *lat;
            s.longitude = *lon;
            s.fields |= TimedSample::Position;
            if (speed) {
                s.speed = *speed * kKmhPerMph;
                s.fields |= TimedSample::Speed;
            }
        }
        const auto x = number(fix, "xAcc"), y = number(fix, "yAcc"), z = number(fix, "zAcc");
        if (x && y && z) {
            s.accelX = *x;
            s.accelY = *y;
            s.accelZ = *z;
            s.fields |= TimedSample::Accel;
        }
        // A sample before the first stamped one cannot be placed.
        if (s.seconds < 0) {
            ++track.damagedSamples;
            continue;
        }
        // An entry with neither position nor accelerometer data adds nothing.
        if (s.fields & (TimedSample::Position | TimedSample::Accel))
            track.add(s);
    }
    track.sortByTime();
    // Success needs only the gpsData array; an array with no usable entry still returns true.
    return true;
}

bool GdatReader::Read(const Mp4File& file, TimedTrack& track)
{
    std::string bytes;
    for (const Mp4Box& box : file.topLevel()) {
        // Boxes over 32 MiB are skipped. The first box that reads and parses decides the result.
        if (box.type != FourCC("gdat") || box.payloadSize() > kMaxBoxBytes)
            continue;
        if (file.source()->read(box.payloadOffset(), static_cast<std::size_t>(box.payloadSize()), bytes) && Parse(bytes, track)) {
            track.source = TelemetrySource::Nextbase;
            return true;
        }
    }
    return false;
}
