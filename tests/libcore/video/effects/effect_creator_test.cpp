/*
 * Tests EffectCreator, which writes a description, three preview pictures and added members into a
 * zip package. The tests fill a MetaInformation through meta(), add properties or files where
 * needed, call save() and read the archive back. Much of the reading is done by unzip, zipinfo,
 * ImageMagick's identify and Python, so that a mistake shared by the program's own writer and
 * reader would still show; those tools have to be installed. A refused kind makes save() return
 * false, while an archive that can't be created raises an exception.
 */
#include "libcore/video/effects/vzv2/effect_creator.h"

#include "libcore/video/effects/vzv2/info.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

using core::video::effects::EngineType;
using core::video::effects::vzv2::EffectCreator;
using namespace core::video::effects;
using namespace effects_test;

namespace {

class EffectCreatorTest : public ::testing::Test
{
protected:
    // The result can be saved as it stands and has no image; tests change single fields of it.
    // Month and day are both below ten, so the expected text 4.7.2021 also shows that no zeros are
    // padded in.
    static EffectCreator::MetaInformation meta(EngineType type = EngineType::Object)
    {
        EffectCreator::MetaInformation info;
        info.type = type;
        info.category = Objects;
        info.subcategory = QStringLiteral("Hats");
        info.name = QStringLiteral("Party hat");
        info.author = QStringLiteral("Vezmora");
        info.time = QDate(2021, 4, 7);
        return info;
    }

    std::string file(char const* name) const { return (folder.path() / name).string(); }

    // "effect.json" as python3's json module reads it, keys sorted.
    std::string description(std::string const& archive)
    {
        return python("import sys, json, zipfile\n"
                      "d = json.loads(zipfile.ZipFile(sys.argv[1]).read('effect.json'))\n"
                      "print(sorted(d.items()))\n",
                      {archive});
    }

    static QImage preview(std::string const& archive, std::string const& member)
    {
        // fromData() finds the format from the bytes themselves, so the ".jpg" names don't matter.
        // Bytes it can't decode give a null image, which the size checks of the callers catch.
        return QImage::fromData(QByteArray::fromStdString(unzipMember(archive, member)));
    }

    // The test framework builds a new fixture object for each test, so each one has a folder
    // object of its own, which lives until that test is over.
    test_support::TempFolder folder;
};

TEST_F(EffectCreatorTest, ImagePackageAsOutsideToolsReadIt)
{
    auto info = meta();
    info.image = filledImage(640, 480, Qt::green);
    info.sourceFormat = Png;
    EffectCreator creator(info);
    ASSERT_TRUE(creator.addProperties());
    // The content is plain text and no PNG: addFile() stores the bytes as given without decoding
    // them, and the check of this member below expects them back unchanged.
    creator.addFile(QStringLiteral("images/main/hat.png"), "image bytes");
    auto const archive = file("hat.vzv");
    ASSERT_TRUE(creator.save(QString::fromStdString(archive)));

    EXPECT_EQ(test_support::runCommand({"unzip", "-tq", archive}).status, 0);
    auto const listing = test_support::runCommand({"zipinfo", "-1", archive});
    EXPECT_EQ(listing.status, 0) << listing.output;
    EXPECT_EQ(listing.output, "effect.json\nimages/thumbnail/large.jpg\nimages/thumbnail/medium.jpg\n"
                              "images/thumbnail/small.jpg\nimages/main/hat.png\nproperties.json\n");

    // ImageMagick goes by the content: PNG data of the three sizes under the ".jpg" names.
    auto const unpacked = folder.path() / "unpacked";
    // The -o option overwrites without asking, so unzip can't stop and wait for an answer.
    ASSERT_EQ(test_support::runCommand({"unzip", "-q", "-o", "-d", unpacked.string(), archive}).status, 0);
    auto const thumbnails = (unpacked / "images/thumbnail").string();
    auto const identified = test_support::runCommand({"identify", "-format", "%f %m %wx%h\n", thumbnails + "/large.jpg",
                                                      thumbnails + "/medium.jpg", thumbnails + "/small.jpg"});
    EXPECT_EQ(identified.status, 0) << identified.output;
    EXPECT_EQ(identified.output, "large.jpg PNG 320x240\nmedium.jpg PNG 100x75\nsmall.jpg PNG 72x54\n");
    EXPECT_EQ(description(archive), "[('author', 'Vezmora'), ('category', 'Objects'), ('name', 'Party hat'), "
                                    "('subcategory', 'Hats'), ('time', '4.7.2021'), ('type', 'object'), "
                                    "('version', '2')]\n");
    // Python compares the aspect with 640 / 480 exactly, which shows that the double passes
    // through the JSON text without losing digits.
    EXPECT_EQ(python("import sys, json, zipfile\n"
                     "p = json.loads(zipfile.ZipFile(sys.argv[1]).read('properties.json'))\n"
                     "print(sorted(p.items()), p['canvas_aspect'] == 640 / 480)\n",
                     {archive}),
              "[('animation_type', ''), ('canvas_aspect', 1.3333333333333333), ('position', [0.0, 0.0]), "
              "('repeat', True), ('size', [0.5, 0.5])] True\n");
    EXPECT_EQ(unzipMember(archive, "images/main/hat.png"), "image bytes");

    struct Size
    {
        char const* member;
        QSize size;
    };
    // PNG data starts with one byte that is no letter, then the letters PNG, hence substr(1, 3).
    // Two opposite corners touch all four sides between them, so a transparent band along any side
    // would show.
    for (auto const& [member, size] :
         {Size{"images/thumbnail/large.jpg", {320, 240}}, Size{"images/thumbnail/medium.jpg", {100, 75}},
          Size{"images/thumbnail/small.jpg", {72, 54}}}) {
        // The previews are PNG data whatever their names say; a 4:3 image fills them.
        EXPECT_EQ(unzipMember(archive, member).substr(1, 3), "PNG") << member;
        auto const image = preview(archive, member);
        EXPECT_EQ(image.size(), size) << member;
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::green)) << member;
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::green)) << member;
    }

    // The program's own reader takes the package as it was meant.
    auto const read = core::video::effects::vzv2::generateInfoByEffectPath(QString::fromStdString(archive), false);
    EXPECT_EQ(read.type, EngineType::Object);
    EXPECT_EQ(read.name, QStringLiteral("Party hat"));
    EXPECT_EQ(read.thumbnail.size(), QSize(320, 240));
}

TEST_F(EffectCreatorTest, PreviewOfATallImageHasTransparentBands)
{
    auto info = meta();
    info.image = filledImage(100, 400, Qt::blue);
    auto const archive = file("tall.vzv");
    // addProperties() is not called here: save() makes the description and the previews from the
    // MetaInformation alone.
    ASSERT_TRUE(EffectCreator(info).save(QString::fromStdString(archive)));
    // Scaled to 60 by 240 and centred: columns 130 to 189 are drawn.
    auto const large = preview(archive, "images/thumbnail/large.jpg");
    ASSERT_EQ(large.size(), QSize(320, 240));
    EXPECT_EQ(large.pixelColor(10, 120).alpha(), 0);
    // Columns 129 and 131 lie on either side of the picture's left edge, 188 and 191 on either
    // side of its right edge, so a picture two columns off centre in either direction fails.
    EXPECT_EQ(large.pixelColor(129, 120).alpha(), 0);
    EXPECT_EQ(large.pixelColor(131, 120), QColor(Qt::blue));
    EXPECT_EQ(large.pixelColor(188, 120), QColor(Qt::blue));
    EXPECT_EQ(large.pixelColor(191, 120).alpha(), 0);

    // Without an image the previews are fully transparent.
    auto const blank = file("blank.vzv");
    ASSERT_TRUE(EffectCreator(meta()).save(QString::fromStdString(blank)));
    auto const empty = preview(blank, "images/thumbnail/small.jpg");
    ASSERT_EQ(empty.size(), QSize(72, 54));
    for (auto const& point : {QPoint(0, 0), QPoint(36, 27), QPoint(71, 53)})
        EXPECT_EQ(empty.pixelColor(point).alpha(), 0);
}

TEST_F(EffectCreatorTest, KindCategoryAndDateTexts)
{
    struct Case
    {
        EngineType type;
        bool fullscreen;
        CategoryType category;
        QDate date;
        std::string expected; // empty: the package is refused
    };
    // The fullscreen flag changes the text of an Object but not that of an Animation. A category
    // without a text, here NoCategory and the value 13, is written as an empty string, which
    // leaves two blanks in the printed line. The date puts the month first, as 12.25.2020 shows.
    Case const cases[] = {
        {EngineType::Object, true, Objects, {2021, 4, 7}, "fullscreen_object Objects 4.7.2021"},
        {EngineType::Animation, true, Gifs, {2020, 12, 25}, "animation GIFS 12.25.2020"},
        {EngineType::Face, false, NoCategory, {2021, 10, 1}, "face  10.1.2021"},
        {EngineType::Lowers, false, static_cast<CategoryType>(13), {2021, 1, 31}, "lowers  1.31.2021"},
        {EngineType::FaceModifications, false, FaceMasks, {2021, 4, 7}, "face_modifications Face Masks 4.7.2021"},
        {EngineType::Group, false, Groups, {2021, 4, 7}, "group Groups 4.7.2021"},
        {EngineType::None, false, Objects, {2021, 4, 7}, ""},
        {EngineType::Border, false, Borders, {2021, 4, 7}, ""},
    };
    std::vector<std::string> written;
    std::string expected;
    int index = 0;
    for (auto const& testCase : cases) {
        auto info = meta(testCase.type);
        info.fullscreen = testCase.fullscreen;
        info.category = testCase.category;
        info.time = testCase.date;
        // file() takes a char pointer into a temporary string; the temporary lives until the end
        // of this statement, so the pointer is valid for the whole call.
        auto const archive = file(("kind" + std::to_string(index++) + ".vzv").c_str());
        bool const saved = EffectCreator(info).save(QString::fromStdString(archive));
        SCOPED_TRACE(static_cast<int>(testCase.type));
        if (testCase.expected.empty()) {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(std::filesystem::exists(archive)); // the begun archive is removed
            continue;
        }
        EXPECT_TRUE(saved);
        // Refused kinds enter neither list, so the lines Python prints, one for each archive, stay
        // in step with the expected text.
        written.push_back(archive);
        expected += testCase.expected + "\n";
    }
    EXPECT_EQ(python("import sys, json, zipfile\n"
                     "for archive in sys.argv[1:]:\n"
                     "    d = json.loads(zipfile.ZipFile(archive).read('effect.json'))\n"
                     "    print(d['type'], d['category'], d['time'])\n",
                     written),
              expected);
    // Asked directly, the conversion raises an error for a kind without a text; save() answers the
    // same kind with false and lets no exception out.
    EXPECT_THROW(vzv2::vzv2EngineTypeToString(EngineType::None, false), std::runtime_error);
}

TEST_F(EffectCreatorTest, MembersAreWrittenInNameOrderAndReplacedByName)
{
    EffectCreator creator(meta(EngineType::Group));
    creator.addFile(QStringLiteral("properties.json"), "first");
    creator.addFile(QStringLiteral("images/main/a.png"), "A");
    // A second file under the same name replaces the first. The archive gets one properties.json
    // with the later content, not two members of one name.
    creator.addFile(QStringLiteral("properties.json"), "second");
    // Names sort by character code, and a capital Z (90) comes before a small i (105), so Zebra
    // precedes images/main/a.png although it was added last.
    creator.addFile(QStringLiteral("Zebra"), "Z");
    auto const archive = file("order.vzv");
    ASSERT_TRUE(creator.save(QString::fromStdString(archive)));
    // The description and the previews come first, from large to small, outside the name order;
    // otherwise Zebra would stand ahead of them.
    EXPECT_EQ(zipNames(archive), "effect.json\nimages/thumbnail/large.jpg\nimages/thumbnail/medium.jpg\n"
                                 "images/thumbnail/small.jpg\nZebra\nimages/main/a.png\nproperties.json\n");
    EXPECT_EQ(unzipMember(archive, "properties.json"), "second");

    // save does not consume the members: a second package gets the same ones.
    auto const again = file("again.vzv");
    ASSERT_TRUE(creator.save(QString::fromStdString(again)));
    EXPECT_EQ(zipNames(again), zipNames(archive));
}

TEST_F(EffectCreatorTest, PropertiesFollowTheSourceFormat)
{
    struct Case
    {
        ExtensionCustomEffects format;
        char const* expected;
    };
    // Each expected text is searched for within the printed line, so it may be just a part of it.
    // Two quotes in a row stand for an empty animation_type. The full text for Unsupported shows
    // that both animation_type and repeat are left out. The 200 x 100 image gives the aspect 2.0.
    Case const cases[] = {
        {Gif, "[('animation_type', 'gif'), ('canvas_aspect', 2.0), ('position', [0.0, 0.0]), ('repeat', True), "
              "('size', [0.5, 0.5])]"},
        {Webp, "webp"},
        {Jpg, "''"},
        {Apng, "''"},
        {Unsupported, "[('canvas_aspect', 2.0), ('position', [0.0, 0.0]), ('size', [0.5, 0.5])]"},
    };
    std::vector<std::string> written;
    for (auto const& testCase : cases) {
        auto info = meta(EngineType::Animation);
        info.image = filledImage(200, 100, Qt::red);
        info.sourceFormat = testCase.format;
        EffectCreator creator(info);
        ASSERT_TRUE(creator.addProperties());
        // The number in the name is the count of archives so far, and the order of this list is
        // the order Python prints in, so line i belongs to case i.
        written.push_back(file(("properties" + std::to_string(written.size()) + ".vzv").c_str()));
        ASSERT_TRUE(creator.save(QString::fromStdString(written.back())));
    }
    auto const properties =
        QString::fromStdString(python("import sys, json, zipfile\n"
                                      "for archive in sys.argv[1:]:\n"
                                      "    p = json.loads(zipfile.ZipFile(archive).read('properties.json'))\n"
                                      "    print(sorted(p.items()))\n",
                                      written))
            .split('\n');
    // The output ends with a line break, so the split leaves an empty last item: five cases give
    // six items, hence "at least". It is an ASSERT because the loop below indexes the list.
    ASSERT_GE(properties.size(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(properties[static_cast<int>(i)].contains(QString::fromLatin1(cases[i].expected)))
            << cases[i].format << ": " << properties[static_cast<int>(i)].toStdString();
    }

    // No image, no properties: the package is written without them.
    EffectCreator creator(meta());
    // canvas_aspect is the image's width divided by its height, which a missing image can't
    // supply. The false answer leaves the creator usable, and save() still works after it.
    EXPECT_FALSE(creator.addProperties());
    auto const archive = file("plain.vzv");
    ASSERT_TRUE(creator.save(QString::fromStdString(archive)));
    EXPECT_EQ(zipNames(archive).find("properties.json"), std::string::npos);
}

TEST_F(EffectCreatorTest, ArchiveThatCannotBeCreatedRaisesTheWritersError)
{
    try {
        // A caller of save() has two failures to handle: false for a kind that can't be written,
        // as tested above, and this exception for a path that can't be opened.
        EffectCreator(meta()).save(QString::fromStdString(file("no/such/folder/x.vzv")));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (std::runtime_error const& error) {
        // The text is compared exactly, so a change of the writer's message has to be made here
        // too. An exception of an unrelated type is not caught and fails the test through the
        // framework.
        EXPECT_STREQ(error.what(), "Can't create zip file.");
    }
}

} // namespace
