#include "filedigests.h"

#include "filebytes.h"

#include <sys/stat.h>
#include <system_error>

FileDigests::FileDigests()
    : m_stop(std::make_shared<std::atomic<bool>>(false)), m_read(std::make_shared<std::atomic<int>>(0))
{
}

FileDigests::~FileDigests()
{
    // A cancelled export does not wait for a large recording to be hashed to the end.
    m_stop->store(true);
    for (auto& [path, entry] : m_entries)
        if (entry.hex.valid())
            entry.hex.wait();
}

FileDigests::Identity FileDigests::identityOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino),
            quint64(st.st_dev)};
}

void FileDigests::Prefetch(const QByteArray& path)
{
    const Identity identity = identityOf(path);
    if (identity.size < 0)
        return;
    if (const auto known = m_entries.find(path); known != m_entries.end() && known->second.identity == identity)
        return;
    try {
        m_entries[path] = {identity, std::async(std::launch::async, [path, stop = m_stop, read = m_read] {
                                         read->fetch_add(1);
                                         return filebytes::Sha256(path, [&stop] { return !stop->load(); });
                                     }).share()};
    } catch (const std::system_error&) {
        // No thread to be had: Of reads the file when it is asked.
    }
}

void FileDigests::Remember(const QByteArray& path, const QByteArray& bytes)
{
    const Identity identity = identityOf(path);
    if (identity.size != bytes.size())
        return;
    std::promise<QByteArray> hex;
    hex.set_value(filebytes::Sha256OfBytes(bytes));
    m_entries[path] = {identity, hex.get_future().share()};
}

QByteArray FileDigests::Of(const QByteArray& path)
{
    const Identity identity = identityOf(path);
    if (identity.size < 0)
        return {};
    if (const auto known = m_entries.find(path); known != m_entries.end() && known->second.identity == identity) {
        const QByteArray hex = known->second.hex.get();
        // Only a hash that ran to the end is kept; one stopped half way is of no file.
        if (!hex.isEmpty())
            return hex;
    }
    m_read->fetch_add(1);
    QByteArray hex = filebytes::Sha256(path);
    std::promise<QByteArray> done;
    done.set_value(hex);
    m_entries[path] = {identity, done.get_future().share()};
    return hex;
}
