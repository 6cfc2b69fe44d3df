#include "picturenote.h"

#include "appstate.h"
#include "playbackrate.h"
#include "playbacksession.h"
#include "videonote.h"

PictureNote::PictureNote(QWidget* videoArea, const PlaybackSession& session)
    : m_videoArea(videoArea), m_session(session), m_note(new VideoNote(videoArea))
{
}

VideoNote* PictureNote::Note() const
{
    if (!m_note)
        m_note = new VideoNote(m_videoArea);
    return m_note;
}

void PictureNote::Host(bool onPicture)
{
    QWidget* host = m_videoArea;
    if (onPicture && FullScreenActive && m_session.Pictures().FullScreenPicture())
        host = m_session.Pictures().FullScreenPicture();
    VideoNote* note = Note();
    if (note->parentWidget() != host)
        note->SetHost(host);
}

void PictureNote::Show(const QString& text)
{
    if (text.isEmpty())
        return;
    Host();
    Note()->ShowNote(text);
}

void PictureNote::KeepRateNote()
{
    // Another note (an event, a saved snapshot) replaces the rate's for its
    // while; the rate's comes back once that one is gone.
    if (m_session.PlaybackRate() != kNormalPlaybackRate && Note()->NoteText().isEmpty())
        Note()->ShowLastingNote(PlaybackRateNote(m_session.PlaybackRate()));
}
