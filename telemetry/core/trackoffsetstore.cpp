/*
 * Keeps per-recording track choices in one text file. Every public call rereads the whole file
 * with load(), edits the list in memory and rewrites all of it with save(), so nothing but the
 * path is held between calls. Entries stay ordered oldest first, which the trimming in remember()
 * relies on.
 */
#include "trackoffsetstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace {

constexpr qint64 kMaxFileBytes = 4 << 20;

QString escaped(QString text)
{
    // Backslashes are doubled first, so the backslashes added for tab and line break are not
    // doubled again.
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash before t or n gives a tab or a line break; before any other character it
        // gives that character. A lone trailing backslash is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            out += next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('n') ? QChar('\n') : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

QString TrackOffsetStore::UserFilePath()
{
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!base.startsWith(QLatin1Char('/'))) {
        const QString home = QFile::decodeName(qgetenv("HOME"));
        if (!home.startsWith(QLatin1Char('/')))
            return {};
        base = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(base + QStringLiteral("/kestrelview/gps-tracks.txt"));
}

std::vector<TrackOffsetStore::Entry> TrackOffsetStore::load() const
{
    std::vector<Entry> entries;
    QFile file(m_filePath);
    // A file over 4 MiB, or one that cannot be opened, reads as no entries.
    if (QFileInfo(m_filePath).size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // Lines without exactly three fields, including the empty one after the last line break,
        // are skipped.
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const double offset = fields[0].toDouble(&ok);
        // The offset must lie strictly within ±1e7 seconds; NaN fails the comparison.
        if (!ok || !(offset > -1e7 && offset < 1e7))
            continue;
        entries.push_back({unescaped(QString::fromUtf8(fields[2])), {unescaped(QString::fromUtf8(fields[1])), offset}});
    }
    return entries;
}

bool TrackOffsetStore::save(const std::vector<Entry>& entries) const
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Entry& e : entries) {
        // 'g' with 10 significant digits, so 12.5 is written as "12.5".
        file.write(QByteArray::number(e.choice.offsetSeconds, 'g', 10) + '\t' + escaped(e.choice.trackPath).toUtf8() + '\t'
                   + escaped(e.recording).toUtf8() + '\n');
    }
    return file.commit();
}

std::optional<TrackChoice> TrackOffsetStore::find(const QString& recordingPath) const
{
    for (const Entry& e : load()) {
        if (e.recording == recordingPath)
            return e.choice;
    }
    return std::nullopt;
}

bool TrackOffsetStore::remember(const QString& recordingPath, const TrackChoice& choice)
{
    std::vector<Entry> entries = load();
    // Removing the old entry before appending keeps each recording once, at the end, as the
    // newest.
    std::erase_if(entries, [&](const Entry& e) { return e.recording == recordingPath; });
    entries.push_back({recordingPath, choice});
    // Example: 2001 entries after appending drop the first, the one remembered longest ago.
    if (entries.size() > static_cast<std::size_t>(kMaxEntries))
        entries.erase(entries.begin(), entries.end() - kMaxEntries);
    return save(entries);
}

bool TrackOffsetStore::forget(const QString& recordingPath)
{
    std::vector<Entry> entries = load();
    const auto removed = std::erase_if(entries, [&](const Entry& e) { return e.recording == recordingPath; });
    // With no matching entry this returns true without writing the file.
    return removed == 0 || save(entries);
}
