#include "libcore/misc/version.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using core::misc::compareVersions;
using core::misc::decomposeFullVersion;
using core::misc::FullAppVersion;
using core::misc::isValidVersion;

TEST(IsValidVersion, AcceptsThreeOrFourNumbersAndNothingAround)
{
    struct Case
    {
        char const* text;
        bool valid;
    };
    Case const cases[] = {
        {"1.2.3", true},    {"1.2.3.4", true},
        {"0.0.0", true},    {"10.200.3000.40000", true},
        {"007.08.9", true}, {"99999999999.0.0", true}, // too large for 32 bits, but the text is well formed
        {"1.2", false},     {"1", false},
        {"", false},        {"1.2.3.4.5", false},
        {" 1.2.3", false},  {"1.2.3 ", false},
        {"1.2.3.", false},  {".1.2.3", false},
        {"1..2.3", false},  {"1.2.3\n", false},
        {"v1.2.3", false},  {"1.2.-3", false},
        {"1.2.+3", false},  {"1.2.3a", false},
        {"1,2,3", false},   {"\xD9\xA1.\xD9\xA2.\xD9\xA3", false}, // Arabic-Indic digits are not decimal digits here
    };
    for (Case const& c : cases) {
        EXPECT_EQ(isValidVersion(QString::fromUtf8(c.text)), c.valid) << '"' << c.text << '"';
    }
}

TEST(CompareVersions, ComparesNumberByNumber)
{
    struct Case
    {
        char const* first;
        char const* second;
        int expected;
    };
    Case const cases[] = {
        {"2.0.0", "1.9.9.9", 1},
        {"1.9.9.9", "2.0.0", -1},
        {"1.2.3", "1.2.3.0", 0},
        {"1.2.3.0", "1.2.3", 0},
        {"1.2.3", "1.2.3", 0},
        {"1.2.10", "1.2.9", 1}, // numbers, not text
        {"1.2.9", "1.2.10", -1},
        {"1.10.0", "1.9.99", 1},
        {"1.2.3.1", "1.2.3", 1},
        {"1.2.3", "1.2.3.1", -1},
        {"8.0.1.27", "8.0.1.28", -1},
        {"01.2.3", "1.2.3", 0}, // leading zeros do not count
        {"2147483647.0.0", "2147483646.0.0", 1},
        // A number beyond 32 bits reads as 0.
        {"2147483648.0.0", "0.0.0", 0},
        {"1.2.99999999999", "1.2.0", 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.first), QString::fromLatin1(c.second)), c.expected)
            << c.first << " vs " << c.second;
    }
}

TEST(CompareVersions, ThrowsWhenEitherTextIsMalformed)
{
    char const* const pairs[][2] = {
        {"1.2", "1.2.0"}, {"1.2.0", "1.2"}, {"", "1.2.3"}, {"1.2.3", "1.2.3.4.5"}, {"1.2.3 ", "1.2.3"}, {"x", "y"},
    };
    for (auto const& pair : pairs) {
        try {
            compareVersions(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
            ADD_FAILURE() << pair[0] << " vs " << pair[1] << " did not throw";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), "Invalid versions format.");
        }
    }
}

TEST(DecomposeFullVersion, SplitsExactlyFourNumbers)
{
    struct Case
    {
        char const* text;
        bool ok;
        FullAppVersion expected;
    };
    Case const cases[] = {
        {"8.0.1.27", true, {8, 0, 1, 27}},
        {"0.1.0.1", true, {0, 1, 0, 1}},
        {"2147483647.1.2.3", true, {2147483647, 1, 2, 3}},
        {"1.2.3.4294967296", true, {1, 2, 3, 0}}, // beyond 32 bits reads as 0
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1.2.3.4 ", false, {}},
        {"", false, {}},
    };
    for (Case const& c : cases) {
        bool ok = !c.ok; // must be overwritten either way
        FullAppVersion const result = decomposeFullVersion(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST(DecomposeFullVersion, AcceptsANullFlag)
{
    FullAppVersion const good = decomposeFullVersion(QStringLiteral("8.0.1.27"), nullptr);
    EXPECT_EQ(good.major, 8);
    EXPECT_EQ(good.minor, 0);
    EXPECT_EQ(good.patch, 1);
    EXPECT_EQ(good.build, 27);
    EXPECT_EQ(decomposeFullVersion(QStringLiteral("1.2.3")), FullAppVersion{});
}

TEST(FullAppVersionEquality, NeedsAllFourNumbersEqual)
{
    FullAppVersion const base{1, 2, 3, 4};
    EXPECT_TRUE(base == (FullAppVersion{1, 2, 3, 4}));
    EXPECT_FALSE(base != (FullAppVersion{1, 2, 3, 4}));
    FullAppVersion const others[] = {{0, 2, 3, 4}, {1, 0, 3, 4}, {1, 2, 0, 4}, {1, 2, 3, 0}, {4, 3, 2, 1}};
    for (FullAppVersion const& other : others) {
        EXPECT_FALSE(base == other);
        EXPECT_TRUE(base != other);
    }
}

TEST(ApplicationVersion, IsTheBuildsFourNumberVersion)
{
    QString const version = core::misc::applicationVersion();
    EXPECT_EQ(version.toStdString(), VZ_VERSION_STRING);
    bool ok = false;
    decomposeFullVersion(version, &ok);
    EXPECT_TRUE(ok) << version.toStdString();
    EXPECT_EQ(compareVersions(version, version), 0);
}

} // namespace
