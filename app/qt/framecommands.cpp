/*
 * Saves, prints or saves per camera the frame that the session's pictures show. Both save commands
 * hold the picture still for their dialog and then resume it as it was. Printing pauses playback
 * instead and leaves it paused. Each save returns a note naming the file or folder, or an empty
 * string when nothing was saved.
 */
#include "framecommands.h"

#include "playbacksession.h"
#include "playerids.h"
#include "playertexts.h"
#include "snapshotprint.h"

#include <QFileInfo>
#include <QImage>

QString FrameCommands::TakeSnapshot()
{
    // What the area shows, every camera in its place, held still meanwhile.
    const bool running = m_session.Pictures().HoldStill(true);
    QImage picture;
    const QString saved = m_session.Pictures().GrabFrame(picture) ? SnapshotCommand(m_owner, picture, m_tempDirectory) : QString();
    // This runs even when the grab or the dialog failed, and restores the state HoldStill
    // reported, so paused playback stays paused.
    m_session.Pictures().ResumeAfterStill(running);
    if (saved.isEmpty())
        return {};
    return PlayerText(kPlayerTextSnapshotSaved) + QStringLiteral(u" \u00B7 ") + QFileInfo(saved).fileName();
}

void FrameCommands::Print()
{
    if (m_session.IsRunning())
        m_session.Transport(PlayerId::kPause);
    if (QImage picture; m_session.Pictures().GrabFrame(picture))
        PrintCommand(m_owner, picture, m_tempDirectory);
}

QString FrameCommands::SaveCameraFrames()
{
    const bool running = m_session.Pictures().HoldStill(true);
    const auto frames = m_session.Pictures().CameraFrames();
    // When there are no camera frames, no dialog opens, and saved files are named after the
    // playing file's complete base name.
    const QStringList saved = frames.empty() ? QStringList()
                                             : SaveCameraFramesCommand(m_owner, frames,
                                                                       QFileInfo(m_session.Path()).completeBaseName());
    m_session.Pictures().ResumeAfterStill(running);
    if (saved.isEmpty())
        return {};
    return PlayerText(kPlayerTextFramesSaved) + QStringLiteral(u" \u00B7 ") + QFileInfo(saved.first()).absolutePath();
}
