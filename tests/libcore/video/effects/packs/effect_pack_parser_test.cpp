/*
 * Feeds packs built in memory by a real ZIP writer to EffectPackParser and checks what it accepts,
 * what it reads and what it leaves out. The fixture builds single effect packages first, then
 * wraps their bytes with a description into an outer pack, so an effect's data can be compared
 * byte for byte after the round trip. The parser reports trouble in two ways, and the tests keep
 * them apart: bytes that cannot be opened as an archive throw from the constructor, while a bad or
 * missing description makes parseInfo and parseData return false. A damaged effect does neither
 * and is just absent from the list.
 */
#include "libcore/video/effects/effect_pack_parser.h"

#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using core::video::effects::calculateHash;
using core::video::effects::EffectPackParser;
using namespace effects_test;

namespace {

// Packs and their effect packages, made by python3's zipfile.
class EffectPackParserTest : public ::testing::Test
{
protected:
    // A vzv2 package whose description carries the name.
    QByteArray package(std::string const& name)
    {
        // The counter is shared with pack(), and each call raises it before use, so no two
        // archives of one test get the same path.
        auto const file = folder.path() / ("effect-" + std::to_string(++made) + ".vzv");
        QByteArray description = effectJson();
        // The quotes are part of the search text, so the whole JSON value is swapped. The new name
        // is pasted in unescaped and must hold no quote or backslash. If the wording in
        // effectJson() changed, nothing would be replaced and every package would keep the same
        // name.
        description.replace("\"Party hat\"", QByteArray::fromStdString("\"" + name + "\""));
        makeZip(file, {{"effect.json", description},
                       {"images/thumbnail/small.jpg", imageBytes(filledImage(72, 54, Qt::blue), "PNG")}});
        return QByteArray::fromStdString(test_support::fileBytes(file));
    }

    // Zips the members in the order given, which the directory order test relies on, and returns
    // the archive's bytes. No description is added, so a caller can leave it out or misplace it.
    QByteArray pack(std::vector<Member> const& members)
    {
        auto const file = folder.path() / ("pack-" + std::to_string(++made) + ".zip");
        makeZip(file, members);
        return QByteArray::fromStdString(test_support::fileBytes(file));
    }

    static QByteArray description(std::string const& json) { return QByteArray::fromStdString(json); }

    test_support::TempFolder folder;
    int made = 0;
};

// One description and what parsing it should give. The fields after valid are compared only for
// valid rows, so rejected rows leave them out; -1 stands for no category or no foreign id.
struct DescriptionCase
{
    char const* what;
    std::string json;
    bool valid;
    QString name = {};
    int categoryType = -1;
    int foreignId = -1;
    bool downloadable = false;
};

// The two address keys every valid description needs, without braces or outer commas. Each row
// puts them last, after its own comma, and closes the object itself. The address checks at the end
// of the loop repeat these values.
std::string const kUrls = R"("web_page_url": "https://store/p", "download_url": "https://store/p.zip")";

TEST_F(EffectPackParserTest, DescriptionIsValidOnlyWithTheKeysOfTheRightKinds)
{
    // An empty name is accepted only if the category is a known one, matched in any letter case:
    // "gifs" gives 12, while "Hats" makes the pack invalid. With a name present, the same "Hats"
    // just leaves the category at -1. A foreign id of the wrong kind never rejects the pack: 12 is
    // kept, "12" and 12.5 both end as -1. The downloadable flag is stricter: numbers, booleans and
    // null pass, but a string, list or object rejects the whole description.
    DescriptionCase const cases[] = {
        {"named pack", R"({"name": "Holidays", )" + kUrls + "}", true, "Holidays", -1, -1, false},
        {"empty name, category in other letter case", R"({"name": "", "category_type_name": "gifs", )" + kUrls + "}",
         true, "", 12, -1, false},
        {"empty name, category as the table writes it",
         R"({"name": "", "category_type_name": "Lower Thirds", )" + kUrls + "}", true, "", 9, -1, false},
        {"empty name, unknown category", R"({"name": "", "category_type_name": "Hats", )" + kUrls + "}", false},
        {"empty name, no category", R"({"name": "", )" + kUrls + "}", false},
        {"empty name, category not a string", R"({"name": "", "category_type_name": 12, )" + kUrls + "}", false},
        {"no name", R"({"category_type_name": "GIFS", )" + kUrls + "}", false},
        {"name not a string", R"({"name": 7, )" + kUrls + "}", false},
        {"named pack, unknown category", R"({"name": "Mine", "category_type_name": "Hats", )" + kUrls + "}", true,
         "Mine", -1, -1, false},
        {"no download address", R"({"name": "Holidays", "web_page_url": "https://store/p"})", false},
        {"web page address not a string",
         R"({"name": "Holidays", "web_page_url": 3, "download_url": "https://store/p.zip"})", false},
        {"foreign id as a string of digits", R"({"name": "Holidays", "foreign_id": "12", )" + kUrls + "}", true,
         "Holidays", -1, -1, false},
        {"foreign id as a number", R"({"name": "Holidays", "foreign_id": 12, )" + kUrls + "}", true, "Holidays", -1, 12,
         false},
        {"foreign id with a fraction", R"({"name": "Holidays", "foreign_id": 12.5, )" + kUrls + "}", true, "Holidays",
         -1, -1, false},
        {"downloadable 1", R"({"name": "H", "is_downloadable": 1, )" + kUrls + "}", true, "H", -1, -1, true},
        {"downloadable 0", R"({"name": "H", "is_downloadable": 0, )" + kUrls + "}", true, "H", -1, -1, false},
        {"downloadable true", R"({"name": "H", "is_downloadable": true, )" + kUrls + "}", true, "H", -1, -1, true},
        {"downloadable null", R"({"name": "H", "is_downloadable": null, )" + kUrls + "}", true, "H", -1, -1, false},
        {"downloadable as a string", R"({"name": "H", "is_downloadable": "true", )" + kUrls + "}", false},
        {"downloadable as a list", R"({"name": "H", "is_downloadable": [1], )" + kUrls + "}", false},
        {"downloadable as an object", R"({"name": "H", "is_downloadable": {}, )" + kUrls + "}", false},
        {"root a list", R"([{"name": "Holidays"}])", false},
        {"syntax error", R"({"name": "Holidays", )", false},
        {"comments are no error",
         "// a pack\n"
         R"({"name": "Holidays", )" +
             kUrls + "}",
         true, "Holidays", -1, -1, false},
        {"unknown keys ignored", R"({"name": "Holidays", "extra": [1, 2], )" + kUrls + "}", true, "Holidays", -1, -1,
         false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EffectPackParser parser(pack({{"effect_pack_info.json", description(c.json)}}));
        ASSERT_EQ(parser.parseInfo(), c.valid);
        // These packs hold no effects at all, so parseData succeeding here shows that its result
        // follows the description and not the number of effects found.
        EXPECT_EQ(parser.parseData(), c.valid);
        if (!c.valid)
            continue;
        auto const& info = parser.packInfo();
        // The pack's own id stays -1 even in the row whose foreign id is 12; the two are separate
        // numbers.
        EXPECT_EQ(info.id, -1);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.categoryType, c.categoryType);
        EXPECT_EQ(info.foreignId, c.foreignId);
        EXPECT_EQ(info.isDownloadable, c.downloadable);
        EXPECT_EQ(info.webPageUrl, QStringLiteral("https://store/p"));
        EXPECT_EQ(info.downloadUrl, QStringLiteral("https://store/p.zip"));
    }
}

TEST_F(EffectPackParserTest, MissingEmptyOrMisplacedDescriptionIsInvalid)
{
    auto const good = description(R"({"name": "Holidays", )" + kUrls + "}");
    // The description is found only under its exact name at the top of the archive. The last two
    // rows hold a good description, so only its place or letter case can be what fails them.
    std::vector<std::pair<char const*, std::vector<Member>>> const packs = {
        {"no description", {{"a.vzv", package("A")}}},
        {"empty description", {{"effect_pack_info.json", ""}}},
        {"description inside a folder", {{"pack/effect_pack_info.json", good}}},
        {"description in other letter case", {{"Effect_Pack_Info.json", good}}},
    };
    for (auto const& [what, members] : packs) {
        SCOPED_TRACE(what);
        EffectPackParser parser(pack(members));
        EXPECT_FALSE(parser.parseInfo());
        EXPECT_FALSE(parser.parseData());
        // The first row gives this its weight: that pack does contain a sound effect package, yet
        // without a description none is listed.
        EXPECT_TRUE(parser.packData().effects.isEmpty());
    }
}

TEST_F(EffectPackParserTest, BytesOrFilesThatAreNoArchiveFailTheConstructor)
{
    EXPECT_THROW(EffectPackParser{QByteArray("not a zip at all")}, std::runtime_error);
    // The braces matter here. With parentheses the statement would declare a function named
    // QByteArray instead of building a parser, and nothing could throw.
    EXPECT_THROW(EffectPackParser{QByteArray()}, std::runtime_error);
    // Starts like an archive, then breaks off.
    auto const whole =
        pack({{"effect_pack_info.json", description(R"({"name": "H", )" + kUrls + "}")}, {"a.vzv", package("A")}});
    // A pack cut in half has lost its directory: either the reader refuses it or it holds no description.
    bool accepted = false;
    // The flag stays false both when the constructor throws and when parseInfo returns false. Only
    // std::runtime_error is caught, so another exception type still fails the test.
    try {
        EffectPackParser cut(whole.left(whole.size() / 2));
        accepted = cut.parseInfo();
    } catch (std::runtime_error const&) {
    }
    EXPECT_FALSE(accepted);

    test_support::writeFile(folder.path() / "text.zip", "plain text");
    // The QString constructor takes a path and already opens the file, so a missing file throws
    // just like one with the wrong content.
    EXPECT_THROW(EffectPackParser(QString::fromStdString((folder.path() / "text.zip").string())), std::runtime_error);
    EXPECT_THROW(EffectPackParser(QString::fromStdString((folder.path() / "missing.zip").string())),
                 std::runtime_error);
}

TEST_F(EffectPackParserTest, EffectsAreTheVzvMembersInDirectoryOrderAndDamagedOnesAreLeftOut)
{
    auto const first = package("First"), third = package("Third"), inFolder = package("Deep");
    auto const upper = package("Upper");
    // Of seven members three count as effects: first, third and folder/deep. second.vzv has the
    // right suffix but unusable content, and UPPER.VZV is a sound package left out only for its
    // suffix's letter case. Unlike the description, an effect may lie in a folder.
    std::vector<Member> const members = {
        {"effect_pack_info.json", description(R"({"name": "Holidays", )" + kUrls + "}")},
        {"first.vzv", first},
        {"second.vzv", "this is no effect package"},
        {"readme.txt", "ignored"},
        {"UPPER.VZV", upper},
        {"third.vzv", third},
        {"folder/deep.vzv", inFolder},
    };
    auto const bytes = pack(members);
    auto const file = folder.path() / "holidays.zip";
    test_support::writeFile(file, bytes.toStdString());

    // The same pack from memory and from its file.
    EffectPackParser fromBytes(bytes);
    EffectPackParser fromFile(QString::fromStdString(file.string()));
    for (EffectPackParser* parser : {&fromBytes, &fromFile}) {
        // Without a parseInfo before it, parseData reads the description itself.
        ASSERT_TRUE(parser->parseData());
        auto const& data = parser->packData();
        EXPECT_EQ(data.name, QStringLiteral("Holidays"));
        // Must stop the test on a mismatch, since the lines below index the list up to 2.
        ASSERT_EQ(data.effects.size(), 3);
        EXPECT_EQ(data.effects[0].info.name, QStringLiteral("First"));
        EXPECT_EQ(data.effects[1].info.name, QStringLiteral("Third"));
        EXPECT_EQ(data.effects[2].info.name, QStringLiteral("Deep"));
        // The data is the package's complete bytes as they went into the pack, and the hash is
        // taken over those same bytes.
        EXPECT_EQ(data.effects[0].data, first);
        EXPECT_EQ(data.effects[1].data, third);
        EXPECT_EQ(data.effects[2].data, inFolder);
        EXPECT_EQ(data.effects[0].info.hash, calculateHash(first));
        EXPECT_EQ(data.effects[2].info.hash, calculateHash(inFolder));

        // A second read gives the same list, not twice as many.
        ASSERT_TRUE(parser->parseData());
        EXPECT_EQ(parser->packData().effects.size(), 3);
    }
}

TEST_F(EffectPackParserTest, PackWhoseOnlyPackageHasAnUpperCaseSuffixHasNoEffects)
{
    EffectPackParser parser(pack({{"effect_pack_info.json", description(R"({"name": "Holidays", )" + kUrls + "}")},
                                  {"ONLY.VZV", package("Only")}}));
    ASSERT_TRUE(parser.parseInfo());
    // True with an empty list: a caller that needs effects has to look at the list, not only at
    // the result.
    EXPECT_TRUE(parser.parseData());
    EXPECT_TRUE(parser.packData().effects.isEmpty());
}

} // namespace
