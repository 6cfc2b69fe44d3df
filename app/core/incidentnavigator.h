#pragma once
// The G-sensor events of the playing recording as the player moves among
// them: read once per start from the log beside the video, measured against
// its folder's limits, marked on the position slider, reached by Page Down /
// Page Up, and handed to the clip export as moments. No widgets; the main
// window owns one and drives it on the UI thread.
#include "driveoverview.h"
#include "eventtimeline.h"
#include "telemetrylogparser.h"

#include <QString>

#include <optional>
#include <vector>

class IncidentNavigator {
public:
    // Where a step to an event lands.
    struct Jump {
        int index = -1;              // of the event, 0-based
        double targetSeconds = 0.0;  // the lead before the event's first sample
        int sliderPosition = 0;      // 0..1000 of the duration
        QString note;                // "Event 2/3 · X −1.62 g"
    };

    // The events of the log beside videoPath as the strip has read it (its
    // whole records in report), with the limits of its folder's settings
    // file; none when no record is whole. A start reads the log once.
    void LoadLog(const QString& videoPath, const TelemetryTrack& track, const TelemetryParseReport& report);
    // Events as detected in a log of sampleCount counted passes.
    void Reset(const std::vector<GSensorEvent>& events, int sampleCount);
    // The events of a timed track (any source but a camera log) of the
    // recording at videoPath, with the limits of its folder's settings file,
    // placed by their times on a recording of durationSeconds.
    void LoadTimed(const QString& videoPath, const TimedTrack& track, double durationSeconds);

    bool IsEmpty() const { return m_timeline.IsEmpty(); }
    // Slider values of the events' first samples, for the slider's marks.
    std::vector<int> MarkPositions() const { return m_timeline.Positions(); }

    // Page Down (direction > 0) or Page Up from the playing position of a
    // recording of durationSeconds: the jump, or nothing when no event lies
    // that way or the duration is unknown. A jump is remembered, so the next
    // step moves on from that event even if the seek landed a little early.
    std::optional<Jump> Step(int direction, double positionSeconds, double durationSeconds);

    // The events of the playing recording's drive, each in its recording.
    void SetDriveEvents(std::vector<DriveEvent> events) { m_driveEvents = std::move(events); }
    // Past the playing recording's last (before its first) event: the first
    // event of the drive in a later recording (direction > 0), or the last in
    // an earlier one; nothing when none lies that way.
    struct DriveJump {
        int recording = -1;          // of the drive
        double targetSeconds = 0.0;  // into it: the event's lead before its first sample
        QString note;                // "Event 1/2 · Y +0.62 g", counted in that recording
    };
    std::optional<DriveJump> StepAcross(int direction, int playingRecording) const;

    // Each event's peak in seconds, where a clip export centres it: the moment the
    // strip first shows the peak's sample (SampleSeconds), as the export, its folder
    // name and its report place it.
    std::vector<double> EventMoments(double durationSeconds) const;

private:
    EventTimeline m_timeline;
    int m_sampleCount = 0;  // of the log the events were found in
    std::vector<DriveEvent> m_driveEvents;
};
