#pragma once
// Turns a telemetry track into CSV, GPX 1.1 or GeoJSON text, for kestreltrack and the clip
// exporter. Only the records that were read whole are exported.

#include "telemetrylogparser.h"
#include "timedtrack.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TrackFormat { Csv, Gpx, GeoJson };

// "csv", "gpx" or "geojson"; anything else is not a format.
std::optional<TrackFormat> ParseTrackFormat(std::string_view name);

struct TrackExport {
    std::string text;
    int records = 0;        // whole records exported
    int skippedPoints = 0;  // GPX/GeoJSON: records whose position is not a valid one
};

// times, when given, holds per sample the camera's clock as RecordDateTime gives it (empty where
// a record has none); GPX points then carry it as <time>.
TrackExport ExportTrack(const TelemetryTrack& track, const TelemetryParseReport& report, TrackFormat format,
                        const std::vector<std::string>* times = nullptr);

// kestreltrack's "samples": CSV with the header
// time_s,latitude,longitude,speed_kmh,accel_x_g,accel_y_g,accel_z_g,utc,source
// and one row per sample in time order, empty cells where a value is unknown;
// utc as ISO 8601 with "Z" where the source gives UTC. A camera log's speed
// is converted to km/h by its unit (recordAsMile nonzero: mph) and only its
// whole records are written.
std::string FormatSamplesCsv(const TimedTrack& track, int recordAsMile = 1);

// CSV, GPX or GeoJSON of a track from any source but a camera log (whose own
// outputs ExportTrack writes): CSV rows index,accel_x,accel_y,accel_z,
// latitude,longitude,speed (km/h) with empty cells where unknown; GPX points
// carry their UTC as <time>, else times[i] where given and not empty (a
// camera log's clock, as ExportTrack writes it).
TrackExport ExportTimedTrack(const TimedTrack& track, TrackFormat format,
                             const std::vector<std::string>* times = nullptr);
