/*
 * Loads a GPS file the user adds, trying GPX first and then NMEA, and lines it up with a
 * recording. Read leaves UTC stamps on the samples and RecordingStart finds the recording's UTC
 * start. Place needs both: it turns each stamp into seconds from that start, plus the user's
 * offset. Start times taken from file names and camera logs are clock readings converted through
 * this computer's time zone.
 */
#include "externaltrack.h"

#include "bytesource.h"
#include "filenamecodec.h"
#include "gpxreader.h"
#include "nmeareader.h"
#include "sidecarfile.h"
#include "telemetrylogpath.h"
#include "telemetrylogtext.h"
#include "utctime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// Creation times before this are a camera's unset clock (or 1904's zero).
constexpr std::int64_t kEarliestPlausibleUtcMs = 946684800000LL;  // 2000-01-01

// Reads a zoneless clock value as this computer's local time and returns it in UTC milliseconds.
// Returns nothing when Qt reports that local date and time as invalid.
std::optional<std::int64_t> localToUtc(std::int64_t wallMs)
{
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(wallMs, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

}  // namespace

bool ExternalTrack::Read(const std::string& path, TimedTrack& track, Problem* problem)
{
    // Every failure empties track, so the caller never keeps a half-read file.
    const auto fail = [&](Problem why) {
        track.clear();
        if (problem)
            *problem = why;
        return false;
    };
    if (problem)
        *problem = Problem::None;
    FileByteSource source;
    if (!source.open(path.c_str()))
        return fail(Problem::Unreadable);
    if (source.size() > kMaxSidecarBytes)
        return fail(Problem::TooLarge);
    std::string bytes;
    if (!source.read(0, static_cast<std::size_t>(source.size()), bytes))
        return fail(Problem::Unreadable);
    track.setCapacity(kMaxPoints);
    if (GpxReader::Parse(bytes, track)) {
        if (track.truncated())
            return fail(Problem::TooManyPoints);
        // A file that parses as GPX is never tried as NMEA, even when it holds no position.
        return track.has(TimedSample::Position) || fail(Problem::NoTrack);
    }
    // NMEA goes into its own track so that only fixes carrying UTC reach the caller's track.
    TimedTrack nmea;
    nmea.setCapacity(kMaxPoints);
    if (!NmeaReader::Parse(bytes, nmea) || !nmea.has(TimedSample::Utc))
        return fail(Problem::NoTrack);
    if (nmea.truncated())
        return fail(Problem::TooManyPoints);
    // Only fixes with their UTC can be placed.
    for (const TimedSample& s : nmea.samples()) {
        if (s.has(TimedSample::Utc))
            track.add(s);
    }
    track.damagedSamples += nmea.damagedSamples;
    track.source = TelemetrySource::Nmea;
    return track.has(TimedSample::Position) || fail(Problem::NoTrack);
}

void ExternalTrack::Place(TimedTrack& track, std::int64_t recordingStartUtcMs, double offsetSeconds)
{
    // Example: a fix at start + 90500 ms with an offset of -2 s lands at 88.5 s. Samples without
    // UTC keep their old seconds, so the track is sorted again.
    for (TimedSample& s : track.samples()) {
        if (s.has(TimedSample::Utc))
            s.seconds = static_cast<double>(s.utcMs - recordingStartUtcMs) / 1000.0 + offsetSeconds;
    }
    track.sortByTime();
}

std::optional<std::int64_t> ExternalTrack::NameDateTime(const QString& fileName)
{
    static const QRegularExpression patterns[] = {
        // 20240501_120000, 2024_0501_120000, 2024-05-01_12-00-00, 20240501120000
        QRegularExpression(QStringLiteral("(20\\d\\d)[_-]?(\\d\\d)[_-]?(\\d\\d)[_-]?(\\d\\d)[-_:]?(\\d\\d)[-_:]?(\\d\\d)")),
        // FILE240501-120000
        QRegularExpression(QStringLiteral("(\\d\\d)(\\d\\d)(\\d\\d)[_-](\\d\\d)(\\d\\d)(\\d\\d)")),
    };
    // If UtcMsFromCivil rejects a match's fields, the next pattern is tried. Example:
    // 20240501_120000 gives 2024, 5, 1, 12, 0, 0. FILE240501-120000 gives 24, which becomes 2024.
    for (int p = 0; p < 2; ++p) {
        const auto match = patterns[p].match(fileName);
        if (!match.hasMatch())
            continue;
        int f[6];
        for (int i = 0; i < 6; ++i)
            f[i] = match.captured(i + 1).toInt();
        if (p == 1)
            f[0] += 2000;
        if (const auto ms = UtcMsFromCivil(f[0], f[1], f[2], f[3], f[4], f[5]))
            return ms;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ExternalTrack::RecordingStart(const QString& videoPath, const Mp4File* file,
                                                          const TimedTrack* cameraTrack,
                                                          const TelemetryLogText* cameraLog)
{
    // Sources are tried in this order: creation time, file name, camera track, camera log. The
    // first one that yields a value wins.
    if (file && file->creationUtcMs() >= kEarliestPlausibleUtcMs)
        return file->creationUtcMs();
    if (const auto wall = NameDateTime(QFileInfo(videoPath).fileName()))
        return localToUtc(*wall);
    // The camera's own clock: its track's UTC, or the first record of its log that names one.
    if (cameraTrack && !cameraTrack->positional) {
        for (const TimedSample& s : cameraTrack->samples()) {
            // The first UTC sample is moved back by its own seconds: UTC 12:00:10.000 at 10 s
            // gives 12:00:00.000.
            if (s.has(TimedSample::Utc))
                return s.utcMs - static_cast<std::int64_t>(std::llround(s.seconds * 1000.0));
        }
    }
    TelemetryLogText read;
    if (!cameraLog) {
        // The log is read from the path derived from the video. The telemetry track filled
        // alongside it is thrown away. A failed read ends the search with nothing.
        auto track = std::make_unique<TelemetryTrack>();
        if (!ReadTelemetryLogText(EncodeFileName(TelemetryLogPath(videoPath)).constData(), read, *track))
            return std::nullopt;
        cameraLog = &read;
    }
    // passStarts has one more entry than there are passes. The first pass that yields a date and
    // time is read as local time.
    const int passes = int(cameraLog->passStarts.size()) - 1;
    for (int i = 0; i < passes; ++i) {
        if (const auto stamp = RecordDateTime(cameraLog->pass(i))) {
            if (const auto wall = ParseUtcIso(*stamp))
                return localToUtc(*wall);
        }
    }
    return std::nullopt;
}
