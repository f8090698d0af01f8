#include "libcore/video/effects/vzv1/info.h"
#include "libcore/video/effects/vzv1/reader.h"

#include "libcore/license/data_signature.h"
#include "tests/libcore/video/effects/vzv1/vzv1_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QRegExp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

VZ_USE_TEST_MAIN(gui_application);

using core::video::effects::EngineType;
using namespace core::video::effects::vzv1;
using namespace vzv1_test;

namespace {

template <typename Call> std::string failure(Call call)
{
    try {
        call();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "(no error)";
}

std::string infoFailure(QByteArray const& data, bool skipThumbnail = false)
{
    return failure([&] { generateInfoByEffectData(data, skipThumbnail); });
}

class Vzv1PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    std::vector<Member> standardMembers(QByteArray const& xml = standardXml())
    {
        return {{"Effect.xml", xml}, {"preview.png", imageBytes(Qt::red, {64, 48}, "PNG")}};
    }

    PackageMaker maker;
};

TEST_F(Vzv1PackageTest, DescriptionAndMembersOfAGoodPackage)
{
    QByteArray const settings = "<Settings corners=\"0 0 1 0 1 1 0 1\" />";
    auto members = standardMembers();
    members.push_back({"640x480/frame1.png", imageBytes(Qt::green, {8, 8}, "PNG")});
    members.push_back({"640x480/frame2.png", imageBytes(Qt::blue, {8, 8}, "PNG")});
    members.push_back({"352x288/frame1.png", imageBytes(Qt::blue, {4, 4}, "PNG")});
    members.push_back({"Settings.xml", settings});
    QByteArray const data = maker.package(members);
    EXPECT_TRUE(core::license::isDataSigned(data));
    EXPECT_TRUE(maker.opensslVerifies(data));

    auto const info = generateInfoByEffectData(data, false);
    EXPECT_EQ(info.type, EngineType::Object);
    EXPECT_EQ(info.name, QStringLiteral("Flag & Pole"));
    EXPECT_EQ(info.category, QStringLiteral("Objects"));
    EXPECT_EQ(info.subcategory, QStringLiteral("Flags"));
    EXPECT_EQ(info.author, QStringLiteral("Jane Roe"));
    EXPECT_EQ(info.creationDate, QStringLiteral("04.05.2012 10:11"));
    ASSERT_EQ(info.thumbnail.size(), QSize(64, 48));
    EXPECT_EQ(info.thumbnail.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_TRUE(generateInfoByEffectData(data, true).thumbnail.isNull());

    Reader const reader(data);
    ASSERT_EQ(reader.fileCount(), 6);
    EXPECT_EQ(reader.fileName(0), QStringLiteral("Effect.xml"));
    EXPECT_EQ(reader.fileName(5), QStringLiteral("Settings.xml"));
    EXPECT_EQ(reader.fileNames(QRegExp(QStringLiteral("640x480/.*"))),
              QStringList({QStringLiteral("640x480/frame1.png"), QStringLiteral("640x480/frame2.png")}));
    // The pattern matches whole names only.
    EXPECT_TRUE(reader.fileNames(QRegExp(QStringLiteral("640x480"))).isEmpty());
    EXPECT_TRUE(reader.isFileContains(QStringLiteral("Settings.xml")));
    EXPECT_FALSE(reader.isFileContains(QStringLiteral("settings.xml")));
    EXPECT_FALSE(reader.isFileContains(QStringLiteral("frame1.png")));
    EXPECT_EQ(reader.readFileData(QStringLiteral("Settings.xml")), settings);
    EXPECT_EQ(reader.readFileData(5u), settings);
    EXPECT_EQ(failure([&] { reader.readFileData(6u); }), "Zip file does not contain the file");
    EXPECT_EQ(failure([&] { reader.fileName(6u); }), "Zip file does not contain the file");
    EXPECT_EQ(failure([&] { reader.readFileData(QStringLiteral("settings.xml")); }),
              "Zip does not contain the file settings.xml");
}

TEST_F(Vzv1PackageTest, OpeningByPath)
{
    QByteArray const data = maker.package(standardMembers(QByteArray(standardXml("Masks"))));
    auto const folder = maker.folder.path();
    auto const write = [&](char const* name) {
        QFile file(QString::fromStdString((folder / name).string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    QString const good = write("hat.vzv");
    QString const capitals = write("hat.VZV");
    QString const missing = QString::fromStdString((folder / "missing.vzv").string());

    EXPECT_EQ(generateInfoByEffectPath(good, false).type, EngineType::Face);
    EXPECT_EQ(Reader(good).fileCount(), 2);
    EXPECT_EQ(failure([&] { generateInfoByEffectPath(capitals, false); }), "It is not vzv effect.");
    EXPECT_EQ(failure([&] { generateInfoByEffectPath(missing, false); }), "vzv file has not open.");
    EXPECT_EQ(failure([&] { Reader reader(missing); }), "Did not open effect file.");
    // The reader itself does not care for the name.
    EXPECT_EQ(Reader(capitals).fileCount(), 2);

    // Packages are read whole, so a file beyond any package is refused by its size before it is read.
    QString const huge = write("huge.vzv");
    std::filesystem::resize_file(huge.toStdString(), std::uintmax_t(maxPackageSize) + 1);
    EXPECT_EQ(failure([&] { Reader reader(huge); }), "Effect file is too large");
    EXPECT_EQ(failure([&] { generateInfoByEffectPath(huge, false); }), "Effect file is too large");
}

// The signature is checked first, over the reserved block too; the layout after it.
TEST_F(Vzv1PackageTest, SignatureAndLayoutFailures)
{
    QByteArray const good = maker.package(standardMembers());
    auto flipped = [](QByteArray file, int at) {
        file[at] = static_cast<char>(file[at] ^ 0x40);
        return file;
    };
    QByteArray garbage(4000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) >> 3);
    QByteArray const notZip = "Effect.xml is not here, and this is no archive at all.";
    struct Case
    {
        char const* what;
        QByteArray file;
        std::string message;
    };
    std::vector<Case> const cases{
        {"byte of the enciphered archive flipped", flipped(good, 10), "Effect signature verification failed"},
        {"byte of the reserved block flipped", flipped(good, good.size() - 300),
         "Effect signature verification failed"},
        {"byte of the signature flipped", flipped(good, good.size() - 1), "Effect signature verification failed"},
        {"last byte cut off", good.left(good.size() - 1), "Effect signature verification failed"},
        {"only the signature", good.right(256), "Effect signature verification failed"},
        {"empty", QByteArray(), "Effect signature verification failed"},
        {"garbage", garbage, "Effect signature verification failed"},
        {"257 bytes, signed", maker.signedBody("x"), "Corrupted file, size is too small"},
        {"383 bytes, signed", maker.signedBody(QByteArray(127, 'a')), "Corrupted file, size is too small"},
        {"384 bytes, signed", maker.signedBody(QByteArray(128, 'a')), "It is not zip data."},
        {"region of 12 bytes", maker.signedBody(QByteArray(140, 'a')), "Corrupted data, padding is invalid"},
        {"pad count 9", maker.package(standardMembers(), {"--claimed-pad", "9"}), "Corrupted data, padding is invalid"},
        {"pad count beyond the region", maker.packageOfRawArchive({}, {"--padding", "0", "--claimed-pad", "8"}),
         "Corrupted data, padding is invalid"},
        {"not a ZIP", maker.packageOfRawArchive(notZip), "It is not zip data."},
        {"no padding", maker.package(standardMembers(), {"--align", "--padding", "0"}), "(no error)"},
        {"8 bytes of padding", maker.package(standardMembers(), {"--align", "--padding", "8"}), "(no error)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failure([&] { Reader reader(c.file); }), c.message);
        bool const signedFile = c.message != "Effect signature verification failed";
        EXPECT_EQ(core::license::isDataSigned(c.file), signedFile);
        EXPECT_EQ(maker.opensslVerifies(c.file), signedFile);
    }
    EXPECT_EQ(generateInfoByEffectData(cases.back().file, false).name, QStringLiteral("Flag & Pole"));
}

TEST_F(Vzv1PackageTest, AttributesOfTheDescription)
{
    auto const xml = [](std::string const& subcategory, std::string const& author = "n=\"Author\" v=\"Jane\"") {
        return QByteArray::fromStdString("<Effect>\n <A n=\"Name\" v=\"Hat\"/>\n <A n=\"Category\" v=\"Face\"/>\n"
                                         " <A n=\"Subcategory\" v=\"" +
                                         subcategory + "\"/>\n <A " + author +
                                         "/>\n <A n=\"CreationDate\" v=\"2011\"/>\n</Effect>\n");
    };
    QByteArray withNul = standardXml();
    withNul.insert(withNul.indexOf("<Attribute n=\"Category\""), '\0');
    struct Case
    {
        char const* what;
        QByteArray xml;
        std::string message;
        QString author;
        QString subcategory;
        EngineType type;
    };
    std::vector<Case> const cases{
        {"entity for the ampersand", xml("Hats &amp; Hair"), "(no error)", "Jane", "Hats & Hair", EngineType::Face},
        {"plain ampersand", xml("Hats & Hair"), "(no error)", "Jane", "Hats & Hair", EngineType::Face},
        {"markup and entities in a value", xml("Borders", "n=\"Author\" v=\"<b>Jane</b> &lt;J&gt; &#x263A;\""),
         "(no error)", QString::fromUtf8("Jane <J> \xe2\x98\xba"), "Borders", EngineType::Border},
        {"empty value", xml("Eye Accessories", "n=\"Author\" v=\"\""), "(no error)", "", "Eye Accessories",
         EngineType::Face},
        {"first of two counts", xml("Fun", "n=\"Author\" v=\"First\"/><A n=\"Author\" v=\"Second\""), "(no error)",
         "First", "Fun", EngineType::Object},
        {"NUL ends the text", withNul, "Did not find atribute \"Category\" in Effect.xml", {}, {}, EngineType::None},
        {"two blanks before v=",
         xml("Fun", "n=\"Author\"  v=\"Jane\""),
         "Did not find atribute \"Author\" in Effect.xml",
         {},
         {},
         EngineType::None},
        {"single quotes",
         xml("Fun", "n='Author' v='Jane'"),
         "Did not find atribute \"Author\" in Effect.xml",
         {},
         {},
         EngineType::None},
        {"name in other letter case",
         xml("Fun", "n=\"author\" v=\"Jane\""),
         "Did not find atribute \"Author\" in Effect.xml",
         {},
         {},
         EngineType::None},
        {"subcategory in lower case", xml("hats & hair"), "Unsupported vzv1 effect type", {}, {}, EngineType::None},
        {"border in lower case", xml("borders"), "Unsupported vzv1 effect type", {}, {}, EngineType::None},
        {"a category's name as subcategory",
         xml("Face Masks"),
         "Unsupported vzv1 effect type",
         {},
         {},
         EngineType::None},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const data =
            maker.package({{"Effect.xml", c.xml}, {"preview.png", imageBytes(Qt::red, {4, 4}, "PNG")}});
        EXPECT_EQ(infoFailure(data), c.message);
        if (c.message != "(no error)")
            continue;
        auto const info = generateInfoByEffectData(data, false);
        EXPECT_EQ(info.author, c.author);
        EXPECT_EQ(info.subcategory, c.subcategory);
        EXPECT_EQ(info.type, c.type);
    }
}

TEST(Vzv1Subcategory, KindOfEachSubcategory)
{
    struct Case
    {
        char const* subcategory;
        EngineType type;
    };
    Case const cases[]{
        {"Eye Accessories", EngineType::Face}, {"Hats & Hair", EngineType::Face}, {"Masks", EngineType::Face},
        {"Flags", EngineType::Object},         {"Fun", EngineType::Object},       {"Holidays", EngineType::Object},
        {"Overlays", EngineType::Object},      {"Emoticons", EngineType::Object}, {"Borders", EngineType::Border},
    };
    for (auto const& c : cases)
        EXPECT_EQ(vzv1TypeFromSubcategory(QString::fromUtf8(c.subcategory)), c.type) << c.subcategory;
    for (char const* other : {"", "Hats &amp; Hair", "masks", "Fun ", "Filters"})
        EXPECT_EQ(failure([&] { vzv1TypeFromSubcategory(QString::fromUtf8(other)); }), "Unsupported vzv1 effect type")
            << other;
}

TEST_F(Vzv1PackageTest, PreviewAndKindFromMembers)
{
    QByteArray const xml = standardXml();
    QByteArray const png = imageBytes(Qt::red, {20, 10}, "PNG");
    QByteArray const jpg = imageBytes(Qt::blue, {30, 10}, "JPG");
    struct Case
    {
        char const* what;
        std::vector<Member> members;
        bool skipThumbnail;
        std::string message;
        QSize thumbnail;
        EngineType type;
    };
    std::vector<Case> const cases{
        {"PNG before JPEG",
         {{"preview.jpg", jpg}, {"Effect.xml", xml}, {"preview.png", png}},
         false,
         "(no error)",
         {20, 10},
         EngineType::Object},
        {"JPEG alone", {{"Effect.xml", xml}, {"preview.jpg", jpg}}, false, "(no error)", {30, 10}, EngineType::Object},
        {"PNG bytes under the JPEG name",
         {{"Effect.xml", xml}, {"preview.jpg", png}},
         false,
         "(no error)",
         {20, 10},
         EngineType::Object},
        {"preview that does not decode",
         {{"Effect.xml", xml}, {"preview.png", "not a picture"}},
         false,
         "(no error)",
         {},
         EngineType::Object},
        {"no preview",
         {{"Effect.xml", xml}},
         false,
         "Vzv effect does not contain preview image.",
         {},
         EngineType::None},
        {"no preview, none asked for", {{"Effect.xml", xml}}, true, "(no error)", {}, EngineType::Object},
        {"preview in a folder only",
         {{"Effect.xml", xml}, {"images/preview.png", png}},
         false,
         "Vzv effect does not contain preview image.",
         {},
         EngineType::None},
        {"no description",
         {{"preview.png", png}, {"effect.xml", xml}},
         false,
         "Zip does not contain the file Effect.xml",
         {},
         EngineType::None},
        {"border",
         {{"Effect.xml", standardXml("Borders")}, {"preview.png", png}, {"Settings.xml", "<S/>"}},
         false,
         "(no error)",
         {20, 10},
         EngineType::Border},
        {"border with an animation",
         {{"Effect.xml", standardXml("Borders")}, {"preview.png", png}, {"AnimationFiles.xml", "<A/>"}},
         false,
         "(no error)",
         {20, 10},
         EngineType::Object},
        {"face effect with an animation",
         {{"Effect.xml", standardXml("Masks")}, {"preview.png", png}, {"AnimationFiles.xml", "<A/>"}},
         false,
         "(no error)",
         {20, 10},
         EngineType::Face},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const data = maker.package(c.members);
        EXPECT_EQ(infoFailure(data, c.skipThumbnail), c.message);
        if (c.message != "(no error)")
            continue;
        auto const info = generateInfoByEffectData(data, c.skipThumbnail);
        // A null picture is 0 x 0.
        EXPECT_EQ(info.thumbnail.size(), c.thumbnail.isValid() ? c.thumbnail : QSize(0, 0));
        EXPECT_EQ(info.thumbnail.isNull(), !c.thumbnail.isValid());
        EXPECT_EQ(info.type, c.type);
    }
}

// Values are HTML from packages of anyone: the document that decodes them must not open the files they name.
TEST(Vzv1Attributes, ValuesDoNotOpenTheFilesTheyName)
{
    test_support::TempFolder folder;
    auto const fifo = folder.path() / "style";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    QString const text = QStringLiteral("n=\"Name\" v=\"Hat<link rel=stylesheet type=text/css href=%1><img src=%1>\"")
                             .arg(QString::fromStdString(fifo.string()));
    auto result = std::async(std::launch::async, [&] { return extractVzv1AttributeValue("Name", text); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go, so that the test ends.
        int const writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        result.wait();
        FAIL() << "decoding the value opened a file it names";
    }
    QString const value = result.get();
    EXPECT_TRUE(value.contains(QStringLiteral("Hat"))) << value.toStdString();
}

TEST(Vzv1Attributes, PatternOfTheAttribute)
{
    QString const text = QStringLiteral("<a n=\"XName\" v=\"no\"/><a n=\"Name\" v=\"a&amp;b&nbsp;c\"/>");
    EXPECT_EQ(extractVzv1AttributeValue("Name", text), QStringLiteral("a&b c"));
    EXPECT_EQ(extractVzv1AttributeValue("XName", text), QStringLiteral("no"));
    EXPECT_EQ(failure([&] { extractVzv1AttributeValue("Author", text); }),
              "Did not find atribute \"Author\" in Effect.xml");
    EXPECT_EQ(failure([&] { extractVzv1AttributeValue("Name", QString()); }),
              "Did not find atribute \"Name\" in Effect.xml");
}

// Archives that would inflate to far more than they hold are refused from the directory or cut off while
// inflating; member names that could reach outside a folder are only names here.
TEST_F(Vzv1PackageTest, HostileArchivesStayBounded)
{
    QByteArray const png = imageBytes(Qt::red, {4, 4}, "PNG");
    QByteArray const honestBomb = maker.package({{"preview.png", png}}, {"--zeros", "Effect.xml=300000000"});
    QByteArray const understated =
        maker.package({{"preview.png", png}}, {"--zeros", "Effect.xml=120000000", "--understate", "Effect.xml"});
    QByteArray const hostileNames = maker.package(
        {{"Effect.xml", standardXml()}, {"preview.png", png}, {"../outside.txt", "out"}, {"/etc/vzv1-test", "abs"}});
    ASSERT_LT(honestBomb.size(), 2 << 20);

    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    EXPECT_NE(infoFailure(honestBomb), "(no error)");
    EXPECT_EQ(infoFailure(understated), "Did not find atribute \"Name\" in Effect.xml");
    long long const after = test_support::peakResidentKiB();
    if (before > 0 && after > 0) {
        EXPECT_LT(after - before, 64 * 1024) << "KiB more at the peak";
    }

    Reader const reader(hostileNames);
    EXPECT_EQ(reader.readFileData(QStringLiteral("../outside.txt")), QByteArray("out"));
    EXPECT_EQ(reader.fileNames(QRegExp(QStringLiteral(".*/.*"))),
              QStringList({QStringLiteral("../outside.txt"), QStringLiteral("/etc/vzv1-test")}));
    EXPECT_EQ(generateInfoByEffectData(hostileNames, false).name, QStringLiteral("Flag & Pole"));
    EXPECT_FALSE(std::filesystem::exists(maker.folder.path().parent_path() / "outside.txt"));
}

} // namespace
