#pragma once
// Reads the telemetry of the recording that starts, off the UI thread, so a
// start never waits for it: our own readers first (they read only what an
// index names, a few milliseconds), delivered at once; then, only when the
// recording holds telemetry they did not decode, exiftool with its time
// limit, delivered again if it found any. A new Load drops what an earlier
// one would still deliver; the destructor stops a running exiftool and waits.

#include "recordingtelemetry.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class WorkerThreads;

class TelemetryLoader : public QObject {
    Q_OBJECT
public:
    explicit TelemetryLoader(QObject* parent = nullptr);
    ~TelemetryLoader() override;

    // Starts reading videoPath; the number that its deliveries carry.
    quint64 Load(const QString& videoPath, const RecordingTelemetryOptions& options = {});
    // Drops every pending delivery.
    void Cancel();

signals:
    // On the loader's thread. final: nothing more comes for this request.
    void loaded(quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final);

private:
    void deliver(quint64 request, std::shared_ptr<const RecordingTelemetry> telemetry, bool final);

    quint64 m_request = 0;
    std::shared_ptr<std::atomic<quint64>> m_current;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::unique_ptr<WorkerThreads> m_workers;
};
