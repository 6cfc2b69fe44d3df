#pragma once
// Reads a listed folder's recordings for the record list in the background,
// on a worker thread of its own so that listing never waits: first the
// timing of every row (names and container headers; recordingtiming.h),
// grouped into drives (drivesGrouped), then each recording's telemetry once
// (RecordingDigest: the Event column's count and the drive summary's
// distance, top speed and events), in batches through countsReady. Owned by
// the record list panel and driven from the UI thread: results come on the
// owner's thread, in list order. Starting again or cancelling drops the old
// job at its next file; the destructor waits for the worker to finish the
// file it is reading.

#include "drivegrouping.h"
#include "drivesummary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class WorkerThreads;

struct RecordEventCount {
    int row = 0;
    QString fileName;
    int count = -1;  // -1: no telemetry with an accelerometer
    RecordingDigest digest;
};

class RecordEventCounter : public QObject {
    Q_OBJECT
public:
    explicit RecordEventCounter(QObject* parent = nullptr);
    ~RecordEventCounter() override;

    // Reads the recordings fileNames (row i is fileNames[i], each the row's
    // front file) of folder, which ends with '/'; a camera log's speeds are
    // mph unless recordAsMile is 0; otherCameras[i], where given, are row i's
    // other cameras' full paths (a capture whose front is damaged plays them).
    // Results of an earlier Start are no longer reported.
    void Start(const QString& folder, const QStringList& fileNames, int recordAsMile = 1,
               const std::vector<QStringList>& otherCameras = {});
    void Cancel();
    // Whether a job is still reading (its last batch may still be queued).
    bool IsCounting() const;

signals:
    // Every row's timing, and the drives they form; once per job, before the
    // last counts.
    void drivesGrouped(const std::vector<DriveSpan>& drives, const std::vector<RecordingTiming>& timings);
    void countsReady(const QList<RecordEventCount>& counts);
    // The job of the latest Start reported its last count.
    void finished();

private:
    void deliver(quint64 job, const QList<RecordEventCount>& counts, bool last);
    void deliverDrives(quint64 job, const std::vector<DriveSpan>& drives, const std::vector<RecordingTiming>& timings);

    quint64 m_job = 0;                                // UI thread
    std::shared_ptr<std::atomic<quint64>> m_current;  // read by workers: the job still wanted
    std::unique_ptr<WorkerThreads> m_workers;
    bool m_counting = false;
};
