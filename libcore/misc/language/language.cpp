/*
 * Looks up the properties of a language in one constant table whose row number is the enum value.
 * entry() gives null outside 0 to 17, which its callers turn into an empty string or
 * QLocale::AnyLanguage; a reserved row leads to the same results through its empty fields. types()
 * and nameToType() keep lists of their own, so a new table row is neither offered nor found by its
 * code until it is added there too.
 */
#include "libcore/misc/language/language.h"

#include "libcore/misc/helpers/string_conversions.h"

#include <map>

namespace core::misc::language {

namespace {

// Both ends are inclusive and shared by entry() and intToType(); a value past 17 needs kLastValue
// raised, which also sizes the table.
constexpr int kFirstValue = 0;
constexpr int kLastValue = 17;

struct Entry
{
    char const* code;
    wchar_t const* nativeName;
    char const* fileName;
    // Does not identify a row: both Chinese rows hold QLocale::Chinese, and the rows of values 5
    // and 12 hold AnyLanguage although they have a code and a name.
    QLocale::Language locale;
};

// Indexed by the value; reserved rows stay empty.
Entry const kTable[kLastValue + 1] = {
    {"en", L"English", "", QLocale::English},
    {"", L"", "", QLocale::AnyLanguage},
    {"", L"", "", QLocale::AnyLanguage},
    {"", L"", "", QLocale::AnyLanguage},
    {"nl", L"Nederlands", "dutch_nl.vzlang", QLocale::Dutch},
    {"fr-ca", L"Français (Canada)", "french_fr_ca.vzlang", QLocale::AnyLanguage},
    {"fr", L"Français", "french_fr_eu.vzlang", QLocale::French},
    {"de", L"Deutsch", "german_de.vzlang", QLocale::German},
    {"it", L"Italiano", "italian_it.vzlang", QLocale::Italian},
    {"ja", L"日本語", "japanese_ja.vzlang", QLocale::Japanese},
    {"", L"", "", QLocale::AnyLanguage},
    {"pt-br", L"Português", "portuguese_pt_br.vzlang", QLocale::Portuguese},
    {"pt", L"Português Europeu", "portuguese_pt_eu.vzlang", QLocale::AnyLanguage},
    {"ru", L"Русский", "russian_ru.vzlang", QLocale::Russian},
    {"es", L"Español", "spanish_es_la.vzlang", QLocale::Spanish},
    {"zh-hans", L"简体中文", "chinese_zh-Hans.vzlang", QLocale::Chinese},
    {"zh-hant", L"繁體中文", "chinese_zh-Hant.vzlang", QLocale::Chinese},
    {"ko", L"한국어", "korean_ko.vzlang", QLocale::Korean},
};

Entry const* entry(Type type)
{
    int const value = static_cast<int>(type);
    if (value < kFirstValue || value > kLastValue) {
        return nullptr;
    }
    return &kTable[value];
}

} // namespace

std::vector<Type> types()
{
    return {English,
            Dutch,
            French,
            German,
            Italian,
            Japanese,
            PortugueseBrazilian,
            Russian,
            Spanish,
            ChineseSimplified,
            ChineseTraditional,
            Korean};
}

QString fileName(Type type)
{
    Entry const* e = entry(type);
    return e ? QString::fromLatin1(e->fileName) : QString();
}

QString filePath(Type type)
{
    return QStringLiteral(":/languages/") + fileName(type);
}

QString code(Type type)
{
    Entry const* e = entry(type);
    return e ? QString::fromLatin1(e->code) : QString();
}

QString nativeName(Type type)
{
    Entry const* e = entry(type);
    return e ? helpers::wtoq(e->nativeName) : QString();
}

QLocale::Language toQLocaleLang(Type type)
{
    Entry const* e = entry(type);
    return e ? e->locale : QLocale::AnyLanguage;
}

int typeToInt(Type type)
{
    return static_cast<int>(type);
}

// Reserved values lie inside the range and pass unchanged: 10 stays 10, with an empty code and
// name, while 18 becomes English.
Type intToType(int value)
{
    if (value < kFirstValue || value > kLastValue) {
        return English;
    }
    return static_cast<Type>(value);
}

// The codes accepted here differ from those code() returns: "pt" gives value 11, whose code() is
// "pt-br", while "pt-br" itself matches nothing and gives English.
Type nameToType(QString const& name)
{
    // Only the codes users and other programs send: "pt" stands for the offered Brazilian entry, and the regional
    // codes other than the two Chinese scripts are not accepted.
    static std::map<int, char const*> const kCodes = {
        {English, "en"},
        {Dutch, "nl"},
        {French, "fr"},
        {German, "de"},
        {Italian, "it"},
        {Japanese, "ja"},
        {PortugueseBrazilian, "pt"},
        {Russian, "ru"},
        {Spanish, "es"},
        {ChineseSimplified, "zh-hans"},
        {ChineseTraditional, "zh-hant"},
        {Korean, "ko"},
    };
    QString const lowered = name.toLower();
    for (auto const& [value, code] : kCodes) {
        if (lowered == QLatin1String(code)) {
            return static_cast<Type>(value);
        }
    }
    return English;
}

} // namespace core::misc::language
