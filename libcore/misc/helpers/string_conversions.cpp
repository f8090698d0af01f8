/*
 * Each conversion passes its argument to the function of the same name in the nested mac namespace
 * and returns the result, with no check of its own, even for a null pointer.
 */
#include "libcore/misc/helpers/string_conversions.h"

#include "libcore/misc/mac/string_conversions.h"

namespace core::misc::helpers {

QString mbtoq(char const* text)
{
    return mac::mbtoq(text);
}

std::string qtomb(QString const& text)
{
    return mac::qtomb(text);
}

std::wstring mbtowc(char const* text)
{
    return mac::mbtowc(text);
}

std::string wctomb(wchar_t const* text)
{
    return mac::wctomb(text);
}

QString wtoq(std::wstring const& text)
{
    return mac::wtoq(text);
}

std::wstring qtow(QString const& text)
{
    return mac::qtow(text);
}

} // namespace core::misc::helpers
