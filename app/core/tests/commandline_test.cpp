/*
 * Tests the command line parser and the path classifier by their results. ParseCommandLine is
 * checked for its exit flag, code, output and error text on help, version and unknown options, and
 * for the paths it keeps. ClassifyPaths is checked for its kind, folder, files and unusable list
 * on a temporary folder tree that the fixture builds before each test. UnusablePathsMessage is
 * checked for its wording, its line limit and how it shortens long paths.
 */
#include "commandline.h"
#include "filenamecodec.h"

#include "qstringprinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts a program path first, as argv would, and gives version 1.2.3, which the --version case
// expects back in its output.
CommandLine Parse(const QStringList& arguments)
{
    QStringList withProgram{QStringLiteral("/opt/kestrelview/kestrelview")};
    withProgram += arguments;
    return ParseCommandLine(withProgram, QStringLiteral("1.2.3"));
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithZero)
{
    // Help, long or short, ends at once with 0 even with a path before it; its usage text goes to
    // output, not error, and names --version.
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const CommandLine line = Parse({QStringLiteral("card/"), option});
        EXPECT_TRUE(line.exitAtOnce);
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_TRUE(line.output.startsWith(QStringLiteral("Usage: kestrelview"))) << line.output.toStdString();
        EXPECT_TRUE(line.output.contains(QStringLiteral("--version")));
        EXPECT_TRUE(line.error.isEmpty());
    }
    const CommandLine version = Parse({QStringLiteral("--version")});
    EXPECT_TRUE(version.exitAtOnce);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QStringLiteral("kestrelview 1.2.3\n"));
}

TEST(CommandLine, UnknownOptionIsOneLineAndExitTwo)
{
    // --help=me is rejected like the unknown options, so a value after = does not turn it into
    // help.
    for (const QString& option : {QStringLiteral("--fullscreen"), QStringLiteral("-x"), QStringLiteral("--help=me")}) {
        const CommandLine line = Parse({option, QStringLiteral("REC0001.asf")});
        EXPECT_TRUE(line.exitAtOnce) << option.toStdString();
        EXPECT_EQ(line.exitCode, 2);
        EXPECT_TRUE(line.output.isEmpty());
        EXPECT_FALSE(line.error.isEmpty());
        EXPECT_FALSE(line.error.contains(u'\n')) << line.error.toStdString();
        // The error must name the option without dashes or value: section keeps the part before =,
        // so --help=me is checked for help and -x for x.
        EXPECT_TRUE(line.error.contains(option.section(u'=', 0, 0).remove(u'-'))) << line.error.toStdString();
        // A rejected line keeps no paths, not even the recording given after the option.
        EXPECT_TRUE(line.paths.isEmpty());
    }
}

TEST(CommandLine, PathsInTheirOrderAndAfterDoubleDash)
{
    // After -- an argument that starts with dashes is a path, and paths keep the order they were
    // given in.
    const CommandLine line = Parse({QStringLiteral("b.asf"), QStringLiteral("a.asf"), QStringLiteral("--"),
                                    QStringLiteral("--odd-name.asf")});
    EXPECT_FALSE(line.exitAtOnce);
    EXPECT_EQ(line.paths, (QStringList{QStringLiteral("b.asf"), QStringLiteral("a.asf"),
                                       QStringLiteral("--odd-name.asf")}));
    // No arguments means nothing to open and no exit; an empty list, with not even a program name,
    // still parses.
    EXPECT_TRUE(Parse({}).paths.isEmpty());
    EXPECT_FALSE(Parse({}).exitAtOnce);
    EXPECT_TRUE(ParseCommandLine({}, QStringLiteral("1")).paths.isEmpty());
}

TEST(CommandLine, ToolkitOptionsAreLetThrough)
{
    // The toolkit's own options and their values, such as -platform offscreen, are neither
    // reported as unknown nor taken as paths.
    const CommandLine line = Parse({QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                    QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-reverse"),
                                    QStringLiteral("card")});
    EXPECT_FALSE(line.exitAtOnce) << line.error.toStdString();
    EXPECT_EQ(line.paths, QStringList{QStringLiteral("card")});
}

class ClassifyPathsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // root ends in a slash, so every expected folder and file is root plus a relative name.
        root = dir.path() + u'/';
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("card")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("other card")));
        // Empty files are enough here; REC0001.LOG exists but is no recording.
        for (const char* name : {"card/REC0001.asf", "card/REC0002.ASF", "card/REC0001.LOG", "other card/REC0009.asf"}) {
            QFile file(root + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    PathOpening Classify(const QStringList& paths) const
    {
        // A name counts as a recording when it ends in .asf in any case, so REC0002.ASF qualifies
        // and REC0001.LOG does not.
        return ClassifyPaths(paths, root, [](const QString& name) { return name.toLower().endsWith(".asf"); });
    }
};

TEST_F(ClassifyPathsTest, FolderIsListed)
{
    // Relative, trailing-slash, absolute and dotted forms all give the same folder with a trailing
    // slash, and listing a folder names no files.
    for (const QString& given : {QStringLiteral("card"), QStringLiteral("card/"), root + QStringLiteral("card"),
                                 QStringLiteral("./card/../card")}) {
        const PathOpening opening = Classify({given});
        EXPECT_EQ(opening.kind, PathOpening::Kind::Folder) << given.toStdString();
        EXPECT_EQ(opening.folder, root + QStringLiteral("card/"));
        EXPECT_TRUE(opening.files.isEmpty());
        EXPECT_TRUE(opening.unusable.isEmpty());
    }
    // Of several folders the last is listed.
    EXPECT_EQ(Classify({QStringLiteral("card"), QStringLiteral("other card")}).folder,
              root + QStringLiteral("other card/"));
}

TEST_F(ClassifyPathsTest, OneRecordingListsItsFolder)
{
    const PathOpening opening = Classify({QStringLiteral("card/REC0002.ASF")});
    EXPECT_EQ(opening.kind, PathOpening::Kind::Recording);
    EXPECT_EQ(opening.folder, root + QStringLiteral("card/"));
    EXPECT_EQ(opening.files, QStringList{root + QStringLiteral("card/REC0002.ASF")});
    // The same file twice is one recording; a folder beside it is not listed.
    const PathOpening twice = Classify({QStringLiteral("other card"), QStringLiteral("card/REC0001.asf"),
                                        root + QStringLiteral("card/REC0001.asf")});
    EXPECT_EQ(twice.kind, PathOpening::Kind::Recording);
    EXPECT_EQ(twice.files, QStringList{root + QStringLiteral("card/REC0001.asf")});
}

TEST_F(ClassifyPathsTest, SeveralRecordingsActAsTheOpenFileCommand)
{
    const PathOpening opening = Classify({QStringLiteral("other card/REC0009.asf"), QStringLiteral("card/REC0001.asf")});
    EXPECT_EQ(opening.kind, PathOpening::Kind::Recordings);
    EXPECT_EQ(opening.files, (QStringList{root + QStringLiteral("other card/REC0009.asf"),
                                          root + QStringLiteral("card/REC0001.asf")}));
}

// A folder and a file whose names hold a byte that is no UTF-8 (a card from an old system), as
// main() decodes them from the command line: found, and named by the same bytes.
TEST_F(ClassifyPathsTest, NamesThatAreNoUtf8AreFound)
{
    // The raw 0xff byte is made with mkdir and open, so the names on disk hold exactly these
    // bytes.
    const QByteArray folder = QFile::encodeName(root) + "caf\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/REC\xff0001.asf";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Encoding the classified names must give back the bytes on disk, or the folder listed and the
    // file opened would not be the ones created.
    const PathOpening listed = Classify({DecodeFileName(folder)});
    EXPECT_EQ(listed.kind, PathOpening::Kind::Folder);
    EXPECT_EQ(EncodeFileName(listed.folder), folder + "/");
    const PathOpening opened = Classify({DecodeFileName(file)});
    EXPECT_EQ(opened.kind, PathOpening::Kind::Recording);
    ASSERT_EQ(opened.files.size(), 1);
    EXPECT_EQ(EncodeFileName(opened.files.first()), file);
    EXPECT_TRUE(opened.unusable.isEmpty());
}

TEST_F(ClassifyPathsTest, MissingAndForeignPathsAreNamedAndLeftOut)
{
    // A missing file and an existing non-recording are reported in the order given, while the good
    // recording still opens on its own.
    const PathOpening opening = Classify({QStringLiteral("card/REC0404.asf"), QStringLiteral("card/REC0001.LOG"),
                                          QStringLiteral("card/REC0001.asf")});
    EXPECT_EQ(opening.kind, PathOpening::Kind::Recording);
    ASSERT_EQ(opening.unusable.size(), 2);
    EXPECT_EQ(opening.unusable[0].path, QStringLiteral("card/REC0404.asf"));
    EXPECT_FALSE(opening.unusable[0].exists);
    EXPECT_TRUE(opening.unusable[1].exists);
    const QString message = UnusablePathsMessage(opening.unusable);
    // Missing paths read Not found and existing ones Not a recording, one per line.
    EXPECT_EQ(message, QStringLiteral("Not found: card/REC0404.asf\nNot a recording: card/REC0001.LOG"));

    // A path that is nowhere gives kind Nothing but is still listed as unusable.
    const PathOpening nothing = Classify({QStringLiteral("nowhere/")});
    EXPECT_EQ(nothing.kind, PathOpening::Kind::Nothing);
    EXPECT_EQ(nothing.unusable.size(), 1);
    EXPECT_TRUE(UnusablePathsMessage({}).isEmpty());
    EXPECT_EQ(Classify({}).kind, PathOpening::Kind::Nothing);
}

TEST(UnusablePathsMessage, NamesAtMostFiveAndCountsTheRest)
{
    // Builds count missing names from REC0001.asf up, numbered with four digits.
    const auto missing = [](int count) {
        QList<PathOpening::Unusable> list;
        for (int i = 1; i <= count; ++i)
            list.append({QStringLiteral("REC%1.asf").arg(i, 4, 10, QLatin1Char('0')), false});
        return list;
    };
    const struct {
        int count;
        int lines;
        const char* last;
    } cases[] = {
        {1, 1, "Not found: REC0001.asf"},
        {5, 5, "Not found: REC0005.asf"},
        {6, 6, "and 1 more path that cannot be opened"},
        {1000, 6, "and 995 more paths that cannot be opened"},
    };
    // Five paths are named; from six on, a sixth line counts the rest, so 1000 paths give five
    // lines and 995 more, with path in the singular for one.
    for (const auto& c : cases) {
        const QStringList lines = UnusablePathsMessage(missing(c.count)).split(u'\n');
        EXPECT_EQ(lines.size(), c.lines) << c.count;
        EXPECT_EQ(lines.last().toStdString(), c.last) << c.count;
        EXPECT_EQ(lines.first(), QStringLiteral("Not found: REC0001.asf")) << c.count;
    }
    // A path longer than a screen keeps its start and its name.
    const QString deep = QStringLiteral("/media/card/") + QString(300, u'd') + QStringLiteral("/REC0001.asf");
    const QString line = UnusablePathsMessage({{deep, false}});
    // 11 is the length of the Not found: prefix; the path itself keeps at most 120 characters,
    // shortened with an ellipsis while its start and file name remain.
    EXPECT_LE(line.size(), 11 + 120);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Not found: /media/card/ddd")));
    EXPECT_TRUE(line.endsWith(QStringLiteral("ddd/REC0001.asf")));
    EXPECT_TRUE(line.contains(QChar(0x2026)));
}

}  // namespace
