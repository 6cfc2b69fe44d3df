/*
 * Checks the player's second text table through its lookups. PlayerText and PlayerCountText read
 * CurrentLanguage, while PlayerTextIn, PlayerCountTextIn and HasOwnPlayerText take the language as
 * an argument. Tests that change CurrentLanguage restore it, either through the fixture or by
 * hand, so the global keeps its value whatever order the tests run in. The table-wide tests walk
 * every language below kLanguageCount and every id below kPlayerTextCount. A text added to the
 * enum is therefore checked in all languages without any change here. The counted texts are
 * formatted with numbers picked to land in different plural categories.
 */
#include "playertexts.h"
#include "uitexttable.h"

#include <gtest/gtest.h>

#include <QString>

#include <set>

namespace {

// Fixture for tests that set CurrentLanguage: it remembers the value the test started with and
// puts it back afterwards.
class PlayerTextsTest : public ::testing::Test {
protected:
    void TearDown() override { CurrentLanguage = m_savedLanguage; }

private:
    // The initializer runs when the fixture is constructed, before the test body, so it captures
    // the language as it was before the test changed it.
    int m_savedLanguage = CurrentLanguage;
};

}  // namespace

TEST_F(PlayerTextsTest, LookupFollowsCurrentLanguage)
{
    // German gives a different wording from English, so a lookup that ignored CurrentLanguage
    // would fail here.
    CurrentLanguage = kLanguageGerman;
    EXPECT_EQ(PlayerText(kPlayerTextSnapshotSaved), QStringLiteral(u"Schnappschuss gespeichert"));
    CurrentLanguage = kLanguageEnglish;
    EXPECT_EQ(PlayerText(kPlayerTextContinuousPlay), QStringLiteral(u"Continuous play"));
    EXPECT_EQ(PlayerText(kPlayerTextSpeed), QStringLiteral(u"Speed"));
}

TEST_F(PlayerTextsTest, StrayLanguageAndIdsReadEnglishOrNothing)
{
    // 99 is outside 0..26, so PlayerText falls back to English instead of reading past the table.
    CurrentLanguage = 99;
    EXPECT_EQ(PlayerText(kPlayerTextSnapshotSaved), QStringLiteral(u"Snapshot saved"));
    CurrentLanguage = kLanguageFrench;
    // Ids just outside the enum on both sides (-1 and kPlayerTextCount) give an empty string, even
    // with a valid language set.
    EXPECT_TRUE(PlayerText(-1).isEmpty());
    EXPECT_TRUE(PlayerText(kPlayerTextCount).isEmpty());
    // Unlike PlayerText, PlayerTextIn does not fall back on a bad language: kLanguageCount and -1
    // both give an empty string.
    EXPECT_TRUE(PlayerTextIn(kLanguageCount, kPlayerTextSpeed).isEmpty());
    EXPECT_TRUE(PlayerTextIn(-1, kPlayerTextSpeed).isEmpty());
}

// Because PlayerTextIn falls back to English, a language with no text of its own still passes;
// only an empty, padded or mis-decoded entry fails.
TEST(PlayerTexts, EveryLanguageShowsATextForEveryId)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int id = 0; id < kPlayerTextCount; ++id) {
            const QString text = PlayerTextIn(language, id);
            EXPECT_FALSE(text.trimmed().isEmpty()) << "language " << language << " id " << id;
            EXPECT_EQ(text, text.trimmed()) << "language " << language << " id " << id;
            EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << "language " << language << " id " << id;
        }
    }
}

TEST(PlayerTexts, TranslationsAreTheirOwnNotEnglishLeftOvers)
{
    // A language with a text of its own must not just repeat the English one.
    for (int language = 1; language < kLanguageCount; ++language) {
        for (int id = 0; id < kPlayerTextCount; ++id) {
            // Only texts the language really has are compared; English fallbacks would match
            // English by definition.
            if (HasOwnPlayerText(language, id)) {
                EXPECT_NE(PlayerTextIn(language, id), PlayerTextIn(kLanguageEnglish, id))
                    << "language " << language << " id " << id;
            }
        }
    }
    // The ids do not share a wording within a language.
    for (int language = 0; language < kLanguageCount; ++language) {
        // insert returns false in .second when the wording is already in the set, which marks two
        // ids sharing one text within a language.
        std::set<QString> seen;
        for (int id = 0; id < kPlayerTextCount; ++id)
            EXPECT_TRUE(seen.insert(PlayerTextIn(language, id)).second) << "language " << language << " id " << id;
    }
}

TEST(PlayerTexts, NonLatinLanguagesWriteInTheirScript)
{
    const struct {
        int language;
        QChar::Script script;
    } scripts[] = {
        {kLanguageRussian, QChar::Script_Cyrillic},   {kLanguageBulgarian, QChar::Script_Cyrillic},
        {kLanguageGreek, QChar::Script_Greek},        {kLanguageSimplifiedChinese, QChar::Script_Han},
    };
    for (const auto& s : scripts) {
        for (int id = 0; id < kPlayerTextCount; ++id) {
            const QString text = PlayerTextIn(s.language, id);
            // ASSERT stops the test on an empty text, before text.at(0) would index past the end.
            ASSERT_FALSE(text.isEmpty());
            // Only the first character is checked, so a text may still carry Latin letters or
            // digits after it.
            EXPECT_EQ(text.at(0).script(), s.script) << "language " << s.language << " id " << id;
        }
    }
}

// Counted texts word each number by the language's plural rules: one, few, many and
// other fall on different numbers in each language, so each row picks a case that
// a plain "%1 recordings" gets wrong.
TEST(PlayerTexts, CountedTextsFollowEachLanguagesPluralRules)
{
    const struct {
        int language;
        qint64 count;
        const char16_t* drive;
    } drives[] = {
        {kLanguageEnglish, 1, u"Drive of 1 recording"},
        {kLanguageEnglish, 2, u"Drive of 2 recordings"},
        {kLanguageEnglish, 1200, u"Drive of 1,200 recordings"},
        {kLanguageGerman, 1, u"Fahrt aus 1 Aufnahme"},
        {kLanguageGerman, 3, u"Fahrt aus 3 Aufnahmen"},
        {kLanguageFrench, 1, u"Trajet de 1 enregistrement"},
        {kLanguageRussian, 1, u"Поездка из 1 записи"},
        {kLanguageRussian, 5, u"Поездка из 5 записей"},
        {kLanguageRussian, 21, u"Поездка из 21 записи"},
        {kLanguagePolish, 1, u"Trasa z 1 nagrania"},
        {kLanguagePolish, 22, u"Trasa z 22 nagrań"},
        {kLanguageCzech, 1, u"Jízda z 1 záznamu"},
        {kLanguageCzech, 4, u"Jízda z 4 záznamů"},
        {kLanguageLithuanian, 11, u"Kelionė iš 11 įrašų"},
        {kLanguageLithuanian, 31, u"Kelionė iš 31 įrašo"},
        {kLanguageLatvian, 11, u"Brauciens no 11 ierakstiem"},
        {kLanguageLatvian, 21, u"Brauciens no 21 ieraksta"},
        {kLanguageRomanian, 2, u"Călătorie din 2 înregistrări"},
        {kLanguageRomanian, 20, u"Călătorie din 20 de înregistrări"},
        {kLanguageSlovenian, 101, u"Vožnja iz 101 posnetka"},
        {kLanguageJapanese, 1, u"1 件の録画からなる走行"},
    };
    // Each row is formatted with one number and compared whole. For example, Russian 21 takes the
    // form used for 1, while 5 takes a different one.
    for (const auto& row : drives)
        EXPECT_EQ(PlayerCountTextIn(row.language, kPlayerTextDriveOfRecordings, {row.count}), QString::fromUtf16(row.drive))
            << "language " << row.language << " count " << row.count;

    // The blur summary takes three numbers; each one chooses its own plural clause independently,
    // as in "2 number plates" next to "1 frame".
    EXPECT_EQ(PlayerCountTextIn(kLanguageEnglish, kPlayerTextBlurSummary, {1, 2, 1}),
              QStringLiteral("1 face and 2 number plates in 1 frame"));
    EXPECT_EQ(PlayerCountTextIn(kLanguageGerman, kPlayerTextBlurSummary, {1, 1, 1}),
              QStringLiteral("1 Gesicht und 1 Kennzeichen in 1 Bild"));
    EXPECT_EQ(PlayerCountTextIn(kLanguageGerman, kPlayerTextBlurSummary, {3, 0, 12}),
              QStringLiteral("3 Gesichter und 0 Kennzeichen in 12 Bildern"));

    // The current language is the default one.
    const int saved = CurrentLanguage;
    // A plain TEST has no fixture, so the language is saved and restored by hand around the
    // PlayerCountText call.
    CurrentLanguage = kLanguageSwedish;
    EXPECT_EQ(PlayerCountText(kPlayerTextDriveOfRecordings, {1}), QStringLiteral("Körning med 1 inspelning"));
    CurrentLanguage = saved;
}

// Every counted text formats in every language for numbers that fall in each plural
// category somewhere: each number shows, and no pattern syntax is left over.
TEST(PlayerTexts, EveryCountedTextFormatsInEveryLanguage)
{
    const struct {
        int id;
        int numbers;
    } counted[] = {{kPlayerTextDriveOfRecordings, 1}, {kPlayerTextDriveDamaged, 1}, {kPlayerTextBlurSummary, 3}};
    for (const auto& text : counted) {
        for (int language = 0; language < kLanguageCount; ++language) {
            EXPECT_TRUE(HasOwnPlayerText(language, text.id)) << "language " << language << " id " << text.id;
            // Only n is searched for in the result, because the larger numbers may come out
            // grouped, as 1200 shows as "1,200" in English.
            for (const qint64 n : {0, 1, 2, 3, 5, 11, 21, 22, 101, 102, 111}) {
                const QString shown = text.numbers == 1
                                          ? PlayerCountTextIn(language, text.id, {n})
                                          : PlayerCountTextIn(language, text.id, {n, n + 1000, n + 2000});
                const QString why = QStringLiteral("language %1 id %2 n %3: %4").arg(language).arg(text.id).arg(n).arg(shown);
                EXPECT_TRUE(shown.contains(QString::number(n))) << why.toStdString();
                // A leftover brace, '#' or '%' means a pattern clause or a %1 placeholder survived
                // formatting.
                for (const QChar c : {u'{', u'}', u'#', u'%'})
                    EXPECT_FALSE(shown.contains(c)) << why.toStdString();
                // The pattern itself must format in the language (not fall back to English).
                if (language != kLanguageEnglish && text.numbers == 1)
                    EXPECT_NE(shown, PlayerCountTextIn(kLanguageEnglish, text.id, {n})) << why.toStdString();
            }
        }
    }
    // Formatting keeps the lookup's bounds: a language or id just past the table gives an empty
    // string.
    EXPECT_TRUE(PlayerCountTextIn(kLanguageCount, kPlayerTextDriveOfRecordings, {1}).isEmpty());
    EXPECT_TRUE(PlayerCountTextIn(kLanguageEnglish, kPlayerTextCount, {1}).isEmpty());
}
