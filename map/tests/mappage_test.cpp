/*
 * Checks the language codes, the text substitution that builds the map page, and the writing of
 * that page to disk. MapLanguageCode maps an index to a code. MapPageBytes replaces each
 * "language" in a template with that code and ends the result with one zero byte within
 * kMapPageBufferBytes. GenerateMapPageFile reads map.txt from the program folder and writes
 * tmp-map.html into the temporary folder. In MapPageResult it reports whether each step worked,
 * any error text, and which page to show, the generated one or Google-earth.html. The fixture
 * gives each test its own program and tmp folders under a temporary root.
 */
#include "maplanguage.h"
#include "mappage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace std::string_literals;

// Builds from pointer and length so embedded zero bytes are kept, which TextEndsAtFirstZeroByte
// and the appended '\0' in expected pages depend on.
QByteArray bytesOf(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

TEST(MapLanguage, CodesFollowTheLanguageOrder)
{
    // The order fixes the indices used below: 1 is zh-cn, 3 is de, 19 is ja, 26 is it.
    const std::vector<std::string> expected = {"en", "zh-cn", "fr", "de", "et", "bg", "hu", "pl", "da",
                                               "ru", "fi",    "nl", "cs", "hr", "lv", "lt", "ro", "nn",
                                               "pt", "ja",    "sv", "sk", "sl", "tr", "es", "el", "it"};
    ASSERT_EQ(int(expected.size()), kMapLanguageCount);
    for (int i = 0; i < kMapLanguageCount; ++i)
        EXPECT_EQ(MapLanguageCode(i), expected[std::size_t(i)]) << i;
    // Any index outside 0 to kMapLanguageCount - 1 falls back to "en".
    for (int outside : {-1, kMapLanguageCount, 1000})
        EXPECT_STREQ(MapLanguageCode(outside), "en") << outside;
}

struct PageCase {
    const char* name;
    std::string templateText;
    int languageIndex;
    std::string page;  // without the terminating zero byte
};

void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", template text " << testing::PrintToString(c.templateText)
         << ", language index " << testing::PrintToString(c.languageIndex)
         << ", page " << testing::PrintToString(c.page);
}

class MapPageText : public ::testing::TestWithParam<PageCase> {};

TEST_P(MapPageText, ReplacesEveryLanguageAndEndsWithOneZeroByte)
{
    const PageCase& c = GetParam();
    // The expected bytes are the page with exactly one zero byte appended.
    EXPECT_EQ(MapPageBytes(bytesOf(c.templateText), c.languageIndex), bytesOf(c.page + '\0'));
}

// Replacement is case-exact and also hits the word inside longer words and back-to-back
// occurrences. Text after the first zero byte is dropped. Non-ASCII text passes through. Index 27,
// equal to the count, gives English.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapPageText,
    ::testing::Values(
        PageCase{"SimplifiedChinese", "<html lang=\"language\"><p>language</p>", 1, "<html lang=\"zh-cn\"><p>zh-cn</p>"},
        PageCase{"English", "<html lang=\"language\"><p>language</p>", 0, "<html lang=\"en\"><p>en</p>"},
        PageCase{"InsideLongerWordsAndCaseExact", "languages metalanguage LANGUAGE Language", 3,
                 "des metade LANGUAGE Language"},
        PageCase{"AdjacentOccurrences", "languagelanguage", 26, "itit"},
        PageCase{"NoWordUnchanged", "<html>\r\n<body>map</body>\r\n</html>\r\n", 5, "<html>\r\n<body>map</body>\r\n</html>\r\n"},
        PageCase{"TextEndsAtFirstZeroByte", "a language\0language"s, 2, "a fr"},
        PageCase{"NonAsciiTextKept", "Straße language 地図", 19, "Straße ja 地図"},
        PageCase{"OutOfRangeIndexGivesEnglish", "language", 27, "en"},
        PageCase{"EmptyTemplate", "", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The template is cut to 8095 bytes before substitution. With 8090 leading bytes only "langu"
// fits, so nothing is replaced. With 8087 the whole 8-byte word fits at the end and becomes "en",
// giving 8089 bytes plus the zero byte.
TEST(MapPageLimits, TemplateIsCutAt8095Bytes)
{
    struct Case {
        std::string templateText;
        std::string page;
    };
    const std::vector<Case> cases = {
        {std::string(8095, 'a'), std::string(8095, 'a')},
        {std::string(8095, 'a') + 'b', std::string(8095, 'a')},
        {std::string(8095, 'a') + "language", std::string(8095, 'a')},
        // An occurrence cut by the limit is no longer the word.
        {std::string(8090, 'a') + "language", std::string(8090, 'a') + "langu"},
        {std::string(8087, 'a') + "language", std::string(8087, 'a') + "en"},
    };
    for (const Case& c : cases) {
        const QByteArray page = MapPageBytes(bytesOf(c.templateText), 0);
        EXPECT_EQ(page, bytesOf(c.page + '\0')) << c.templateText.size();
        // The whole result, zero byte included, must fit the buffer.
        EXPECT_LE(page.size(), kMapPageBufferBytes);
    }
}

// 8000 invalid bytes grow to about 24000 bytes of output, so the page must be cut. Prefixes of
// zero, one and two bytes move the buffer limit to each position inside a three-byte character.
TEST(MapPageLimits, PageThatOutgrowsTheBufferIsCutAtACharacterBoundary)
{
    // Invalid bytes decode to replacement characters, three bytes each again.
    for (const std::string& templateText : {std::string(8000, '\xff'), "x"s + std::string(8000, '\xff'),
                                            "xy"s + std::string(8000, '\xff')}) {
        const QByteArray page = MapPageBytes(bytesOf(templateText), 0);
        ASSERT_LE(page.size(), kMapPageBufferBytes);
        // A cut at a character boundary loses at most the two bytes of a partial character, so the
        // page ends within three bytes of the limit.
        EXPECT_GE(page.size(), kMapPageBufferBytes - 3);
        EXPECT_EQ(page.back(), '\0');
        const QByteArray text = page.chopped(1);
        // Decoding and re-encoding gives back the same bytes only when the text ends on a whole
        // character.
        EXPECT_EQ(QString::fromUtf8(text).toUtf8(), text) << "no partial character at the end";
    }
}

// A failed open returns a marker rather than empty bytes, so a missing file cannot match an empty
// expected page.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion here only returns from this helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so any leftover file in the folder is seen, and
    // sorting by name keeps comparisons stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class MapPageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folders start empty for every test, and m_root removes everything when the fixture
        // is destroyed.
        ASSERT_TRUE(QDir().mkdir(programFolder()));
        ASSERT_TRUE(QDir().mkdir(tempFolder()));
    }
    QString programFolder() const { return m_root.filePath("program"); }
    QString tempFolder() const { return m_root.filePath("tmp"); }
    // The result path is compared to this exact string, so a temporary folder given with a
    // trailing slash must still yield a single slash.
    QString pagePath() const { return tempFolder() + "/tmp-map.html"; }
    QString readyMadePage() const { return programFolder() + "/Google-earth.html"; }
    void writeTemplate(const QByteArray& text) { writeBytes(programFolder() + "/map.txt", text); }

    QTemporaryDir m_root;
};

TEST_F(MapPageFile, WritesTheSubstitutedPageToTheTemporaryFolder)
{
    writeTemplate("<html lang=\"language\"></html>");
    // A longer page left from before checks that the new page replaces the file whole; 27 bytes is
    // the 26-character page plus the zero byte.
    writeBytes(pagePath(), QByteArray(20000, 'x'));  // an older, longer page is replaced whole
    for (const QString& temp : {tempFolder(), tempFolder() + "/"}) {
        const MapPageResult result = GenerateMapPageFile(programFolder(), temp, 1);
        EXPECT_TRUE(result.templateRead);
        EXPECT_TRUE(result.pageWritten);
        EXPECT_TRUE(result.error.isEmpty());
        EXPECT_EQ(result.pagePath, pagePath());
        EXPECT_EQ(fileBytes(pagePath()), QByteArray("<html lang=\"zh-cn\"></html>", 27));
    }
    // Only the page remains, with no side files left in the folder.
    EXPECT_EQ(entries(tempFolder()), QStringList{"tmp-map.html"});
}

TEST_F(MapPageFile, UnreadableTemplateIsReportedAndTheReadyMadePageShown)
{
    // On the first pass map.txt does not exist; on the second it is a folder, and both must name
    // its path in the error.
    for (bool templateIsFolder : {false, true}) {
        if (templateIsFolder) {
            ASSERT_TRUE(QDir().mkdir(programFolder() + "/map.txt"));
        }
        const MapPageResult result = GenerateMapPageFile(programFolder(), tempFolder(), 0);
        EXPECT_FALSE(result.templateRead);
        EXPECT_FALSE(result.pageWritten);
        EXPECT_TRUE(result.error.contains(programFolder() + "/map.txt")) << result.error.toStdString();
        EXPECT_EQ(result.pagePath, readyMadePage());
        EXPECT_TRUE(entries(tempFolder()).isEmpty());
    }
}

TEST_F(MapPageFile, UnwritableTemporaryFolderFallsBackToTheReadyMadePage)
{
    writeTemplate("language");
    writeBytes(m_root.filePath("plain-file"), "x");
    // A folder that does not exist, a regular file and an empty path all read the template, report
    // no error, and point to the ready-made page.
    for (const QString& temp : {m_root.filePath("missing"), m_root.filePath("plain-file"), QString()}) {
        const MapPageResult result = GenerateMapPageFile(programFolder(), temp, 0);
        EXPECT_TRUE(result.templateRead) << temp.toStdString();
        EXPECT_FALSE(result.pageWritten) << temp.toStdString();
        EXPECT_TRUE(result.error.isEmpty());
        EXPECT_EQ(result.pagePath, readyMadePage()) << temp.toStdString();
    }
}

TEST_F(MapPageFile, FolderAtThePageNameFallsBackToTheReadyMadePage)
{
    writeTemplate("language");
    ASSERT_TRUE(QDir().mkdir(pagePath()));
    const MapPageResult result = GenerateMapPageFile(programFolder(), tempFolder(), 0);
    EXPECT_EQ(result.pagePath, readyMadePage());
    // The folder stays where it was, and no other entry is created beside it.
    EXPECT_EQ(entries(tempFolder()), QStringList{"tmp-map.html"});
}

TEST_F(MapPageFile, PlantedLinkIsReplacedNotFollowed)
{
    writeTemplate("language");
    const QString victim = m_root.filePath("victim.txt");
    writeBytes(victim, "precious");
    for (const QString& target : {victim, m_root.filePath("would-be-created")}) {
        // Clears the previous pass's page or link so a new link can be made at the same name.
        QFile::remove(pagePath());
        ASSERT_TRUE(QFile::link(target, pagePath()));
        const MapPageResult result = GenerateMapPageFile(programFolder(), tempFolder(), 0);
        EXPECT_EQ(result.pagePath, pagePath());
        EXPECT_FALSE(QFileInfo(pagePath()).isSymLink());
        // The result is a regular file holding "en" plus the zero byte, and neither link target is
        // written or created.
        EXPECT_EQ(fileBytes(pagePath()), QByteArray("en", 3));
    }
    EXPECT_EQ(fileBytes(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath("would-be-created")));
}

// A write that fails part-way (the file size limit binds root too) shows the
// ready-made page and leaves no half page behind.
TEST_F(MapPageFile, FailedWriteFallsBackAndLeavesNoPartialFile)
{
    writeTemplate(QByteArray(4000, 'a'));
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the size limit normally raises SIGXFSZ, which ends the process; ignoring it makes
    // the write fail with an error instead.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A 4000-byte template gives a page larger than the 1000-byte limit, so the write stops
    // part-way; the limit is restored right after, before any other file is written.
    const MapPageResult result = GenerateMapPageFile(programFolder(), tempFolder(), 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(result.templateRead);
    EXPECT_FALSE(result.pageWritten);
    EXPECT_EQ(result.pagePath, readyMadePage());
    // An empty folder shows the partial page was removed.
    EXPECT_TRUE(entries(tempFolder()).isEmpty());
}

} // namespace
