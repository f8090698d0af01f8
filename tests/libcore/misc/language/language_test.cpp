#include "libcore/misc/language/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace language = core::misc::language;

struct LanguageRow
{
    int value;
    char const* code;
    char const* nativeName; // UTF-8
    char const* fileName;
    int locale; // Qt 5's QLocale::Language number
    bool offered;
};

// Every value of the stored range, reserved ones included, and two just outside it.
LanguageRow const kRows[] = {
    {-1, "", "", "", 0, false},
    {0, "en", "English", "", 31, true},
    {1, "", "", "", 0, false},
    {2, "", "", "", 0, false},
    {3, "", "", "", 0, false},
    {4, "nl", "Nederlands", "dutch_nl.vzlang", 30, true},
    {5, "fr-ca",
     "Fran\xC3\xA7"
     "ais (Canada)",
     "french_fr_ca.vzlang", 0, false},
    {6, "fr",
     "Fran\xC3\xA7"
     "ais",
     "french_fr_eu.vzlang", 37, true},
    {7, "de", "Deutsch", "german_de.vzlang", 42, true},
    {8, "it", "Italiano", "italian_it.vzlang", 58, true},
    {9, "ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "japanese_ja.vzlang", 59, true},
    {10, "", "", "", 0, false},
    {11, "pt-br", "Portugu\xC3\xAAs", "portuguese_pt_br.vzlang", 91, true},
    {12, "pt", "Portugu\xC3\xAAs Europeu", "portuguese_pt_eu.vzlang", 0, false},
    {13, "ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "russian_ru.vzlang", 96, true},
    {14, "es", "Espa\xC3\xB1ol", "spanish_es_la.vzlang", 111, true},
    {15, "zh-hans", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", "chinese_zh-Hans.vzlang", 25, true},
    {16, "zh-hant", "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87", "chinese_zh-Hant.vzlang", 25, true},
    {17, "ko", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "korean_ko.vzlang", 66, true},
    {18, "", "", "", 0, false},
};

class LanguageTable : public ::testing::TestWithParam<LanguageRow>
{
};

TEST_P(LanguageTable, CarriesTheRowsData)
{
    LanguageRow const& row = GetParam();
    // Out-of-range values reach the functions the way a bad stored setting would: as a cast.
    auto const type = static_cast<language::Type>(row.value);
    EXPECT_EQ(language::code(type).toStdString(), row.code);
    EXPECT_EQ(language::nativeName(type).toStdString(), row.nativeName);
    EXPECT_EQ(language::fileName(type).toStdString(), row.fileName);
    EXPECT_EQ(language::filePath(type).toStdString(), std::string(":/languages/") + row.fileName);
    EXPECT_EQ(static_cast<int>(language::toQLocaleLang(type)), row.locale);
    EXPECT_EQ(language::typeToInt(type), row.value);

    std::vector<language::Type> const offered = language::types();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), type), row.offered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(AllValues, LanguageTable, ::testing::ValuesIn(kRows), [](auto const& info) {
    int const v = info.param.value;
    return v < 0 ? std::string("minus") + std::to_string(-v) : "value" + std::to_string(v);
});

TEST(LanguageTypes, OffersTwelveLanguagesEnglishFirstInTableOrder)
{
    std::vector<language::Type> const expected = {language::English,
                                                  language::Dutch,
                                                  language::French,
                                                  language::German,
                                                  language::Italian,
                                                  language::Japanese,
                                                  language::PortugueseBrazilian,
                                                  language::Russian,
                                                  language::Spanish,
                                                  language::ChineseSimplified,
                                                  language::ChineseTraditional,
                                                  language::Korean};
    EXPECT_EQ(language::types(), expected);
}

TEST(LanguageTypes, EveryOfferedLanguageOtherThanEnglishHasATranslationFile)
{
    for (language::Type type : language::types()) {
        EXPECT_EQ(language::fileName(type).isEmpty(), type == language::English) << language::typeToInt(type);
        EXPECT_FALSE(language::code(type).isEmpty()) << language::typeToInt(type);
    }
}

TEST(LanguageIntToType, KeepsTheStoredRangeAndReadsEverythingElseAsEnglish)
{
    struct Case
    {
        int stored;
        int expected;
    };
    Case const cases[] = {
        {-1, 0}, {-2147483647 - 1, 0}, {0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 5}, {10, 10}, {12, 12}, {17, 17},
        {18, 0}, {2147483647, 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(language::typeToInt(language::intToType(c.stored)), c.expected) << c.stored;
    }
}

TEST(LanguageNameToType, MatchesTheAcceptedCodesIgnoringCase)
{
    struct Case
    {
        char const* name;
        language::Type expected;
    };
    Case const cases[] = {
        {"en", language::English},
        {"EN", language::English},
        {"nl", language::Dutch},
        {"Fr", language::French},
        {"de", language::German},
        {"it", language::Italian},
        {"ja", language::Japanese},
        {"pt", language::PortugueseBrazilian}, // the European entry's code stands for the offered one
        {"ru", language::Russian},
        {"es", language::Spanish},
        {"zh-hans", language::ChineseSimplified},
        {"Zh-Hant", language::ChineseTraditional},
        {"KO", language::Korean},
        // Regional codes other than the Chinese scripts, partial or padded codes and empty text: English.
        {"fr-ca", language::English},
        {"pt-br", language::English},
        {"zh", language::English},
        {" de", language::English},
        {"de ", language::English},
        {"deu", language::English},
        {"", language::English},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(language::nameToType(QString::fromUtf8(c.name)), c.expected) << '"' << c.name << '"';
    }
    EXPECT_EQ(language::nameToType(QString()), language::English);
}

TEST(LanguageNameToType, RoundTripsTheCodeOfEveryOfferedLanguageButBrazilian)
{
    for (language::Type type : language::types()) {
        if (type == language::PortugueseBrazilian) {
            continue; // its code "pt-br" is not accepted; "pt" is
        }
        EXPECT_EQ(language::nameToType(language::code(type)), type) << language::code(type).toStdString();
    }
}

} // namespace
