#include "libcore/video/effects/info_loader.h"

#include "libcore/video/effects/vzv2/info.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace core::video::effects;
using namespace effects_test;

namespace {

std::string const olderFormatLines = "vzv1 parse error: vzv1 packages are not supported yet\n"
                                     "vze parse error: vze packages are not supported yet\n";

class InfoLoaderTest : public ::testing::Test
{
protected:
    std::filesystem::path package(char const* name, QByteArray const& description)
    {
        auto const file = folder.path() / name;
        makeZip(file, {{"effect.json", description},
                       {"images/thumbnail/small.jpg", imageBytes(filledImage(72, 54, Qt::red), "PNG")}});
        return file;
    }

    static QByteArray bytesOf(std::filesystem::path const& file)
    {
        return QByteArray::fromStdString(test_support::fileBytes(file));
    }

    template <typename Call> static std::string failure(Call call)
    {
        try {
            call();
        } catch (std::runtime_error const& error) {
            return error.what();
        }
        return "(no error)";
    }

    test_support::TempFolder folder;
};

TEST_F(InfoLoaderTest, RecordOfAVzv2Package)
{
    auto const description = effectJson({{"foreign_id", "\"31\""}})
                                 .replace("\"subcategory\": \"Hats\"", "\"subcategory\": \"lower THIRDS\"");
    auto const file = package("lower.vzv", description);
    auto const data = bytesOf(file);
    auto const info = generateInfoFromData(data);

    auto const md5 = test_support::runCommand({"md5sum", file.string()});
    EXPECT_EQ(info.hash.toHexString().toStdString(), md5.output.substr(0, 32));
    EXPECT_EQ(info.name, QStringLiteral("Party hat"));
    EXPECT_EQ(info.authors, QStringLiteral("Jane"));
    EXPECT_EQ(info.subcategory, QStringLiteral("lower THIRDS"));
    EXPECT_EQ(info.category, LowerThirds);
    EXPECT_EQ(info.foreignId, 31);
    EXPECT_EQ(info.format, QStringLiteral("vzv"));
    EXPECT_EQ(info.defaultThumbnail.size(), QSize(72, 54));
    EXPECT_TRUE(info.path.isEmpty());
    EXPECT_TRUE(info.data.isNull());
    EXPECT_EQ(info.effectPackId, -1);

    // The path is kept exactly as it was given.
    auto const given = QString::fromStdString(folder.str() + "/./lower.vzv");
    auto const fromFile = generateInfoFromFile(given);
    EXPECT_EQ(fromFile.path, given);
    EXPECT_EQ(fromFile.hash, info.hash);
    EXPECT_TRUE(fromFile.data.isNull());
}

TEST_F(InfoLoaderTest, CategoryBySubcategoryThenCategory)
{
    struct Case
    {
        char const* subcategory;
        char const* category; // nullptr: no "category" key
        CategoryType expected;
    };
    Case const cases[] = {
        {"Lower Thirds", nullptr, LowerThirds}, {"Hats", "Objects", Objects},    {"gifs", "Objects", Gifs},
        {"", "face masks", FaceMasks},          {"Hats", "Nothing", NoCategory}, {"Hats", nullptr, NoCategory},
    };
    for (auto const& testCase : cases) {
        vzv2::Info info;
        info.subcategory = QString::fromLatin1(testCase.subcategory);
        if (testCase.category)
            info.category = QString::fromLatin1(testCase.category);
        EXPECT_EQ(chooseCategory(info), testCase.expected) << testCase.subcategory;
    }

    // A package whose names match no category is still an effect.
    auto const file = package("plain.vzv", effectJson({{"category", "\"Nothing\""}}));
    EXPECT_EQ(generateInfoFromData(bytesOf(file)).category, NoCategory);
}

TEST_F(InfoLoaderTest, RefusedBytesListEveryFormatInOrder)
{
    struct Case
    {
        char const* name;
        QByteArray data;
        std::string firstLine;
    };
    Case const cases[] = {
        {"not an archive", "garbage", "vzv2 parse error: It is not zip data.\n"},
        {"empty", QByteArray(), "vzv2 parse error: It is not zip data.\n"},
        {"version 3", bytesOf(package("v3.vzv", effectJson({}, "\"object\"", "\"3\""))),
         "vzv2 parse error: Unsupported vzv effect version\n"},
        {"no preview",
         [this] {
             auto const file = folder.path() / "nopreview.vzv";
             makeZip(file, {{"effect.json", effectJson()}});
             return bytesOf(file);
         }(),
         "vzv2 parse error: Vzv effect does not contain preview image.\n"},
    };
    for (auto const& testCase : cases) {
        EXPECT_EQ(failure([&] { generateInfoFromData(testCase.data); }), testCase.firstLine + olderFormatLines)
            << testCase.name;
    }
}

TEST_F(InfoLoaderTest, FileFailuresNameTheFile)
{
    auto const missing = folder.str() + "/m\xc3\xbcssing.vzv";
    EXPECT_EQ(failure([&] { generateInfoFromFile(QString::fromUtf8(missing.c_str())); }),
              "File '" + missing + "' is not valid effect.\n File has not been open.");

    auto const text = folder.path() / "notes.vzv";
    test_support::writeFile(text, "just text");
    EXPECT_EQ(failure([&] { generateInfoFromFile(QString::fromStdString(text.string())); }),
              "File '" + text.string() + "' is not valid effect.\nvzv2 parse error: It is not zip data.\n" +
                  olderFormatLines);

    EXPECT_EQ(failure([&] { generateInfoFromFile(QString::fromStdString(folder.str())); }).substr(0, 5), "File ");
}

} // namespace
