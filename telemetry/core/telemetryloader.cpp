#include "telemetryloader.h"

#include "exiftoolreader.h"
#include "workerthreads.h"

TelemetryLoader::TelemetryLoader(QObject* parent)
    : QObject(parent), m_current(std::make_shared<std::atomic<quint64>>(0)),
      m_stop(std::make_shared<std::atomic<bool>>(false)), m_workers(std::make_unique<WorkerThreads>())
{
}

TelemetryLoader::~TelemetryLoader()
{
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
        auto first = std::make_shared<RecordingTelemetry>();
        RecordingTelemetryOptions own = options;
        own.useExiftool = false;
        ReadRecordingTelemetry(videoPath, *first, own);
        const bool more = options.useExiftool && first->undecodedTelemetry && first->track.empty();
        if (current->load() != request)
            return;
        QMetaObject::invokeMethod(
            this, [this, request, first, more] { deliver(request, first, !more); }, Qt::QueuedConnection);
        if (!more)
            return;
        // Only the slow reader is left: it stops when this request is dropped.
        auto second = std::make_shared<RecordingTelemetry>();
        ExiftoolReader::Outcome outcome = ExiftoolReader::Outcome::Nothing;
        const bool found = ExiftoolReader::Read(videoPath, second->track, options.exiftoolTimeoutMs, options.exiftoolProgram,
                                                [&] { return current->load() != request || stop->load(); }, &outcome);
        if (current->load() != request)
            return;
        if (found) {
            // What the first delivery knew of the recording stays true.
            second->undecodedTelemetry = first->undecodedTelemetry;
            second->durationSeconds = first->durationSeconds;
            second->creationUtcMs = first->creationUtcMs;
            second->added = first->added;
            second->startUtcMs = first->startUtcMs;
        } else if (outcome == ExiftoolReader::Outcome::TimedOut) {
            // Nothing more than the first delivery, but the time-out is said.
            auto timedOut = std::make_shared<RecordingTelemetry>();
            timedOut->track = first->track;
            timedOut->undecodedTelemetry = first->undecodedTelemetry;
            timedOut->durationSeconds = first->durationSeconds;
            timedOut->creationUtcMs = first->creationUtcMs;
            timedOut->added = first->added;
            timedOut->startUtcMs = first->startUtcMs;
            timedOut->exiftoolTimedOut = true;
            second = timedOut;
        } else {
            second = first;
        }
        QMetaObject::invokeMethod(
            this, [this, request, second] { deliver(request, second, true); }, Qt::QueuedConnection);
    }, QThread::LowPriority);
    return request;
}

void TelemetryLoader::deliver(quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final)
{
    if (request == m_request)
        emit loaded(request, std::move(telemetry), final);
}
