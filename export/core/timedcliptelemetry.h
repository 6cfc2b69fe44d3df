#pragma once
// The telemetry of a recording without the camera's ".LOG" as clip telemetry: the timed track
// the player shows (a sidecar, else what the recording holds, read by ReadRecordingTelemetry),
// its samples at their own times, its events as the player finds them, and a clip's span as GPX
// and samples CSV timed from the clip's first frame. Owned by the export's job.

#include "cliptelemetry.h"
#include "timedtrack.h"

#include <functional>
#include <memory>

class TimedClipTelemetry : public ClipTelemetry {
public:
    // The track of the recording at path (bytes); nothing when it has none. cancelled ends an
    // exiftool run; *exiftoolTimedOut tells whether exiftool was asked and gave no answer in time.
    static std::unique_ptr<TimedClipTelemetry> Open(const QByteArray& recording,
                                                    const std::function<bool()>& cancelled = {},
                                                    bool* exiftoolTimedOut = nullptr);
    // A track read elsewhere; sourceFiles are the files it came from other than the video.
    TimedClipTelemetry(TimedTrack track, QList<QByteArray> sourceFiles);

    QList<QByteArray> SourceFiles() const override { return m_sources; }
    std::vector<ClipSample> Samples(double durationSeconds) const override;
    std::vector<ClipEvent> Events(double durationSeconds, const GSensorLimits& limits) const override;
    bool WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds, const QByteArray& baseName,
                   const ClipFileWriter& write, QList<QByteArray>* names, std::string* error) const override;
    const TimedTrack* Timed() const override { return &m_track; }

private:
    TimedTrack m_track;
    QList<QByteArray> m_sources;
};
