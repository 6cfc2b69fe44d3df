#include "drivenavigator.h"

#include "appstate.h"
#include "incidentnavigator.h"
#include "playertexts.h"
#include "playingtelemetry.h"
#include "positionmath.h"
#include "telemetrystrip.h"

DriveNavigator::DriveNavigator(PlaybackSession& session, IncidentNavigator& incidents,
                               const PlayingTelemetry& telemetry)
    : m_session(session), m_incidents(incidents), m_telemetry(telemetry)
{
}

DriveNavigator::Move DriveNavigator::fromJump(PlaybackSession::RouteJump jump, int sliderPosition, const QString& note)
{
    Move move;
    move.kind = jump.kind;
    move.row = jump.row;
    move.sliderPosition = jump.kind == PlaybackSession::RouteJump::Seeked ? sliderPosition : -1;
    move.note = note;
    return move;
}

DriveNavigator::Move DriveNavigator::StepToEvent(int direction)
{
    // An ended recording keeps its events (its last frame is still shown):
    // the keys step from its end, as they would from its last frame.
    const bool ended = m_session.HasEnded();
    if (!m_session.HasEngine() && !ended)
        return {};
    const double duration = m_session.DurationSeconds();
    const double now = ended ? duration : m_session.CurrentSeconds();
    if (const auto jump = m_incidents.Step(direction, now, duration)) {
        if (ended) {
            // It starts again at the event, as a click on its route does.
            return fromJump(m_session.SeekToRoute(m_session.Path(), jump->sliderPosition), -1, jump->note);
        }
        // The seek keeps the engine's state: playing plays on, paused stays
        // paused. The slider shows the new place at once.
        m_session.SeekTo(jump->targetSeconds, jump->sliderPosition);
        return {PlaybackSession::RouteJump::Seeked, -1, jump->sliderPosition, jump->note};
    }
    // On into the drive's other recordings.
    if (const auto across = m_incidents.StepAcross(direction, m_session.DriveIndex())) {
        const Drive& drive = m_session.CurrentDrive();
        const double target = drive.driveSeconds(across->recording, across->targetSeconds);
        Move move = SeekDrive(target);
        move.note = across->note;
        return move;
    }
    // Past the last (or before the first) event the key still answers.
    return {PlaybackSession::RouteJump::None, -1, -1, PlayerText(kPlayerTextNoFurtherEvent)};
}

DriveNavigator::Move DriveNavigator::SeekToRouteSample(const QString& recordPath, int sampleIndex, int sampleCount)
{
    const int position = FirstPositionShowing(sampleIndex, sampleCount);
    return fromJump(m_session.SeekToRoute(recordPath, position), position);
}

DriveNavigator::Move DriveNavigator::SeekToTimedRouteSample(const QString& recordPath, int sampleIndex)
{
    // The route came from this telemetry; one of a recording since left names nothing here.
    if (recordPath != m_telemetry.Path())
        return {};
    const int position = m_telemetry.FirstPositionShowing(sampleIndex);
    if (position < 0)
        return {};
    Move move = fromJump(m_session.SeekToRoute(recordPath, position), position);
    // Another row of the list is not this route's to open.
    if (move.kind == PlaybackSession::RouteJump::OpenRow)
        return {};
    return move;
}

DriveNavigator::Move DriveNavigator::SeekDrive(double driveSeconds)
{
    const PlaybackSession::RouteJump jump = m_session.SeekDrive(driveSeconds);
    return fromJump(jump, jump.kind == PlaybackSession::RouteJump::Seeked ? LastSliderPosition : -1);
}

DriveNavigator::Move DriveNavigator::StepBackAcross()
{
    return fromJump(m_session.StepBackAcross(), -1);
}
