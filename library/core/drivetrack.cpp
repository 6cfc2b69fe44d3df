/*
 * Lays the telemetry of a drive's recordings end to end on the drive's clock. ReadDriveTrack reads
 * one RecordingTelemetry per recording and hands the list to AssembleDriveTrack. That function
 * first settles the drive's common source and whether sources are mixed. It then copies each
 * recording's samples, shifted by where that recording starts on the drive, into one track,
 * recording for each sample which recording it came from and its camera time.
 */
#include "drivetrack.h"

#include "telemetrycache.h"
#include "telemetrylogtext.h"

#include <algorithm>

namespace {

constexpr double kKmhPerMph = 1.609344;

}  // namespace

DriveTrack AssembleDriveTrack(const Drive& drive,
                              const std::vector<std::shared_ptr<const RecordingTelemetry>>& telemetry,
                              int recordAsMile)
{
    DriveTrack out;
    // When the telemetry list is shorter than the drive, the later recordings keep the source None
    // and add no samples.
    const int count = std::min(drive.count(), int(telemetry.size()));
    out.sources.assign(std::size_t(drive.count()), TelemetrySource::None);
    TelemetrySource common = TelemetrySource::None;
    bool mixed = false;
    for (int i = 0; i < count; ++i) {
        const TelemetrySource source = telemetry[std::size_t(i)]->track.source;
        out.sources[std::size_t(i)] = source;
        if (source == TelemetrySource::None || telemetry[std::size_t(i)]->track.empty())
            continue;
        // A recording with no source or an empty track takes no part in choosing the source, so
        // one such file in a drive of logs does not make the drive mixed.
        if (common == TelemetrySource::None)
            common = source;
        else if (source != common)
            mixed = true;
    }
    // Only a drive of logs alone keeps the log's unit; mixed with other
    // sources, a log's speeds become km/h.
    const bool convertLogs = mixed;
    out.track.source = common;
    // A mixed drive whose first source is a log is labelled with the first other source, because
    // its log speeds are converted to km/h below.
    for (int i = 0; mixed && out.track.source == TelemetrySource::Log && i < count; ++i) {
        const TelemetrySource source = out.sources[std::size_t(i)];
        if (source != TelemetrySource::None && source != TelemetrySource::Log)
            out.track.source = source;
    }
    for (int i = 0; i < count; ++i) {
        const RecordingTelemetry& t = *telemetry[std::size_t(i)];
        const bool log = t.track.source == TelemetrySource::Log && t.log;
        const double shift = drive.recording(i).driveStartSeconds;
        out.skippedBlocks += t.track.skippedBlocks;
        for (std::size_t k = 0; k < t.track.size(); ++k) {
            TimedSample s = t.track.samples()[k];
            // A log's broken records are left out, as from its own outputs.
            if (log && !s.has(TimedSample::Complete))
                continue;
            // For example, a log speed of 50 becomes 80.47 km/h when recordAsMile is set.
            if (log && convertLogs && recordAsMile != 0)
                s.speed *= kKmhPerMph;
            s.seconds += shift;
            // Once the track refuses a sample, assembly stops and returns what it has, so
            // recordingOf and cameraTimes still match the track's length.
            if (!out.track.add(s))
                return out;
            out.recordingOf.push_back(i);
            out.cameraTimes.push_back(log ? RecordDateTime(t.logText.pass(int(k))).value_or(std::string()) : std::string());
        }
    }
    return out;
}

DriveTrack ReadDriveTrack(const Drive& drive, const DriveTrackOptions& options, int recordAsMile)
{
    std::vector<std::shared_ptr<const RecordingTelemetry>> telemetry;
    for (int i = 0; i < drive.count(); ++i) {
        RecordingTelemetryOptions read;
        read.useExiftool = options.useExiftool;
        read.exiftoolTimeoutMs = options.exiftoolTimeoutMs;
        read.findStart = false;
        if (options.logsOnRecordingDuration)
            read.durationSeconds = drive.recording(i).durationSeconds;
        // With exiftool, each recording is read into its own object rather than through the shared
        // cache.
        if (!options.useExiftool) {
            telemetry.push_back(TelemetryCache::Shared().Read(drive.recording(i).file(), read));
            continue;
        }
        auto own = std::make_shared<RecordingTelemetry>();
        ReadRecordingTelemetry(drive.recording(i).file(), *own, read);
        telemetry.push_back(std::move(own));
    }
    return AssembleDriveTrack(drive, telemetry, recordAsMile);
}
