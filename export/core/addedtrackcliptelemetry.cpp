/*
 * Places a user-added GPS track on a recording and blends it with the camera's telemetry. Open
 * checks that the track file can be read, places the track through ReadAddedTrack from the
 * recording's start time, and turns each failure into one sentence. merged() builds the blended
 * track on its first call and caches it in m_merged. Samples and WriteSpan read from that cached
 * track, Events come from the camera alone, and SourceFiles adds the track's path to the camera's
 * files.
 */
#include "addedtrackcliptelemetry.h"

#include "externaltrack.h"
#include "filebytes.h"
#include "filenamecodec.h"
#include "recordingtelemetry.h"
#include "sidecarfile.h"

#include <cerrno>
#include <unistd.h>

#include <QFile>

std::unique_ptr<AddedTrackClipTelemetry> AddedTrackClipTelemetry::Open(const ClipTelemetry* camera,
                                                                        const QByteArray& recording,
                                                                        const QByteArray& trackPath,
                                                                        double offsetSeconds, std::string* error)
{
    // The start the player places the track by: the camera's own clock lends one when the
    // container and the name have none.
    if (::access(trackPath.constData(), R_OK) != 0) {
        *error = "The GPS track " + trackPath.toStdString() + " cannot be read: " + filebytes::Reason(errno) + ".";
        return nullptr;
    }
    // An empty static track, so RecordingStartUtc always gets a reference even when the camera has
    // no timed track.
    static const TimedTrack kNone;
    const TimedTrack* own = camera ? camera->Timed() : nullptr;
    const QString video = DecodeFileName(recording);
    TimedTrack added;
    switch (ReadAddedTrack(DecodeFileName(trackPath), RecordingStartUtc(video, own ? *own : kNone), offsetSeconds,
                           added)) {
    case AddedTrackResult::Placed:
        return std::make_unique<AddedTrackClipTelemetry>(camera, added, trackPath);
    case AddedTrackResult::Unreadable:
        *error = "The GPS track " + trackPath.toStdString() + " holds no positions with times (GPX or NMEA).";
        break;
    case AddedTrackResult::TooLarge:
        *error = "The GPS track " + trackPath.toStdString() + " is larger than "
            + std::to_string(kMaxSidecarBytes >> 20) + " MB, too large for a GPS track.";
        break;
    case AddedTrackResult::TooManyPoints:
        *error = "The GPS track " + trackPath.toStdString() + " holds more than "
            + std::to_string(ExternalTrack::kMaxPoints) + " points, more than a GPS track may hold.";
        break;
    case AddedTrackResult::NoStart:
        *error = "The start time of " + recording.toStdString()
            + " is unknown (no creation time, no date in its name, no camera clock), so the GPS track cannot be "
              "placed on it.";
        break;
    }
    return nullptr;
}

AddedTrackClipTelemetry::AddedTrackClipTelemetry(const ClipTelemetry* camera, const TimedTrack& added,
                                                 QByteArray trackPath)
    : m_camera(camera), m_added(added), m_trackPath(std::move(trackPath))
{
    m_added.sortByTime();
}

TimedTrack MergeAddedTrack(const TimedTrack& camera, const TimedTrack& added)
{
    TimedTrack merged;
    merged.source = camera.empty() ? added.source : camera.source;
    // Positions always come from the added track; speed and UTC come from it only when the
    // camera's track lacks them. For example, a camera track with speed but no UTC gives
    // Position|Utc.
    const std::uint8_t fromTrack = TimedSample::Position | (camera.has(TimedSample::Speed) ? 0 : TimedSample::Speed)
        | (camera.has(TimedSample::Utc) ? 0 : TimedSample::Utc);
    const auto take = [&merged](TimedSample s, std::uint8_t fields) {
        s.fields &= fields;
        // A sample with no field left outside Complete after masking is dropped, so a camera
        // sample that held only Position adds nothing.
        if ((s.fields & ~TimedSample::Complete) != 0)
            merged.add(s);
    };
    for (const TimedSample& s : camera.samples())
        take(s, std::uint8_t(~TimedSample::Position));
    for (const TimedSample& s : added.samples())
        take(s, fromTrack);
    // The two lists were appended one after the other, so the result must be sorted to interleave
    // them by time.
    merged.sortByTime();
    return merged;
}

const TimedClipTelemetry& AddedTrackClipTelemetry::merged(double durationSeconds) const
{
    // Once built, the cache is returned as is, so durationSeconds only counts on the first call.
    if (m_merged)
        return *m_merged;
    TimedTrack camera;
    if (const TimedTrack* timed = m_camera ? m_camera->Timed() : nullptr) {
        camera = *timed;
    } else if (m_camera) {
        // A camera's log: its passes where the player shows them, each with G values and speed.
        for (const ClipSample& c : m_camera->Samples(durationSeconds)) {
            TimedSample s;
            s.seconds = c.seconds;
            s.accelX = c.x;
            s.accelY = c.y;
            s.accelZ = c.z;
            s.speed = c.speedKmh;
            s.fields = TimedSample::Accel | TimedSample::Speed;
            camera.add(s);
        }
        camera.sortByTime();
        // Named by the track that gives the rows their places; the log goes with the clip itself.
        camera.source = m_added.source;
    }
    // An empty file list is passed because SourceFiles reports the files itself.
    m_merged = std::make_unique<TimedClipTelemetry>(MergeAddedTrack(camera, m_added), QList<QByteArray>());
    return *m_merged;
}

QList<QByteArray> AddedTrackClipTelemetry::SourceFiles() const
{
    QList<QByteArray> files = m_camera ? m_camera->SourceFiles() : QList<QByteArray>();
    files.append(m_trackPath);
    return files;
}

std::vector<ClipSample> AddedTrackClipTelemetry::Samples(double durationSeconds) const
{
    std::vector<ClipSample> samples = merged(durationSeconds).Samples(durationSeconds);
    // With no camera, or a camera with a timed track, the merged samples already carry the right
    // clock.
    if (!m_camera || m_camera->Timed())
        return samples;
    // A log's clock is the camera's own, shown before the track's UTC as the player does.
    const std::vector<ClipSample> log = m_camera->Samples(durationSeconds);
    std::size_t at = 0;
    for (ClipSample& s : samples) {
        // A forward-only walk that relies on both lists rising in seconds. The 1e-9 absorbs
        // rounding. For example, log times 0, 1, 2 and a sample at 1.5 leave at = 1.
        while (at + 1 < log.size() && log[at + 1].seconds <= s.seconds + 1e-9)
            ++at;
        // A sample before the first log entry, or one matched to an entry with an empty clock,
        // keeps its own clock.
        if (at < log.size() && log[at].seconds <= s.seconds + 1e-9 && !log[at].clock.empty()) {
            s.clock = log[at].clock;
            s.clockIsUtc = log[at].clockIsUtc;
        }
    }
    return samples;
}

std::vector<ClipEvent> AddedTrackClipTelemetry::Events(double durationSeconds, const GSensorLimits& limits) const
{
    // A GPS track has no accelerometer: the events are the camera's.
    return m_camera ? m_camera->Events(durationSeconds, limits) : std::vector<ClipEvent>();
}

bool AddedTrackClipTelemetry::WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds,
                                        const QByteArray& baseName, const ClipFileWriter& write,
                                        QList<QByteArray>* names, std::string* error) const
{
    if (m_camera) {
        // The camera's own records (its log) go with the clip; its route files give way to the
        // merged ones.
        const QList<QByteArray> route = {baseName + ".gpx", baseName + ".csv"};
        // Route files named after baseName are reported as written but are not passed to write, so
        // the merged telemetry writes them instead.
        const ClipFileWriter own = [&](const QByteArray& name, const QByteArray& bytes, std::string* why) {
            return route.contains(name) || write(name, bytes, why);
        };
        QList<QByteArray> written;
        if (!m_camera->WriteSpan(cutStartSeconds, clipSeconds, durationSeconds, baseName, own, &written, error))
            return false;
        // The skipped route names are left out here so they appear in names only once, when the
        // merged telemetry writes them.
        for (const QByteArray& name : written)
            if (!route.contains(name))
                names->append(name);
    }
    // Runs after the camera's files, with the unfiltered writer, so the merged GPX and CSV are the
    // ones written.
    return merged(durationSeconds).WriteSpan(cutStartSeconds, clipSeconds, durationSeconds, baseName, write, names,
                                             error);
}
