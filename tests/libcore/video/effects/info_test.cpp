#include "libcore/settings/types/effect_info.h"

#include <QDataStream>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace core::video::effects;

namespace {

TEST(Categories, NamesOfEveryCategory)
{
    char const* const names[] = {
        "Filters",   "Distortions", "Face Accessories", "Backgrounds", "Borders",        "Overlays", "Objects",
        "Emoticons", "Groups",      "Lower Thirds",     "Face Masks",  "Speech Bubbles", "GIFS"};
    ASSERT_EQ(allCategories().size(), 13u);
    for (int value = 0; value < 13; ++value) {
        auto const category = static_cast<CategoryType>(value);
        EXPECT_EQ(allCategories()[static_cast<std::size_t>(value)], category);
        EXPECT_EQ(categoryName(category), QString::fromLatin1(names[value])) << value;
        EXPECT_EQ(categoryTypeByName(QString::fromLatin1(names[value])), category) << value;
        EXPECT_TRUE(isCategoryTypeExists(category)) << value;
    }
    EXPECT_EQ(&allCategories(), &allCategories());
    EXPECT_EQ(categoryNames().size(), 13u);

    for (auto const outside : {-1, 13, -2147483647 - 1, 1000}) {
        auto const category = static_cast<CategoryType>(outside);
        EXPECT_TRUE(categoryName(category).isNull()) << outside;
        EXPECT_FALSE(isCategoryTypeExists(category)) << outside;
    }
}

TEST(Categories, LookupByNameIgnoresCase)
{
    struct Case
    {
        char const* name;
        int expected; // -1: no such category
    };
    Case const cases[] = {
        {"gifs", Gifs},
        {"Face accessories", FaceAccessories},
        {"LOWER THIRDS", LowerThirds},
        {"", -1},
        {"Face  Accessories", -1},
        {" Filters", -1},
        {"Lower_Thirds", -1},
    };
    for (auto const& testCase : cases) {
        auto const name = QString::fromLatin1(testCase.name);
        if (testCase.expected >= 0) {
            EXPECT_EQ(categoryTypeByName(name), testCase.expected) << testCase.name;
            continue;
        }
        try {
            categoryTypeByName(name);
            ADD_FAILURE() << "'" << testCase.name << "' was found";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Unknown category name.");
        }
    }
}

TEST(Categories, StreamFormIsASigned32BitInteger)
{
    QByteArray buffer;
    {
        QDataStream out(&buffer, QIODevice::WriteOnly);
        out << LowerThirds << NoCategory;
    }
    EXPECT_EQ(buffer, QByteArray::fromHex("00000009ffffffff"));

    // No range check on reading: the caller decides what an unknown value means.
    QDataStream in(QByteArray::fromHex("00000009ffffffff0000002a"));
    CategoryType a = Filters, b = Filters, c = Filters;
    in >> a >> b >> c;
    EXPECT_EQ(a, LowerThirds);
    EXPECT_EQ(b, NoCategory);
    EXPECT_EQ(static_cast<int>(c), 42);
}

TEST(ExtensionType, BySuffixIgnoringCase)
{
    std::pair<char const*, ExtensionCustomEffects> const cases[] = {
        {"png", Png},      {"PNG", Png},          {"Gif", Gif},         {"apng", Apng},
        {"webp", Webp},    {"jpg", Jpg},          {"JPG", Jpg},         {"jpeg", Unsupported},
        {"", Unsupported}, {".png", Unsupported}, {"vzv", Unsupported},
    };
    for (auto const& [suffix, expected] : cases)
        EXPECT_EQ(extensionType(QString::fromLatin1(suffix)), expected) << suffix;
}

} // namespace
