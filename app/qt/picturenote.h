#pragma once
// The note laid over the picture (an event's, the speed's, a saved
// snapshot's): on the video area, or on the full-screen picture while full
// screen shows it, made anew on the video area should its host have taken it
// along. The speed's note stays while the speed is not normal, behind any
// other note for that one's while. UI thread; owned by the main window.
#include <QPointer>
#include <QString>

class PlaybackSession;
class QWidget;
class VideoNote;

class PictureNote {
public:
    PictureNote(QWidget* videoArea, const PlaybackSession& session);

    // Never null.
    VideoNote* Note() const;
    // Over the engine's picture when full screen shows it (and onPicture),
    // else over the video area.
    void Host(bool onPicture = true);
    // A note for its while; an empty text shows nothing.
    void Show(const QString& text);
    // The display tick: the speed's note back once another note has gone.
    void KeepRateNote();

private:
    QWidget* m_videoArea;
    const PlaybackSession& m_session;
    mutable QPointer<VideoNote> m_note;
};
