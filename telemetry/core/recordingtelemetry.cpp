/*
 * Entry points that find a recording's telemetry and build the clock shown during playback.
 * ReadRecordingTelemetry calls readOwnTelemetry, which tries sources in a fixed order: the
 * telemetry log, then the sidecar readers, then the embedded MP4 readers, and last exiftool when
 * that is enabled and undecoded telemetry is seen. A successful read then sets the car axes. When
 * asked, it also finds the recording's start and places an added external track against it.
 * PlayingDateTime prefers a log's recorded stamp and otherwise falls back to TrackClock, which
 * extrapolates from the nearest UTC sample.
 */
#include "recordingtelemetry.h"

#include "blackvuereader.h"
#include "bytesource.h"
#include "cammreader.h"
#include "exiftoolreader.h"
#include "externaltrack.h"
#include "filenamecodec.h"
#include "fmasreader.h"
#include "garminreader.h"
#include "gdatreader.h"
#include "gpmfreader.h"
#include "gps0reader.h"
#include "kenwoodreader.h"
#include "logtrack.h"
#include "mp4file.h"
#include "nmeareader.h"
#include "novatekreader.h"
#include "rovessmdreader.h"
#include "seireader.h"
#include "seventymailog.h"
#include "seventymaireader.h"
#include "srtreader.h"
#include "subtitlermcreader.h"
#include "telemetrylogpath.h"
#include "texttrackreader.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// Boxes and tracks that carry telemetry in layouts we do not decode.
bool looksLikeTelemetry(const Mp4File& file)
{
    // Returns true for top-level boxes, movie children or track handlers known to carry telemetry;
    // it is consulted only when no reader recognised the file.
    for (const Mp4Box& box : file.topLevel()) {
        for (const std::uint32_t t : {FourCC("gps0"), FourCC("gsen"), FourCC("gdat"), FourCC("nbmt"), FourCC("GPS ")}) {
            if (box.type == t)
                return true;
        }
    }
    for (const Mp4Child& c : file.movieChildren()) {
        if (c.type == FourCC("gps ") || c.type == FourCC("GPS ") || c.type == FourCC("uuid"))
            return true;
    }
    for (const Mp4Track& t : file.tracks()) {
        if (t.handler == FourCC("meta") || t.hasTextHandler() || t.handler == FourCC("camm"))
            return true;
    }
    return false;
}

}  // namespace

PlayingClock PlayingDateTime(const RecordingTelemetry& telemetry, double seconds)
{
    PlayingClock clock;
    const TimedTrack& track = telemetry.track;
    const double duration = telemetry.durationSeconds;
    if (track.positional && telemetry.log && duration > 0) {
        // Maps playback time to a position of 0 to 1000 over the duration; for example, 30 s of
        // 120 s gives 250.
        const int k = static_cast<int>(std::clamp(seconds / duration * 1000.0, 0.0, 1000.0));
        const int index = TrackSampleAtPosition(track, k, duration, TimedSample::Accel);
        if (index >= 0) {
            // A stamp that is missing or fails ISO parsing leaves dateTime invalid, so the track
            // clock is used below.
            if (const auto stamp = RecordDateTime(telemetry.logText.pass(index)))
                clock.dateTime = QDateTime::fromString(QString::fromStdString(*stamp), Qt::ISODateWithMs);
        }
        if (clock.dateTime.isValid())
            return clock;
    }
    return TrackClock(track, seconds);
}

PlayingClock TrackClock(const TimedTrack& track, double seconds)
{
    PlayingClock clock;
    // No sample carrying UTC means an invalid clock with fromUtc false.
    const int index = track.indexAt(seconds, TimedSample::Utc);
    if (index < 0)
        return clock;
    const TimedSample& s = track.samples()[static_cast<std::size_t>(index)];
    // Extrapolates from the sample's UTC by the time since it; a sample at 5.0 s asked for 5.4 s
    // adds 400 ms.
    const qint64 ms = s.utcMs + static_cast<qint64>(std::llround((seconds - s.seconds) * 1000.0));
    clock.dateTime = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
    clock.fromUtc = true;
    return clock;
}

bool ReadEmbeddedTelemetry(const QString& videoPath, RecordingTelemetry& out)
{
    FileByteSource source;
    Mp4File file;
    if (!source.open(EncodeFileName(videoPath).constData()) || !file.open(source))
        return false;
    // A duration supplied by the caller is kept; the container's is used only when none was given.
    if (out.durationSeconds <= 0)
        out.durationSeconds = file.durationSeconds();
    out.creationUtcMs = file.creationUtcMs();
    TimedTrack& track = out.track;
    // Cheapest first: the index-based readers, then the per-frame walk.
    bool recognised = false;
    // The first reader that returns a non-empty track wins, so the order of this list decides
    // between readers that accept the same file.
    for (bool (*reader)(const Mp4File&, TimedTrack&) :
         {&NovatekReader::Read, &GpmfReader::Read, &BlackVueReader::ReadEmbedded, &SeventyMaiReader::Read,
          &Gps0Reader::Read, &GarminReader::Read, &CammReader::Read, &TextTrackReader::Read, &FmasReader::Read,
          &RoveSsmdReader::Read, &KenwoodReader::Read, &GdatReader::Read, &SubtitleRmcReader::Read, &SeiReader::Read}) {
        // skippedBlocks survives clear() so the blocks each reader could not decode add up across
        // the whole list.
        const int skipped = track.skippedBlocks;
        track.clear();
        track.skippedBlocks = skipped;
        if (reader(file, track)) {
            if (!track.empty()) {
                // What an earlier reader could not decode, this one did (another camera's gpmd data).
                track.skippedBlocks -= skipped;
                return true;
            }
            // A reader that accepted the file but found no sample keeps it from counting as
            // unrecognised below.
            recognised = true;
        }
    }
    // The track is left empty here, because a reader that filled it would have returned above;
    // only its counters remain.
    track.source = TelemetrySource::None;
    // A layout one of ours read through without a fix holds none for exiftool either.
    out.undecodedTelemetry = track.skippedBlocks > 0 || (!recognised && looksLikeTelemetry(file));
    return false;
}

std::optional<std::int64_t> RecordingStartUtc(const QString& videoPath, const TimedTrack& cameraTrack,
                                              const TelemetryLogText* cameraLog)
{
    FileByteSource source;
    Mp4File file;
    // A file that is not an MP4 still gets a start search, with nullptr in place of the container.
    const bool mp4 = source.open(EncodeFileName(videoPath).constData()) && file.open(source);
    return ExternalTrack::RecordingStart(videoPath, mp4 ? &file : nullptr, &cameraTrack, cameraLog);
}

AddedTrackResult ReadAddedTrack(const QString& trackPath, std::optional<std::int64_t> startUtcMs,
                                double offsetSeconds, TimedTrack& added)
{
    // The result is read into a local track, so added stays empty on every failure path.
    added.clear();
    TimedTrack read;
    ExternalTrack::Problem problem = ExternalTrack::Problem::None;
    if (!ExternalTrack::Read(EncodeFileName(trackPath).toStdString(), read, &problem)) {
        switch (problem) {
        case ExternalTrack::Problem::TooLarge:
            return AddedTrackResult::TooLarge;
        case ExternalTrack::Problem::TooManyPoints:
            return AddedTrackResult::TooManyPoints;
        default:
            return AddedTrackResult::Unreadable;
        }
    }
    // A track that read well but has no recording start to anchor it is reported as NoStart, not
    // as unreadable.
    if (!startUtcMs)
        return AddedTrackResult::NoStart;
    ExternalTrack::Place(read, *startUtcMs, offsetSeconds);
    added = std::move(read);
    return AddedTrackResult::Placed;
}

namespace {

bool readOwnTelemetry(const QString& videoPath, RecordingTelemetry& out, const RecordingTelemetryOptions& options)
{
    // Every output is reset so that nothing from an earlier recording read into the same out
    // survives.
    out.track.clear();
    out.log.reset();
    out.undecodedTelemetry = false;
    out.exiftoolTimedOut = false;
    out.exiftoolCancelled = false;
    out.durationSeconds = options.durationSeconds;
    out.creationUtcMs = 0;
    out.added.clear();
    out.startUtcMs.reset();

    const QByteArray logPath = EncodeFileName(TelemetryLogPath(videoPath));
    auto log = std::make_unique<TelemetryTrack>();
    out.logReport = TelemetryParseReport();
    // When a log exists it is the only source used; its holdsTelemetry result is returned even
    // when false, and no sidecar or embedded reader is tried.
    if (ReadTelemetryLogText(logPath.constData(), out.logText, *log, &out.logReport)) {
        if (out.durationSeconds <= 0) {
            // The container's duration places the log's samples as the strip does.
            FileByteSource source;
            Mp4File file;
            if (source.open(EncodeFileName(videoPath).constData()) && file.open(source))
                out.durationSeconds = file.durationSeconds();
        }
        TimedTrackFromLog(*log, out.logReport, out.durationSeconds, out.track);
        const bool holds = log->holdsTelemetry;
        out.log = std::move(log);
        return holds;
    }

    const std::string path = EncodeFileName(videoPath).toStdString();
    // The BlackVue and NMEA sidecars set the track themselves; on failure they may leave a damage
    // count in it, which is saved next.
    if (BlackVueReader::ReadSidecars(path, out.track) || NmeaReader::ReadSidecar(path, out.track))
        return true;
    // A sidecar whose every sentence is damaged gives nothing, but its damage is still counted.
    const int sidecarDamage = out.track.damagedSamples;
    // The saved damage is added back after these readers fill the track.
    if (SeventyMaiLog::ReadSidecar(path, out.track) || SrtReader::ReadSidecar(path, out.track)) {
        out.track.damagedSamples += sidecarDamage;
        return true;
    }
    // Clears what the failed sidecar readers left, so the embedded readers start from an empty
    // track; the damage is kept in sidecarDamage.
    out.track.clear();
    if (ReadEmbeddedTelemetry(videoPath, out)) {
        out.track.damagedSamples += sidecarDamage;
        return true;
    }
    // Exiftool runs only when enabled and the container showed telemetry that none of these
    // readers decoded.
    if (options.useExiftool && out.undecodedTelemetry) {
        out.track.clear();
        ExiftoolReader::Outcome outcome = ExiftoolReader::Outcome::Nothing;
        if (ExiftoolReader::Read(videoPath, out.track, options.exiftoolTimeoutMs, options.exiftoolProgram,
                                 options.cancelled, &outcome))
            return true;
        // These flags are set only on the exiftool path, after the reset at the top.
        out.exiftoolTimedOut = outcome == ExiftoolReader::Outcome::TimedOut;
        out.exiftoolCancelled = outcome == ExiftoolReader::Outcome::Cancelled;
    }
    out.track.clear();
    // On failure only the sidecar damage is reported, so a caller can tell damaged sidecars from
    // no telemetry.
    out.track.damagedSamples = sidecarDamage;
    return false;
}

}  // namespace

bool ReadRecordingTelemetry(const QString& videoPath, RecordingTelemetry& out, const RecordingTelemetryOptions& options)
{
    // Axes are fitted only to a track that was found; otherwise default axes are set.
    const bool found = readOwnTelemetry(videoPath, out, options);
    // Every reader's track passes here, so the player, the summaries, kestreltrack and the
    // export all see the G in the car's axes.
    out.axes = found ? CarAxes::Orient(out.track) : CarAxes();
    // An added track needs the start, so it is searched for even when findStart is off.
    if (options.findStart || !options.addedTrackPath.isEmpty())
        out.startUtcMs = RecordingStartUtc(videoPath, out.track, out.log ? &out.logText : nullptr);
    // The result code is dropped here; a failure shows only as an empty added track.
    if (!options.addedTrackPath.isEmpty())
        ReadAddedTrack(options.addedTrackPath, out.startUtcMs, options.addedTrackOffsetSeconds, out.added);
    return found;
}
