/*
 * Tests MarkStore, which keeps notes at times in a recording, with an optional place, plus a star
 * per recording, all in one JSON file. They also test DriveMarks, which places those marks on a
 * drive's continuous clock. Each test works inside its own temporary folder. The tests show that
 * marks follow a recording by name, size and modification time rather than by path. A damaged file
 * is moved aside before the first write, read-only access never writes, content the store cannot
 * read is written back unchanged, and each write takes in what another store wrote first.
 */
#include "drivemarks.h"
#include "markstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The temporary folder is removed with the fixture; the store file sits two folders below it,
// which do not exist at first, so each successful write also shows the store creates its folders.
class MarkStoreTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString storePath() const { return path(QStringLiteral("data/kestrelview/marks.json")); }

    // Creates parent folders and writes the given bytes, then returns the absolute path; the file
    // closes when QFile leaves scope, so the bytes are on disk before the store looks at its size
    // and time. EXPECT is used because ASSERT cannot return from a function with a value.
    QString recording(const QString& name, const QByteArray& bytes = "video")
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // Truncate matters when a shorter content replaces a longer one, as the damaged-file loop does
    // round after round.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that cannot be opened reads as an empty array, the same result an empty file gives.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static std::vector<QString> notes(const std::vector<RecordingMark>& marks)
    {
        std::vector<QString> out;
        for (const RecordingMark& mark : marks)
            out.push_back(mark.note);
        return out;
    }

    QTemporaryDir m_dir;
};

// Both recordings last 25 s, so on the drive clock the second starts at 25 s: drive time 30 s lies
// 5 s into recording 1.
Drive twoRecordings(const QString& first, const QString& second)
{
    std::vector<DriveRecording> recordings(2);
    recordings[0].capture.channels = {{first, ChannelRole::Front}};
    recordings[0].timing.durationSeconds = 25.0;
    recordings[1].capture.channels = {{second, ChannelRole::Front}};
    recordings[1].timing.durationSeconds = 25.0;
    return Drive(std::move(recordings));
}

}  // namespace

// The first store leaves scope before the second opens the same file, and marks come back sorted
// by time although 12.5 s was added before 3.0 s.
TEST_F(MarkStoreTest, KeepsMarksInTimeOrderAcrossAFreshStore)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    {
        MarkStore store(storePath());
        ASSERT_TRUE(store.Add(rec, {0, 12.5, QStringLiteral("Truck cuts in"), true, 48.8698, 2.3075}));
        ASSERT_TRUE(store.Add(rec, {0, 3.0, QStringLiteral("Start")}));
    }
    // As a new window at the next start reads it.
    MarkStore again(storePath());
    const std::vector<RecordingMark> marks = again.Marks(rec);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(notes(marks), (std::vector<QString>{QStringLiteral("Start"), QStringLiteral("Truck cuts in")}));
    EXPECT_DOUBLE_EQ(marks[1].seconds, 12.5);
    EXPECT_TRUE(marks[1].hasPlace);
    EXPECT_DOUBLE_EQ(marks[1].latitude, 48.8698);
    EXPECT_FALSE(marks[0].hasPlace);
    EXPECT_NE(marks[0].id, marks[1].id);
}

// Add returns the new id; removing the same id twice fails the second time, and an unknown id
// cannot be renamed. The result is read through a fresh store, so both changes reached the file.
TEST_F(MarkStoreTest, RenamesAndDeletesByIdLeavingTheOthers)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    MarkStore store(storePath());
    const qint64 a = *store.Add(rec, {0, 1.0, QStringLiteral("a")});
    const qint64 b = *store.Add(rec, {0, 2.0, QStringLiteral("b")});
    EXPECT_TRUE(store.Rename(a, QStringLiteral("renamed")));
    EXPECT_TRUE(store.Remove(b));
    EXPECT_FALSE(store.Remove(b));
    EXPECT_FALSE(store.Rename(999, QStringLiteral("none")));
    EXPECT_EQ(notes(MarkStore(storePath()).Marks(rec)), (std::vector<QString>{QStringLiteral("renamed")}));
}

// Newlines, tabs and repeated spaces collapse to single spaces, and a 500-character note is cut to
// kMaxNoteLength.
TEST_F(MarkStoreTest, NotesAreOneLineOfLimitedLength)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    MarkStore store(storePath());
    store.Add(rec, {0, 1.0, QStringLiteral("two\nlines\tand  tabs")});
    store.Add(rec, {0, 2.0, QString(500, QLatin1Char('x'))});
    const std::vector<RecordingMark> marks = store.Marks(rec);
    EXPECT_EQ(marks[0].note, QStringLiteral("two lines and tabs"));
    EXPECT_EQ(marks[1].note.size(), MarkStore::kMaxNoteLength);
}

// The mark was added under card/REC0001.asf and must still be found under another folder when
// name, size and modification time match.
TEST_F(MarkStoreTest, KeysByIdentity)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    MarkStore store(storePath());
    store.Add(rec, {0, 4.0, QStringLiteral("kept")});
    // The same card mounted at another place: found by name, size and time.
    const QString moved = path(QStringLiteral("elsewhere/REC0001.asf"));
    QDir().mkpath(QFileInfo(moved).absolutePath());
    ASSERT_TRUE(QFile::copy(rec, moved));
    QFile copy(moved);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    // The copy gets a new modification time of its own; setting it back to the source's makes all
    // three keys match.
    ASSERT_TRUE(copy.setFileTime(QFileInfo(rec).lastModified(), QFileDevice::FileModificationTime));
    copy.close();
    EXPECT_EQ(notes(store.Marks(moved)), (std::vector<QString>{QStringLiteral("kept")}));
    // The camera wrote a new recording under the old name: none of its marks.
    recording(QStringLiteral("card/REC0001.asf"), "another video, longer");
    EXPECT_TRUE(store.Marks(rec).empty());
    // A recording that is not there takes none.
    EXPECT_FALSE(store.Add(path(QStringLiteral("card/none.asf")), {0, 1.0, QStringLiteral("x")}));
}

// The five inputs are truncated JSON, binary bytes, an array at the root, recordings that is not
// an array, and an empty file. The data folder is cleared each round so set-aside files from
// earlier rounds cannot interfere. The store reads no marks from any of them, and the first Add
// moves the original bytes verbatim to SetAsidePath before writing a file that holds only the new
// mark.
TEST_F(MarkStoreTest, ADamagedFileIsSetAsideAndNeverWrittenOver)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    const QByteArray damaged[] = {"{\"recordings\": [ {\"path\": ", "\x00\x01\x02garbage", "[1, 2, 3]",
                                  "{\"recordings\": 7}", ""};
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        QDir(path(QStringLiteral("data/kestrelview"))).removeRecursively();
        writeFile(storePath(), bytes);
        MarkStore store(storePath());
        EXPECT_TRUE(store.Marks(rec).empty());
        ASSERT_TRUE(store.Add(rec, {0, 5.0, QStringLiteral("after")}));
        EXPECT_EQ(readFile(store.SetAsidePath()), bytes);
        EXPECT_EQ(notes(MarkStore(storePath()).Marks(rec)), (std::vector<QString>{QStringLiteral("after")}));
    }
}

// The command-line exporter reads the player's marks and must change nothing of the user's:
// a damaged file stays where it is, and nothing is ever written.
TEST_F(MarkStoreTest, ReadOnlyReadsTheMarksAndNeverChangesTheFile)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    ASSERT_TRUE(MarkStore(storePath()).Add(rec, {0, 5.0, QStringLiteral("kept")}));
    const QByteArray stored = readFile(storePath());
    // In read-only mode every change returns false and the file's bytes stay exactly as the
    // writing store left them.
    MarkStore reader(storePath(), MarkStore::Access::ReadOnly);
    EXPECT_EQ(notes(reader.Marks(rec)), (std::vector<QString>{QStringLiteral("kept")}));
    EXPECT_FALSE(reader.Add(rec, {0, 6.0, QStringLiteral("new")}));
    EXPECT_FALSE(reader.Remove(1));
    EXPECT_FALSE(reader.SetStarred(rec, true));
    EXPECT_EQ(readFile(storePath()), stored);

    // A damaged file read without write access yields no marks and no set-aside path; the folder
    // still holds only marks.json, with its bytes unchanged.
    writeFile(storePath(), "{\"recordings\": [ {\"path\": ");
    EXPECT_TRUE(reader.Marks(rec).empty());
    EXPECT_TRUE(reader.SetAsidePath().isEmpty());
    EXPECT_EQ(QDir(path(QStringLiteral("data/kestrelview"))).entryList(QDir::Files),
              QStringList{QStringLiteral("marks.json")});
    EXPECT_EQ(readFile(storePath()), QByteArray("{\"recordings\": [ {\"path\": "));
}

// A mark whose seconds is a string and a recordings entry that is not an object are added by hand.
// After an Add for another recording, both must still be in the file: the first entry still has
// two marks, the kept one and the unreadable one. A new id must exceed 50, the unreadable mark's
// id, and the kept mark stays removable.
TEST_F(MarkStoreTest, WhatItDoesNotUnderstandIsWrittenBackAsItWas)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    const QString other = recording(QStringLiteral("card/REC0002.asf"), "second");
    MarkStore store(storePath());
    const qint64 kept = *store.Add(other, {0, 7.0, QStringLiteral("other recording")});
    // Another program (or a later version) wrote things this one does not read.
    QJsonObject root = QJsonDocument::fromJson(readFile(storePath())).object();
    QJsonArray entries = root.value(QStringLiteral("recordings")).toArray();
    QJsonObject entry = entries[0].toObject();
    QJsonArray marks = entry.value(QStringLiteral("marks")).toArray();
    marks.append(QJsonObject{{QStringLiteral("id"), 50}, {QStringLiteral("seconds"), QStringLiteral("soon")}});
    entry.insert(QStringLiteral("marks"), marks);
    entries[0] = entry;
    entries.append(QStringLiteral("not an entry"));
    root.insert(QStringLiteral("recordings"), entries);
    writeFile(storePath(), QJsonDocument(root).toJson());

    ASSERT_TRUE(store.Add(rec, {0, 1.0, QStringLiteral("new")}));
    EXPECT_EQ(notes(store.Marks(other)), (std::vector<QString>{QStringLiteral("other recording")}));
    const QJsonArray after = QJsonDocument::fromJson(readFile(storePath())).object().value(QStringLiteral("recordings")).toArray();
    EXPECT_TRUE(after.contains(QJsonValue(QStringLiteral("not an entry"))));
    EXPECT_EQ(after[0].toObject().value(QStringLiteral("marks")).toArray().size(), 2);
    // Ids stay unique, past the ones it could not read.
    EXPECT_GT(store.Marks(rec).front().id, 50);
    EXPECT_TRUE(store.Remove(kept));
}

// One reads before two writes, then one writes; both marks survive in time order, so a store takes
// in what is on disk before writing rather than writing back only what it read earlier.
TEST_F(MarkStoreTest, AnotherWindowsMarksAreKept)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    MarkStore one(storePath());
    MarkStore two(storePath());
    one.Marks(rec);  // read before the other writes
    ASSERT_TRUE(two.Add(rec, {0, 2.0, QStringLiteral("from two")}));
    ASSERT_TRUE(one.Add(rec, {0, 3.0, QStringLiteral("from one")}));
    EXPECT_EQ(notes(MarkStore(storePath()).Marks(rec)),
              (std::vector<QString>{QStringLiteral("from two"), QStringLiteral("from one")}));
}

// Unstarring a recording that has no marks removes its entry entirely, leaving recordings an empty
// array.
TEST_F(MarkStoreTest, StarsARecordingAndForgetsAnEmptyEntry)
{
    const QString rec = recording(QStringLiteral("card/REC0001.asf"));
    MarkStore store(storePath());
    EXPECT_FALSE(store.IsStarred(rec));
    ASSERT_TRUE(store.SetStarred(rec, true));
    EXPECT_TRUE(MarkStore(storePath()).IsStarred(rec));
    ASSERT_TRUE(store.SetStarred(rec, false));
    EXPECT_FALSE(store.IsStarred(rec));
    EXPECT_TRUE(QJsonDocument::fromJson(readFile(storePath())).object().value(QStringLiteral("recordings")).toArray().isEmpty());
}

// An absolute XDG_DATA_HOME is used as given; a relative one is ignored in favour of
// HOME/.local/share, as the XDG base directory rules require. Both variables are restored
// afterwards for the later tests.
TEST_F(MarkStoreTest, UserFileLivesInTheDataFolder)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", "/data");
    EXPECT_EQ(MarkStore::UserFilePath(), QStringLiteral("/data/kestrelview/marks.json"));
    qputenv("XDG_DATA_HOME", "relative");
    qputenv("HOME", "/home/me");
    EXPECT_EQ(MarkStore::UserFilePath(), QStringLiteral("/home/me/.local/share/kestrelview/marks.json"));
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("HOME", oldHome);
}

// Drop at drive time 30 s lands in recording 1 at 5 s (30 − 25), and at 10 s in recording 0 at 10
// s; Marks() is ordered by drive time. SliderValues gives thousandths of the duration: 5/25 gives
// 200, 10/25 gives 400. Between(11, 29) holds neither mark, and Between(20, 40) holds only the one
// at 30 s.
TEST_F(MarkStoreTest, DriveMarksLieOnTheDrivesClock)
{
    const QString first = recording(QStringLiteral("card/REC0001.asf"));
    const QString second = recording(QStringLiteral("card/REC0002.asf"), "second");
    MarkStore store(storePath());
    DriveMarks marks(store);
    marks.Load(twoRecordings(first, second));
    const auto a = marks.Drop(30.0, QStringLiteral("in the second"), MarkPlace{48.87, 2.30});
    const auto b = marks.Drop(10.0, QStringLiteral("in the first"), std::nullopt);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(marks.Marks().size(), 2u);
    EXPECT_EQ(marks.Marks()[0].note, QStringLiteral("in the first"));
    EXPECT_EQ(marks.Marks()[1].recording, 1);
    EXPECT_DOUBLE_EQ(marks.Marks()[1].seconds, 5.0);
    EXPECT_DOUBLE_EQ(marks.Marks()[1].driveSeconds, 30.0);
    // Kept per recording: the second recording alone has its own.
    EXPECT_EQ(notes(store.Marks(second)), (std::vector<QString>{QStringLiteral("in the second")}));

    EXPECT_EQ(marks.SliderValues(1, 25.0), (std::vector<int>{200}));
    EXPECT_EQ(marks.SliderValues(0, 25.0), (std::vector<int>{400}));
    EXPECT_EQ(marks.Between(20.0, 40.0).size(), 1u);
    EXPECT_EQ(marks.Between(0.0, 50.0).size(), 2u);
    EXPECT_TRUE(marks.Between(11.0, 29.0).empty());

    EXPECT_TRUE(marks.Rename(*a, QStringLiteral("renamed")));
    EXPECT_EQ(marks.Find(*a)->note, QStringLiteral("renamed"));
    EXPECT_TRUE(marks.Remove(*b));
    EXPECT_EQ(marks.Marks().size(), 1u);
    EXPECT_FALSE(marks.Remove(*b));

    EXPECT_TRUE(marks.SetStarred(true));
    EXPECT_TRUE(store.IsStarred(first));
    EXPECT_TRUE(marks.IsStarred());
}

// Without a loaded drive, Drop and SetStarred both fail, and the store file is never created.
TEST_F(MarkStoreTest, NothingIsDroppedWithoutADrive)
{
    MarkStore store(storePath());
    DriveMarks marks(store);
    EXPECT_FALSE(marks.Drop(1.0, QString(), std::nullopt));
    EXPECT_FALSE(marks.SetStarred(true));
    EXPECT_FALSE(QFileInfo::exists(storePath()));
}
