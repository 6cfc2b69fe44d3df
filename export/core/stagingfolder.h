#pragma once
// The hidden working folder an export writes into, beside the place its files end up, so that
// moving them into place is a rename: nothing half-written ever shows under a real name. Every
// file is checked once written (its size, fsync, its bytes read back) before it moves; the
// folder goes away with everything in it unless its files were moved, also on a failure or a
// cancel. While an export runs it holds a lock in its folder, so the next export into the same
// place can tell a folder left by a killed export from one still in use, and removes it. Byte
// paths throughout (see filebytes.h). One per export, on the export's thread.

#include <QByteArray>
#include <QList>

#include <string>

class StagingFolder {
public:
    // ".kestrelexport-" and six random characters: the name this program's working folders have.
    static constexpr char kPrefix[] = ".kestrelexport-";

    StagingFolder() = default;
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Makes the folder in parent (which must exist). False with one sentence in *error.
    bool Create(const QByteArray& parent, std::string* error);

    // Removes the working folders of ours in parent that no export holds any more and that are
    // older than olderThan (seconds since the epoch); how many went.
    static int RemoveStale(const QByteArray& parent, qint64 olderThan);

    const QByteArray& Path() const { return m_path; }
    QByteArray FilePath(const QByteArray& name) const;

    // Writes data as the file name, syncs it and reads it back. False with one sentence.
    bool Write(const QByteArray& name, const QByteArray& data, std::string* error);
    // Syncs a file that another writer (GStreamer) put into the folder and checks it is there
    // and not empty. False with one sentence.
    bool Seal(const QByteArray& name, std::string* error);
    // Takes a file out again (a phone copy that failed).
    void Discard(const QByteArray& name);

    // Moves the folder itself to parent/baseName, or "baseName (2)", "(3)"... when another
    // export (or anyone) made that folder meanwhile. Never replaces a folder. *finalPath gets
    // where it went. False with one sentence; the files then stay here and go with the folder.
    bool MoveAsFolder(const QByteArray& parent, const QByteArray& baseName, QByteArray* finalPath,
                      std::string* error);
    // Moves the named files into folder, never replacing a file there (a file with the same
    // bytes already there counts as placed). All or nothing: on a failure those moved are taken
    // back. False with one sentence.
    bool MoveFilesInto(const QByteArray& folder, const QList<QByteArray>& names, std::string* error);

private:
    bool syncFolder(std::string* error) const;
    void removeAll();

    QByteArray m_path;
    int m_lock = -1;        // descriptor of the lock file, held while the export runs
    bool m_moved = false;   // the folder was moved into place as a whole
};
