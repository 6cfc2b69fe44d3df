/*
 * Loads a recording's telemetry on a worker and delivers it through the loaded signal. Each Load
 * or Cancel raises m_request and publishes it in m_current, which the worker shares, so a worker
 * whose request is no longer current returns before delivering. deliver checks again on the
 * loader's thread. The worker first delivers the cached read, then may run exiftool, which a newer
 * request or the destructor can cancel, and delivers a second, final result.
 */
#include "telemetryloader.h"

#include "exiftoolreader.h"
#include "telemetrycache.h"
#include "workerthreads.h"

TelemetryLoader::TelemetryLoader(QObject* parent)
    : QObject(parent), m_current(std::make_shared<std::atomic<quint64>>(0)),
      m_stop(std::make_shared<std::atomic<bool>>(false)), m_workers(std::make_unique<WorkerThreads>())
{
}

TelemetryLoader::~TelemetryLoader()
{
    // Cancel makes every worker's request stale, and the stop flag ends a running exiftool. Only
    // then does it wait, because the workers' lambdas hold this.
    Cancel();
    m_stop->store(true);
    m_workers->WaitAll();
}

void TelemetryLoader::Cancel()
{
    m_current->store(++m_request);
}

quint64 TelemetryLoader::Load(const QString& videoPath, const RecordingTelemetryOptions& options)
{
    const quint64 request = ++m_request;
    m_current->store(request);
    const auto current = m_current;
    const auto stop = m_stop;
    m_workers->Start([this, request, current, stop, videoPath, options] {
        // Shared with every other reader of this recording: read once while its files stay as they are.
        const std::shared_ptr<const RecordingTelemetry> first = TelemetryCache::Shared().Read(videoPath, options);
        // exiftool runs only when asked for, and only when our readers saw telemetry they could
        // not decode and found no track.
        const bool more = options.useExiftool && first->undecodedTelemetry && first->track.empty();
        if (current->load() != request)
            return;
        // Queued to the loader's thread; the result is final unless exiftool follows.
        QMetaObject::invokeMethod(
            this, [this, request, first, more] { deliver(request, first, !more); }, Qt::QueuedConnection);
        if (!more)
            return;
        // Only the slow reader is left: it stops when this request is dropped.
        TimedTrack exiftool;
        ExiftoolReader::Outcome outcome = ExiftoolReader::Outcome::Nothing;
        const bool found = ExiftoolReader::Read(videoPath, exiftool, options.exiftoolTimeoutMs, options.exiftoolProgram,
                                                [&] { return current->load() != request || stop->load(); }, &outcome);
        if (current->load() != request)
            return;
        std::shared_ptr<const RecordingTelemetry> second = first;
        // A timeout still gives a new result, keeping the first track with exiftoolTimedOut set.
        // When exiftool simply finds nothing, first is delivered again, now final.
        if (found || outcome == ExiftoolReader::Outcome::TimedOut) {
            // What the first delivery knew of the recording stays true; exiftool's track, or
            // the word that it gave none in time, comes on top.
            auto withExiftool = std::make_shared<RecordingTelemetry>();
            withExiftool->track = found ? std::move(exiftool) : first->track;
            withExiftool->undecodedTelemetry = first->undecodedTelemetry;
            withExiftool->durationSeconds = first->durationSeconds;
            withExiftool->creationUtcMs = first->creationUtcMs;
            withExiftool->added = first->added;
            withExiftool->startUtcMs = first->startUtcMs;
            withExiftool->exiftoolTimedOut = !found;
            second = withExiftool;
        }
        QMetaObject::invokeMethod(
            this, [this, request, second] { deliver(request, second, true); }, Qt::QueuedConnection);
    }, QThread::LowPriority);
    return request;
}

void TelemetryLoader::deliver(quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final)
{
    // A request superseded while its delivery waited in the queue is dropped here.
    if (request == m_request)
        emit loaded(request, std::move(telemetry), final);
}
