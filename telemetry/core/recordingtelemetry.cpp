#include "recordingtelemetry.h"

#include "blackvuereader.h"
#include "bytesource.h"
#include "exiftoolreader.h"
#include "gpmfreader.h"
#include "logtrack.h"
#include "mp4file.h"
#include "nmeareader.h"
#include "novatekreader.h"
#include "seireader.h"
#include "telemetrylogpath.h"
#include "texttrackreader.h"

#include <QFile>

namespace {

// Boxes and tracks that carry telemetry in layouts we do not decode.
bool looksLikeTelemetry(const Mp4File& file)
{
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
        if (t.handler == FourCC("meta") || t.handler == FourCC("text") || t.handler == FourCC("sbtl")
            || t.handler == FourCC("camm"))
            return true;
    }
    return false;
}

}  // namespace

bool ReadEmbeddedTelemetry(const QString& videoPath, RecordingTelemetry& out)
{
    FileByteSource source;
    Mp4File file;
    if (!source.open(QFile::encodeName(videoPath).constData()) || !file.open(source))
        return false;
    if (out.durationSeconds <= 0)
        out.durationSeconds = file.durationSeconds();
    out.creationUtcMs = file.creationUtcMs();
    TimedTrack& track = out.track;
    // Cheapest first: the index-based readers, then the per-frame walk.
    for (bool (*reader)(const Mp4File&, TimedTrack&) :
         {&NovatekReader::Read, &GpmfReader::Read, &BlackVueReader::ReadEmbedded, &TextTrackReader::Read, &SeiReader::Read}) {
        const int skipped = track.skippedBlocks;
        track.clear();
        track.skippedBlocks = skipped;
        if (reader(file, track) && !track.empty())
            return true;
    }
    track.source = TelemetrySource::None;
    out.undecodedTelemetry = track.skippedBlocks > 0 || looksLikeTelemetry(file);
    return false;
}

bool ReadRecordingTelemetry(const QString& videoPath, RecordingTelemetry& out, const RecordingTelemetryOptions& options)
{
    out.track.clear();
    out.log.reset();
    out.undecodedTelemetry = false;
    out.durationSeconds = options.durationSeconds;
    out.creationUtcMs = 0;

    const QByteArray logPath = QFile::encodeName(TelemetryLogPath(videoPath));
    auto log = std::make_unique<TelemetryTrack>();
    out.logReport = TelemetryParseReport();
    if (ReadTelemetryLogText(logPath.constData(), out.logText, *log, &out.logReport)) {
        if (out.durationSeconds <= 0) {
            // The container's duration places the log's samples as the strip does.
            FileByteSource source;
            Mp4File file;
            if (source.open(QFile::encodeName(videoPath).constData()) && file.open(source))
                out.durationSeconds = file.durationSeconds();
        }
        TimedTrackFromLog(*log, out.logReport, out.durationSeconds, out.track);
        const bool holds = log->holdsTelemetry;
        out.log = std::move(log);
        return holds;
    }

    const std::string path = QFile::encodeName(videoPath).toStdString();
    if (BlackVueReader::ReadSidecars(path, out.track) || NmeaReader::ReadSidecar(path, out.track))
        return true;
    out.track.clear();
    if (ReadEmbeddedTelemetry(videoPath, out))
        return true;
    if (options.useExiftool && out.undecodedTelemetry) {
        out.track.clear();
        if (ExiftoolReader::Read(videoPath, out.track, options.exiftoolTimeoutMs, options.exiftoolProgram,
                                 options.cancelled))
            return true;
    }
    out.track.clear();
    return false;
}
