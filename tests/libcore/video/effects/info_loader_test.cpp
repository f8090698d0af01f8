#include "libcore/video/effects/info_loader.h"

#include "libcore/video/effects/vzv2/info.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace core::video::effects;
using namespace effects_test;

namespace {

// A report of bytes that no format took: the vzv2 line as expected, then one line of each older format, in the order
// they were tried. What the older readers say of these bytes is their own tests' affair.
void expectRefusedByEveryFormat(std::string const& report, std::string const& vzv2Line)
{
    ASSERT_EQ(report.rfind(vzv2Line, 0), 0u) << report;
    auto const rest = QString::fromStdString(report.substr(vzv2Line.size())).split('\n');
    ASSERT_EQ(rest.size(), 3) << report;
    EXPECT_TRUE(rest[0].startsWith(QStringLiteral("vzv1 parse error: "))) << report;
    EXPECT_TRUE(rest[1].startsWith(QStringLiteral("vze parse error: "))) << report;
    EXPECT_EQ(rest[2], QString()) << report;
}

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
        SCOPED_TRACE(testCase.name);
        expectRefusedByEveryFormat(failure([&] { generateInfoFromData(testCase.data); }), testCase.firstLine);
    }
}

TEST_F(InfoLoaderTest, FileFailuresNameTheFile)
{
    auto const missing = folder.str() + "/m\xc3\xbcssing.vzv";
    EXPECT_EQ(failure([&] { generateInfoFromFile(QString::fromUtf8(missing.c_str())); }),
              "File '" + missing + "' is not valid effect.\n File has not been open.");

    auto const text = folder.path() / "notes.vzv";
    test_support::writeFile(text, "just text");
    expectRefusedByEveryFormat(failure([&] { generateInfoFromFile(QString::fromStdString(text.string())); }),
                               "File '" + text.string() +
                                   "' is not valid effect.\nvzv2 parse error: It is not zip data.\n");

    EXPECT_EQ(failure([&] { generateInfoFromFile(QString::fromStdString(folder.str())); }).substr(0, 5), "File ");

    // A file larger than any effect is refused before it is read (sparse: it takes no room on disk).
    auto const huge = folder.path() / "huge.vzv";
    test_support::writeFile(huge, "PK");
    std::filesystem::resize_file(huge, maxEffectFileSize + 1);
    EXPECT_EQ(failure([&] { generateInfoFromFile(QString::fromStdString(huge.string())); }),
              "File '" + huge.string() + "' is not valid effect.\n File is too large to be an effect.");
}

// What one run of a loader reported through its callbacks.
struct LoaderOutcome
{
    std::optional<core::video::effects::Info> record;
    std::optional<QString> failedPath;
    std::vector<test_support::LogRecord> log;
};

LoaderOutcome runLoader(InfoLoader& loader)
{
    LoaderOutcome outcome;
    loader.setCallback([&](core::video::effects::Info const& info) { outcome.record = info; });
    loader.setFailCallback([&](QString const& path) { outcome.failedPath = path; });
    outcome.log = test_support::recordsLoggedBy([&] { loader.run(); });
    return outcome;
}

TEST_F(InfoLoaderTest, LoaderOfBytes)
{
    auto const data = bytesOf(package("bytes.vzv", effectJson()));
    InfoLoader good(data);
    auto const described = runLoader(good);
    ASSERT_TRUE(described.record);
    EXPECT_FALSE(described.failedPath);
    EXPECT_EQ(described.record->data, data);
    EXPECT_TRUE(described.record->path.isEmpty());
    EXPECT_EQ(described.record->hash, calculateHash(data));
    EXPECT_EQ(good.info().name, QStringLiteral("Party hat"));
    EXPECT_TRUE(good.path().isEmpty());

    struct Case
    {
        char const* name;
        QByteArray data;
        char const* logged;
    };
    Case const cases[] = {
        {"null bytes", QByteArray(), "Invalid data for loading effect"},
        {"empty bytes", QByteArray(""), "vzv2 parse error: It is not zip data."},
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        InfoLoader loader(testCase.data);
        auto const outcome = runLoader(loader);
        EXPECT_FALSE(outcome.record);
        ASSERT_TRUE(outcome.failedPath);
        EXPECT_TRUE(outcome.failedPath->isEmpty());
        ASSERT_EQ(outcome.log.size(), 1u);
        EXPECT_EQ(outcome.log[0].level, "ERROR");
        EXPECT_EQ(outcome.log[0].module, "effects");
        EXPECT_NE(outcome.log[0].text.find(testCase.logged), std::string::npos) << outcome.log[0].text;
        EXPECT_EQ(loader.info().name, QString()); // no record is stored
    }

    // Neither callback is needed, and one that throws does not escape the pool's thread.
    InfoLoader silent{QByteArray()};
    EXPECT_NO_THROW(silent.run());
    InfoLoader throwing(data);
    throwing.setCallback([](core::video::effects::Info const&) { throw std::runtime_error("catalogue is gone"); });
    EXPECT_NO_THROW(throwing.run());
}

// Plain pictures become packages in the user's effects folder under a data folder of the test's own.
class CustomEffectTest : public InfoLoaderTest
{
protected:
    void SetUp() override
    {
        saved = qgetenv("VEZMORA_DATA_HOME");
        hadValue = qEnvironmentVariableIsSet("VEZMORA_DATA_HOME");
        qputenv("VEZMORA_DATA_HOME", QByteArray::fromStdString(data().string()));
    }

    void TearDown() override
    {
        if (hadValue)
            qputenv("VEZMORA_DATA_HOME", saved);
        else
            qunsetenv("VEZMORA_DATA_HOME");
    }

    std::filesystem::path data() const { return folder.path() / "data"; }
    std::filesystem::path video() const { return data() / "effects/Video"; }

    // A picture made by ImageMagick in the format that `format` names, whatever the file's name says.
    std::string picture(char const* name, std::string const& format, std::vector<std::string> frames = {"red"})
    {
        auto const file = (folder.path() / name).string();
        std::vector<std::string> command{"convert", "-size", "40x30"};
        for (auto const& colour : frames)
            command.push_back("xc:" + colour);
        command.push_back(format + ":" + file);
        auto const result = test_support::runCommand(command);
        EXPECT_EQ(result.status, 0) << result.output;
        return file;
    }

    static std::string createFailure(std::string const& path, ExtensionCustomEffects format)
    {
        try {
            createInfoFile(QString::fromStdString(path), format);
        } catch (std::runtime_error const& error) {
            return error.what();
        }
        return "(no error)";
    }

    QByteArray saved;
    bool hadValue = false;
};

TEST_F(CustomEffectTest, GifWithACapitalSuffixBecomesAnAnimationInTheGifsFolder)
{
    auto const source = picture("party.GIF", "gif", {"red", "blue"});
    InfoLoader loader(QString::fromStdString(source));
    auto const outcome = runLoader(loader);
    ASSERT_TRUE(outcome.record) << (outcome.log.empty() ? "" : outcome.log[0].text);

    auto const expected = (video() / "GIFS/party.vzv").string();
    EXPECT_EQ(outcome.record->path.toStdString(), expected);
    EXPECT_EQ(loader.path().toStdString(), expected);
    EXPECT_EQ(outcome.record->name, QStringLiteral("party"));
    EXPECT_EQ(outcome.record->authors, QStringLiteral("Vezmora"));
    EXPECT_EQ(outcome.record->category, Gifs);
    EXPECT_EQ(outcome.record->subcategory, QStringLiteral("GIFS"));
    EXPECT_EQ(outcome.record->hash, calculateHash(QString::fromStdString(expected)));
    // The preview shows the first frame, fitted into 320 by 240.
    ASSERT_EQ(outcome.record->defaultThumbnail.size(), QSize(320, 240));
    EXPECT_EQ(outcome.record->defaultThumbnail.pixelColor(160, 120), QColor(Qt::red));

    EXPECT_EQ(python("import sys, json, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1])\n"
                     "d = json.loads(z.read('effect.json'))\n"
                     "p = json.loads(z.read('properties.json'))\n"
                     "print(d['name'], d['author'], d['category'], d['subcategory'], d['type'], d['version'])\n"
                     "print(p['animation_type'], p['repeat'], p['canvas_aspect'] == 40 / 30)\n"
                     "print(z.namelist()[4])\n",
                     {expected}),
              "party Vezmora GIFS GIFS animation 2\ngif True True\nimages/main/party.GIF\n");
    EXPECT_EQ(unzipMember(expected, "images/main/party.GIF"), test_support::fileBytes(source));

    // The same picture again gets a name of its own beside the first.
    InfoLoader again(QString::fromStdString(source));
    auto const second = runLoader(again);
    ASSERT_TRUE(second.record);
    EXPECT_EQ(second.record->path.toStdString(), (video() / "GIFS/party_1.vzv").string());
}

TEST_F(CustomEffectTest, EachPictureKind)
{
    struct Case
    {
        std::string source;
        ExtensionCustomEffects format;
        std::string target;      // inside the video effects folder
        std::string description; // type, category, subcategory, animation type, name
    };
    Case const cases[] = {
        {picture("logo.png", "png"), Png, "logo.vzv", "object   '' logo"},
        {picture("photo.jpg", "jpg"), Jpg, "photo.vzv", "object   '' photo"},
        {picture("wave.webp", "webp", {"red", "blue"}), Webp, "GIFS/wave.vzv", "animation GIFS GIFS 'webp' wave"},
        // The name is the file's up to its first dot, with the characters no file name may hold taken out.
        {picture("a<b>.c.png", "png"), Png, "ab.vzv", "object   '' a<b>"},
        // Nothing would be left of this one: a hidden ".vzv" would never be listed again.
        {picture("..png", "png"), Png, "effect.vzv", "object   '' "},
    };
    std::vector<std::string> targets;
    std::string expected;
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.source);
        auto const target = createInfoFile(QString::fromStdString(testCase.source), testCase.format);
        EXPECT_EQ(target.toStdString(), (video() / testCase.target).string());
        targets.push_back(target.toStdString());
        expected += testCase.description + "\n";
    }
    EXPECT_EQ(python("import sys, json, zipfile\n"
                     "for archive in sys.argv[1:]:\n"
                     "    z = zipfile.ZipFile(archive)\n"
                     "    d = json.loads(z.read('effect.json'))\n"
                     "    p = json.loads(z.read('properties.json'))\n"
                     "    print(d['type'], d['category'], d['subcategory'], repr(p['animation_type']), d['name'])\n",
                     targets),
              expected);
    for (auto const& target : targets)
        EXPECT_EQ(test_support::runCommand({"unzip", "-tq", target}).status, 0) << target;
}

TEST_F(CustomEffectTest, RefusedPicturesLeaveTheEffectsFolderAlone)
{
    auto const corrupt = (folder.path() / "corrupt.png").string();
    test_support::writeFile(corrupt, str(imageBytes(filledImage(40, 30, Qt::red), "PNG").left(40)));
    // A PNG header that claims 20000 by 20000 pixels, with no pixels behind it.
    auto const huge = (folder.path() / "huge.png").string();
    python("import struct, sys, zlib\n"
           "def chunk(kind, data):\n"
           "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
           "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 20000, "
           "20000, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(b'\\0' * 1000)) + chunk(b'IEND', b''))\n",
           {huge});
    auto const apng = picture("moving.apng", "png");

    struct Case
    {
        std::string path;
        ExtensionCustomEffects format;
        char const* reason;
    };
    Case const cases[] = {
        {apng, Apng, " Unsupported format to create effect."},
        {apng, Unsupported, " Unsupported format to create effect."},
        {(folder.path() / "missing.png").string(), Png, " File has not been open."},
        {corrupt, Png, " It is not possible to create properties an effect."},
        {huge, Png, " It is not possible to create properties an effect."},
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        EXPECT_EQ(createFailure(testCase.path, testCase.format),
                  "File '" + testCase.path + "' is not create effect.\n" + testCase.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(data()));
    }

    // Through the loader: the failure names the picture, whose suffix chose the conversion.
    InfoLoader loader(QString::fromStdString(apng));
    auto const outcome = runLoader(loader);
    EXPECT_FALSE(outcome.record);
    ASSERT_TRUE(outcome.failedPath);
    EXPECT_EQ(outcome.failedPath->toStdString(), apng);
    ASSERT_EQ(outcome.log.size(), 1u);
    EXPECT_NE(outcome.log[0].text.find("Unsupported format to create effect."), std::string::npos);

    // A package that cannot be written: the effects folder is taken by a file.
    std::filesystem::create_directories(data());
    test_support::writeFile(data() / "effects", "not a folder");
    EXPECT_EQ(createFailure(picture("blocked.png", "png"), Png),
              "File '" + (folder.path() / "blocked.png").string() +
                  "' is not create effect.\n The file cannot be converted to an effect.\n");
}

TEST_F(CustomEffectTest, OtherSuffixesAreDescribedAsTheyAre)
{
    // ".jpeg" is no picture kind of the conversion, so the file is read as an effect, and is none.
    auto const jpeg = picture("photo.jpeg", "jpg");
    InfoLoader loader(QString::fromStdString(jpeg));
    auto const outcome = runLoader(loader);
    ASSERT_TRUE(outcome.failedPath);
    EXPECT_EQ(outcome.failedPath->toStdString(), jpeg);
    ASSERT_EQ(outcome.log.size(), 1u);
    EXPECT_EQ(outcome.log[0].text.rfind("File '" + jpeg + "' is not valid effect.", 0), 0u) << outcome.log[0].text;
    EXPECT_FALSE(std::filesystem::exists(data()));

    // A package is described where it lies.
    auto const file = package("ready.vzv", effectJson());
    InfoLoader ready(QString::fromStdString(file.string()));
    auto const described = runLoader(ready);
    ASSERT_TRUE(described.record);
    EXPECT_EQ(described.record->path.toStdString(), file.string());
    EXPECT_TRUE(described.record->data.isNull());
}

} // namespace
