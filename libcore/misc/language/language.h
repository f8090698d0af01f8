#pragma once

#include <QLocale>
#include <QString>

#include <vector>

// The user-interface languages: the value the general settings store, the short code, the name written in the
// language itself and the compiled translation the translator loads. Free functions without state.
namespace core::misc::language {

// Stored by its integer value, so the numbers never change. Values 1, 2, 3 and 10 are reserved and carry no data;
// FrenchCanadian and PortugueseEuropean carry data but are not offered to the user. The fixed underlying type keeps
// any stored number, even one outside the table, a valid value to ask about.
enum Type : int
{
    English = 0,
    Dutch = 4,
    FrenchCanadian = 5,
    French = 6,
    German = 7,
    Italian = 8,
    Japanese = 9,
    PortugueseBrazilian = 11,
    PortugueseEuropean = 12,
    Russian = 13,
    Spanish = 14,
    ChineseSimplified = 15,
    ChineseTraditional = 16,
    Korean = 17,
};

// The languages offered to the user, in display order (English first).
std::vector<Type> types();

// Empty for English, for reserved values and for values outside the enumeration.
QString fileName(Type type);
// The translation's resource path; for English the bare prefix, where a translator finds nothing.
QString filePath(Type type);
QString code(Type type);
QString nativeName(Type type);
// QLocale::AnyLanguage where the table names none.
QLocale::Language toQLocaleLang(Type type);

int typeToInt(Type type);
// Values outside the enumeration's range (the settings' default of -1 among them) read as English.
Type intToType(int value);
// Matches the codes ignoring case; "pt" gives PortugueseBrazilian. Anything unknown gives English.
Type nameToType(QString const& name);

} // namespace core::misc::language
