#pragma once

#include <QString>

#include <string>

// Conversions between QString, UTF-8 byte strings and wide strings, which hold one Unicode code point (UCS-4) per
// wide character. core::misc::helpers forwards to these.
namespace core::misc::helpers::mac {

// A null pointer gives a null QString.
QString mbtoq(char const* text);
std::string qtomb(QString const& text);
// A null pointer gives an empty string.
std::wstring mbtowc(char const* text);
// A null pointer gives an empty string.
std::string wctomb(wchar_t const* text);
QString wtoq(std::wstring const& text);
// Surrogate pairs become one wide character.
std::wstring qtow(QString const& text);
// A null pointer gives a null QString.
QString wctoq(wchar_t const* text);

} // namespace core::misc::helpers::mac
