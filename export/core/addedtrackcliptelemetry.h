#pragma once
// A recording's telemetry with the GPS track the user added to it, as the player shows the two
// together: positions from the added track, speeds from the camera when it logs them (else from
// the track), G values and events from the camera only, and the camera's clock before the
// track's UTC. The clip's route files (GPX and samples CSV) come from the merged samples; the
// camera's own log, where it has one, still goes with the clip byte for byte.

#include "cliptelemetry.h"
#include "timedcliptelemetry.h"

#include <memory>
#include <string>

class AddedTrackClipTelemetry : public ClipTelemetry {
public:
    // The track at trackPath (bytes) placed on the recording at offsetSeconds, over camera (the
    // recording's own telemetry, or null; not owned, must outlive this). Nothing, with one
    // sentence in *error, when the track cannot be read or the recording's start is unknown.
    static std::unique_ptr<AddedTrackClipTelemetry> Open(const ClipTelemetry* camera, const QByteArray& recording,
                                                         const QByteArray& trackPath, double offsetSeconds,
                                                         std::string* error);
    // A track already placed on the recording.
    AddedTrackClipTelemetry(const ClipTelemetry* camera, const TimedTrack& added, QByteArray trackPath);

    QList<QByteArray> SourceFiles() const override;
    std::vector<ClipSample> Samples(double durationSeconds) const override;
    std::vector<ClipEvent> Events(double durationSeconds, const GSensorLimits& limits) const override;
    bool WriteSpan(double cutStartSeconds, double clipSeconds, double durationSeconds, const QByteArray& baseName,
                   const ClipFileWriter& write, QList<QByteArray>* names, std::string* error) const override;

    QByteArray TrackPath() const { return m_trackPath; }

private:
    // The merged track; made on the first call that needs it (a log's samples need the duration).
    const TimedClipTelemetry& merged(double durationSeconds) const;

    const ClipTelemetry* m_camera;
    TimedTrack m_added;
    QByteArray m_trackPath;
    mutable std::unique_ptr<TimedClipTelemetry> m_merged;
};

// The camera's track with the added one in it by the player's rules (see above); samples of the
// camera lose their positions, the track's keep only what the camera lacks.
TimedTrack MergeAddedTrack(const TimedTrack& camera, const TimedTrack& added);
