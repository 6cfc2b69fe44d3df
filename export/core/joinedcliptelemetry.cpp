/*
 * Joins the telemetry of several recordings on one time line by moving each part's sample and
 * event times by the part's start. Samples are kept only within their own part's duration, and a
 * part's end instant belongs to the following part except for the last part, so a boundary moment
 * is not reported twice. WriteSpan takes the first route that fits. A span inside one recording
 * goes to that recording's telemetry. Parts that are all camera logs are concatenated into one
 * log. Parts that all have timed tracks are merged into one track. Otherwise the joined samples
 * become GPX and CSV. Parts are held by pointer and may have none.
 */
#include "joinedcliptelemetry.h"

#include "cameralogtelemetry.h"
#include "timedcliptelemetry.h"
#include "trackexport.h"
#include "utctime.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether a part's moment belongs to it: a sample at a recording's very end is the next one's.
bool within(const JoinedClipTelemetry::Part& part, double seconds, bool last)
{
    // A 60 s part takes samples from 0 up to but not including 60; only the last part also takes
    // 60, with 1e-6 of slack for rounding.
    return seconds >= 0 && (last ? seconds <= part.durationSeconds + 1e-6 : seconds < part.durationSeconds);
}

}  // namespace

JoinedClipTelemetry::JoinedClipTelemetry(std::vector<Part> parts) : m_parts(std::move(parts)) {}

QList<QByteArray> JoinedClipTelemetry::SourceFiles() const
{
    QList<QByteArray> files;
    for (const Part& part : m_parts)
        if (part.telemetry)
            files << part.telemetry->SourceFiles();
    return files;
}

// The duration argument is ignored: each part is asked for its samples with its own duration.
std::vector<ClipSample> JoinedClipTelemetry::Samples(double) const
{
    std::vector<ClipSample> samples;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const Part& part = m_parts[i];
        if (!part.telemetry)
            continue;
        // Each sample is copied so its time can be moved. The last flag goes by position among all
        // parts, whether or not later parts have telemetry.
        for (ClipSample s : part.telemetry->Samples(part.durationSeconds)) {
            if (!within(part, s.seconds, i + 1 == m_parts.size()))
                continue;
            s.seconds += part.startSeconds;
            samples.push_back(std::move(s));
        }
    }
    return samples;
}

std::vector<ClipEvent> JoinedClipTelemetry::Events(double, const GSensorLimits& limits) const
{
    std::vector<ClipEvent> events;
    for (const Part& part : m_parts) {
        if (!part.telemetry)
            continue;
        // Events are not tested with within(); both the event's moment and its start move by the
        // part's start.
        for (ClipEvent e : part.telemetry->Events(part.durationSeconds, limits)) {
            e.seconds += part.startSeconds;
            e.startSeconds += part.startSeconds;
            events.push_back(e);
        }
    }
    return events;
}

bool JoinedClipTelemetry::WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds,
                                    const QByteArray& baseName, const ClipFileWriter& write, QList<QByteArray>* names,
                                    std::string* error) const
{
    const double end = cutStartSeconds + clipSeconds;
    // The parts the clip shows, each with its share in its own seconds.
    struct Share {
        const Part* part;
        double from, to;
    };
    std::vector<Share> shares;
    for (const Part& part : m_parts) {
        // Each share is the cut's overlap with the part, in the part's own seconds. For example, a
        // cut from 50 to 70 over a 60 s part at 0 and a 30 s part at 60 gives 50..60 of the first
        // and 0..10 of the second.
        const double from = std::max(cutStartSeconds, part.startSeconds) - part.startSeconds;
        const double to = std::min(end, part.startSeconds + part.durationSeconds) - part.startSeconds;
        // A part that the cut misses, or only touches at a single point, gives no share.
        if (to > from)
            shares.push_back({&part, from, to});
    }
    // Within one recording, its own telemetry writes it.
    if (shares.size() == 1 && shares.front().part->telemetry)
        return shares.front().part->telemetry->WriteSpan(shares.front().from, clipSeconds,
                                                         shares.front().part->durationSeconds, baseName, write, names,
                                                         error);

    // Every recording with the camera's log: one log, each share's records after the one before.
    const bool logs = !shares.empty() && std::all_of(shares.begin(), shares.end(), [](const Share& s) {
        // A part without telemetry fails the cast on a null pointer, so any such part rules out
        // the log route.
        return dynamic_cast<const CameraLogTelemetry*>(s.part->telemetry) != nullptr;
    });
    if (logs) {
        std::string log;
        for (std::size_t i = 0; i < shares.size(); ++i) {
            const auto* camera = static_cast<const CameraLogTelemetry*>(shares[i].part->telemetry);
            // Records are appended in share order, which follows the parts' order.
            log += camera->SpanRecords(shares[i].from, shares[i].to, shares[i].part->durationSeconds,
                                       i + 1 == shares.size());
        }
        // An empty joined log is an error, whereas the sample route below succeeds while writing
        // nothing.
        if (log.empty()) {
            *error = "The span holds no telemetry record.";
            return false;
        }
        return CameraLogTelemetry::WriteLogFiles(log, baseName, write, names, error);
    }

    // Every recording with timed samples: their own samples, one track on the span's time line.
    const bool timed = !shares.empty() && std::all_of(shares.begin(), shares.end(), [](const Share& s) {
        return s.part->telemetry && s.part->telemetry->Timed();
    });
    if (timed) {
        TimedTrack joined;
        // The joined track takes its source from the first share.
        joined.source = shares.front().part->telemetry->Timed()->source;
        for (std::size_t i = 0; i < shares.size(); ++i) {
            const Part& part = *shares[i].part;
            // The whole track of each part is taken, dropping only samples outside the part, and
            // is then written with the cut's start and length on the joined time line.
            for (TimedSample sample : part.telemetry->Timed()->samples()) {
                if (!within(part, sample.seconds, i + 1 == shares.size()))
                    continue;
                sample.seconds += part.startSeconds;
                joined.add(sample);
            }
        }
        return TimedClipTelemetry(std::move(joined), {}).WriteSpan(cutStartSeconds, clipSeconds, durationSeconds,
                                                                    baseName, write, names, error);
    }

    // Otherwise (a recording without telemetry, or sources of both kinds) the route of the
    // samples the player shows, timed from the clip's first frame.
    TimedTrack track;
    // Samples() already places times on the joined line; those inside the cut, with 1e-6 of slack,
    // are moved to start at the cut.
    for (const ClipSample& s : Samples(durationSeconds)) {
        if (s.seconds < cutStartSeconds - 1e-6 || s.seconds > end + 1e-6)
            continue;
        TimedSample t;
        t.seconds = s.seconds - cutStartSeconds;
        // Speed and acceleration are always set. Position is set only with a fix, and UTC only
        // when the clock is UTC and parses with a Z appended.
        t.fields = TimedSample::Speed | TimedSample::Accel;
        t.speed = s.speedKmh;
        t.accelX = s.x;
        t.accelY = s.y;
        t.accelZ = s.z;
        if (s.hasFix) {
            t.fields |= TimedSample::Position;
            t.latitude = s.latitude;
            t.longitude = s.longitude;
        }
        if (s.clockIsUtc) {
            if (const auto utc = ParseUtcIso(s.clock + "Z")) {
                t.fields |= TimedSample::Utc;
                t.utcMs = *utc;
            }
        }
        track.add(t);
    }
    // With no sample in the cut, nothing is written and the call still succeeds.
    if (track.empty())
        return true;
    std::vector<std::pair<QByteArray, std::string>> files;
    // GPX is written only when the track has positions; the CSV is always written.
    if (track.has(TimedSample::Position))
        files.emplace_back(baseName + ".gpx", ExportTimedTrack(track, TrackFormat::Gpx).text);
    files.emplace_back(baseName + ".csv", FormatSamplesCsv(track));
    for (const auto& [name, bytes] : files) {
        // Files are written in order, and the first failure stops the loop with write's error, so
        // names lists only the files already written.
        if (!write(name, QByteArray::fromStdString(bytes), error))
            return false;
        names->append(name);
    }
    return true;
}
