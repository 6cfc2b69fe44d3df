// The map page files the build puts beside the program.
#include "mappage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kProgramDir = QStringLiteral(KESTREL_PROGRAM_DIR);

TEST(MapPageFiles, TemplateFitsTheReadBufferWhole)
{
    const QByteArray page = readAll(kProgramDir + QStringLiteral("/map.txt"));
    ASSERT_FALSE(page.isEmpty());
    // One byte of the buffer stays for the terminating zero.
    EXPECT_LE(page.size(), kMapPageBufferBytes - 1);
}

TEST(MapPageFiles, TemplateIsPlainAsciiSoNoEncodingStepCanAlterIt)
{
    const QByteArray page = readAll(kProgramDir + QStringLiteral("/map.txt"));
    ASSERT_FALSE(page.isEmpty());
    for (qsizetype i = 0; i < page.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(page[i]), 0x80u) << "at byte " << i;
    EXPECT_EQ(page.indexOf('\0'), -1);
}

TEST(MapPageFiles, GeneratedPageTellsThePageItsLanguageAndDefinesSetLocation)
{
    const QByteArray page = MapPageBytes(readAll(kProgramDir + QStringLiteral("/map.txt")), 1);
    EXPECT_TRUE(page.contains("<html lang=\"zh-cn\">"));
    EXPECT_TRUE(page.contains("function SetLocation(lat, lon)"));
    EXPECT_FALSE(page.contains("language"));
}

TEST(MapPageFiles, PageLoadsOnlyItsOwnFilesAndRunsOnlyItsOwnScript)
{
    const QByteArray page = readAll(kProgramDir + QStringLiteral("/map.txt"));
    ASSERT_FALSE(page.isEmpty());
    const QString text = QString::fromLatin1(page);
    // Scripts and style sheets come from beside the page, never from the web
    // (the tile host serves images only).
    const QRegularExpression source(QStringLiteral("<(script|link)\\b[^>]*\\b(src|href)=\"([^\"]*)\""));
    int sources = 0;
    for (const QRegularExpressionMatch& m : source.globalMatch(text)) {
        ++sources;
        EXPECT_FALSE(m.captured(3).contains(u':')) << m.captured(0).toStdString();
    }
    EXPECT_EQ(sources, 2);  // the map library's script and style sheet
    EXPECT_FALSE(text.contains(QStringLiteral("createElement(\"script\")")));

    // The policy lets in the page's own files and its one inline script, by
    // that script's hash (edit the script, and the hash here must follow).
    const QRegularExpression policy(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\">"));
    const QString rules = policy.match(text).captured(1);
    ASSERT_FALSE(rules.isEmpty());
    EXPECT_TRUE(rules.contains(QStringLiteral("default-src 'none'")));
    const qsizetype open = page.indexOf("<script>\n");
    ASSERT_GE(open, 0);
    const qsizetype start = open + qsizetype(sizeof "<script>") - 1;
    const QByteArray script = page.mid(start, page.indexOf("</script>", start) - start);
    // The language is written into the page, never into its script.
    EXPECT_FALSE(script.contains("language"));
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64());
    EXPECT_TRUE(rules.contains(QStringLiteral("script-src 'self' 'sha256-%1';").arg(hash)))
        << "the inline script's hash is sha256-" << hash.toStdString() << "; the policy says: " << rules.toStdString();
    EXPECT_EQ(page.indexOf("<script>", start), -1) << "one inline script only";
}

TEST(MapPageFiles, ReadyMadePageIsTheTemplateInEnglish)
{
    QByteArray expected = readAll(kProgramDir + QStringLiteral("/map.txt"));
    ASSERT_FALSE(expected.isEmpty());
    expected.replace("language", "en");
    EXPECT_EQ(readAll(kProgramDir + QStringLiteral("/Google-earth.html")), expected);
}

}  // namespace
