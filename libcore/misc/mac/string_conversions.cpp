#include "libcore/misc/mac/string_conversions.h"

#include <QVector>

#include <cwchar>

namespace core::misc::helpers::mac {

static_assert(sizeof(wchar_t) == sizeof(uint), "a wide character must hold a whole code point");

QString mbtoq(char const* text)
{
    if (!text) {
        return QString();
    }
    return QString::fromUtf8(text);
}

std::string qtomb(QString const& text)
{
    return text.toUtf8().toStdString();
}

std::wstring mbtowc(char const* text)
{
    if (!text) {
        return std::wstring();
    }
    return qtow(mbtoq(text));
}

std::string wctomb(wchar_t const* text)
{
    if (!text) {
        return std::string();
    }
    return qtomb(wctoq(text));
}

QString wtoq(std::wstring const& text)
{
    return QString::fromUcs4(reinterpret_cast<uint const*>(text.data()), static_cast<int>(text.size()));
}

std::wstring qtow(QString const& text)
{
    QVector<uint> const codePoints = text.toUcs4();
    return std::wstring(reinterpret_cast<wchar_t const*>(codePoints.constData()),
                        static_cast<std::size_t>(codePoints.size()));
}

QString wctoq(wchar_t const* text)
{
    if (!text) {
        return QString();
    }
    return QString::fromUcs4(reinterpret_cast<uint const*>(text), static_cast<int>(std::wcslen(text)));
}

} // namespace core::misc::helpers::mac
