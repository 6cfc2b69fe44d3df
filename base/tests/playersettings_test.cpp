/*
 * Tests the player settings readers and writers against a real file in a temporary folder:
 * defaults for a missing file, integer parsing and range checks, the cut of long text, writes that
 * change only their key and keep every other byte, and the cache that skips parsing while the
 * file's time and size stay the same. PlayerSettingsFile swaps the global PlayerSettingsPath for
 * each test and puts it back afterwards, and reads raw values through PrivateProfile to see what
 * was actually stored.
 */
#include "playersettings.h"
#include "privateprofile.h"

#include "qstringprinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Each test gets its own empty folder, so tests never touch the real settings file nor see each
// other's files.
class PlayerSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedPath = PlayerSettingsPath;
        PlayerSettingsPath = m_dir.filePath(QStringLiteral("ZELPlayer.ini"));
    }
    void TearDown() override { PlayerSettingsPath = m_savedPath; }

    // Writes the bytes exactly as given, truncating; the file closes at the end of the call, so
    // the next read sees the whole content.
    void setFile(const QByteArray& bytes)
    {
        QFile file(PlayerSettingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray file() const
    {
        QFile file(PlayerSettingsPath);
        // "<missing>" tells an absent file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString stored(const char* key) const
    {
        // Reads straight through PrivateProfile, bypassing the player settings' own limits and
        // conversions, with "<absent>" marking a key that is not there.
        return PrivateProfile::GetString(QStringLiteral("VEXORAPLAYER"), QString::fromLatin1(key),
                                         QStringLiteral("<absent>"), PlayerSettingsPath);
    }

    QTemporaryDir m_dir;
    QString m_savedPath;
};

TEST_F(PlayerSettingsFile, MissingFileGivesTheDefaults)
{
    EXPECT_EQ(ReadDefaultLang(), 3);
    EXPECT_EQ(ReadShowKMHMode(), 0);
    EXPECT_EQ(ReadLastLoadPath(), QString());
    EXPECT_EQ(ReadRecordAsMile(), 1);
    EXPECT_EQ(ReadHelpFile(), QString());
    // Reading alone never creates the file.
    EXPECT_EQ(file(), QByteArray("<missing>"));
}

TEST_F(PlayerSettingsFile, FirstLanguageWriteCreatesTheFile)
{
    // Even writing the default value creates the file, with the section header and LF line
    // endings.
    ASSERT_TRUE(WriteDefaultLang(ReadDefaultLang()));
    EXPECT_EQ(file(), QByteArray("[VEXORAPLAYER]\nDefaultLang=3\n"));
}

TEST_F(PlayerSettingsFile, ReadsIntegersTheProfileWay)
{
    struct Case
    {
        QByteArray value;
        std::function<int()> read;
        const char* key;
        int expected;
    };
    // The file uses "[vexoraplayer]", so every case also checks that section names match without
    // regard to case. DefaultLang keeps 0 to 26: 27, -1 and the saturated huge number fall back to
    // 3, while "abc" parses to 0, which is in range. An empty RecordAsMile gives its default 1,
    // and "5 " is trimmed to 5.
    const Case cases[] = {
        {"2", ReadShowKMHMode, "ShowKMHMode", 2}, // nonzero: km/h
        {"abc", ReadShowKMHMode, "ShowKMHMode", 0},
        {"1", ReadShowKMHMode, "ShowKMHMode", 1},
        {"0", ReadRecordAsMile, "RecordAsMile", 0},
        {"", ReadRecordAsMile, "RecordAsMile", 1},
        {"0", ReadDefaultLang, "DefaultLang", 0},
        {"26", ReadDefaultLang, "DefaultLang", 26},
        {"5 ", ReadDefaultLang, "DefaultLang", 5},
        {"27", ReadDefaultLang, "DefaultLang", 3},
        {"-1", ReadDefaultLang, "DefaultLang", 3},
        {"99999999999", ReadDefaultLang, "DefaultLang", 3},
        {"abc", ReadDefaultLang, "DefaultLang", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toStdString());
        setFile("[vexoraplayer]\n" + QByteArray(c.key) + "=" + c.value + "\n");
        EXPECT_EQ(c.read(), c.expected);
    }
}

// Read on every display tick: a stat decides whether the file is parsed again.
// Rewritten in place to the same size with its old modification time, the file
// looks unchanged, which shows that it was not parsed; any change of time or
// size is taken at the next read.
TEST_F(PlayerSettingsFile, RecordAsMileIsParsedAgainOnlyWhenTheFileChanged)
{
    const QByteArray native = QFile::encodeName(PlayerSettingsPath);
    const auto modified = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(native.constData(), &info), 0);
        return info.st_mtim;
    };
    const auto setModified = [&](timespec when) {
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    };

    setFile("[VEXORAPLAYER]\nRecordAsMile=0\n");
    EXPECT_EQ(ReadRecordAsMile(), 0);
    // The first time is kept to fake an unchanged file below.
    const timespec first = modified();

    setFile("[VEXORAPLAYER]\nRecordAsMile=1\n");
    // "1" has the same size as "0" and the old time is put back, so the cached 0 is still
    // returned.
    setModified(first);
    EXPECT_EQ(ReadRecordAsMile(), 0) << "same time and size: not parsed again";

    setModified(timespec{first.tv_sec + 1, first.tv_nsec});
    EXPECT_EQ(ReadRecordAsMile(), 1) << "a new modification time counts at once";

    // "00" is one byte longer but has the same time as the last read, so only the size shows the
    // change; it parses to 0.
    setFile("[VEXORAPLAYER]\nRecordAsMile=00\n");
    setModified(timespec{first.tv_sec + 1, first.tv_nsec});
    EXPECT_EQ(ReadRecordAsMile(), 0) << "a new size counts at once";

    ASSERT_TRUE(QFile::remove(PlayerSettingsPath));
    // After removal the default comes back, and the recreated file is parsed afresh.
    EXPECT_EQ(ReadRecordAsMile(), 1) << "a removed file gives the default";
    setFile("[VEXORAPLAYER]\nRecordAsMile=0\n");
    EXPECT_EQ(ReadRecordAsMile(), 0);
}

TEST_F(PlayerSettingsFile, SpeedUnitIsStoredAsOneOrZero)
{
    // Any nonzero mode is stored as "1": 5 and -1 both give "1", and only 0 gives "0".
    const std::pair<int, const char*> cases[] = {{5, "1"}, {1, "1"}, {-1, "1"}, {0, "0"}};
    for (const auto& [mode, text] : cases) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteShowKMHMode(mode));
        EXPECT_EQ(stored("ShowKMHMode"), QString::fromLatin1(text));
    }
}

TEST_F(PlayerSettingsFile, TextLongerThan1023IsCutOnReadAndOnWrite)
{
    // 1500 characters, 477 beyond the 1023 that reads and writes keep.
    const QString long1500 = QStringLiteral("/media/") + QString(1493, QLatin1Char('d'));
    ASSERT_EQ(long1500.size(), 1500);

    setFile("[VEXORAPLAYER]\nLastLoadPath=" + long1500.toUtf8() + "\nHelpFile=" + long1500.toUtf8() + "\n");
    EXPECT_EQ(ReadLastLoadPath(), long1500.left(1023));
    EXPECT_EQ(ReadHelpFile(), long1500.left(1023));

    ASSERT_TRUE(WriteLastLoadPath(long1500));
    EXPECT_EQ(stored("LastLoadPath"), long1500.left(1023));
    // HelpFile still holds all 1500 characters, since the write replaces only LastLoadPath.
    EXPECT_EQ(stored("HelpFile"), long1500); // other keys untouched
}

TEST_F(PlayerSettingsFile, CutNeverSplitsACharacter)
{
    // At 1022 'a's the emoji would fill units 1023 and 1024, past the limit, so it is dropped
    // whole; at 1021 'a's it ends exactly at unit 1023 and stays.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x9a\x97"); // two UTF-16 units
    const QString text = QString(1022, QLatin1Char('a')) + emoji + QStringLiteral("tail");
    EXPECT_EQ(LimitSettingText(text), QString(1022, QLatin1Char('a')));
    EXPECT_EQ(LimitSettingText(QString(1021, QLatin1Char('a')) + emoji), QString(1021, QLatin1Char('a')) + emoji);
}

TEST_F(PlayerSettingsFile, LastLoadPathRoundTripsAndKeepsTheRest)
{
    // The new key goes at the end of the VEXORAPLAYER section, before the blank line and with CRLF
    // like its neighbours; the same key name in [Else] is left alone, and the ä is stored as its
    // two UTF-8 bytes.
    setFile("; mine\r\n[VEXORAPLAYER]\r\nDefaultLang=4\r\n\r\n[Else]\r\nLastLoadPath=x\r\n");
    ASSERT_TRUE(WriteLastLoadPath(QStringLiteral("/media/Kärtchen/DCIM/")));
    EXPECT_EQ(ReadLastLoadPath(), QStringLiteral("/media/Kärtchen/DCIM/"));
    EXPECT_EQ(file(), QByteArray("; mine\r\n[VEXORAPLAYER]\r\nDefaultLang=4\r\nLastLoadPath=/media/K\xc3\xa4rtchen/DCIM/\r\n"
                                 "\r\n[Else]\r\nLastLoadPath=x\r\n"));
}

TEST_F(PlayerSettingsFile, FolderWithALineBreakIsNotStored)
{
    setFile("[VEXORAPLAYER]\nLastLoadPath=/old/\n");
    // A line break would split the file's structure, so the write fails and the old value stays.
    EXPECT_FALSE(WriteLastLoadPath(QStringLiteral("/odd\nname/")));
    EXPECT_EQ(ReadLastLoadPath(), QStringLiteral("/old/"));
}

TEST_F(PlayerSettingsFile, HelpFileIsReadAfreshEachTime)
{
    // Changing the file between two reads gives the new value at once, and a missing key gives an
    // empty string.
    setFile("[VEXORAPLAYER]\nHelpFile=help.pdf\n");
    EXPECT_EQ(ReadHelpFile(), QStringLiteral("help.pdf"));
    setFile("[VEXORAPLAYER]\n");
    EXPECT_EQ(ReadHelpFile(), QString());
}

TEST_F(PlayerSettingsFile, ContinuousPlayIsOffUnlessStoredNonzeroAndStoredAsOneOrZero)
{
    EXPECT_FALSE(ReadContinuousPlay());
    // Any nonzero integer counts as on; "on" parses to 0 and an empty value gives the default, so
    // both are off.
    const std::pair<const char*, bool> reads[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false},
                                                  {"on", false}, {"", false}};
    for (const auto& [value, on] : reads) {
        SCOPED_TRACE(value);
        setFile(QByteArray("[VEXORAPLAYER]\nContinuousPlay=") + value + "\n");
        EXPECT_EQ(ReadContinuousPlay(), on);
    }

    setFile("[VEXORAPLAYER]\nDefaultLang=4\n");
    ASSERT_TRUE(WriteContinuousPlay(true));
    // True is appended as "1" after the existing key, keeping the rest of the file.
    EXPECT_EQ(file(), QByteArray("[VEXORAPLAYER]\nDefaultLang=4\nContinuousPlay=1\n"));
    ASSERT_TRUE(WriteContinuousPlay(false));
    EXPECT_EQ(stored("ContinuousPlay"), QStringLiteral("0"));
    EXPECT_FALSE(ReadContinuousPlay());
}

} // namespace
