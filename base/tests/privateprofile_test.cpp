/*
 * Tests how PrivateProfile reads and writes INI-style settings files, using a fresh temporary
 * folder for each test. Table-driven cases write raw bytes, call GetString, GetInt or WriteString,
 * and compare the returned value or the file's bytes afterwards. The readAll and writeAll helpers
 * move bytes unchanged, so CR, LF and NUL bytes reach the parser as written. Further tests cover
 * places a file cannot be used: folders, FIFOs, paths below a plain file, oversized files and
 * read-only folders. Others cover symlinks and file modes, a bare file name, and damaged input.
 */
#include "ordinaryuser.h"
#include "privateprofile.h"
#include "toolrun.h"

#include "qstringprinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the marker "<unreadable>" when the file cannot be opened, so a comparison with the
// expected bytes fails visibly instead of looking like an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// A fatal assertion inside this void helper returns only from the helper, so a failed write ends
// the helper and not the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate matters because every loop case reuses one path, and a shorter case must not keep
    // the previous case's tail.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class ProfileFile : public ::testing::Test
{
protected:
    // Asserting validity here means every path() below names a place inside a folder that really
    // exists.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name = QStringLiteral("profile.ini")) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// One read check: a trace label, the file's raw bytes, the requested section and key as UTF-8, and
// the string GetString must return, where "<default>" means the caller's default came back.
struct ReadCase
{
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    const char* expected;
};

// Together these pin down the read rules: names match without regard to case and are trimmed, and
// CRLF is accepted. The first of two equal keys wins, a later repeat of the section is searched
// too, and a line without '=' gives an empty value. Quotes are stripped only when they match at
// both ends.
const ReadCase kReadCases[] = {
    {"names without regard to case", "[vexoraplayer]\nlastloadpath=/media/card/\n", "VEXORAPLAYER", "LastLoadPath", "/media/card/"},
    {"blanks around names and value", "  [ S ]  \n  Key  =   v a l \t \n", "S", "Key", "v a l"},
    {"CRLF line endings", "[S]\r\nKey=v\r\nNext=w\r\n", "S", "Key", "v"},
    {"last line without line break", "[S]\nKey=v", "S", "Key", "v"},
    {"key of another section", "[T]\nKey=t\n[S]\nOther=1\n", "S", "Key", "<default>"},
    {"key before any section", "Key=x\n[S]\n", "S", "Key", "<default>"},
    {"commented-out key", "[S]\n;Key=x\n  ; Key=y\n", "S", "Key", "<default>"},
    {"first of two keys", "[S]\nKey=1\nKEY=2\n", "S", "Key", "1"},
    {"key in a repeated section", "[S]\nA=1\n[T]\nKey=t\n[s]\nKey=2\n", "S", "Key", "2"},
    {"empty value is not absent", "[S]\nKey=\n", "S", "Key", ""},
    {"line without '='", "[S]\nKey\n", "S", "Key", ""},
    {"quotes around the value", "[S]\nKey=\" a \"\n", "S", "Key", " a "},
    {"single quotes around the value", "[S]\nKey='b'\n", "S", "Key", "b"},
    {"unmatched quote stays", "[S]\nKey=\"b\n", "S", "Key", "\"b"},
    {"'=' inside the value", "[S]\nKey=a=b\n", "S", "Key", "a=b"},
    {"UTF-8 names and text", "[größe]\nKey=Grüße 日本\n", "GRÖßE", "Key", "Grüße 日本"},
    {"section header without ']'", "[S\nKey=v\n", "S", "Key", "v"},
    {"requested names are trimmed", "[S]\nKey=v\n", " S ", " Key ", "v"},
    {"empty file", "", "S", "Key", "<default>"},
    {"NUL bytes elsewhere", QByteArray("\0\0\n[S]\nX=\0\nKey=v\n", 17), "S", "Key", "v"},
};

TEST_F(ProfileFile, ReadsStringsWithProfileRules)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file before reading it.
        writeAll(path(), c.file);
        // The default "<default>" differs from every expected value except those of absent keys,
        // so the empty-value cases prove that an empty value is returned rather than the default.
        EXPECT_EQ(PrivateProfile::GetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                            QStringLiteral("<default>"), path()),
                  QString::fromUtf8(c.expected));
    }
}

struct IntCase
{
    const char* value; // nullptr: key absent
    int expected;
};

// GetInt reads an optional sign and the leading decimal digits, after blanks and surrounding
// quotes are removed. For example, "2x" gives 2, "3.9" gives 3, and "0x10" gives 0 because reading
// stops at 'x'. Out-of-range numbers clamp to INT_MAX or INT_MIN, a non-ASCII digit gives 0, and
// an empty or absent value gives the default 42.
const IntCase kIntCases[] = {
    {"2", 2},       {"abc", 0},           {"2x", 2},         {" -7", -7},       {"+5", 5},
    {"-", 0},       {"", 42},             {nullptr, 42},     {"007", 7},        {"3.9", 3},
    {"0x10", 0},    {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"- 1", 0}, {"２", 0},
    {"\"12\"", 12},
};

TEST_F(ProfileFile, ReadsTheLeadingDecimalNumber)
{
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.value ? c.value : "<absent>");
        // Other=1 keeps section S present in every case, so the absent case tests a missing key
        // rather than a missing section.
        QByteArray file = "[S]\nOther=1\n";
        // A null value leaves out the Key line entirely.
        if (c.value)
            file += QByteArray("Key=") + c.value + "\n";
        writeAll(path(), file);
        EXPECT_EQ(PrivateProfile::GetInt(QStringLiteral("S"), QStringLiteral("Key"), 42, path()), c.expected);
    }
}

TEST_F(ProfileFile, GivesDefaultsWhenTheFileCannotServe)
{
    // Each place below exists but cannot serve as a settings file: a folder, a FIFO, and a plain
    // file used as a parent folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    // A plain open of a FIFO for reading waits for a writer, so this case would hang unless the
    // reader turns the FIFO away.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    writeAll(path(QStringLiteral("file")), "x");
    // The empty path is included with the others, and each one must yield the defaults from both
    // readers.
    const QString places[] = {path(QStringLiteral("missing.ini")), path(QStringLiteral("folder")),
                              path(QStringLiteral("fifo")), path(QStringLiteral("file/below.ini")), QString()};
    for (const QString& place : places) {
        SCOPED_TRACE(place.toStdString());
        EXPECT_EQ(PrivateProfile::GetString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), place),
                  QStringLiteral("d"));
        EXPECT_EQ(PrivateProfile::GetInt(QStringLiteral("S"), QStringLiteral("K"), 3, place), 3);
    }
}

struct WriteCase
{
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

// Writes edit the bytes in place. A changed value keeps the text up to and including the blanks
// after '=' and drops trailing blanks, so "K =  long value  " becomes "K =  v". A new key goes
// right after the section's last key line, before any blank or comment lines. A new section is
// appended at the end of the file. A missing final line break is added first, and new lines copy
// the file's CRLF or LF ending.
const WriteCase kWriteCases[] = {
    {"updates in place, keeps every other byte",
     "; player settings\r\n\r\n[Other]\r\nDefaultLang=9\r\n[VEXORAPLAYER]\r\n  DefaultLang = 5  \r\nShowKMHMode=0\r\n; end\r\n",
     "vexoraplayer", "defaultlang", "7",
     "; player settings\r\n\r\n[Other]\r\nDefaultLang=9\r\n[VEXORAPLAYER]\r\n  DefaultLang = 7\r\nShowKMHMode=0\r\n; end\r\n"},
    {"adds a key after the section's last key", "[S]\nA=1\n\n; about T\n[T]\nB=2\n", "S", "K", "v",
     "[S]\nA=1\nK=v\n\n; about T\n[T]\nB=2\n"},
    {"adds a key to an empty section", "[S]\n[T]\n", "s", "K", "v", "[S]\nK=v\n[T]\n"},
    {"adds a key to the first of repeated sections", "[S]\nA=1\n[S]\nB=2\n", "S", "K", "v",
     "[S]\nA=1\nK=v\n[S]\nB=2\n"},
    {"adds a section at the end", "[T]\nB=2\n", "S", "K", "v", "[T]\nB=2\n[S]\nK=v\n"},
    {"ends an unterminated last key line", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK=v\n"},
    {"ends an unterminated last header", "[S]", "S", "K", "v", "[S]\nK=v\n"},
    {"ends an unterminated last line before a new section", "; c", "S", "K", "v", "; c\n[S]\nK=v\n"},
    {"uses the file's CRLF for new lines", "[S]\r\nA=1\r\n", "S", "K", "v", "[S]\r\nA=1\r\nK=v\r\n"},
    {"uses the file's CRLF for a new section", "[T]\r\n", "S", "K", "v", "[T]\r\n[S]\r\nK=v\r\n"},
    {"gives a bare key its value", "[S]\nK\n", "S", "K", "v", "[S]\nK=v\n"},
    {"changes only the first of repeated keys", "[S]\nK=1\nK=2\n", "S", "K", "v", "[S]\nK=v\nK=2\n"},
    {"fills an empty file", "", "S", "K", "v", "[S]\nK=v\n"},
    {"shortens a value", "[S]\nK =  long value  \nZ=1", "S", "K", "v", "[S]\nK =  v\nZ=1"},
    {"writes an empty value", "[S]\nK=1\n", "S", "K", "", "[S]\nK=\n"},
    {"leaves a file alone when nothing changes", "[S]\r\nK = v\r\n", "S", "K", "v", "[S]\r\nK = v\r\n"},
};

TEST_F(ProfileFile, WritesOnlyTheKeyAndKeepsEveryOtherLine)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.what);
        writeAll(path(), c.before);
        // ASSERT inside the loop stops the whole test at the first case whose write fails, since
        // later expectations would be meaningless.
        ASSERT_TRUE(PrivateProfile::WriteString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                                QString::fromUtf8(c.value), path()));
        EXPECT_EQ(readAll(path()), c.after);
        // Reading back through GetString confirms that the written bytes parse to the same value.
        EXPECT_EQ(PrivateProfile::GetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                            QStringLiteral("<default>"), path()),
                  QString::fromUtf8(c.value));
    }
}

// A missing file is created with LF line endings and only the one section and key.
TEST_F(ProfileFile, CreatesAMissingFile)
{
    ASSERT_TRUE(PrivateProfile::WriteString(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"),
                                            QStringLiteral("3"), path()));
    EXPECT_EQ(readAll(path()), QByteArray("[VEXORAPLAYER]\nDefaultLang=3\n"));
    EXPECT_EQ(PrivateProfile::GetInt(QStringLiteral("VEXORAPLAYER"), QStringLiteral("DefaultLang"), 0, path()), 3);
}

TEST_F(ProfileFile, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    struct Bad
    {
        QString section, key, value;
    };
    // Every entry carries a newline, CR or NUL, or else a section with ']', an empty section, or a
    // key with '=', a blank key, or a key starting with '[' or ';'. None of these can be written
    // as a line that reads back as the same section and key.
    const Bad bads[] = {
        {"S", "K", "a\nb"},        {"S", "K", "a\rb"},  {"S", "K", QString("a") + QChar(u'\0')},
        {"S]x", "K", "v"},         {"S\n", "K", "v"},   {"S", "K=1", "v"},
        {"S", "K\n", "v"},         {"", "K", "v"},      {"S", " ", "v"},
        {"S", "[K", "v"},          {"S", ";K", "v"},
    };
    const QByteArray before = "[S]\nK=old\n";
    for (const Bad& bad : bads) {
        // The trace joins the three fields with '|' so the failing entry can be seen.
        SCOPED_TRACE((bad.section + QLatin1Char('|') + bad.key + QLatin1Char('|') + bad.value).toStdString());
        writeAll(path(), before);
        EXPECT_FALSE(PrivateProfile::WriteString(bad.section, bad.key, bad.value, path()));
        // A refused write must leave the file byte for byte as before.
        EXPECT_EQ(readAll(path()), before);
    }
}

TEST_F(ProfileFile, FailedWriteLeavesNothingBroken)
{
    // Places a write cannot use; as root, permissions would not stop it, so
    // these fail for reasons that hold for every user.
    writeAll(path(QStringLiteral("plain")), "not a folder");
    // The parent of this path is a plain file, so no file can be made below it.
    EXPECT_FALSE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                                             path(QStringLiteral("plain/settings.ini"))));
    EXPECT_EQ(readAll(path(QStringLiteral("plain"))), QByteArray("not a folder"));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                                             path(QStringLiteral("folder"))));
    // The folder must still be a folder, not replaced by a file of that name.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder"))).isDir());

    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    EXPECT_FALSE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                                             path(QStringLiteral("fifo"))));
    // lstat does not follow links, so S_ISFIFO shows that the FIFO itself is still there and was
    // not swapped for a regular file.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Exactly three entries remain (plain, folder and fifo), so the failed writes left no
    // temporary or partial files behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(ProfileFile, FileTooLargeForSettingsIsNeitherReadNorReplaced)
{
    // The file is the 13 bytes of "[S]\nK=inside\n" plus kMaxFileBytes more, so it is over the
    // limit even though the key sits at the very start.
    QByteArray huge = "[S]\nK=inside\n";
    huge.append(QByteArray(PrivateProfile::kMaxFileBytes, 'x'));
    writeAll(path(), huge);
    // The default comes back, so an oversized file is rejected whole rather than read up to the
    // limit.
    EXPECT_EQ(PrivateProfile::GetString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), path()),
              QStringLiteral("d"));
    EXPECT_FALSE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path()));
    // An unchanged size shows that the refused write did not replace or truncate the file.
    EXPECT_EQ(QFileInfo(path()).size(), huge.size());
}

// Folder permissions bind an ordinary user only, so the write runs as one
// ("nobody" when the suite runs as root).
TEST_F(ProfileFile, ReadOnlyFolderKeepsTheOldFile)
{
    // Opening the temporary folder to 0755 lets the ordinary user reach the locked folder inside
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("locked")));
    const QString file = folder + QStringLiteral("/settings.ini");
    writeAll(file, "[S]\nK=old\n");
    // Giving the folder and file to the ordinary user means only the folder's mode can stop the
    // write.
    ASSERT_TRUE(TestSupport::HandToOrdinaryUser(QFile::encodeName(folder).toStdString()));
    ASSERT_TRUE(TestSupport::HandToOrdinaryUser(QFile::encodeName(file).toStdString()));
    // With mode 0500 the owner can list and enter the folder but cannot create or rename entries
    // in it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    // The lambda's return value becomes the result, with 1 meaning WriteString reported success.
    const int result = TestSupport::RunAsOrdinaryUser([&] {
        return PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"), file) ? 1 : 0;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    ASSERT_NE(result, TestSupport::kCouldNotBecomeOrdinaryUser);
    EXPECT_EQ(result, 0) << "the write claimed success";
    EXPECT_EQ(readAll(file), QByteArray("[S]\nK=old\n"));
    // Only settings.ini remains, so the refused write left no temporary file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("settings.ini")});
}

TEST_F(ProfileFile, WriteKeepsTheFileModeAndALinkToTheFile)
{
    const QString real = path(QStringLiteral("real.ini"));
    const QString link = path(QStringLiteral("link.ini"));
    writeAll(real, "[S]\nK=old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // The write goes through link.ini, which points at real.ini.
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"), link));

    // The link is still a link, so the new content reached the target instead of replacing the
    // link with a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), QByteArray("[S]\nK=new\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The target keeps its 0640 mode after the write.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A bare name is a file of the running program's folder, never of the
// current one. A copy of this test program, started from a folder of the
// test's own with another current folder, does the write, so nothing lands
// in the build's program folder.
TEST(PrivateProfile, BareFileNameLivesInTheProgramFolder)
{
    // A non-empty variable means this process is the copy started below, so it does the write with
    // the bare name and returns.
    const QString name = qEnvironmentVariable("KESTREL_PROFILE_BARE_NAME");
    if (!name.isEmpty()) {
        ASSERT_TRUE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), name));
        EXPECT_EQ(PrivateProfile::GetString(QStringLiteral("S"), QStringLiteral("K"), QString(), name), QStringLiteral("v"));
        return;
    }
    QTemporaryDir program;
    QTemporaryDir current;
    ASSERT_TRUE(program.isValid() && current.isValid());
    const QString copy = program.filePath(QStringLiteral("profile-tests"));
    // /proc/self/exe points at the running test program, and copying it into a temporary folder
    // makes that folder the copy's program folder.
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    TestSupport::ToolOptions options;
    // This variable switches the copy into the write-and-return branch above.
    options.environment = {"KESTREL_PROFILE_BARE_NAME=settings.ini"};
    // Running the copy from a separate, empty folder shows that the bare name is not resolved
    // against the current folder.
    options.workingDirectory = QFile::encodeName(current.path()).toStdString();
    // The filter limits the copy to this one test.
    const TestSupport::ToolRun run = TestSupport::RunTool(
        {QFile::encodeName(copy).toStdString(), "--gtest_filter=PrivateProfile.BareFileNameLivesInTheProgramFolder"},
        options);
    ASSERT_TRUE(run.Succeeded()) << run.Summary() << "\n" << run.out;
    // A filter that matched no test would also exit successfully, so the output must report one
    // passed test.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    EXPECT_EQ(readAll(program.filePath(QStringLiteral("settings.ini"))), QByteArray("[S]\nK=v\n"));
    // The current folder must still be empty, so nothing was written there.
    EXPECT_TRUE(QDir(current.path()).isEmpty());
}

// Damaged and hostile files: reads must not crash, and a write must change the
// key written and nothing another key reads.
TEST_F(ProfileFile, WriteIntoDamagedFilesStaysConfined)
{
    QByteArray noise;
    // A fixed seed keeps the noise the same bytes on every run, so a failure can be reproduced.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        // Each byte is taken from the high bits of the state.
        noise.append(static_cast<char>(state >> 24));
    }
    // The inputs are random bytes, a long run with no line break, lone brackets and '=', CR-only
    // endings, valid sections surrounded by noise, and stray high bytes around a key.
    const QByteArray files[] = {
        noise,
        QByteArray(1 << 20, 'a'),
        "[",
        "=",
        "[[[]]]\n]]]=[[[\n",
        "[S]\r",
        "\r\r\r[S]\rK2=x\r",
        "[S]\nK2=keep\n[T]\nK1=other\n" + noise,
        noise + "\n[S]\nK2=keep\n",
        QByteArray("[S]\n\xff\xfe=\xc3\n\xe6\x97K2 = keep \n", 20),
    };
    for (const QByteArray& before : files) {
        // The trace shows the first 32 bytes as hex, since raw noise would not print readably.
        SCOPED_TRACE(before.left(32).toHex().toStdString());
        writeAll(path(), before);
        // Values read before the write are what K2 of S and K1 of T must still read as after it.
        const QString keep = PrivateProfile::GetString(QStringLiteral("S"), QStringLiteral("K2"), QStringLiteral("<none>"), path());
        const QString other = PrivateProfile::GetString(QStringLiteral("T"), QStringLiteral("K1"), QStringLiteral("<none>"), path());
        // The result is discarded; this call only has to return without crashing.
        PrivateProfile::GetInt(QStringLiteral("S"), QStringLiteral("K1"), 0, path());

        // Every damaged file must still accept this write, and afterwards K1 of S must read back
        // as written while the two other keys read as before.
        ASSERT_TRUE(PrivateProfile::WriteString(QStringLiteral("S"), QStringLiteral("K1"), QStringLiteral("written"), path()));
        EXPECT_EQ(PrivateProfile::GetString(QStringLiteral("S"), QStringLiteral("K1"), QString(), path()), QStringLiteral("written"));
        EXPECT_EQ(PrivateProfile::GetString(QStringLiteral("S"), QStringLiteral("K2"), QStringLiteral("<none>"), path()), keep);
        EXPECT_EQ(PrivateProfile::GetString(QStringLiteral("T"), QStringLiteral("K1"), QStringLiteral("<none>"), path()), other);
    }
}

} // namespace
