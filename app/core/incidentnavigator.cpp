/*
 * Loads the playing recording's G-sensor events into an EventTimeline and answers steps among
 * them. LoadLog and LoadTimed build the timeline from a camera log or a timed track, each with
 * limits taken from the recording's folder. Reset also stores the log's sample count, which
 * EventMoments uses to turn peak samples into seconds. Step asks the timeline for the neighbouring
 * event and records the jump in it. StepAcross searches the drive's events in other recordings,
 * which SetDriveEvents supplies separately.
 */
#include "incidentnavigator.h"

#include "positionmath.h"
#include "recordingevents.h"
#include "telemetrystrip.h"
#include "timedevents.h"
#include "uitexttable.h"

#include <QFileInfo>

void IncidentNavigator::LoadLog(const QString& videoPath, const TelemetryTrack& track,
                                const TelemetryParseReport& report)
{
    // Both are cleared first, so a log with no whole record leaves no events from the previous
    // recording.
    m_timeline.Clear();
    m_sampleCount = 0;
    if (report.wholeRecords == 0)
        return;
    // The folder is handed over with a trailing slash, the same form both loaders give
    // EventLimitsForFolder.
    const QString folder = QFileInfo(videoPath).absolutePath() + QLatin1Char('/');
    Reset(DetectGSensorEvents(track, track.sampleCount, EventLimitsForFolder(folder), &report.whole),
          track.sampleCount);
}

void IncidentNavigator::LoadTimed(const QString& videoPath, const TimedTrack& track, double durationSeconds)
{
    const QString folder = QFileInfo(videoPath).absolutePath() + QLatin1Char('/');
    m_timeline.ResetTimed(DetectTimedEvents(track, EventLimitsForFolder(folder)), track, durationSeconds);
}

void IncidentNavigator::Reset(const std::vector<GSensorEvent>& events, int sampleCount)
{
    m_timeline.Reset(events, sampleCount);
    m_sampleCount = sampleCount;
}

std::optional<IncidentNavigator::Jump> IncidentNavigator::Step(int direction, double positionSeconds,
                                                               double durationSeconds)
{
    // The negated comparison also turns away a NaN duration, so an unknown length gives no jump.
    if (m_timeline.IsEmpty() || !(durationSeconds > 0.0))
        return std::nullopt;
    const int index = direction > 0 ? m_timeline.Next(positionSeconds, durationSeconds)
                                    : m_timeline.Previous(positionSeconds, durationSeconds);
    if (index < 0)
        return std::nullopt;
    Jump jump;
    jump.index = index;
    jump.targetSeconds = m_timeline.TargetSeconds(index, durationSeconds);
    jump.sliderPosition = SliderPositionFor(jump.targetSeconds, durationSeconds);
    const auto& events = m_timeline.Events();
    // EventNoteText takes the 0-based index and the total count; StepAcross turns its event number
    // into the same 0-based form.
    jump.note = EventNoteText(UiText(kTextEvent), index, static_cast<int>(events.size()),
                              events[static_cast<std::size_t>(index)].event);
    m_timeline.Jumped(index, jump.targetSeconds);
    return jump;
}

std::vector<double> IncidentNavigator::EventMoments(double durationSeconds) const
{
    std::vector<double> moments;
    for (const TimedEvent& timed : m_timeline.Events())
        moments.push_back(SampleSeconds(timed.event.peakSample, m_sampleCount, durationSeconds));
    return moments;
}

std::optional<IncidentNavigator::DriveJump> IncidentNavigator::StepAcross(int direction, int playingRecording) const
{
    const DriveEvent* found = nullptr;
    // Forward, the earliest event on the drive's clock in any later recording wins; backward, the
    // latest in any earlier one. Events of the playing recording itself are never chosen. Example:
    // playing recording 2, with events at drive seconds 400 (recording 3) and 700 (recording 4), a
    // forward step picks 400.
    for (const DriveEvent& event : m_driveEvents) {
        if (direction > 0 && event.recording > playingRecording) {
            if (!found || event.driveSeconds < found->driveSeconds)
                found = &event;
        } else if (direction < 0 && event.recording < playingRecording) {
            if (!found || event.driveSeconds > found->driveSeconds)
                found = &event;
        }
    }
    if (!found)
        return std::nullopt;
    DriveJump jump;
    jump.recording = found->recording;
    // Lands kLeadSeconds before the event's start, held at 0 so an event in the first moments of
    // its recording gives no negative seek.
    jump.targetSeconds = std::max(0.0, found->startSeconds - EventTimeline::kLeadSeconds);
    jump.note = EventNoteText(UiText(kTextEvent), found->number - 1, found->count, found->event);
    return jump;
}
