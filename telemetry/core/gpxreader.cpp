/*
 * Parses GPX XML into a TimedTrack. Track and route points that carry both a valid position and a
 * parsable UTC time are first gathered in a scratch track, then sorted by UTC and given seconds
 * from the earliest point. Points without a speed get one from the distance and time between their
 * neighbours, and the results are copied into the caller's track.
 */
#include "gpxreader.h"

#include "utctime.h"

#include <QXmlStreamReader>

#include <cmath>

namespace {

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kKmhPerMetrePerSecond = 3.6;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr double kMaxDerivedGapSeconds = 10.0;

// Haversine distance; capping h at 1 keeps asin defined when rounding pushes it slightly past 1.
double metresBetween(const TimedSample& a, const TimedSample& b)
{
    const double dLat = (b.latitude - a.latitude) * kDegrees;
    const double dLon = (b.longitude - a.longitude) * kDegrees;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * kDegrees) * std::cos(b.latitude * kDegrees) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace

bool GpxReader::Parse(std::string_view bytes, TimedTrack& track)
{
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("gpx"))
        return false;
    TimedTrack points;
    // The scratch track shares the caller's capacity, so its truncation can be passed on.
    points.setCapacity(track.capacity());
    TimedSample point;
    bool inPoint = false;
    QString element;
    // A parse error ends the loop, but points collected before it are kept.
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == QLatin1String("trkpt") || name == QLatin1String("rtept")) {
                bool latOk = false, lonOk = false;
                // Resetting clears the previous point's fields and values.
                point = TimedSample();
                point.latitude = xml.attributes().value(QLatin1String("lat")).toDouble(&latOk);
                point.longitude = xml.attributes().value(QLatin1String("lon")).toDouble(&lonOk);
                if (latOk && lonOk && std::fabs(point.latitude) <= 90 && std::fabs(point.longitude) <= 180)
                    point.fields |= TimedSample::Position;
                inPoint = true;
            } else if (inPoint && (name == QLatin1String("time") || name == QLatin1String("speed"))) {
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (name == QLatin1String("time")) {
                    const QByteArray utf8 = text.toUtf8();
                    if (const auto ms = ParseUtcIso(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))) {
                        point.utcMs = *ms;
                        point.fields |= TimedSample::Utc;
                    }
                } else {
                    bool ok = false;
                    const double mps = text.toDouble(&ok);
                    if (ok && std::isfinite(mps) && mps >= 0) {
                        point.speed = mps * kKmhPerMetrePerSecond;
                        point.fields |= TimedSample::Speed;
                    }
                }
            }
        } else if (token == QXmlStreamReader::EndElement && inPoint
                   && (xml.name() == QLatin1String("trkpt") || xml.name() == QLatin1String("rtept"))) {
            inPoint = false;
            // A point lacking either time or position is dropped without being counted; a failed
            // add stops reading.
            if (point.has(TimedSample::Utc) && point.has(TimedSample::Position) && !points.add(point))
                break;
        }
    }
    track.damagedSamples += points.damagedSamples;
    if (points.truncated())
        track.markTruncated();
    if (points.empty())
        return false;
    std::vector<TimedSample>& list = points.samples();
    // A stable sort keeps file order among points with equal times.
    std::stable_sort(list.begin(), list.end(),
                     [](const TimedSample& a, const TimedSample& b) { return a.utcMs < b.utcMs; });
    const std::int64_t first = list.front().utcMs;
    for (TimedSample& s : list)
        s.seconds = static_cast<double>(s.utcMs - first) / 1000.0;
    // Speeds the file does not give: distance over time to the neighbours.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].has(TimedSample::Speed))
            continue;
        // The first and last points use themselves as one neighbour. Neighbours 10 s apart and 250
        // m apart give 25 m/s, which is 90 km/h; a gap over 20 s gives no speed.
        const std::size_t a = i > 0 ? i - 1 : i;
        const std::size_t b = i + 1 < list.size() ? i + 1 : i;
        const double dt = list[b].seconds - list[a].seconds;
        if (a == b || dt <= 0 || dt > 2 * kMaxDerivedGapSeconds)
            continue;
        list[i].speed = metresBetween(list[a], list[b]) / dt * kKmhPerMetrePerSecond;
        list[i].fields |= TimedSample::Speed;
    }
    for (const TimedSample& s : list)
        track.add(s);
    // The source is set only when at least one point survived.
    track.source = TelemetrySource::Gpx;
    return true;
}
