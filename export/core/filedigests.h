#pragma once
// The SHA-256 of every file an export lists, each file read at most once: a file written from
// bytes in memory is hashed from those bytes, a recording can be hashed on a worker thread while
// the export cuts it, and a file asked for again (the report drawn a second time) is not read
// again. A file whose size, time or inode changed since is hashed anew. Owned by one export job:
// Of, Remember and Prefetch on its thread; a prefetch hashes on a thread of its own, which the
// destructor stops and waits for.

#include <QByteArray>

#include <atomic>
#include <future>
#include <map>
#include <memory>

class FileDigests {
public:
    FileDigests();
    ~FileDigests();
    FileDigests(const FileDigests&) = delete;
    FileDigests& operator=(const FileDigests&) = delete;

    // Starts hashing path on a worker thread; Of(path) then waits for it rather than reading.
    void Prefetch(const QByteArray& path);
    // path was written with exactly these bytes (and read back equal).
    void Remember(const QByteArray& path, const QByteArray& bytes);
    // Lower-case hex SHA-256 of path, empty when it cannot be read.
    QByteArray Of(const QByteArray& path);
    // How many times a file was read to hash it, for the tests.
    int FilesRead() const { return m_read->load(); }

private:
    struct Identity {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        Identity identity;
        std::shared_future<QByteArray> hex;
    };
    static Identity identityOf(const QByteArray& path);

    // Shared with the workers, so they may outlive nothing: the destructor waits for them anyway.
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::shared_ptr<std::atomic<int>> m_read;
    std::map<QByteArray, Entry> m_entries;
};
