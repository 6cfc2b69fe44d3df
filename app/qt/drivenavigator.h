#pragma once
// Where a move to another place of the drive lands: Page Down / Page Up
// through the playing recording's events and on into the drive's other
// recordings, a click on a route of the map or on the drive bar. It moves
// the session and answers with a Move the window shows: the slider's new
// place, a recording to start again or a row of the list to open, the note
// for the picture. UI thread; owned by the main window.
#include "playbacksession.h"

#include <QString>

class IncidentNavigator;
class PlayingTelemetry;

class DriveNavigator {
public:
    struct Move {
        PlaybackSession::RouteJump::Kind kind = PlaybackSession::RouteJump::None;
        int row = -1;             // OpenRow: the list's row to open
        int sliderPosition = -1;  // Seeked: the slider's new place, -1 to leave it
        QString note;             // for the picture; empty for none
    };

    DriveNavigator(PlaybackSession& session, IncidentNavigator& incidents, const PlayingTelemetry& telemetry);

    // Page Down (direction > 0) or Page Up: the playing recording's next
    // (previous) event, else the drive's first (last) in a later (earlier)
    // recording, else a note that there is none. An ended recording steps
    // from its end and starts again there.
    Move StepToEvent(int direction);
    // A click on a camera log's route (sampleIndex of sampleCount) or a
    // timed route (an index of the playing recording's timed track).
    Move SeekToRouteSample(const QString& recordPath, int sampleIndex, int sampleCount);
    Move SeekToTimedRouteSample(const QString& recordPath, int sampleIndex);
    // A moment of the drive's clock (the drive bar).
    Move SeekDrive(double driveSeconds);
    // `,` on a recording's first frame in a continuous drive: the recording
    // before, on its last frame; None to step within the recording.
    Move StepBackAcross();

private:
    static Move fromJump(PlaybackSession::RouteJump jump, int sliderPosition, const QString& note = {});

    PlaybackSession& m_session;
    IncidentNavigator& m_incidents;
    const PlayingTelemetry& m_telemetry;
};
