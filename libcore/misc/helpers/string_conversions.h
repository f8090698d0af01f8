#pragma once

#include <QString>

#include <string>

// Conversions between QString, UTF-8 byte strings and wide strings (one code point per wide character); see
// core::misc::helpers::mac, which does the work.
namespace core::misc::helpers {

QString mbtoq(char const* text);
std::string qtomb(QString const& text);
std::wstring mbtowc(char const* text);
std::string wctomb(wchar_t const* text);
QString wtoq(std::wstring const& text);
std::wstring qtow(QString const& text);

} // namespace core::misc::helpers
