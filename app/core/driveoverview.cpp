/*
 * Reads a drive of several recordings on a worker QThread and hands its telemetry and events to
 * the UI thread through a queued call on m_relay. Each Clear raises m_request and publishes it in
 * the shared atomic m_current; the worker compares it after the slow read, and the delivery
 * compares m_request again, so the result of a drive that has since been replaced or cleared is
 * dropped. A finished worker removes itself from m_workers and is deleted later; the destructor
 * waits on those still listed. FindEvents and RecordingTrack split the drive's track back into its
 * recordings.
 */
#include "driveoverview.h"

#include "recordingevents.h"
#include "timedevents.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

// Same drive when the same files appear in the same order.
bool sameDrive(const Drive& a, const Drive& b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        if (a.recording(i).file() != b.recording(i).file())
            return false;
    }
    return true;
}

}  // namespace

DriveOverview::DriveOverview() : m_current(std::make_shared<std::atomic<quint64>>(0)) {}

DriveOverview::~DriveOverview()
{
    // Raising the request number first lets a worker still reading return at its check instead of
    // searching events; the wait keeps a running thread from being deleted.
    Clear();
    for (QThread* worker : std::as_const(m_workers)) {
        worker->wait();
        delete worker;
    }
}

void DriveOverview::Clear()
{
    // Pre-increment, so the published number differs from every one a worker already holds.
    m_current->store(++m_request);
    m_drive = Drive();
    m_track.reset();
    m_events.clear();
}

void DriveOverview::Load(const Drive& drive, int recordAsMile)
{
    // A drive of one recording, or none, clears only when something is loaded.
    if (drive.count() < 2) {
        if (!m_drive.empty())
            Clear();
        return;
    }
    if (sameDrive(drive, m_drive))
        return;
    Clear();
    m_drive = drive;
    // The number Clear has just published; this worker's result counts only while it stays
    // current.
    const quint64 request = m_request;
    const auto current = m_current;
    // The G-sensor limits are read here, on the UI thread, from the first recording's folder, and
    // handed to the worker by value.
    const GSensorLimits limits =
        EventLimitsForFolder(QFileInfo(drive.recording(0).file()).absolutePath() + QLatin1Char('/'));
    QThread* worker = QThread::create([this, request, current, drive, recordAsMile, limits] {
        DriveTrackOptions options;
        // Placed as the strip places a log's records, as the map draws them.
        options.logsOnRecordingDuration = true;
        auto track = std::make_shared<const DriveTrack>(ReadDriveTrack(drive, options, recordAsMile));
        // A read overtaken by another Load or Clear stops here, before event detection.
        if (current->load() != request)
            return;
        auto events = FindEvents(drive, *track, limits);
        QMetaObject::invokeMethod(
            &m_relay,
            [this, request, track, events = std::move(events)]() mutable {
                // Checked again on the UI thread: a Clear or Load may come between the worker's
                // check and this delivery.
                if (request != m_request)
                    return;
                m_track = std::move(track);
                m_events = std::move(events);
                if (m_changed)
                    m_changed();
            },
            Qt::QueuedConnection);
    });
    m_workers.append(worker);
    // With m_relay as context, the removal runs on the UI thread, where m_workers is used.
    QObject::connect(worker, &QThread::finished, &m_relay, [this, worker] {
        m_workers.removeOne(worker);
        worker->deleteLater();
    });
    worker->start(QThread::LowPriority);
}

std::vector<DriveEvent> DriveOverview::FindEvents(const Drive& drive, const DriveTrack& track,
                                                  const GSensorLimits& limits)
{
    std::vector<DriveEvent> found;
    const auto& samples = track.track.samples();
    for (const GSensorEvent& event : DetectTimedEvents(track.track, limits)) {
        const auto sample = std::size_t(event.startSample);
        // Events whose first sample has no recording mapping are skipped.
        if (sample >= samples.size() || sample >= track.recordingOf.size())
            continue;
        DriveEvent placed;
        placed.recording = track.recordingOf[sample];
        if (placed.recording < 0 || placed.recording >= drive.count())
            continue;
        placed.driveSeconds = samples[sample].seconds;
        placed.startSeconds =
            std::max(0.0, placed.driveSeconds - drive.recording(placed.recording).driveStartSeconds);
        placed.event = event;
        found.push_back(placed);
    }
    // Numbered within each recording, as the slider's marks count them.
    for (DriveEvent& event : found) {
        // E.g. a recording with events at drive seconds 100, 130 and 170 gives each a count of 3
        // and the numbers 1, 2 and 3; events at the same moment share a number.
        event.count = int(std::count_if(found.begin(), found.end(),
                                        [&](const DriveEvent& other) { return other.recording == event.recording; }));
        event.number = int(std::count_if(found.begin(), found.end(), [&](const DriveEvent& other) {
            return other.recording == event.recording && other.driveSeconds <= event.driveSeconds;
        }));
    }
    return found;
}

TimedTrack DriveOverview::RecordingTrack(const Drive& drive, const DriveTrack& track, int index)
{
    TimedTrack own;
    if (index < 0 || index >= drive.count())
        return own;
    const double start = drive.recording(index).driveStartSeconds;
    const auto& samples = track.track.samples();
    for (std::size_t i = 0; i < samples.size() && i < track.recordingOf.size(); ++i) {
        if (track.recordingOf[i] != index)
            continue;
        TimedSample sample = samples[i];
        // Times are shifted so the recording's first moment is 0.
        sample.seconds -= start;
        own.add(sample);
    }
    return own;
}
