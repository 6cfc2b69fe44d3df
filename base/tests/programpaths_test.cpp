/*
 * Tests the helpers that place the program's files. ModuleDirectoryFromArgument and
 * SettingsPathFor turn a start-up argument into a folder ending in '/' and a settings path inside
 * that folder. PrivateTempDirectoryUnder picks or makes an owner-only temporary folder, either
 * under a runtime folder or under a shared temporary root. WriteFileNoFollow writes a file but
 * refuses links, folders and missing parents. The PrivateTemp fixture supplies two fresh folders
 * used as the runtime folder and the shared root.
 */
#include "programpaths.h"

#include <QDir>
#include "qstringprinter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a link's own mode instead of its target's; the result is 0 when nothing is there.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The result is the argument up to and including its last '/', so an argument that already ends in
// '/' comes back unchanged.
TEST(ProgramPaths, ModuleDirectoryIsTheArgumentUpToItsLastSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/kestrelview/bin/kestrelview", "/opt/kestrelview/bin/"},
        {"./kestrelview", "./"},
        {"bin/kestrelview", "bin/"},
        {"/kestrelview", "/"},
        {"/odd dir/sub/", "/odd dir/sub/"},
    };
    for (const auto& [argument, expected] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(ModuleDirectoryFromArgument(QString::fromUtf8(argument)), QString::fromUtf8(expected));
    }
}

TEST(ProgramPaths, ArgumentWithoutSlashUsesTheProgramsRealFolder)
{
    // canonicalFilePath resolves links, so the expected value is the folder of the real
    // executable.
    const QString real = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString expected = QFileInfo(real).path() + QLatin1Char('/');
    EXPECT_EQ(ModuleDirectoryFromArgument(QStringLiteral("kestrelview")), expected);
    EXPECT_EQ(ModuleDirectoryFromArgument(QString()), expected);
    // The settings path is the bare-name folder plus the settings file name.
    EXPECT_EQ(SettingsPathFor(ModuleDirectoryFromArgument(QStringLiteral("kestrelview"))), expected + "ZELPlayer.ini");
}

TEST(ProgramPaths, SettingsFileSitsInTheModuleDirectory)
{
    EXPECT_EQ(SettingsPathFor(QStringLiteral("/opt/kv/")), QStringLiteral("/opt/kv/ZELPlayer.ini"));
    // With an empty folder, only the bare file name is left.
    EXPECT_EQ(SettingsPathFor(QString()), QStringLiteral("ZELPlayer.ini"));
}

class PrivateTemp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_tmp.isValid());
    }
    QString usual() const { return m_runtime.filePath(QStringLiteral("kestrelview")); }
    // The folder name carries the effective user id, so users who share one temporary root get
    // separate folders.
    QString shared() const { return m_tmp.filePath(QStringLiteral("kestrelview-%1").arg(::geteuid())); }
    QString run() const { return PrivateTempDirectoryUnder(m_runtime.path(), m_tmp.path()); }

    // ASSERT here returns only from this helper, and the caller's later checks still run.
    static void expectPrivateFolder(const QString& dir)
    {
        ASSERT_TRUE(dir.endsWith(QLatin1Char('/'))) << dir.toStdString();
        struct stat st {};
        // chopped(1) drops the trailing '/', so lstat checks the folder entry itself and would see
        // a link rather than follow it.
        ASSERT_EQ(::lstat(QFile::encodeName(dir.chopped(1)).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Masking with 07777 also catches setuid, setgid and sticky bits, so the mode must be
        // exactly 0700.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_tmp;
};

TEST_F(PrivateTemp, MakesAPrivateFolderInTheRuntimeDirectory)
{
    const QString dir = run();
    EXPECT_EQ(dir, usual() + QLatin1Char('/'));
    expectPrivateFolder(dir);
    // A second call finds and reuses the same folder.
    EXPECT_EQ(run(), dir);
}

TEST_F(PrivateTemp, UsesTheSharedTemporaryRootWithoutARuntimeDirectory)
{
    // An empty or relative runtime folder is not used, and the shared root is used instead.
    for (const QString& runtime : {QString(), QStringLiteral("relative/dir")}) {
        const QString dir = PrivateTempDirectoryUnder(runtime, m_tmp.path());
        EXPECT_EQ(dir, shared() + QLatin1Char('/'));
        expectPrivateFolder(dir);
    }
}

TEST_F(PrivateTemp, TightensAFolderOfOursWithALooseMode)
{
    // An existing folder of ours with mode 0777 is narrowed to 0700, not rejected.
    ASSERT_TRUE(QDir().mkdir(usual()));
    ASSERT_EQ(::chmod(QFile::encodeName(usual()).constData(), 0777), 0);
    const QString dir = run();
    EXPECT_EQ(dir, usual() + QLatin1Char('/'));
    expectPrivateFolder(dir);
}

TEST_F(PrivateTemp, NeverGoesThroughWhatSomeonePlantedThere)
{
    QTemporaryDir victim;
    ASSERT_TRUE(victim.isValid());
    // With mode 0755, a chmod made through a link would show up in the check at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(victim.path()).constData(), 0755), 0);

    struct Plant
    {
        const char* what;
        std::function<void(const QString&)> make;
    };
    std::vector<Plant> plants = {
        {"link to a folder", [&](const QString& at) { ASSERT_TRUE(QFile::link(victim.path(), at)); }},
        {"dangling link", [&](const QString& at) { ASSERT_TRUE(QFile::link(victim.filePath("nothing"), at)); }},
        {"plain file", [&](const QString& at) {
             QFile file(at);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    // Only root can give a folder to another owner, so this plant is added only when running as
    // root.
    if (::geteuid() == 0) {
        plants.push_back({"folder of another user", [&](const QString& at) {
                              ASSERT_TRUE(QDir().mkdir(at));
                              ASSERT_EQ(::chown(QFile::encodeName(at).constData(), 4242, 4242), 0);
                          }});
    }

    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        QTemporaryDir runtime;
        QTemporaryDir tmp;
        const QString usualPlace = runtime.filePath(QStringLiteral("kestrelview"));
        const QString sharedPlace = tmp.filePath(QStringLiteral("kestrelview-%1").arg(::geteuid()));
        // Both the runtime place and the shared place are blocked.
        plant.make(usualPlace);
        plant.make(sharedPlace);
        const mode_t plantedMode = modeOf(usualPlace);

        const QString dir = PrivateTempDirectoryUnder(runtime.path(), tmp.path());
        ASSERT_FALSE(dir.isEmpty());
        // With both names taken, the helper falls back to a new name that starts with the shared
        // place followed by '-'.
        EXPECT_TRUE(dir.startsWith(sharedPlace + QLatin1Char('-'))) << dir.toStdString();
        expectPrivateFolder(dir);
        // The planted entry keeps its mode and is not altered.
        EXPECT_EQ(modeOf(usualPlace), plantedMode);
        // The canonical and absolute paths are equal, so no link lies on the way to the folder.
        EXPECT_EQ(QFileInfo(dir).canonicalFilePath(), QFileInfo(dir).absoluteFilePath().chopped(1));

        // Only the runtime place blocked: the shared one is used.
        QTemporaryDir tmp2;
        // When only the runtime place is blocked, a free shared place is used directly.
        EXPECT_EQ(PrivateTempDirectoryUnder(runtime.path(), tmp2.path()),
                  tmp2.filePath(QStringLiteral("kestrelview-%1/").arg(::geteuid())));
    }
    // The link target keeps its mode and stays empty, so nothing went through the planted links.
    EXPECT_EQ(modeOf(victim.path()) & 07777, 0755u);
    EXPECT_TRUE(QDir(victim.path()).isEmpty());
}

class NoFollowWrite : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // QDir::System is needed for a dangling link to be listed, and sorting by name makes the list
    // comparable with a fixed one.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }
    QTemporaryDir m_dir;
};

TEST_F(NoFollowWrite, WritesAndReplacesPlainFilesPrivately)
{
    ASSERT_TRUE(WriteFileNoFollow(path("map.html"), "first"));
    EXPECT_EQ(readAll(path("map.html")), QByteArray("first"));
    // New files are created with mode 0600.
    EXPECT_EQ(modeOf(path("map.html")) & 07777, 0600u);
    // Writing empty bytes truncates the existing file, and the entries check shows no other file
    // was left behind.
    ASSERT_TRUE(WriteFileNoFollow(path("map.html"), QByteArray()));
    EXPECT_EQ(readAll(path("map.html")), QByteArray());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("map.html")});
}

TEST_F(NoFollowWrite, RefusesLinksFoldersAndMissingFolders)
{
    QFile target(path("target"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("precious");
    target.close();
    ASSERT_TRUE(QFile::link(path("target"), path("link")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));

    // Targets are a link, a dangling link, a folder, a path below a plain file, and a path in a
    // missing folder.
    for (const char* name : {"link", "dangling", "folder", "target/below", "nofolder/file"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteFileNoFollow(path(name), "attack"));
    }
    EXPECT_FALSE(WriteFileNoFollow(QString(), "x"));
    EXPECT_EQ(readAll(path("target")), QByteArray("precious"));
    // Writing to the dangling link did not create its target.
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
    EXPECT_TRUE(QFileInfo(path("link")).isSymLink());
    // The folder holds exactly the four entries made above, so no refused write created anything.
    EXPECT_EQ(entries(), (QStringList{"dangling", "folder", "link", "target"}));
}

} // namespace
