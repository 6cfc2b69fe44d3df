/*
 * Checks the design's table of UI texts and its lookups: GetUiText gives a raw char16_t pointer,
 * UiText a QString in CurrentLanguage, and UiTextIn a QString in a given language. It also checks
 * the LanguageNames and ChangeLanguageCaptions arrays. Lookup tests run in a fixture that puts
 * CurrentLanguage back afterwards. The table-wide tests pass the language explicitly or index the
 * arrays directly, and leave the global alone. Beyond lookup, they enforce content rules every
 * language must keep: no leftover English, no language copied from another, the right script,
 * well-formed UTF-16, widths that fit fixed windows, and kept punctuation and marks.
 */
#include "uitexttable.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <climits>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

QString fromUtf16(const char16_t* text)
{
    // QString::fromUtf16 with a single pointer reads up to the terminating NUL, so every table
    // string must end in one.
    return QString::fromUtf16(text);
}

// Screen width in character cells: East Asian wide characters take two.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ranges are tested per UTF-16 code unit. For example, "播放" counts 4 cells, the same
        // as "Play".
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF)
                          || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
                          || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                          || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// Lookups depend on CurrentLanguage; every test leaves it as it found it, so the first-start
// value survives whatever order the tests run in.
class UiTextTableTest : public ::testing::Test {
protected:
    void TearDown() override { CurrentLanguage = m_savedLanguage; }

private:
    int m_savedLanguage = CurrentLanguage;
};

} // namespace

TEST_F(UiTextTableTest, FirstStartLooksTextsUpInGerman)
{
    // This test depends on the language the program starts with. The fixture guarantees no earlier
    // test has left it changed.
    ASSERT_EQ(CurrentLanguage, kLanguageGerman);
    const std::pair<int, const char16_t*> cases[] = {
        {kTextAbout, u"Über ..."},  {kTextHelp, u"Hilfe"},         {kTextExit, u"Beenden"},
        {kTextPause, u"Pause"},     {kTextPlay, u"Wiedergabe"},    {kTextSnapshot, u"Schnappschuss"},
        {kTextApply, u"Übernehmen"}, {kTextClose, u"Schließen"},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(fromUtf16(GetUiText(id)), fromUtf16(expected)) << "id " << id;
        // The raw pointer and the QString wrapper must give the same text for the same id.
        EXPECT_EQ(UiText(id), fromUtf16(expected)) << "id " << id;
    }
}

// Each language's own wordings, written out: a column filed under the wrong
// language, or a lookup that indexes the wrong one, shows here.
TEST_F(UiTextTableTest, LookupFollowsCurrentLanguage)
{
    struct Case {
        int language;
        const char16_t* play;
        const char16_t* exit;
    };
    const Case cases[] = {
        {kLanguageEnglish, u"Play", u"Exit"},
        {kLanguageSimplifiedChinese, u"播放", u"退出"},
        {kLanguageFrench, u"Lecture", u"Quitter"},
        {kLanguageGerman, u"Wiedergabe", u"Beenden"},
        {kLanguageEstonian, u"Esita", u"Välju"},
        {kLanguageBulgarian, u"Възпроизвеждане", u"Изход"},
        {kLanguageHungarian, u"Lejátszás", u"Kilépés"},
        {kLanguagePolish, u"Odtwórz", u"Zakończ"},
        {kLanguageDanish, u"Afspil", u"Afslut"},
        {kLanguageRussian, u"Воспроизведение", u"Выход"},
        {kLanguageFinnish, u"Toista", u"Lopeta"},
        {kLanguageDutch, u"Afspelen", u"Afsluiten"},
        {kLanguageCzech, u"Přehrát", u"Konec"},
        {kLanguageCroatian, u"Reproduciraj", u"Izlaz"},
        {kLanguageLatvian, u"Atskaņot", u"Iziet"},
        {kLanguageLithuanian, u"Leisti", u"Išeiti"},
        {kLanguageRomanian, u"Redare", u"Ieșire"},
        {kLanguageNorwegian, u"Spill av", u"Avslutt"},
        {kLanguagePortuguese, u"Reproduzir", u"Sair"},
        {kLanguageJapanese, u"再生", u"終了"},
        {kLanguageSwedish, u"Spela upp", u"Avsluta"},
        {kLanguageSlovak, u"Prehrať", u"Koniec"},
        {kLanguageSlovenian, u"Predvajaj", u"Izhod"},
        {kLanguageTurkish, u"Oynat", u"Çıkış"},
        {kLanguageSpanish, u"Reproducir", u"Salir"},
        {kLanguageGreek, u"Αναπαραγωγή", u"Έξοδος"},
        {kLanguageItalian, u"Riproduci", u"Esci"},
    };
    // One row per language: adding a language stops this from compiling until a row is added.
    // Duplicate rows are not caught by this check.
    static_assert(std::size(cases) == kLanguageCount);
    for (const Case& c : cases) {
        CurrentLanguage = c.language;
        EXPECT_EQ(fromUtf16(GetUiText(kTextPlay)), fromUtf16(c.play)) << "language " << c.language;
        EXPECT_EQ(UiText(kTextExit), fromUtf16(c.exit)) << "language " << c.language;
        // The explicit-language lookup must agree with the CurrentLanguage path for the same
        // language.
        EXPECT_EQ(UiTextIn(c.language, kTextPlay), fromUtf16(c.play)) << "language " << c.language;
    }
}

TEST_F(UiTextTableTest, HasNoTextOutsideTheIdRange)
{
    // Both sides of the range are covered, down to INT_MIN and INT_MAX, so a lookup that checks
    // only one bound fails.
    const int outside[] = {-1, kUiTextCount, kUiTextCount + 1, 1000, INT_MAX, INT_MIN};
    for (const int language : {int(kLanguageEnglish), int(kLanguageGerman), int(kLanguageItalian)}) {
        CurrentLanguage = language;
        for (const int id : outside) {
            EXPECT_EQ(GetUiText(id), nullptr) << "id " << id;
            // isNull, not just isEmpty: an id outside the range gives a null QString rather than
            // an empty text.
            EXPECT_TRUE(UiText(id).isNull()) << "id " << id;
            EXPECT_TRUE(UiTextIn(language, id).isNull()) << "id " << id;
        }
        // The first and last valid ids must still resolve, so the bound check is exact at both
        // ends.
        EXPECT_NE(GetUiText(0), nullptr);
        EXPECT_NE(GetUiText(kUiTextCount - 1), nullptr);
    }
}

TEST_F(UiTextTableTest, StrayLanguageValueReadsEnglishInsteadOfPastTheTable)
{
    for (const int language : {-1, kLanguageCount, 1000, INT_MIN, INT_MAX}) {
        CurrentLanguage = language;
        // A stray CurrentLanguage falls back to English in UiText, while UiTextIn with the same
        // stray language returns null.
        EXPECT_EQ(UiText(kTextPlay), QStringLiteral("Play")) << "language " << language;
        EXPECT_TRUE(UiTextIn(language, kTextPlay).isNull()) << "language " << language;
    }
}

TEST(UiTextTable, EveryLanguageHasEveryText)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        // UiTextTable holds a pointer to each language's array. ASSERT stops before a null one
        // would be dereferenced on the next line.
        ASSERT_NE(UiTextTable[language], nullptr) << "language " << language;
        for (int id = 0; id < kUiTextCount; ++id) {
            const char16_t* text = (*UiTextTable[language])[id];
            ASSERT_NE(text, nullptr) << "language " << language << " id " << id;
            // The first code unit must not be NUL, which rules out an empty string as well as a
            // missing one.
            EXPECT_NE(text[0], u'\0') << "language " << language << " id " << id;
        }
    }
}

TEST(UiTextTable, KeepsTheFixedEnglishAndChineseTexts)
{
    struct Case {
        int language;
        int id;
        const char16_t* expected;
    };
    const Case cases[] = {
        {kLanguageEnglish, kTextAbout, u"About ..."},
        {kLanguageEnglish, kTextRecord, u"Record"},
        {kLanguageEnglish, kTextRecording, u"Record"},
        {kLanguageEnglish, kTextExitQuestion, u"Are you sure to exit ?"},
        {kLanguageEnglish, kTextNotice, u"Notice"},
        {kLanguageEnglish, kTextApply, u"Apply"},
        {kLanguageEnglish, kTextClose, u"Close"},
        {kLanguageEnglish, kTextRecordingDuration, u"Recording Duration(seconds.)"},
        {kLanguageEnglish, kTextVideoFile, u"Video file"},
        {kLanguageEnglish, kTextProductLine, u"Vehicle DVR and GPS tracker version 3.2"},
        {kLanguageEnglish, kTextSubsectionDuration, u"Subsection Duration:"},
        {kLanguageSimplifiedChinese, kTextRecord, u"记录"},
        {kLanguageSimplifiedChinese, kTextRecording, u"录像"},
        {kLanguageSimplifiedChinese, kTextExitQuestion, u"您确定要退出吗？"},
        {kLanguageSimplifiedChinese, kTextGSensorSensitivity, u"G-Sensor灵敏度"},
        {kLanguageSimplifiedChinese, kTextXAxis, u"X 轴:"},
        {kLanguageSimplifiedChinese, kTextRecordingDuration, u"录像时长（秒）"},
        {kLanguageSimplifiedChinese, kTextProductLine, u"车载录像及GPS轨迹跟踪 V3.2"},
        {kLanguageSimplifiedChinese, kTextSubsectionDuration, u"分段时间:"},
    };
    // These texts are pinned verbatim, so any edit to them, including their spacing and
    // punctuation, fails the test.
    for (const Case& c : cases)
        EXPECT_EQ(UiTextIn(c.language, c.id), fromUtf16(c.expected))
            << "language " << c.language << " id " << c.id;
}

TEST(UiTextTable, TranslationsAreNotEnglishLeftOvers)
{
    // Ids whose text may equal the English one: "ID" everywhere, plus words that really are
    // spelled the same in that language.
    struct Allowance {
        int language;
        std::set<int> ids;
    };
    const std::vector<Allowance> allowances = {
        {kLanguageFrench, {kTextPause, kTextConfiguration}},
        {kLanguageGerman, {kTextPause}},
        {kLanguageDanish, {kTextStop, kTextPause}},
        {kLanguageDutch, {kTextHelp}},
        {kLanguageNorwegian, {kTextPause}},
        {kLanguageSwedish, {kTextInformation}},
    };
    constexpr std::size_t kMaxSameAsEnglish = 4;

    for (int language = 1; language < kLanguageCount; ++language) {
        // kTextId may match English in every language; the allowances add that language's words
        // spelled the same as in English.
        std::set<int> allowed = {kTextId};
        for (const Allowance& a : allowances)
            if (a.language == language)
                allowed.insert(a.ids.begin(), a.ids.end());
        // Caps each language's exemptions at four, so the allowance list cannot quietly grow into
        // a way around the check. French, for example, has kTextId plus two ids, which makes
        // three.
        ASSERT_LE(allowed.size(), kMaxSameAsEnglish);

        for (int id = 0; id < kUiTextCount; ++id) {
            // Any id whose text equals English must be in the allowed set for that language.
            if (UiTextIn(language, id) == UiTextIn(kLanguageEnglish, id)) {
                EXPECT_TRUE(allowed.count(id))
                    << "language " << language << " id " << id << " is still English: "
                    << UiTextIn(language, id).toStdString();
            }
        }
    }
}

TEST(UiTextTable, NoLanguageIsACopyOfAnother)
{
    // Close neighbours (Danish and Norwegian, Spanish and Portuguese) share a dozen short
    // words; a block pasted under the wrong language shares nearly all of them.
    constexpr int kMaxShared = 16;
    for (int a = 0; a < kLanguageCount; ++a) {
        // b starts past a, so each pair is compared once: 27 languages give 351 pairs.
        for (int b = a + 1; b < kLanguageCount; ++b) {
            int shared = 0;
            for (int id = 0; id < kUiTextCount; ++id)
                shared += UiTextIn(a, id) == UiTextIn(b, id) ? 1 : 0;
            // More than kMaxShared identical ids between two languages is read as one block filed
            // under both.
            EXPECT_LE(shared, kMaxShared) << "languages " << a << " and " << b;
        }
    }
}

TEST(UiTextTable, NonLatinLanguagesWriteEveryTextInTheirScript)
{
    struct Script {
        int language;
        char16_t first;
        char16_t last;
        // Russian and Bulgarian also exempt kTextNumber.
        std::set<int> exempt;  // texts that legitimately carry no letter of the script
    };
    const Script scripts[] = {
        {kLanguageSimplifiedChinese, 0x4E00, 0x9FFF, {kTextId}},
        {kLanguageBulgarian, 0x0400, 0x04FF, {kTextId, kTextNumber}},
        {kLanguageRussian, 0x0400, 0x04FF, {kTextId, kTextNumber}},
        {kLanguageJapanese, 0x3040, 0x9FFF, {kTextId}},  // kana and kanji
        {kLanguageGreek, 0x0370, 0x03FF, {kTextId}},
    };
    for (const Script& s : scripts) {
        for (int id = 0; id < kUiTextCount; ++id) {
            if (s.exempt.count(id))
                continue;
            const QString text = UiTextIn(s.language, id);
            // One code unit inside the range is enough, so texts that mix in Latin letters, digits
            // or punctuation still pass.
            const bool inScript = std::any_of(text.begin(), text.end(), [&](QChar c) {
                return c.unicode() >= s.first && c.unicode() <= s.last;
            });
            EXPECT_TRUE(inScript) << "language " << s.language << " id " << id << ": "
                                  << text.toStdString();
        }
    }
}

TEST(UiTextTable, EveryStringIsCleanUtf16)
{
    // Every string is collected with a label naming where it came from, so one loop checks the
    // texts, the menu names and the captions alike.
    std::vector<std::pair<std::string, const char16_t*>> strings;
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int id = 0; id < kUiTextCount; ++id)
            strings.emplace_back("text " + std::to_string(language) + "/" + std::to_string(id),
                                 (*UiTextTable[language])[id]);
        strings.emplace_back("name " + std::to_string(language), LanguageNames[language]);
        strings.emplace_back("caption " + std::to_string(language), ChangeLanguageCaptions[language]);
    }

    for (const auto& [where, text] : strings) {
        // ASSERT on null before fromUtf16, which would otherwise read from the null pointer.
        ASSERT_NE(text, nullptr) << where;
        const QString s = fromUtf16(text);
        ASSERT_FALSE(s.isEmpty()) << where;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            // A high surrogate needs a low one right after it. The pair is then skipped as one
            // character, so the low half is not flagged as unpaired.
            if (c.isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) << where;
                ++i;
                continue;
            }
            EXPECT_FALSE(c.isLowSurrogate()) << where << " unpaired surrogate at " << i;
            EXPECT_NE(c.unicode(), 0xFFFD) << where << " replacement character at " << i;
            // Anything below 0x20 counts as a control character, which includes tab and newline.
            EXPECT_GE(c.unicode(), 0x20) << where << " control character at " << i;
            EXPECT_NE(c.unicode(), 0xFEFF) << where << " byte order mark at " << i;
        }
        EXPECT_EQ(s, s.trimmed()) << where << " has surrounding white space";
        // Two spaces in a row are refused anywhere in a string.
        EXPECT_FALSE(s.contains(QStringLiteral("  "))) << where << " has a double space";
    }
}

TEST(UiTextTable, TextsFitTheFixedSizeWindows)
{
    struct Limit {
        std::vector<int> ids;
        int maxWidth;
        const char* where;
    };
    // Each row sets a width, in the cells displayWidth counts, for the texts shown in one place.
    // Every language must fit it.
    const Limit limits[] = {
        {{kTextEvent, kTextFileName}, 12, "record list painted labels"},
        {{kTextResolution}, 14, "information panel label 1031"},
        {{kTextApply, kTextClose}, 14, "configuration dialog buttons"},
        {{kTextPrerecordTime, kTextVideoDuration, kTextSubsectionDuration, kTextXAxis, kTextYAxis,
          kTextZAxis, kTextTimeZone, kTextDisplayText},
         24,
         "configuration dialog labels"},
        {{kTextNotice}, 24, "exit question caption"},
        {{kTextSetSystemTime}, 40, "configuration dialog check box"},
        {{kTextGSensorSensitivity, kTextRecordingDuration}, 40, "configuration dialog group boxes"},
        {{kTextImageMirror, kTextNoTimestamp, kTextTimestamp, kTextTimestampAndVersion,
          kTextOnlyTimestamp},
         56,
         "configuration dialog radio buttons"},
        {{kTextHelp, kTextMinimize, kTextExit, kTextBackToHead, kTextFrameBackward,
          kTextSkipBackward, kTextStop, kTextPause, kTextPlay, kTextSkipForward,
          kTextFrameForward, kTextJumpToBottom, kTextOpenFile, kTextSnapshot, kTextPrintImage,
          kTextConfiguration, kTextLoadSearchDirectory, kTextOpenSelectedVideo, kTextNextRecord,
          kTextPreviousRecord},
         48,
         "tooltips"},
        {{kTextProductLine}, 56, "about box"},
        {{kTextExitQuestion}, 64, "exit question"},
    };
    for (const Limit& limit : limits) {
        for (const int id : limit.ids) {
            for (int language = 0; language < kLanguageCount; ++language) {
                const QString text = UiTextIn(language, id);
                EXPECT_LE(displayWidth(text), limit.maxWidth)
                    << limit.where << ": language " << language << " id " << id << " \""
                    << text.toStdString() << "\"";
            }
        }
    }
}

TEST(UiTextTable, LabelsKeepTheirColonAndTheExitQuestionItsMark)
{
    // The English exit question must end in '?', which is the base the per-language check rests
    // on.
    const QString english26 = UiTextIn(kLanguageEnglish, kTextExitQuestion);
    ASSERT_TRUE(english26.endsWith(u'?'));
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int id = 0; id < kUiTextCount; ++id) {
            if (!UiTextIn(kLanguageEnglish, id).endsWith(u':'))
                continue;
            const QString text = UiTextIn(language, id);
            // An id counts as a label when its English text ends in ':'. Every language must keep
            // the ASCII colon or the full-width one.
            EXPECT_TRUE(text.endsWith(u':') || text.endsWith(u'：'))
                << "language " << language << " id " << id << ": " << text.toStdString();
        }
        // Greek writes its question mark as a semicolon.
        const QString question = UiTextIn(language, kTextExitQuestion);
        // Greek is checked for ';', and every other language for '?' or the full-width '？'.
        const bool marked = language == kLanguageGreek
                                ? question.endsWith(u';')
                                : question.endsWith(u'?') || question.endsWith(u'？');
        EXPECT_TRUE(marked) << "language " << language << ": " << question.toStdString();
    }
}

TEST(UiTextTable, ProductLineAndCopyrightKeepTheirMarks)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        const QString product = UiTextIn(language, kTextProductLine);
        // "GPS" and "3.2" must appear in every language's product line. The check is by substring,
        // so they may sit anywhere in the text.
        EXPECT_TRUE(product.contains(QStringLiteral("GPS"))) << language;
        EXPECT_TRUE(product.contains(QStringLiteral("3.2"))) << language;
        // The Chinese product line is fixed and says "录像" where others keep "DVR".
        if (language != kLanguageSimplifiedChinese) {
            EXPECT_TRUE(product.contains(QStringLiteral("DVR"))) << language;
        }

        const QString copyright = UiTextIn(language, kTextCopyright);
        for (const QString& mark : {QStringLiteral(u"©"), QStringLiteral("2026"),
                                    QStringLiteral("Kestrelview")})
            EXPECT_TRUE(copyright.contains(mark)) << "language " << language << " lacks "
                                                  << mark.toStdString();
    }
}

TEST(LanguageNames, ListsTheTwentySevenMenuTextsThenNull)
{
    std::set<QString> seen;
    for (int language = 0; language < kLanguageCount; ++language) {
        ASSERT_NE(LanguageNames[language], nullptr) << language;
        // A repeated menu text is caught by the set's insert returning false.
        EXPECT_TRUE(seen.insert(fromUtf16(LanguageNames[language])).second)
            << "duplicate menu text " << language;
    }
    // LanguageNames carries a null entry right after the last language, as its end marker.
    EXPECT_EQ(LanguageNames[kLanguageCount], nullptr);

    struct Case {
        int language;
        const char16_t* expected;
    };
    const Case cases[] = {
        {kLanguageEnglish, u"English (English)"},
        {kLanguageSimplifiedChinese, u"简体中文 (Simplified Chinese)"},
        {kLanguageGerman, u"Deutsch (German)"},
        {kLanguageEstonian, u"Eesti (Estonia)"},
        {kLanguageHungarian, u"Magyarország (Hungary)"},
        {kLanguagePolish, u"Puolan (Polish)"},
        {kLanguageSlovak, u"Slovenského jazyka (Slovak language)"},
        {kLanguageGreek, u"Ελληνικά (Greek)"},
        {kLanguageItalian, u"Italiano (Italian)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromUtf16(LanguageNames[c.language]), fromUtf16(c.expected)) << c.language;
}

TEST(ChangeLanguageCaptions, KeepEachLanguagesTooltip)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        ASSERT_NE(ChangeLanguageCaptions[language], nullptr) << language;
        // A present but empty caption fails, as well as a missing one.
        EXPECT_NE(ChangeLanguageCaptions[language][0], u'\0') << language;
    }

    struct Case {
        int language;
        const char16_t* expected;
    };
    const Case cases[] = {
        {kLanguageEnglish, u"Change Language"},
        {kLanguageSimplifiedChinese, u"更改语言"},
        {kLanguageGerman, u"Sprache ändern"},
        {kLanguageEstonian, u"Keele"},
        {kLanguageJapanese, u"言語を変更"},
        {kLanguageTurkish, u"Dil Değiştir"},
        {kLanguageItalian, u"Cambia lingua"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromUtf16(ChangeLanguageCaptions[c.language]), fromUtf16(c.expected))
            << c.language;
}

TEST(ChangeLanguageCaptions, KeepTheBulgarianCaptionCodeUnitForCodeUnit)
{
    // Spelled out so nobody "corrects" the ASCII 6 and c into Cyrillic letters.
    const std::vector<char16_t> expected = {
        0x0438, 0x0437, u'6',   0x043E, 0x0440, u'/',   u'c',   0x043C, 0x044F, 0x043D,
        0x0430, u' ',   0x043D, 0x0430, u' ',   0x0435, 0x0437, 0x0438, 0x043A,
    };
    const char16_t* caption = ChangeLanguageCaptions[kLanguageBulgarian];
    ASSERT_NE(caption, nullptr);
    std::vector<char16_t> actual;
    // The caption is copied up to its NUL, so a unit that is added, missing or changed all fail
    // the vector comparison.
    for (const char16_t* p = caption; *p; ++p)
        actual.push_back(*p);
    EXPECT_EQ(actual, expected);
}
