/*
 * Keeps the user's stars and timed marks on recordings in one JSON file: an array of entries, each
 * holding a file's path, size, modification time, star and marks. load reads the file and caches
 * it by size and modification time. Each change loads the array, edits a copy and saves it whole,
 * which also drops entries left with nothing and refreshes the cache. Mark ids are unique across
 * the whole file, so Rename and Remove need only the id.
 */
#include "markstore.h"

#include "programpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Written into the file's root; load does not check it.
constexpr int kVersion = 1;
// Written whole at each change; a few thousand recordings stay well under a megabyte.
constexpr int kMaxEntries = 5000;

const QString kRecordings = QStringLiteral("recordings");
const QString kPath = QStringLiteral("path");
const QString kSize = QStringLiteral("size");
const QString kModified = QStringLiteral("modifiedMs");
const QString kStarred = QStringLiteral("starred");
const QString kMarks = QStringLiteral("marks");
const QString kId = QStringLiteral("id");
const QString kSeconds = QStringLiteral("seconds");
const QString kNote = QStringLiteral("note");
const QString kLatitude = QStringLiteral("latitude");
const QString kLongitude = QStringLiteral("longitude");

// simplified() trims both ends and turns every run of whitespace, line breaks included, into one
// space, and the result is then cut to kMaxNoteLength characters.
QString cleanNote(const QString& note)
{
    // One line: a note is a label in a list, a report's table cell, a CSV field.
    QString line = note.simplified();
    if (line.size() > MarkStore::kMaxNoteLength)
        line.truncate(MarkStore::kMaxNoteLength);
    return line;
}

// A mark needs a numeric id and a finite, non-negative number of seconds, else it is skipped. Its
// place is kept only when both coordinates are numbers within 90 and 180 degrees.
std::optional<RecordingMark> readMark(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(kId);
    const QJsonValue seconds = object.value(kSeconds);
    if (!id.isDouble() || !seconds.isDouble() || !std::isfinite(seconds.toDouble()) || seconds.toDouble() < 0)
        return std::nullopt;
    RecordingMark mark;
    mark.id = id.toInteger();
    mark.seconds = seconds.toDouble();
    mark.note = cleanNote(object.value(kNote).toString());
    const QJsonValue latitude = object.value(kLatitude);
    const QJsonValue longitude = object.value(kLongitude);
    if (latitude.isDouble() && longitude.isDouble() && std::fabs(latitude.toDouble()) <= 90
        && std::fabs(longitude.toDouble()) <= 180) {
        mark.hasPlace = true;
        mark.latitude = latitude.toDouble();
        mark.longitude = longitude.toDouble();
    }
    return mark;
}

QJsonObject writeMark(const RecordingMark& mark)
{
    QJsonObject object{{kId, mark.id}, {kSeconds, mark.seconds}, {kNote, mark.note}};
    if (mark.hasPlace) {
        object.insert(kLatitude, mark.latitude);
        object.insert(kLongitude, mark.longitude);
    }
    return object;
}

// A missing or non-numeric size or time reads as -2, and find compares only identities with a size
// of 0 or more, so an entry lacking a size never matches.
bool sameFile(const QJsonObject& entry, const RecordingIdentity& identity)
{
    return entry.value(kSize).toInteger(-2) == identity.size && entry.value(kModified).toInteger(-2) == identity.modifiedMs;
}

// The largest mark id anywhere in the file, also in entries it does not understand otherwise.
qint64 largestId(const QJsonArray& entries)
{
    // For example, marks with ids 3 and 7 give 7, so Add hands out 8; a file with no marks gives
    // 0, so the first id is 1.
    qint64 largest = 0;
    for (const QJsonValue& entry : entries)
        for (const QJsonValue& mark : entry.toObject().value(kMarks).toArray())
            largest = std::max(largest, mark.toObject().value(kId).toInteger());
    return largest;
}

// save keeps an object entry only while it is starred or has at least one mark.
bool keepsSomething(const QJsonObject& entry)
{
    return entry.value(kStarred).toBool() || !entry.value(kMarks).toArray().isEmpty();
}

}  // namespace

// The path is made absolute and cleaned, so a relative path, or one with '..', compares equal to
// the absolute one. Size and time are filled in only for a regular file.
RecordingIdentity RecordingIdentity::Of(const QString& path)
{
    const QFileInfo info(path);
    RecordingIdentity identity;
    identity.path = QDir::cleanPath(info.absoluteFilePath());
    if (info.isFile()) {
        identity.size = info.size();
        identity.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    }
    return identity;
}

// XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME/.local/share is used.
// Without an absolute HOME the path is empty, and save then refuses to write.
QString MarkStore::UserFilePath()
{
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (!base.startsWith(QLatin1Char('/'))) {
        const QString home = QFile::decodeName(qgetenv("HOME"));
        if (!home.startsWith(QLatin1Char('/')))
            return {};
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/kestrelview/marks.json"));
}

std::optional<QJsonArray> MarkStore::load() const
{
    const QFileInfo info(m_filePath);
    // With no file there is nothing to read: the cache is empty, and its size of -1 matches no
    // file, so a file that appears later is read.
    if (!info.exists()) {
        m_cache = {};
        m_cacheSize = -1;
        return m_cache;
    }
    // An unchanged size and modification time reuse the array parsed before instead of reading the
    // file again.
    if (info.size() == m_cacheSize && info.lastModified() == m_cacheStamp)
        return m_cache;
    QFile file(m_filePath);
    QJsonParseError error{};
    QJsonDocument document;
    // The file counts as the store's only when it is a regular file no larger than kMaxFileBytes
    // that opens and parses to an object with a recordings array.
    bool ours = info.isFile() && info.size() <= kMaxFileBytes && file.open(QIODevice::ReadOnly);
    if (ours) {
        document = QJsonDocument::fromJson(file.readAll(), &error);
        ours = error.error == QJsonParseError::NoError && document.isObject()
               && document.object().value(kRecordings).isArray();
    }
    // A read-only store never moves an unreadable file. nullopt makes every change give up, while
    // Marks and IsStarred read it as empty.
    if (!ours && m_access == Access::ReadOnly)
        return std::nullopt;
    // An unreadable file is renamed with the current UTC time, to the millisecond, in its name;
    // m_setAside records the new name, and the store carries on empty.
    if (!ours) {
        // Kept for the user to look at; the next change starts a new file beside it.
        const QString aside = m_filePath + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        if (!info.isFile() || !QFile::rename(m_filePath, aside))
            return std::nullopt;  // still in the way: nothing is written over it
        m_setAside = aside;
        m_cache = {};
        m_cacheSize = -1;
        return m_cache;
    }
    m_cache = document.object().value(kRecordings).toArray();
    m_cacheSize = info.size();
    m_cacheStamp = info.lastModified();
    return m_cache;
}

bool MarkStore::save(const QJsonArray& entries) const
{
    if (m_filePath.isEmpty() || m_access == Access::ReadOnly)
        return false;
    // Entries that are not objects are kept as they are; object entries with no star and no marks
    // are dropped.
    QJsonArray kept;
    for (const QJsonValue& entry : entries)
        if (!entry.isObject() || keepsSomething(entry.toObject()))
            kept.append(entry);
    // The oldest entries (first in the file) go when there are too many.
    while (kept.size() > kMaxEntries)
        kept.removeFirst();
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const QJsonObject root{{QStringLiteral("version"), kVersion}, {kRecordings, kept}};
    if (!WriteFileNoFollow(m_filePath, QJsonDocument(root).toJson(QJsonDocument::Indented)))
        return false;
    // The cache takes the written array and the new file's size and time, so the next load finds
    // its own write unchanged and does not parse it again.
    const QFileInfo info(m_filePath);
    m_cache = kept;
    m_cacheSize = info.size();
    m_cacheStamp = info.lastModified();
    return true;
}

int MarkStore::find(const QJsonArray& entries, const RecordingIdentity& identity)
{
    // A path that is not a regular file matches no entry.
    if (identity.size < 0)
        return -1;
    // The same path first; else the same name and identity (the card mounted elsewhere).
    const QString name = QFileInfo(identity.path).fileName();
    int byName = -1;
    // An exact path match returns at once. The first entry with the same size, time and file name
    // is kept only as a fallback.
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        if (!sameFile(entry, identity))
            continue;
        const QString path = entry.value(kPath).toString();
        if (path == identity.path)
            return i;
        if (byName < 0 && QFileInfo(path).fileName() == name)
            byName = i;
    }
    return byName;
}

std::vector<RecordingMark> MarkStore::Marks(const QString& recordingPath) const
{
    std::vector<RecordingMark> marks;
    const QJsonArray entries = load().value_or(QJsonArray());
    const int index = find(entries, RecordingIdentity::Of(recordingPath));
    if (index < 0)
        return marks;
    for (const QJsonValue& value : entries[index].toObject().value(kMarks).toArray())
        if (const auto mark = readMark(value))
            marks.push_back(*mark);
    // The sort is stable, so marks at the same second keep their order from the file.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const RecordingMark& a, const RecordingMark& b) { return a.seconds < b.seconds; });
    return marks;
}

std::optional<qint64> MarkStore::Add(const QString& recordingPath, RecordingMark mark)
{
    const RecordingIdentity identity = RecordingIdentity::Of(recordingPath);
    // Only a regular file and a finite time can take a mark; a negative time is clamped to 0
    // below.
    if (identity.size < 0 || !std::isfinite(mark.seconds))
        return std::nullopt;
    std::optional<QJsonArray> loaded = load();
    if (!loaded)
        return std::nullopt;
    QJsonArray entries = *loaded;
    mark.id = largestId(entries) + 1;
    mark.seconds = std::max(0.0, mark.seconds);
    mark.note = cleanNote(mark.note);
    const int index = find(entries, identity);
    // Path, size and time are written afresh, so an entry found by name moves to the recording's
    // current path.
    QJsonObject entry = index >= 0 ? entries[index].toObject() : QJsonObject{};
    entry.insert(kPath, identity.path);
    entry.insert(kSize, identity.size);
    entry.insert(kModified, identity.modifiedMs);
    QJsonArray marks = entry.value(kMarks).toArray();
    marks.append(writeMark(mark));
    entry.insert(kMarks, marks);
    // The entry changed last goes to the end, so the oldest are the first to go.
    if (index >= 0)
        entries.removeAt(index);
    entries.append(entry);
    if (!save(entries))
        return std::nullopt;
    return mark.id;
}

bool MarkStore::Rename(qint64 id, const QString& note)
{
    return changeMark(id, [&](QJsonArray& marks, int m) {
        QJsonObject mark = marks[m].toObject();
        mark.insert(kNote, cleanNote(note));
        marks[m] = mark;
    });
}

bool MarkStore::Remove(qint64 id)
{
    // If this leaves an unstarred entry without marks, save drops that entry.
    return changeMark(id, [](QJsonArray& marks, int m) { marks.removeAt(m); });
}

// Goes through every entry's marks for the first one with this id, applies change to a copy of
// that entry's marks, and saves. An unknown id or an unreadable store returns false without
// writing. Unlike Add, the changed entry keeps its place.
bool MarkStore::changeMark(qint64 id, const std::function<void(QJsonArray& marks, int index)>& change)
{
    std::optional<QJsonArray> loaded = load();
    if (!loaded)
        return false;
    QJsonArray entries = *loaded;
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries[i].toObject();
        QJsonArray marks = entry.value(kMarks).toArray();
        for (int m = 0; m < marks.size(); ++m) {
            const QJsonValue markId = marks[m].toObject().value(kId);
            if (!markId.isDouble() || markId.toInteger() != id)
                continue;
            change(marks, m);
            entry.insert(kMarks, marks);
            entries[i] = entry;
            return save(entries);
        }
    }
    return false;
}

bool MarkStore::IsStarred(const QString& recordingPath) const
{
    const QJsonArray entries = load().value_or(QJsonArray());
    const int index = find(entries, RecordingIdentity::Of(recordingPath));
    return index >= 0 && entries[index].toObject().value(kStarred).toBool();
}

bool MarkStore::SetStarred(const QString& recordingPath, bool starred)
{
    const RecordingIdentity identity = RecordingIdentity::Of(recordingPath);
    if (identity.size < 0)
        return false;
    std::optional<QJsonArray> loaded = load();
    if (!loaded)
        return false;
    QJsonArray entries = *loaded;
    const int index = find(entries, identity);
    // Unstarring a recording that has no entry has nothing to change, so nothing is written.
    if (index < 0 && !starred)
        return true;
    QJsonObject entry = index >= 0 ? entries[index].toObject() : QJsonObject{};
    entry.insert(kPath, identity.path);
    entry.insert(kSize, identity.size);
    entry.insert(kModified, identity.modifiedMs);
    // Unstarring removes the key, so save then drops an entry that has no marks.
    if (starred)
        entry.insert(kStarred, true);
    else
        entry.remove(kStarred);
    // An existing entry keeps its place in the array; a new one goes to the end.
    if (index >= 0)
        entries[index] = entry;
    else
        entries.append(entry);
    return save(entries);
}
