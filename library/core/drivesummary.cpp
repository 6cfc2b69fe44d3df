#include "drivesummary.h"

#include "drive.h"
#include "recordingtelemetry.h"
#include "telemetrycache.h"
#include "telemetrylogtext.h"
#include "timedevents.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
constexpr double kKmhPerMph = 1.609344;
// A fix further than this from the one before, whatever the time between them, is a glitch.
constexpr double kMinGlitchMetres = 50.0;
// Speeds above this are no car's.
constexpr double kMaxSpeedKmh = 400.0;
// A camera log's records come ten a second.
constexpr double kLogRecordSeconds = 0.1;

bool plausibleHop(double metres, double seconds)
{
    return metres <= std::max(kMinGlitchMetres, kMaxPlausibleKmh / 3.6 * std::fabs(seconds));
}

std::optional<double> logClockSeconds(const TelemetryLogText& text, int pass)
{
    const std::optional<std::string> stamp = RecordDateTime(text.pass(pass));
    if (!stamp)
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(QString::fromStdString(*stamp), Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    // The camera's own clock, counted as if it were UTC.
    return double(QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch()) / 1000.0;
}

// The first and last whole records' clock of a camera log.
void addLogClock(const RecordingTelemetry& telemetry, RecordingDigest& digest)
{
    const TelemetryTrack& log = *telemetry.log;
    const int count = std::min(log.sampleCount, kTelemetryCapacity);
    int first = -1, last = -1;
    for (int i = 0; i < count; ++i) {
        if (!telemetry.logReport.whole[std::size_t(i)])
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return;
    const std::optional<double> start = logClockSeconds(telemetry.logText, first);
    const std::optional<double> end = logClockSeconds(telemetry.logText, last);
    if (!start)
        return;
    // The clock at the recording's start: the first whole record is `first` records in.
    digest.clockStartSeconds = *start - first * kLogRecordSeconds;
    digest.clockIsUtc = false;
    if (end && *end >= *start)
        digest.clockSpanSeconds = *end + kLogRecordSeconds - *digest.clockStartSeconds;
}

void addUtcClock(const TimedTrack& track, RecordingDigest& digest)
{
    const int first = track.indexAt(0, TimedSample::Utc);
    if (first < 0)
        return;
    const TimedSample& s = track.samples()[std::size_t(first)];
    digest.clockStartSeconds = double(s.utcMs) / 1000.0 - s.seconds;
    digest.clockIsUtc = true;
    const int last = track.indexAt(track.lastSeconds(), TimedSample::Utc);
    const TimedSample& e = track.samples()[std::size_t(last)];
    // Samples a second apart (most GPS) cover the second after the last one too.
    if (e.seconds > s.seconds)
        digest.clockSpanSeconds = e.seconds + (e.seconds - s.seconds) / std::max<std::size_t>(1, track.size() - 1);
}

void addRoute(const TimedTrack& track, double speedFactor, bool wholeOnly, RecordingDigest& digest)
{
    std::optional<GeoFix> previous;
    double previousSeconds = 0;
    for (const TimedSample& s : track.samples()) {
        if (wholeOnly && !s.has(TimedSample::Complete))
            continue;
        if (s.has(TimedSample::Speed) && std::isfinite(s.speed)) {
            const double kmh = s.speed * speedFactor;
            if (kmh >= 0 && kmh <= kMaxSpeedKmh)
                digest.topSpeedKmh = std::max(digest.topSpeedKmh.value_or(0.0), kmh);
        }
        if (!s.has(TimedSample::Position) || !std::isfinite(s.latitude) || !std::isfinite(s.longitude)
            || (s.latitude == 0 && s.longitude == 0))
            continue;
        const GeoFix fix{s.latitude, s.longitude};
        if (previous) {
            const double metres = DistanceMetres(*previous, fix);
            if (!plausibleHop(metres, s.seconds - previousSeconds))
                continue;  // a glitch: the fix before it stays the reference
            digest.distanceMetres += metres;
        } else {
            digest.firstFix = fix;
        }
        previous = fix;
        previousSeconds = s.seconds;
        digest.lastFix = fix;
    }
}

}  // namespace

double DistanceMetres(const GeoFix& a, const GeoFix& b)
{
    const double toRadians = kPi / 180.0;
    const double dLat = (b.latitude - a.latitude) * toRadians;
    const double dLon = (b.longitude - a.longitude) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(a.latitude * toRadians) * std::cos(b.latitude * toRadians) * std::sin(dLon / 2)
                           * std::sin(dLon / 2);
    return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

RecordingDigest DigestRecording(const QString& videoPath, const DigestOptions& options)
{
    RecordingDigest digest;
    RecordingTelemetryOptions read;
    read.durationSeconds = options.durationSeconds;
    read.findStart = false;
    // The list's digests, the drive's track and the player share one read of each recording.
    const std::shared_ptr<const RecordingTelemetry> shared = TelemetryCache::Shared().Read(videoPath, read);
    const RecordingTelemetry& telemetry = *shared;
    const TimedTrack& track = telemetry.track;
    if (telemetry.log) {
        // As the Event column has always counted a log: its whole records only.
        if (telemetry.logReport.wholeRecords > 0) {
            digest.eventCount = int(DetectGSensorEvents(*telemetry.log, telemetry.log->sampleCount, options.limits,
                                                        &telemetry.logReport.whole)
                                        .size());
            addLogClock(telemetry, digest);
        }
        addRoute(track, options.recordAsMile != 0 ? kKmhPerMph : 1.0, true, digest);
        return digest;
    }
    if (track.empty())
        return digest;
    if (track.has(TimedSample::Accel))
        digest.eventCount = int(DetectTimedEvents(track, options.limits).size());
    addUtcClock(track, digest);
    addRoute(track, 1.0, false, digest);
    return digest;
}

DriveSummary SummarizeDrive(const std::vector<RecordingTiming>& timings,
                            const std::vector<std::optional<RecordingDigest>>& digests)
{
    DriveSummary summary;
    for (const RecordingTiming& timing : timings)
        ++(timing.damaged ? summary.damaged : summary.recordings);
    if (timings.empty())
        return summary;
    // The clock of the first pair that joins, else the first recording's own.
    summary.clock = timings.front().firstClock();
    summary.kind = timings.front().kind;
    for (std::size_t i = 1; i < timings.size(); ++i) {
        if (const auto joined = JoinsDrive(timings[i - 1], timings[i])) {
            summary.clock = *joined;
            break;
        }
    }
    summary.startSeconds = timings.front().startBy(summary.clock);
    summary.clockIsUtc = summary.clock == DriveClockSource::Telemetry && timings.front().telemetryClockIsUtc;
    const RecordingDigest* before = nullptr;
    for (std::size_t i = 0; i < timings.size(); ++i) {
        if (timings[i].damaged) {
            // What lies between its neighbours is not known: no road is counted across it.
            before = nullptr;
            continue;
        }
        summary.durationSeconds += timings[i].durationSeconds.value_or(0.0);
        const RecordingDigest* digest = i < digests.size() && digests[i] ? &*digests[i] : nullptr;
        if (!digest) {
            before = nullptr;
            continue;
        }
        ++summary.digested;
        if (digest->eventCount >= 0)
            summary.eventCount = std::max(summary.eventCount, 0) + digest->eventCount;
        if (digest->topSpeedKmh)
            summary.topSpeedKmh = std::max(summary.topSpeedKmh.value_or(0.0), *digest->topSpeedKmh);
        if (digest->firstFix) {
            double metres = digest->distanceMetres;
            // The road between the files: from the last fix of the one before to this one's first.
            if (before && before->lastFix) {
                const double hop = DistanceMetres(*before->lastFix, *digest->firstFix);
                const double gap = std::fabs(timings[i].startBy(summary.clock).value_or(0.0)
                                             - timings[i - 1].startBy(summary.clock).value_or(0.0)
                                             - timings[i - 1].durationSeconds.value_or(0.0));
                if (plausibleHop(hop, gap + 2.0))
                    metres += hop;
            }
            summary.distanceMetres = summary.distanceMetres.value_or(0.0) + metres;
        }
        before = digest;
    }
    return summary;
}

DriveSummary SummarizeDrive(const Drive& drive, const std::vector<std::optional<RecordingDigest>>& digests)
{
    std::vector<RecordingTiming> timings;
    timings.reserve(std::size_t(drive.count()));
    for (const DriveRecording& r : drive.recordings())
        timings.push_back(r.timing);
    return SummarizeDrive(timings, digests);
}
