#pragma once
// The frame on screen saved, printed, or each camera's frame saved at its own
// size: the pictures come from the session, held still while a dialog is
// open, and the files through the snapshot and print dialogs. Each command
// returns the note to show (empty for none). UI thread; owned by the window.
#include <QString>

#include <utility>

class PlaybackSession;
class QWidget;

class FrameCommands {
public:
    // tempDirectory: the private folder for the working files.
    FrameCommands(QWidget* owner, PlaybackSession& session, QString tempDirectory)
        : m_owner(owner), m_session(session), m_tempDirectory(std::move(tempDirectory))
    {
    }

    QString TakeSnapshot();
    void Print();
    QString SaveCameraFrames();

private:
    QWidget* m_owner;
    PlaybackSession& m_session;
    QString m_tempDirectory;
};
