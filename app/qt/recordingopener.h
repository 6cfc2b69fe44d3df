#pragma once
// Opens what the user points at: the files chosen in the open-file dialog,
// and the paths named on the command line or dropped on the window. It lists
// them in the record list panel and names the recording that Play starts; a
// lone recording is played at once. It tells the window through signals and
// never calls into it. UI thread; owned by the main window.
#include <QObject>
#include <QStringList>

class CRecord;
class PlaybackSession;
class QWidget;

class RecordingOpener : public QObject {
    Q_OBJECT
public:
    // owner: the window the dialogs and messages belong to.
    RecordingOpener(QWidget* owner, CRecord* recordPanel, PlaybackSession& session);

    // The open-file command (1011): the dialog, then OpenRecordings.
    void OpenFileCommand();
    // Lists the chosen files as the open-file command does and makes the last
    // one the recording that Play starts.
    void OpenRecordings(const QStringList& files);
    // A folder is listed (and remembered), one recording is listed with its
    // folder and played, several are listed as the open-file command lists
    // them. Paths that cannot be opened are named in one message.
    void OpenPaths(const QStringList& paths);

signals:
    // The list changed: the record list panel belongs in front.
    void listed();
    // A recording named on its own, outside any listing, starts now.
    void playRequested();

private:
    void ListFolder(const QString& folder);

    QWidget* m_owner;
    CRecord* m_record;
    PlaybackSession& m_session;
};
