#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/misc/mac/string_conversions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace helpers = core::misc::helpers;
namespace mac = core::misc::helpers::mac;

struct TextCase
{
    char const* name;
    std::string utf8;
    std::wstring wide;
    int utf16Length; // QString length
};

class StringConversions : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(StringConversions, AgreeInEveryDirection)
{
    TextCase const& c = GetParam();
    QString const q = QString::fromUtf8(c.utf8.data(), static_cast<int>(c.utf8.size()));
    ASSERT_EQ(q.size(), c.utf16Length);

    EXPECT_EQ(helpers::mbtoq(c.utf8.c_str()), q);
    EXPECT_FALSE(helpers::mbtoq(c.utf8.c_str()).isNull());
    EXPECT_EQ(helpers::qtomb(q), c.utf8);
    EXPECT_EQ(helpers::mbtowc(c.utf8.c_str()), c.wide);
    EXPECT_EQ(helpers::wctomb(c.wide.c_str()), c.utf8);
    EXPECT_EQ(helpers::wtoq(c.wide), q);
    EXPECT_EQ(helpers::qtow(q), c.wide);
    EXPECT_EQ(mac::wctoq(c.wide.c_str()), q);
    EXPECT_FALSE(mac::wctoq(c.wide.c_str()).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StringConversions,
    ::testing::Values(TextCase{"Empty", "", L"", 0}, TextCase{"Ascii", "camera 1", L"camera 1", 8},
                      TextCase{"Latin", "caf\xC3\xA9", L"caf\u00E9", 4},
                      TextCase{"Cjk", "\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C", 2},
                      // outside the basic plane: one wide character, a surrogate pair in QString, 4 UTF-8 bytes
                      TextCase{"Emoji", "\xF0\x9F\x98\x80", L"\U0001F600", 2},
                      TextCase{"Mixed", "a\xF0\x9F\x8E\xA5\xC3\xA9z", L"a\U0001F3A5\u00E9z", 5}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(StringConversions, SurrogatePairsAreJoinedIntoOneWideCharacter)
{
    QString pair;
    pair.append(QChar(0xD83D));
    pair.append(QChar(0xDE00));
    std::wstring const wide = helpers::qtow(pair);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(wide[0]), 0x1F600u);

    QString const back = helpers::wtoq(wide);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0).unicode(), 0xD83D);
    EXPECT_EQ(back.at(1).unicode(), 0xDE00);
}

TEST(StringConversions, NullPointers)
{
    EXPECT_TRUE(helpers::mbtoq(nullptr).isNull());
    EXPECT_TRUE(mac::mbtoq(nullptr).isNull());
    EXPECT_TRUE(mac::wctoq(nullptr).isNull());
    EXPECT_EQ(helpers::mbtowc(nullptr), std::wstring());
    EXPECT_EQ(mac::mbtowc(nullptr), std::wstring());
    EXPECT_EQ(helpers::wctomb(nullptr), std::string());
    EXPECT_EQ(mac::wctomb(nullptr), std::string());

    // An empty text is not a null one.
    EXPECT_FALSE(helpers::mbtoq("").isNull());
    EXPECT_FALSE(mac::wctoq(L"").isNull());
}

TEST(StringConversions, NullAndEmptyQStringGiveEmptyStrings)
{
    EXPECT_EQ(helpers::qtomb(QString()), std::string());
    EXPECT_EQ(helpers::qtow(QString()), std::wstring());
    EXPECT_EQ(helpers::wtoq(std::wstring()), QString());
}

TEST(StringConversions, ZeroTerminatedInputStopsAtTheTerminator)
{
    char const utf8[] = "ab\0cd";
    wchar_t const wide[] = L"ab\0cd";
    EXPECT_EQ(helpers::mbtoq(utf8), QString("ab"));
    EXPECT_EQ(helpers::mbtowc(utf8), std::wstring(L"ab"));
    EXPECT_EQ(helpers::wctomb(wide), std::string("ab"));
    EXPECT_EQ(mac::wctoq(wide), QString("ab"));
}

} // namespace
