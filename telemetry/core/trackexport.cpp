/*
 * Writes telemetry as CSV, GPX 1.1 or GeoJSON text along two paths. ExportTrack takes a camera
 * log's parsed arrays and its parse report, and emits only the records the report marks whole.
 * ExportTimedTrack and FormatSamplesCsv read a TimedTrack's samples and check each sample's field
 * flags. Both paths share the locale-independent number writers and the globe check, and count in
 * TrackExport the records considered and the points left out. Each call builds one std::string and
 * keeps nothing between calls.
 */
#include "trackexport.h"

#include "utctime.h"

#include <charconv>
#include <cmath>

namespace {

// Shortest text that reads back as the same double, independent of locale.
void appendNumber(std::string& out, double value)
{
    // Without a format, std::to_chars gives the shortest form that reads back exactly, and any
    // double fits in 64 chars; non-finite values come out as "inf" or "nan".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// A fixed number of decimals, "." whatever the locale.
void appendFixed(std::string& out, double value, int decimals)
{
    char text[128];
    // Rounded to the given decimals: 12.3456789 with 3 gives "12.346".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}

// GPX and GeoJSON both need a real position on the globe.
bool isPosition(double latitude, double longitude)
{
    // NaN fails isfinite, and the bounds are inclusive, so a pole (latitude ±90) or longitude ±180
    // still counts.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90
        && std::fabs(longitude) <= 180;
}

template <typename Row>
void forEachWholeRecord(const TelemetryTrack& track, const TelemetryParseReport& report, Row row)
{
    // Indices stay below both sampleCount and kTelemetryCapacity. Records not marked whole are
    // passed over, and row gets the log's own index, so CSV indices can skip numbers.
    for (int i = 0; i < track.sampleCount && i < kTelemetryCapacity; ++i) {
        if (report.whole[static_cast<std::size_t>(i)])
            row(i);
    }
}

void writeCsv(const TelemetryTrack& track, const TelemetryParseReport& report, TrackExport& out)
{
    out.text += "index,accel_x,accel_y,accel_z,latitude,longitude,speed\n";
    forEachWholeRecord(track, report, [&](int i) {
        out.text += std::to_string(i);
        // All six values in header order, written as stored and unchecked.
        for (const double value : {track.accelX[i], track.accelY[i], track.accelZ[i], track.latitude[i],
                                   track.longitude[i], track.speed[i]}) {
            out.text.push_back(',');
            appendNumber(out.text, value);
        }
        out.text.push_back('\n');
        ++out.records;
    });
}

void writeGpx(const TelemetryTrack& track, const TelemetryParseReport& report, const std::vector<std::string>* times,
              TrackExport& out)
{
    out.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" creator=\"kestreltrack\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                "  <trk>\n"
                "    <trkseg>\n";
    forEachWholeRecord(track, report, [&](int i) {
        // Counted before the position check, so records minus skippedPoints is the number of trkpt
        // elements written.
        ++out.records;
        if (!isPosition(track.latitude[i], track.longitude[i])) {
            ++out.skippedPoints;
            return;
        }
        out.text += "      <trkpt lat=\"";
        appendNumber(out.text, track.latitude[i]);
        out.text += "\" lon=\"";
        appendNumber(out.text, track.longitude[i]);
        const std::size_t at = static_cast<std::size_t>(i);
        // times is indexed by record index, like the arrays. A missing list, a short list or an
        // empty string gives a self-closing trkpt with no time.
        if (times && at < times->size() && !(*times)[at].empty())
            out.text += "\"><time>" + (*times)[at] + "</time></trkpt>\n";
        else
            out.text += "\"/>\n";
    });
    out.text += "    </trkseg>\n"
                "  </trk>\n"
                "</gpx>\n";
}

void writeGeoJson(const TelemetryTrack& track, const TelemetryParseReport& report, TrackExport& out)
{
    std::string coordinates;
    int points = 0;
    forEachWholeRecord(track, report, [&](int i) {
        ++out.records;
        if (!isPosition(track.latitude[i], track.longitude[i])) {
            ++out.skippedPoints;
            return;
        }
        // Post-increment puts the comma before every point but the first.
        if (points++ > 0)
            coordinates.push_back(',');
        coordinates.push_back('[');
        // GeoJSON positions put longitude first, then latitude.
        appendNumber(coordinates, track.longitude[i]);
        coordinates.push_back(',');
        appendNumber(coordinates, track.latitude[i]);
        coordinates.push_back(']');
    });
    // A LineString needs two positions; one is a Point, none no geometry.
    out.text += "{\"type\":\"Feature\",\"properties\":{\"creator\":\"kestreltrack\",\"points\":";
    out.text += std::to_string(points);
    out.text += "},\"geometry\":";
    if (points >= 2)
        out.text += "{\"type\":\"LineString\",\"coordinates\":[" + coordinates + "]}";
    else if (points == 1)
        out.text += "{\"type\":\"Point\",\"coordinates\":" + coordinates + "}";
    else
        out.text += "null";
    out.text += "}\n";
}

}  // namespace

// Exact, case-sensitive match: "CSV" or " csv" gives nullopt.
std::optional<TrackFormat> ParseTrackFormat(std::string_view name)
{
    if (name == "csv")
        return TrackFormat::Csv;
    if (name == "gpx")
        return TrackFormat::Gpx;
    if (name == "geojson")
        return TrackFormat::GeoJson;
    return std::nullopt;
}

TrackExport ExportTrack(const TelemetryTrack& track, const TelemetryParseReport& report, TrackFormat format,
                        const std::vector<std::string>* times)
{
    TrackExport out;
    // There is no default, so a format value outside the enum leaves out empty, with zero counts.
    switch (format) {
    case TrackFormat::Csv:
        writeCsv(track, report, out);
        break;
    case TrackFormat::Gpx:
        writeGpx(track, report, times, out);
        break;
    case TrackFormat::GeoJson:
        writeGeoJson(track, report, out);
        break;
    }
    return out;
}

std::string FormatSamplesCsv(const TimedTrack& track, int recordAsMile)
{
    constexpr double kKmPerMile = 1.609344;
    // Only a camera log gets the unit conversion and the whole-record filter; every sample of any
    // other source is written.
    const bool log = track.source == TelemetrySource::Log;
    // Example: a log at 60 mph with recordAsMile 1 writes 60 × 1.609344 = 96.56064, printed as
    // "96.56".
    const double speedFactor = log && recordAsMile != 0 ? kKmPerMile : 1.0;
    const char* source = TelemetrySourceName(track.source);
    std::string out = "time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source\n";
    for (const TimedSample& s : track.samples()) {
        if (log && !s.has(TimedSample::Complete))
            continue;
        appendFixed(out, s.seconds, 3);
        out.push_back(',');
        if (s.has(TimedSample::Position)) {
            appendFixed(out, s.latitude, 7);
            out.push_back(',');
            appendFixed(out, s.longitude, 7);
        } else {
            // With no position the two coordinate cells stay empty: this comma plus the one below
            // give "time,," instead of "time,lat,lon,".
            out.push_back(',');
        }
        out.push_back(',');
        // A flag set on a non-finite value still leaves the cell empty.
        if (s.has(TimedSample::Speed) && std::isfinite(s.speed))
            appendFixed(out, s.speed * speedFactor, 2);
        for (const double g : {s.accelX, s.accelY, s.accelZ}) {
            out.push_back(',');
            if (s.has(TimedSample::Accel) && std::isfinite(g))
                appendFixed(out, g, 4);
        }
        out.push_back(',');
        // Written whenever flagged, through FormatUtcIso, so it always ends in Z.
        if (s.has(TimedSample::Utc))
            out += FormatUtcIso(s.utcMs);
        out.push_back(',');
        out += source;
        out.push_back('\n');
    }
    return out;
}

TrackExport ExportTimedTrack(const TimedTrack& track, TrackFormat format, const std::vector<std::string>* times)
{
    TrackExport out;
    const auto& samples = track.samples();
    // CSV writes every sample whatever it carries, indexed by its position in samples(); unflagged
    // values become empty cells.
    if (format == TrackFormat::Csv) {
        out.text += "index,accel_x,accel_y,accel_z,latitude,longitude,speed\n";
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const TimedSample& s = samples[i];
            out.text += std::to_string(i);
            for (const double v : {s.accelX, s.accelY, s.accelZ}) {
                out.text.push_back(',');
                if (s.has(TimedSample::Accel))
                    appendNumber(out.text, v);
            }
            for (const double v : {s.latitude, s.longitude}) {
                out.text.push_back(',');
                if (s.has(TimedSample::Position))
                    appendNumber(out.text, v);
            }
            out.text.push_back(',');
            if (s.has(TimedSample::Speed))
                appendNumber(out.text, s.speed);
            out.text.push_back('\n');
            ++out.records;
        }
        return out;
    }
    // Points are buffered because GeoJSON writes their count before the coordinates.
    std::string points;
    int count = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const TimedSample& s = samples[i];
        // A sample without the position flag counts neither as a record nor as skipped, unlike
        // ExportTrack, where every whole record counts.
        if (!s.has(TimedSample::Position))
            continue;
        ++out.records;
        if (!isPosition(s.latitude, s.longitude)) {
            ++out.skippedPoints;
            continue;
        }
        if (format == TrackFormat::Gpx) {
            points += "      <trkpt lat=\"";
            appendNumber(points, s.latitude);
            points += "\" lon=\"";
            appendNumber(points, s.longitude);
            // The sample's own UTC wins over times[i], and times is indexed by sample index, not
            // by point count.
            if (s.has(TimedSample::Utc))
                points += "\"><time>" + FormatUtcIso(s.utcMs) + "</time></trkpt>\n";
            else if (times && i < times->size() && !(*times)[i].empty())
                points += "\"><time>" + (*times)[i] + "</time></trkpt>\n";
            else
                points += "\"/>\n";
        } else {
            if (count > 0)
                points.push_back(',');
            points.push_back('[');
            appendNumber(points, s.longitude);
            points.push_back(',');
            appendNumber(points, s.latitude);
            points.push_back(']');
        }
        // count includes only the points written, so it picks LineString, Point or null below, as
        // in writeGeoJson.
        ++count;
    }
    if (format == TrackFormat::Gpx) {
        out.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<gpx version=\"1.1\" creator=\"kestreltrack\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                    "  <trk>\n"
                    "    <trkseg>\n"
            + points
            + "    </trkseg>\n"
              "  </trk>\n"
              "</gpx>\n";
    } else {
        out.text += "{\"type\":\"Feature\",\"properties\":{\"creator\":\"kestreltrack\",\"points\":";
        out.text += std::to_string(count);
        out.text += "},\"geometry\":";
        if (count >= 2)
            out.text += "{\"type\":\"LineString\",\"coordinates\":[" + points + "]}";
        else if (count == 1)
            out.text += "{\"type\":\"Point\",\"coordinates\":" + points + "}";
        else
            out.text += "null";
        out.text += "}\n";
    }
    return out;
}
