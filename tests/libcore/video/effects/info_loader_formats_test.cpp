/*
 * Effect descriptions are built here from packages of the older formats, first at the step that
 * picks a category and then through the whole loader. The loader tries vzv2, vzv1 and vze in that
 * order and, when all three refuse, throws one report with a line for each. The tests therefore
 * check both the description of an accepted package and the exact shape of that report. The vze
 * parts are compiled only when the build supports that format.
 */
#include "libcore/video/effects/info_loader.h"

#include "libcore/video/effects/vzv1/info.h"
#include "tests/libcore/video/effects/vzv1/vzv1_fixtures.h"
#ifdef VZ_EFFECTS_HAVE_VZE
#include "libcore/video/effects/vze/build_values.h"
#include "libcore/video/effects/vze/info.h"
#include "tests/support/temp_folder.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

namespace {

namespace effects = core::video::effects;

// Turns the expected exception into its text, so a test can compare messages with EXPECT_EQ. A
// call that does not throw gives a marker that matches no expected message. Exceptions not derived
// from std::runtime_error pass through and fail the test.
template <typename Call> std::string failureOf(Call call)
{
    try {
        call();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(DescriptionCategories, Vzv1BySubcategoryExactly)
{
    struct Case
    {
        char const* subcategory;
        int expected; // -1: refused
    };
    // The last four rows are near misses: wrong letter case, a trailing space, a category's name
    // in place of a subcategory, and no text. Each must be refused, which rules out trimming and
    // case folding.
    Case const cases[] = {
        {"Eye Accessories", effects::FaceAccessories},
        {"Hats & Hair", effects::FaceAccessories},
        {"Masks", effects::FaceAccessories},
        {"Flags", effects::Objects},
        {"Fun", effects::Objects},
        {"Holidays", effects::Objects},
        {"Distortions", effects::Distortions},
        {"Filters", effects::Filters},
        {"Backgrounds", effects::Backgrounds},
        {"Borders", effects::Borders},
        {"Overlays", effects::Overlays},
        {"Emoticons", effects::Emoticons},
        {"Face Masks", effects::FaceMasks},
        {"hats & hair", -1},
        {"Borders ", -1},
        {"Objects", -1},
        {"", -1},
    };
    for (auto const& testCase : cases) {
        effects::vzv1::Info info;
        info.subcategory = QString::fromLatin1(testCase.subcategory);
        // A negative value selects the check for a refusal. The unqualified chooseCategory is
        // found through the namespace of its argument's type, which is how the vzv1 and vze tests
        // can use the same name.
        if (testCase.expected >= 0)
            EXPECT_EQ(chooseCategory(info), testCase.expected) << testCase.subcategory;
        else
            EXPECT_EQ(failureOf([&] { chooseCategory(info); }), "Invalid effect subcategory.") << testCase.subcategory;
    }
}

#ifdef VZ_EFFECTS_HAVE_VZE
TEST(DescriptionCategories, VzeByKind)
{
    effects::vze::Info info;
    info.type = effects::EngineType::Object;
    EXPECT_EQ(chooseCategory(info), effects::Objects);
    info.type = effects::EngineType::Face;
    EXPECT_EQ(chooseCategory(info), effects::FaceAccessories);
    // These kinds exist in the enumeration but have no category, so they must be refused rather
    // than given a default.
    for (auto const kind : {effects::EngineType::None, effects::EngineType::Border, effects::EngineType::Animation}) {
        info.type = kind;
        EXPECT_EQ(failureOf([&] { chooseCategory(info); }), "Unsupported vze effect type.") << static_cast<int>(kind);
    }
}
#endif

// Supplies signed vzv1 packages to the tests below.
class OlderFormatDescriptionTest : public ::testing::Test
{
protected:
    // The packages are signed with the tests' key, so a build that checks against another one
    // would refuse them all. Skipping in SetUp keeps the test body from running.
    void SetUp() override
    {
        if (!vzv1_test::buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    // The author and subcategory go into the XML as they are, so callers must pass text that is
    // already escaped: "Hats &amp; Hair", not "Hats & Hair". The name is escaped the same way and
    // has to come back as "Flag & Pole".
    QByteArray vzv1Package(std::string const& author, std::string const& subcategory)
    {
        auto const xml = vzv1_test::effectXml({{"Name", "Flag &amp; Pole"},
                                               {"Category", "Objects"},
                                               {"Subcategory", subcategory},
                                               {"Author", author},
                                               {"CreationDate", "04.05.2012 10:11"}});
        return maker.package({{"Effect.xml", xml}, {"preview.png", vzv1_test::imageBytes(Qt::red, {64, 48}, "PNG")}});
    }

    vzv1_test::PackageMaker maker;
};

TEST_F(OlderFormatDescriptionTest, Vzv1PackagesAfterTheVzv2AttemptFails)
{
    struct Case
    {
        char const* author;
        char const* subcategory;
        char const* authors;
        effects::CategoryType category;
    };
    // The two near misses, in lower case and with a trailing space, must keep their author text
    // unchanged. The escaped ampersand in the second row also checks that the category is chosen
    // from the decoded subcategory.
    Case const cases[] = {
        // The company's legal name becomes the product's, and only when written exactly so.
        {"Vezmora LLC", "Flags", "Vezmora", effects::Objects},
        {"vezmora llc", "Hats &amp; Hair", "vezmora llc", effects::FaceAccessories},
        {"Vezmora LLC ", "Masks", "Vezmora LLC ", effects::FaceAccessories},
        {"Jane Roe", "Borders", "Jane Roe", effects::Borders},
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.author);
        auto const data = vzv1Package(testCase.author, testCase.subcategory);
        auto const info = effects::generateInfoFromData(data);
        EXPECT_EQ(info.authors, QString::fromUtf8(testCase.authors));
        EXPECT_EQ(info.category, testCase.category);
        // Undoes the XML escaping of the table's value, since the reader returns decoded text.
        EXPECT_EQ(info.subcategory, QString::fromUtf8(testCase.subcategory).replace("&amp;", "&"));
        EXPECT_EQ(info.name, QStringLiteral("Flag & Pole"));
        EXPECT_EQ(info.format, QStringLiteral("vzv"));
        EXPECT_EQ(info.foreignId, -1);
        // The hash covers the bytes of the complete package, signature included.
        EXPECT_EQ(info.hash, effects::calculateHash(data));
        EXPECT_EQ(info.defaultThumbnail.size(), QSize(64, 48));
        // The loader was given bytes and no file, so there is no path to report.
        EXPECT_TRUE(info.path.isEmpty());
        EXPECT_TRUE(info.data.isNull());
    }
}

TEST_F(OlderFormatDescriptionTest, RefusedByEveryFormatInTheOrderTried)
{
    // The subcategory's letter case matters to the vzv1 reader, so only the error lines are left.
    auto const data = vzv1Package("Jane Roe", "hats &amp; hair");
    auto const lines = QString::fromStdString(failureOf([&] { effects::generateInfoFromData(data); })).split('\n');
    // Each of the three lines ends in a line break, so splitting yields a fourth, empty piece,
    // which is checked last. The assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("vzv2 parse error: It is not zip data."));
    EXPECT_EQ(lines[1], QStringLiteral("vzv1 parse error: Unsupported vzv1 effect type"));
    // Only the start of the line is compared, as the reason that the vze reader gives is not fixed
    // here.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("vze parse error: "))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString());

    // A file's report puts its own line before the three.
    auto const file = maker.folder.path() / "hats.vzv";
    test_support::writeFile(file, data.toStdString());
    auto const report = failureOf([&] { effects::generateInfoFromFile(QString::fromStdString(file.string())); });
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(report.rfind("File '" + file.string() + "' is not valid effect.\nvzv2 parse error: ", 0), 0u);
    EXPECT_NE(report.find("\nvzv1 parse error: Unsupported vzv1 effect type\nvze parse error: "), std::string::npos);
}

#ifdef VZ_EFFECTS_HAVE_VZE
// vze files written by the script of the vze reader's tests, from the format's layout, under the build's key.
TEST(OlderFormatDescription, VzeFilesLastOfTheFormats)
{
    test_support::TempFolder folder;
    QJsonArray specs;
    // Types 1 and 4 are accepted below; type 2 is written to be refused.
    for (int type : {1, 4, 2}) {
        // JSON can't hold raw bytes, so the thumbnail travels as Base64.
        specs.append(QJsonObject{
            {"path", QString::fromStdString((folder.path() / ("type" + std::to_string(type) + ".vze")).string())},
            {"key", QStringLiteral(VZ_VZE_KEY)},
            {"version", 100},
            {"type", type},
            {"name", QStringLiteral("Moustache")},
            {"category", QStringLiteral("Hats & Hair")},
            {"author", QStringLiteral("Vezmora LLC")},
            {"created", 1615723200},
            {"thumbnail", QString::fromLatin1(vzv1_test::imageBytes(Qt::green, {60, 40}, "PNG").toBase64())},
            {"tree", QJsonArray()}});
    }
    QProcess python;
    python.start("/usr/bin/python3",
                 {QString::fromStdString(vzv1_test::sourceDir()) + "/tests/libcore/video/effects/vze/make_vze.py"});
    python.write(QJsonDocument(specs).toJson(QJsonDocument::Compact));
    // Closing the channel marks the end of the input; a script that reads to the end would
    // otherwise keep waiting until the time limit.
    python.closeWriteChannel();
    // The exit code means something only once the process has finished. The limit is in
    // milliseconds, so 30 seconds.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    auto const bytes = [&](int type) {
        return QByteArray::fromStdString(
            test_support::fileBytes(folder.path() / ("type" + std::to_string(type) + ".vze")));
    };

    // Both files carry the same category text, "Hats & Hair", yet they land in different
    // categories, so it is the type number that decides.
    std::pair<int, effects::CategoryType> const kinds[] = {{1, effects::Objects}, {4, effects::FaceAccessories}};
    for (auto const& [type, category] : kinds) {
        SCOPED_TRACE(type);
        auto const data = bytes(type);
        auto const info = effects::generateInfoFromData(data);
        EXPECT_EQ(info.format, QStringLiteral("vze"));
        EXPECT_EQ(info.category, category);
        EXPECT_EQ(info.name, QStringLiteral("Moustache"));
        // Only vzv1 packages have the company's name replaced.
        EXPECT_EQ(info.authors, QStringLiteral("Vezmora LLC"));
        // The category text stored in the file is not passed on as a subcategory either.
        EXPECT_TRUE(info.subcategory.isEmpty());
        EXPECT_EQ(info.foreignId, -1);
        EXPECT_EQ(info.hash, effects::calculateHash(data));
        EXPECT_FALSE(info.defaultThumbnail.isNull());
    }

    // The last line carries the message of chooseCategory, so the type 2 file got as far as having
    // its kind judged. The vzv1 line is checked by its prefix only.
    auto const lines = QString::fromStdString(failureOf([&] { effects::generateInfoFromData(bytes(2)); })).split('\n');
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("vzv2 parse error: It is not zip data."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("vzv1 parse error: "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("vze parse error: Unsupported vze effect type."));
}
#endif

} // namespace
