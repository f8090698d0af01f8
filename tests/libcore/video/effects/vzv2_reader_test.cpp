/*
 * Packs descriptions and images into real zip files in a temporary folder and checks what
 * generateInfoByData, generateInfoByEffectPath, vzv2TypeFromString and Reader make of them. The
 * fixture turns JSON text plus extra members into an archive, which is written either at once or
 * later together with others, and its bytes are read back from disk before they go to the code
 * under test. Accepted packages are compared field by field. Refused ones are mostly compared by
 * the exact text of their std::runtime_error, so a reworded message breaks these tests. One test
 * also bounds the growth of peak memory while damaged and oversized packages are read.
 */
#include "libcore/video/effects/vzv2/info.h"
#include "libcore/video/effects/vzv2/reader.h"

#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QRegExp>

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

using core::video::effects::EngineType;
using namespace core::video::effects::vzv2;
using namespace effects_test;

namespace {

// gtest builds a new fixture for every test, so each one starts with its own folder and with the
// numbering at zero.
class Vzv2ReaderTest : public ::testing::Test
{
protected:
    // A package as the writer's peers make it: a description and a PNG preview under the ".jpg" name.
    Archive packageArchive(QByteArray const& description, std::vector<Member> extra = {}, bool withPreview = true)
    {
        // The description goes in even when it is empty, which gives an effect.json of zero bytes
        // and not an archive without that member.
        std::vector<Member> members{{"effect.json", description}};
        if (withPreview)
            members.push_back({"images/thumbnail/large.jpg", imageBytes(filledImage(320, 240, Qt::red), "PNG")});
        members.insert(members.end(), extra.begin(), extra.end());
        // The counter moves on when the archive is described, not when it is written. Several
        // archives can therefore wait for one makeZips call without sharing a path: package0.vzv,
        // package1.vzv and so on.
        return {folder.path() / ("package" + std::to_string(counter++) + ".vzv"), members};
    }

    QByteArray package(QByteArray const& description, std::vector<Member> extra = {}, bool withPreview = true)
    {
        // Writes the zip at once, unlike packageArchive alone, and returns the bytes as they are
        // on disk.
        auto const archive = packageArchive(description, std::move(extra), withPreview);
        makeZip(archive.path, archive.members);
        return QByteArray::fromStdString(test_support::fileBytes(archive.path));
    }

    // Turns the outcome into text, so that one EXPECT_EQ covers both a wrong message and a missing
    // error. Only std::runtime_error is caught; an exception of another kind escapes and fails the
    // test.
    static std::string failure(QByteArray const& data, bool skipThumbnail = false)
    {
        try {
            generateInfoByData(data, skipThumbnail);
        } catch (std::runtime_error const& error) {
            return error.what();
        }
        return "(no error)";
    }

    test_support::TempFolder folder;
    int counter = 0;
};

TEST_F(Vzv2ReaderTest, DescriptionOfAWellFormedPackage)
{
    // The name is given as raw UTF-8 bytes, among them a four-byte sequence that takes two UTF-16
    // units in a QString. The unknown key holds an array, to show that a key the reader does not
    // use may have any JSON value.
    auto const data = package(QByteArray::fromStdString(
        "{\"version\": \"2\", \"name\": \"\xd0\x9f\xd0\xb0\xd1\x82\xd0\xb8 \xf0\x9f\x8e\x89\", \"author\": \"Jane\","
        " \"subcategory\": \"Hats\", \"time\": \"4.7.2021\", \"type\": \"fullscreen_object\","
        " \"category\": \"Objects\", \"foreign_id\": \"17\", \"unknown\": [1, 2]}"));
    auto const info = generateInfoByData(data, false);
    EXPECT_EQ(info.type, EngineType::Object);
    // The enum alone cannot tell "fullscreen_object" from "object", since both become
    // EngineType::Object; typeName keeps the text as it was written.
    EXPECT_EQ(info.typeName, QStringLiteral("fullscreen_object"));
    EXPECT_EQ(info.name, QString::fromUtf8("\xd0\x9f\xd0\xb0\xd1\x82\xd0\xb8 \xf0\x9f\x8e\x89"));
    EXPECT_EQ(info.author, QStringLiteral("Jane"));
    EXPECT_EQ(info.subcategory, QStringLiteral("Hats"));
    EXPECT_EQ(info.time, QStringLiteral("4.7.2021"));
    EXPECT_EQ(info.category, QStringLiteral("Objects"));
    // In the JSON this is the string "17"; it comes out as a number.
    EXPECT_EQ(info.foreignId, 17);
    // PNG data under the ".jpg" name decodes by its content.
    ASSERT_EQ(info.thumbnail.size(), QSize(320, 240));
    // An exact colour can be expected because PNG is lossless; a JPEG might shift it.
    EXPECT_EQ(info.thumbnail.pixelColor(10, 10), QColor(Qt::red));

    // With skipThumbnail set the same package gives a null image, even though it holds a preview.
    EXPECT_TRUE(generateInfoByData(data, true).thumbnail.isNull());
}

TEST_F(Vzv2ReaderTest, DescriptionKeysAndTheirFailures)
{
    // The defaults let a row that expects an error stop after its message, as the loop never looks
    // at the later fields of such a row.
    struct Case
    {
        char const* name;
        QByteArray description;
        std::string error;               // empty: the description is read
        QString category = {};           // when read
        // A foreign id that is missing or is a JSON number gives -1, while a string that is no
        // number gives 0: "abc" becomes 0, "-5" becomes -5 and a bare 17 becomes -1.
        int foreignId = -1;              // when read
        QString nameValue = "Party hat"; // when read
    };
    // The arguments of effectJson are pieces of JSON text, quotes included: "2" without inner
    // quotes is a number, "\"3\"" is a string. In the row for time the replace call takes out the
    // default string, because the first of two equal keys counts and would otherwise hide the
    // number 4.
    Case const cases[] = {
        {"version as a number", effectJson({}, "\"object\"", "2"),
         "Did not find attribute 'version' in effect description."},
        {"version 3", effectJson({}, "\"object\"", "\"3\""), "Unsupported vzv effect version"},
        {"version not a number", effectJson({}, "\"object\"", "\"two\""), "Unsupported vzv effect version"},
        {"a JSON array", "[{\"version\": \"2\"}]", "json parser error"},
        {"not JSON", "version 2", "json parser error"},
        {"trailing garbage", effectJson() + " }", "json parser error"},
        {"type with a capital", effectJson({}, "\"Object\""), "Unsupported vzv2 effect type: Object"},
        {"type as a number", effectJson({}, "1"), "Did not find attribute 'type' in effect description."},
        {"name missing",
         "{\"version\": \"2\", \"author\": \"a\", \"subcategory\": \"s\", \"time\": \"t\", "
         "\"type\": \"face\"}",
         "Did not find attribute 'name' in effect description."},
        {"time not a string", effectJson({{"time", "4"}}).replace("\"time\": \"4.7.2021\", ", ""),
         "Did not find attribute 'time' in effect description."},
        {"no category, no foreign id", effectJson(), ""},
        {"foreign id abc", effectJson({{"foreign_id", "\"abc\""}}), "", "", 0},
        {"foreign id as a number", effectJson({{"foreign_id", "17"}}), "", "", -1},
        {"category as a number", effectJson({{"category", "6"}, {"foreign_id", "\"-5\""}}), "", "", -5},
        {"category named", effectJson({{"category", "\"Lower Thirds\""}}), "", "Lower Thirds", -1},
        {"repeated key: the first counts",
         effectJson({{"name", "\"Second\""}, {"category", "\"A\""}, {"category", "\"B\""}}), "", "A", -1, "Party hat"},
    };
    std::vector<Archive> archives;
    for (auto const& testCase : cases)
        archives.push_back(packageArchive(testCase.description));
    // One call writes all the archives, so the list has to be complete by now. It keeps the order
    // of the cases, and the loop below relies on that when it uses the same index for both.
    makeZips(archives);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& testCase = cases[i];
        SCOPED_TRACE(testCase.name);
        auto const data = QByteArray::fromStdString(test_support::fileBytes(archives[i].path));
        if (!testCase.error.empty()) {
            // Every package here has a readable preview, so an error can only come from the
            // description.
            EXPECT_EQ(failure(data), testCase.error);
            continue;
        }
        auto const info = generateInfoByData(data, false);
        EXPECT_EQ(info.category, testCase.category);
        EXPECT_EQ(info.foreignId, testCase.foreignId);
        EXPECT_EQ(info.name, testCase.nameValue);
    }
}

TEST_F(Vzv2ReaderTest, EveryKindName)
{
    std::pair<char const*, EngineType> const kinds[] = {
        {"object", EngineType::Object},       {"fullscreen_object", EngineType::Object},
        {"animation", EngineType::Animation}, {"face", EngineType::Face},
        {"lowers", EngineType::Lowers},       {"face_modifications", EngineType::FaceModifications},
        {"group", EngineType::Group},
    };
    // Seven names map to six kinds, because "object" and "fullscreen_object" share one.
    for (auto const& [text, kind] : kinds)
        EXPECT_EQ(vzv2TypeFromString(QString::fromLatin1(text)), kind) << text;
    // "Object" and "object " show that case counts and that blanks are not trimmed. The refused
    // text is repeated unchanged at the end of the message, so for the empty name the message ends
    // in a blank.
    for (auto const text : {"", "Object", "object ", "border", "none"}) {
        try {
            vzv2TypeFromString(QString::fromLatin1(text));
            ADD_FAILURE() << "'" << text << "' accepted";
        } catch (std::runtime_error const& error) {
            EXPECT_EQ(error.what(), std::string("Unsupported vzv2 effect type: ") + text);
        }
    }
}

TEST_F(Vzv2ReaderTest, PreviewFallsBackToTheSmallOne)
{
    // The small picture is 72 by 54 and the large one 320 by 240, so the size of the thumbnail
    // tells which member was used.
    auto const small = imageBytes(filledImage(72, 54, Qt::blue), "JPG");
    // Passing false leaves out large.jpg. The third archive then holds only medium.jpg, a name the
    // reader does not fall back to, so it counts as having no preview.
    std::vector<Archive> const archives{
        packageArchive(effectJson(), {{"images/thumbnail/small.jpg", small}}, false),
        packageArchive(effectJson(), {{"images/thumbnail/small.jpg", small}}),
        packageArchive(effectJson(), {{"images/thumbnail/medium.jpg", small}}, false),
        // bytes that are no image
        packageArchive(effectJson(), {{"images/thumbnail/small.jpg", "not an image"}}, false),
    };
    makeZips(archives);
    auto const bytes = [&](int i) { return QByteArray::fromStdString(test_support::fileBytes(archives[i].path)); };
    // The indexes follow the order of the list above.
    auto const onlySmall = bytes(0), both = bytes(1), none = bytes(2), garbage = bytes(3);
    EXPECT_EQ(generateInfoByData(onlySmall, false).thumbnail.size(), QSize(72, 54));

    // The large picture wins when both are there.
    EXPECT_EQ(generateInfoByData(both, false).thumbnail.size(), QSize(320, 240));

    EXPECT_EQ(failure(none, false), "Vzv effect does not contain preview image.");
    // The package that has just failed is accepted when no thumbnail is asked for: a missing
    // preview is an error only if it is needed.
    EXPECT_NO_THROW(generateInfoByData(none, true));

    // Bytes that are no image: the description is still read, without a preview.
    auto const info = generateInfoByData(garbage, false);
    EXPECT_TRUE(info.thumbnail.isNull());
    EXPECT_EQ(info.name, QStringLiteral("Party hat"));
}

TEST_F(Vzv2ReaderTest, ArchiveErrorsPassThrough)
{
    // Bytes that only start like an archive hold no members at all.
    EXPECT_EQ(failure("PK"), "Zip does not contain the file effect.json");
    // Here the first bytes are already wrong, so the message differs from the one for "PK", which
    // passes as an empty archive.
    EXPECT_EQ(failure("not a zip"), "It is not zip data.");
    EXPECT_EQ(failure(QByteArray()), "It is not zip data.");
    // Despite the variable's name, effect.json is present with no content. The last check
    // therefore expects the parser's error and not the one for a missing member.
    auto const withoutDescription = package("", {}, true);
    // makeZip above stored an empty "effect.json"; an archive without one at all:
    auto const file = folder.path() / "nodesc.vzv";
    makeZip(file, {{"images/thumbnail/large.jpg", imageBytes(filledImage(4, 3, Qt::red), "PNG")}});
    EXPECT_EQ(failure(QByteArray::fromStdString(test_support::fileBytes(file))),
              "Zip does not contain the file effect.json");
    EXPECT_EQ(failure(withoutDescription), "json parser error");
}

// Packages come from anyone: each of these must fail (or lose only its preview) without crashing the worker and
// without the memory its headers claim.
TEST_F(Vzv2ReaderTest, HostilePackagesFailWithBoundedMemory)
{
    // This package is only used cut in two, further down.
    auto const good = package(effectJson());
    auto const path = [&](char const* name) { return (folder.path() / name).string(); };
    // The script receives the folder, the preview and the description as its three arguments. For
    // liar.vzv it follows the offsets in the zip's end record and directory to both places that
    // state the unpacked size, and writes 100 there. The raw data of the big PNG is 12001 * 12000
    // bytes because every row of 12000 grey pixels starts with a filter byte.
    python(R"(import io, struct, sys, zipfile, zlib
folder = sys.argv[1]
png = open(sys.argv[2], 'rb').read()
description = open(sys.argv[3], 'rb').read()

def archive(name, members, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', method) as z:
        for member, data in members:
            z.writestr(member, data)
    open(folder + '/' + name, 'wb').write(buffer.getvalue())
    return buffer.getvalue()

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

# A description nested two million levels deep, stored so that it is parsed rather than refused for its ratio.
archive('deep.vzv', [('effect.json', b'[' * 2000000), ('images/thumbnail/large.jpg', png)], zipfile.ZIP_STORED)
# 200 MB of blanks before the description, declared as they are.
archive('bomb.vzv', [('effect.json', b' ' * 200000000 + description), ('images/thumbnail/large.jpg', png)])
# 50 MB of blanks declared as 100 bytes, in the directory and in the local header.
data = bytearray(archive('liar.vzv', [('effect.json', b' ' * 50000000 + description)]))
end = data.rfind(b'PK\x05\x06')
record = struct.unpack_from('<I', data, end + 16)[0]
struct.pack_into('<I', data, record + 24, 100)
struct.pack_into('<I', data, struct.unpack_from('<I', data, record + 42)[0] + 22, 100)
open(folder + '/liar.vzv', 'wb').write(bytes(data))
# A real 12000 by 12000 grey PNG of 144 MB of pixels, deflated to a few hundred KB, as the preview.
raw = zlib.compress(bytes(12001 * 12000), 9)
huge = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 12000, 12000, 8, 0, 0, 0, 0)) +
        chunk(b'IDAT', raw) + chunk(b'IEND', b''))
archive('huge-preview.vzv', [('effect.json', description), ('images/thumbnail/large.jpg', huge)])
)",
           {folder.str(),
            [&] {
                // The two lambdas run while the argument list is being built, so both files exist
                // before the script starts.
                auto const file = path("preview.png");
                test_support::writeFile(file, str(imageBytes(filledImage(32, 24, Qt::red), "PNG")));
                return file;
            }(),
            [&] {
                auto const file = path("effect.json");
                test_support::writeFile(file, str(effectJson()));
                return file;
            }()});
    auto const bytes = [&](char const* name) { return QByteArray::fromStdString(test_support::fileBytes(path(name))); };
    auto const deep = bytes("deep.vzv"), bomb = bytes("bomb.vzv"), liar = bytes("liar.vzv");
    auto const hugePreview = bytes("huge-preview.vzv");

    // Measuring begins after the archives are loaded, so that their own bytes belong to the
    // baseline and only the reading counts as growth.
    test_support::resetPeakResident();
    auto const before = test_support::peakResidentKiB();

    // A zip keeps its directory at the end. The first half still starts like an archive but has
    // lost that directory, so no member is found; the second half does not even start like one.
    EXPECT_EQ(failure(good.left(good.size() / 2)), "Zip does not contain the file effect.json");
    EXPECT_EQ(failure(good.mid(good.size() / 2)), "It is not zip data.");
    EXPECT_EQ(failure(QByteArray(1 << 16, '\xa5')), "It is not zip data.");
    // Two million open brackets must end in an ordinary parser error and not in an exhausted
    // stack.
    EXPECT_EQ(failure(deep), "json parser error");
    // The archive reader refuses the member; what it says depends on which of its bounds it meets first.
    EXPECT_NE(failure(bomb), "(no error)");
    // Blanks before a JSON object are legal, so the full 50 MB would have parsed. The parser's
    // error shows that the description behind them was not reached.
    EXPECT_EQ(failure(liar), "json parser error");

    // An oversized preview is treated like one that is no image: the thumbnail is null and the
    // description is still returned.
    auto const info = generateInfoByData(hugePreview, false);
    EXPECT_EQ(info.name, QStringLiteral("Party hat"));
    EXPECT_TRUE(info.thumbnail.isNull());

    auto const after = test_support::peakResidentKiB();
    // The bound is checked only if both readings are positive.
    if (before > 0 && after > 0) {
        // The limit is 64 MiB. Unpacking the 200 MB of blanks or decoding the 144 MB of pixels in
        // full would exceed it.
        EXPECT_LT(after - before, 64 * 1024) << "peak grew from " << before << " KiB to " << after << " KiB";
    }
}

TEST_F(Vzv2ReaderTest, DescriptionByPath)
{
    auto const data = package(effectJson());
    auto const good = folder.path() / "good.vzv";
    test_support::writeFile(good, data.toStdString());
    EXPECT_EQ(generateInfoByEffectPath(QString::fromStdString(good.string()), false).name, QStringLiteral("Party hat"));

    struct Case
    {
        std::string path;
        char const* error;
    };
    auto const huge = folder.path() / "huge.vzv";
    test_support::writeFile(huge, "PK");
    // One byte over the limit is enough. The file still starts with "PK", so it is its size that
    // gets it refused.
    std::filesystem::resize_file(huge, maxPackageFileSize + 1);
    // The content is a good package, which leaves the capital letters of the suffix as the only
    // reason to refuse it.
    auto const upper = folder.path() / "upper.VZV";
    test_support::writeFile(upper, data.toStdString());
    // The two missing files show the order of the checks: with the right suffix the failed open is
    // reported, with the wrong one the suffix is. In the last row the path ends in a slash and so
    // does not end in ".vzv".
    Case const cases[] = {
        // The suffix is checked before anything is opened.
        {upper.string(), "It is not vzv effect."},
        {(folder.path() / "missing.vzv").string(), "File has not be open."},
        {huge.string(), "Vzv effect file is too large."},
        {(folder.path() / "missing.zip").string(), "It is not vzv effect."},
        {folder.str() + "/.vzv/", "It is not vzv effect."},
    };
    for (auto const& testCase : cases) {
        try {
            generateInfoByEffectPath(QString::fromStdString(testCase.path), true);
            ADD_FAILURE() << testCase.path << " accepted";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), testCase.error) << testCase.path;
        }
    }
}

TEST_F(Vzv2ReaderTest, MemberAccess)
{
    auto const file = folder.path() / "members.vzv";
    // The order matters, because the checks below address members by index from 0 to 5.
    makeZip(file, {{"effect.json", effectJson()},
                   {"images/main/", ""},
                   {"images/main/b.png", "B"},
                   {"images/main/a/deep.gif", "deep"},
                   {"Images/main/c.png", "C"},
                   {"properties.json", "{}"}});
    Reader reader(QString::fromStdString(file.string()));
    // The folder entry "images/main/" counts as a member too.
    ASSERT_EQ(reader.fileCount(), 6);
    EXPECT_EQ(reader.fileName(2), QStringLiteral("images/main/b.png"));
    // The pattern wants at least one character after the slash, which leaves out the folder entry,
    // and it respects case, which leaves out "Images/main/c.png". Deeper folders match as well,
    // and the result keeps the archive's order.
    EXPECT_EQ(reader.fileNames(QRegExp(QStringLiteral("images/main/.+"))),
              (QStringList{"images/main/b.png", "images/main/a/deep.gif"}));
    EXPECT_TRUE(reader.isFileContains(QStringLiteral("properties.json")));
    EXPECT_FALSE(reader.isFileContains(QStringLiteral("Properties.json")));
    EXPECT_EQ(reader.readFileData(QStringLiteral("images/main/a/deep.gif")), QByteArray("deep"));
    // Index 4 is the member under "Images" with a capital. The same file asked for in lower case,
    // just below, is missing.
    EXPECT_EQ(reader.readFileData(4u), QByteArray("C"));

    try {
        reader.readFileData(QStringLiteral("images/main/c.png"));
        ADD_FAILURE() << "a missing member was read";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Zip does not contain the file images/main/c.png");
    }
    // Six members end at index 5, so 6 is the first index out of range.
    EXPECT_THROW(reader.readFileData(6u), std::runtime_error);

    // The bytes form reads the same archive.
    Reader fromBytes(QByteArray::fromStdString(test_support::fileBytes(file)));
    EXPECT_EQ(fromBytes.fileCount(), 6);
    EXPECT_EQ(fromBytes.readFileData(QStringLiteral("properties.json")), QByteArray("{}"));

    // A file that cannot be opened fails in the constructor, not at the first read.
    EXPECT_THROW(Reader(QString::fromStdString((folder.path() / "missing.vzv").string())), std::runtime_error);
}

} // namespace
