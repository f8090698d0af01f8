/*
 * Checks the conversion of the chroma key's algorithm and set-up mode to text and back. Both
 * directions are total: a value outside the enumeration becomes an empty string, and text that is
 * not an exact name becomes the default, hsl_keying or picker. An unknown name therefore can't be
 * told from the default's own name by the result.
 */
#include "libcore/video/chromakey/algorithm_type.h"

#include <gtest/gtest.h>

namespace algorithm_type_test {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::SetupMode;

TEST(ChromakeyNames, AlgorithmNamesGoBothWaysAndAnythingElseIsHslKeying)
{
    using namespace core::video::chromakey;
    EXPECT_EQ(algorithmTypeToString(AlgorithmType::yuv_ellipsoid), "yuv_ellipsoid");
    EXPECT_EQ(algorithmTypeToString(AlgorithmType::hsl_keying), "hsl_keying");
    // The casts produce numbers that belong to neither enumerator, one above and one below the
    // range.
    EXPECT_TRUE(algorithmTypeToString(static_cast<AlgorithmType>(2)).isEmpty());
    EXPECT_TRUE(algorithmTypeToString(static_cast<AlgorithmType>(-1)).isEmpty());

    // Names are compared character by character: other letter case, a leading space or the
    // enumerator's number in place of its name all miss and give hsl_keying.
    struct Case
    {
        char const* text;
        AlgorithmType expected;
    };
    Case const cases[] = {
        {"yuv_ellipsoid", AlgorithmType::yuv_ellipsoid},
        {"hsl_keying", AlgorithmType::hsl_keying},
        {"", AlgorithmType::hsl_keying},
        {"YUV_ELLIPSOID", AlgorithmType::hsl_keying},
        {"HSL_Keying", AlgorithmType::hsl_keying},
        {" yuv_ellipsoid", AlgorithmType::hsl_keying},
        {"0", AlgorithmType::hsl_keying},
    };
    for (auto const& c : cases)
        EXPECT_EQ(algorithmTypeFromString(QString::fromLatin1(c.text)), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(algorithmTypeFromString(QString()), AlgorithmType::hsl_keying);
    EXPECT_EQ(defaultAlgorithmType(), AlgorithmType::hsl_keying);
}

TEST(ChromakeyNames, SetupModeNamesGoBothWaysAndAnythingElseIsPicker)
{
    using namespace core::video::chromakey;
    EXPECT_EQ(setupModeToName(SetupMode::autosetup), "SetupMode_autosetup");
    EXPECT_EQ(setupModeToName(SetupMode::picker), "SetupMode_picker");
    EXPECT_TRUE(setupModeToName(static_cast<SetupMode>(2)).isEmpty());

    // The last row differs from a valid name by one trailing space, which is not trimmed, so it
    // gives picker and not autosetup.
    struct Case
    {
        char const* text;
        SetupMode expected;
    };
    Case const cases[] = {
        {"SetupMode_autosetup", SetupMode::autosetup},
        {"SetupMode_picker", SetupMode::picker},
        {"", SetupMode::picker},
        {"setupmode_autosetup", SetupMode::picker},
        {"SetupMode_autosetup ", SetupMode::picker},
    };
    for (auto const& c : cases)
        EXPECT_EQ(setupModeFromName(QString::fromLatin1(c.text)), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(defaultSetupMode(), SetupMode::picker);
}

} // namespace algorithm_type_test
