#include "recordeventcounter.h"

#include "drivefinder.h"
#include "recordingevents.h"
#include "recordingtiming.h"
#include "workerthreads.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <optional>

namespace {
// A batch goes to the list at least this often, and at least every so many files.
constexpr qint64 kBatchMs = 100;
constexpr int kBatchFiles = 200;
}  // namespace

RecordEventCounter::RecordEventCounter(QObject* parent)
    : QObject(parent), m_current(std::make_shared<std::atomic<quint64>>(0)),
      m_workers(std::make_unique<WorkerThreads>())
{
}

RecordEventCounter::~RecordEventCounter()
{
    Cancel();
    // Each worker stops after the file it is reading.
    m_workers->WaitAll();
}

void RecordEventCounter::Cancel()
{
    ++m_job;
    m_current->store(m_job);
    m_counting = false;
}

bool RecordEventCounter::IsCounting() const
{
    return m_counting;
}

void RecordEventCounter::Start(const QString& folder, const QStringList& fileNames, int recordAsMile,
                               const std::vector<QStringList>& otherCameras)
{
    Cancel();
    const quint64 job = m_job;
    m_counting = true;
    const std::shared_ptr<std::atomic<quint64>> current = m_current;
    // The worker reads only when nothing else wants the processor (SCHED_IDLE on
    // Linux): the list, the preview and playback always come first.
    m_workers->Start([this, job, current, folder, fileNames, recordAsMile, otherCameras] {
        DigestOptions options;
        options.limits = EventLimitsForFolder(folder);
        options.recordAsMile = recordAsMile;
        const int rows = int(fileNames.size());
        QList<RecordEventCount> batch;
        QElapsedTimer sinceBatch;
        sinceBatch.start();
        // Queued to the counter's thread; this worker never touches it directly,
        // and the destructor waits for the worker before the counter goes.
        const auto flush = [&](bool last) {
            QMetaObject::invokeMethod(
                this, [this, job, batch, last] { deliver(job, batch, last); }, Qt::QueuedConnection);
            batch.clear();
            sinceBatch.restart();
        };
        const auto add = [&](int row, const RecordingDigest& digest) {
            batch.append({row, fileNames.at(row), digest.eventCount, digest});
            if (batch.size() >= kBatchFiles || sinceBatch.elapsed() >= kBatchMs)
                flush(false);
        };

        // The headers first, so the drives show soon; a recording whose
        // clock only its telemetry knows is digested now, and only now.
        std::vector<RecordingTiming> timings(static_cast<std::size_t>(rows));
        std::vector<bool> digested(std::size_t(rows), false);
        for (int row = 0; row < rows; ++row) {
            if (current->load() != job)
                return;
            std::optional<RecordingDigest> digest;
            timings[std::size_t(row)] = ReadDriveTiming(folder + fileNames.at(row), options, &digest);
            if (std::size_t(row) < otherCameras.size())
                TakeWholeCameraTiming(timings[std::size_t(row)], otherCameras[std::size_t(row)]);
            if (digest) {
                digested[std::size_t(row)] = true;
                add(row, *digest);
            }
        }
        const std::vector<DriveSpan> drives = GroupDrives(timings);
        QMetaObject::invokeMethod(
            this, [this, job, drives, timings] { deliverDrives(job, drives, timings); }, Qt::QueuedConnection);

        for (int row = 0; row < rows; ++row) {
            if (digested[std::size_t(row)])
                continue;
            if (current->load() != job)
                return;
            DigestOptions withDuration = options;
            withDuration.durationSeconds = timings[std::size_t(row)].durationSeconds.value_or(0.0);
            add(row, DigestRecording(folder + fileNames.at(row), withDuration));
        }
        flush(true);
    }, QThread::IdlePriority);
}

void RecordEventCounter::deliverDrives(quint64 job, const std::vector<DriveSpan>& drives,
                                       const std::vector<RecordingTiming>& timings)
{
    if (job == m_job)
        emit drivesGrouped(drives, timings);
}

void RecordEventCounter::deliver(quint64 job, const QList<RecordEventCount>& counts, bool last)
{
    if (job != m_job)
        return;
    if (!counts.isEmpty())
        emit countsReady(counts);
    if (last) {
        m_counting = false;
        emit finished();
    }
}
