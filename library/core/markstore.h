#pragma once
// The user's marks with notes and starred drives, kept in a small JSON file
// of ours in the user's data folder (never on the card). Each recording is
// an entry keyed by its path and its identity (size, modification time), so
// a card the camera has since written over gives its new files no old marks,
// and a card mounted at another place still finds them by name and identity.
// Every change reads the file afresh, changes its own entry and writes the
// whole file through a temporary file: another window's marks are kept, and
// a crash leaves the old file or the new one. A file that cannot be read as
// ours is moved aside (never written over) and the store starts empty; an
// entry or a mark it does not understand is written back as it was. Opened
// read-only (the command-line exporter), it never writes, renames or moves
// the file: one it cannot read gives no marks. Plain QtCore; one thread.
#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A recording as the store tells it apart.
struct RecordingIdentity {
    QString path;  // cleaned absolute path
    qint64 size = -1;
    qint64 modifiedMs = 0;

    // Of the file at path now; size -1 when it cannot be read.
    static RecordingIdentity Of(const QString& path);
};

struct RecordingMark {
    qint64 id = 0;  // unique in the file; given by Add
    double seconds = 0;  // into the recording
    QString note;
    bool hasPlace = false;
    double latitude = 0, longitude = 0;
};

class MarkStore {
public:
    // Longer notes are cut to this many characters.
    static constexpr int kMaxNoteLength = 200;
    // A larger file is not ours: it is moved aside rather than read.
    static constexpr qint64 kMaxFileBytes = 16 << 20;

    enum class Access { ReadWrite, ReadOnly };

    explicit MarkStore(QString filePath, Access access = Access::ReadWrite)
        : m_filePath(std::move(filePath)), m_access(access)
    {
    }

    // "marks.json" in $XDG_DATA_HOME/kestrelview/ (~/.local/share/kestrelview/
    // when that is unset or not absolute); empty when neither is absolute.
    static QString UserFilePath();
    QString FilePath() const { return m_filePath; }

    // The recording's marks in time order.
    std::vector<RecordingMark> Marks(const QString& recordingPath) const;
    // Adds a mark (its id chosen here); the id, or none when the file cannot be written.
    std::optional<qint64> Add(const QString& recordingPath, RecordingMark mark);
    // Renames or deletes a mark of any recording by its id; false when there is
    // none or the file cannot be written.
    bool Rename(qint64 id, const QString& note);
    bool Remove(qint64 id);

    bool IsStarred(const QString& recordingPath) const;
    bool SetStarred(const QString& recordingPath, bool starred);

    // Where the last unreadable file was moved to, or empty.
    QString SetAsidePath() const { return m_setAside; }

private:
    // The file's entries (none when there is no file); a damaged file is set
    // aside first. None when it could not be set aside: nothing may be written then.
    std::optional<QJsonArray> load() const;
    bool save(const QJsonArray& entries) const;
    // The index of recordingPath's entry in entries, or -1.
    static int find(const QJsonArray& entries, const RecordingIdentity& identity);
    // Applies change to the marks array holding the mark with id, at its index,
    // and writes the file; false when no such mark or the file was not written.
    bool changeMark(qint64 id, const std::function<void(QJsonArray& marks, int index)>& change);

    QString m_filePath;
    Access m_access;
    // The file's entries as last read, and the file's stamp then.
    mutable QJsonArray m_cache;
    mutable QDateTime m_cacheStamp;
    mutable qint64 m_cacheSize = -1;
    mutable QString m_setAside;
};
