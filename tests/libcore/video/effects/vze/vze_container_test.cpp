/*
 * Builds vze containers from JSON specs, some of them damaged on purpose, and checks what the
 * description functions and the reader make of them. The helpers at the top turn names, bytes and
 * pictures into JSON nodes; the VzeFiles fixture passes the specs to make_vze.py and returns the
 * paths of the written files in the same order. A test then opens a path, or the bytes read back
 * from it, and compares either the result or the text that errorOf gives, where "(no error)"
 * stands for a call that did not throw. Extra keys in a spec, such as "next_to" or "truncate", ask
 * the generator for one particular kind of damage.
 */
#include "libcore/video/effects/vze/build_values.h"
#include "libcore/video/effects/vze/info.h"
#include "libcore/video/effects/vze/reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vze = core::video::effects::vze;
using core::video::effects::EngineType;
using test_support::errorOf;

namespace vze_test {

// The containers are written by make_vze.py (Python's struct module) from the layout of the format, under the
// build's key.
QString const Key = QStringLiteral(VZ_VZE_KEY);

// The specs travel as JSON, which has no type for raw bytes, so pictures and file contents go in
// as Base64 text. That text is plain ASCII, so the Latin-1 conversion loses nothing.
QString base64(QByteArray const& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The name and the data are set after the extra keys and replace the same keys there. The extras
// carry link and offset overrides, such as {{"id", "a"}, {"next_to", "a"}} for an entry that is
// its own sibling.
QJsonObject file(QString const& name, QByteArray const& data, QJsonObject extra = {})
{
    extra["name"] = name;
    extra["data"] = base64(data);
    return extra;
}

// A directory node carries "children" where a file node carries "data". The key is set even for an
// empty list, so an empty directory still differs from a file.
QJsonObject directory(QString const& name, QJsonArray const& children, QJsonObject extra = {})
{
    extra["name"] = name;
    extra["children"] = children;
    return extra;
}

// Two colours side by side let a test see that scaling kept the picture the right way round. The
// halves meet at width / 2 in whole numbers: with width 150 the columns 0 to 74 are left, and with
// width 1 the single column takes the right colour, because 0 < 0 is false.
QByteArray png(int width, int height, QColor left = Qt::red, QColor right = Qt::blue)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            image.setPixelColor(x, y, x < width / 2 ? left : right);
    }
    QByteArray bytes;
    // The buffer writes straight into the array it points to, so the array is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 that PNG puts at the end of a chunk, worked out bit by bit: it starts from all ones,
// uses the reflected polynomial and inverts the result. A decoder may reject a chunk whose sum is
// wrong before it looks at the claimed size, so the sum has to be right.
std::uint32_t crc32(QByteArray const& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (char const c : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and flip the upper 24 bits too.
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch. A crc of 2 becomes 1; a crc of 1 becomes
        // 0xedb88320.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A chunk is the length, the type, the data and the checksum. The length counts the data alone
// while the checksum covers type and data, so the empty IEND chunk has length 0 and still a
// checksum over its four letters.
QByteArray pngChunk(QByteArray const& type, QByteArray const& data)
{
    auto bigEndian = [](std::uint32_t v) {
        char const bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
        // The explicit length keeps zero bytes: 13 becomes 00 00 00 0d, which a constructor
        // looking for a terminator would cut to nothing.
        return QByteArray(bytes, 4);
    };
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A well-formed PNG header that claims a picture of that size, over a few bytes of data.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height)
{
    // PNG stores both sizes with the highest byte first, so 100000 (0x000186a0) is appended as 00
    // 01 86 a0.
    QByteArray header;
    for (std::uint32_t const v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>(v >> shift));
    }
    // These five bytes follow the eight of width and height and complete the 13 that an IHDR chunk
    // must have.
    header.append(QByteArray::fromHex("0806000000"));
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray::fromHex("78da63000000010001")) + pngChunk("IEND", QByteArray());
}

// A container with the usual header: an object effect of version 100 with a 150 x 100 picture.
QJsonObject container(QJsonArray const& tree = {})
{
    // Tests assign to single keys of the returned object, so each one states only how it differs
    // from a good container. The name and the author hold characters outside ASCII, so a wrong
    // text conversion shows up in the comparison.
    return QJsonObject{{"key", Key},
                       {"version", 100},
                       {"type", 1},
                       {"name", QStringLiteral("Schnurrbart – große Ausgabe")},
                       {"category", QStringLiteral("Hats & Hair")},
                       {"author", QStringLiteral("Ana Núñez")},
                       // 2021-03-14 12:00 UTC: the same date in every time zone.
                       {"created", 1615723200},
                       {"thumbnail", base64(png(150, 100))},
                       {"tree", tree}};
}

// GoogleTest constructs a new fixture object for each test, so the folder and the counter start
// afresh every time and the numbering of one test does not depend on another.
class VzeFiles : public ::testing::Test
{
protected:
    // Writes the containers in one run of the generator and returns their paths, in order.
    std::vector<QString> make(std::vector<QJsonObject> specs)
    {
        // The specs are taken by value because each gets its "path" written in before it is sent;
        // the caller's objects stay as they were.
        std::vector<QString> paths;
        QJsonArray list;
        for (auto& spec : specs) {
            // The counter runs on across calls, so a second make() in the same test continues with
            // the next number instead of overwriting the files of the first.
            QString const path =
                QString::fromStdString(folder.str()) + QStringLiteral("/fixture_%1.vze").arg(counter++);
            spec["path"] = path;
            paths.push_back(path);
            list.append(spec);
        }
        // The script is found through VZ_SOURCE_DIR at run time, so the variable has to be set in
        // the environment of the test run. Without it the path starts at /tests and Python ends
        // with an error.
        QProcess python;
        python.start("/usr/bin/python3", {QString::fromLocal8Bit(qgetenv("VZ_SOURCE_DIR")) +
                                          "/tests/libcore/video/effects/vze/make_vze.py"});
        python.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
        // Closing the channel gives the script its end of input once the JSON has been written; a
        // script that reads its input to the end would otherwise keep waiting.
        python.closeWriteChannel();
        // No event loop runs here, so this call also pushes the pending input to the process while
        // it waits, for up to 30 seconds.
        python.waitForFinished(30000);
        // An ASSERT returns without a value and cannot stand in a function that has a result.
        // After a failure here the paths are still returned, though the files behind them may not
        // exist.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return paths;
    }

    // Each call starts a Python process of its own, so tests with many containers pass them to
    // make() together. One spec gives one path, so front() has an element to return.
    QString makeOne(QJsonObject spec) { return make({std::move(spec)}).front(); }

    static QByteArray bytesOf(QString const& path) { return test_support::readFile(path); }

    // Names only, in QDir's default sorted order, so that two lists taken at different moments can
    // be compared directly to see whether reading created or removed a file.
    QStringList folderEntries() const
    {
        return QDir(QString::fromStdString(folder.str())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // The folder lives as long as the fixture object, so paths returned by make() stay usable
    // until the test body has ended.
    test_support::TempFolder folder;
    int counter = 0;
};

// Adds nothing to the fixture; the separate type gives the description tests a suite name of their
// own to report and filter by.
class VzeDescription : public VzeFiles
{
};

// The same for the tests of the reader.
class VzeReader : public VzeFiles
{
};

// The messages that damaged input may produce. "(no error)" is not among them, so a test that also
// allows success has to check for that first.
std::set<std::string> const PartErrors{"Did not open vze effect to read.", "Corrupted file.",
                                       "Failed signature verification.", "Unsupported vze effect version.",
                                       "Unsupported vze effect type."};

// Both entry points, by path and by data, have to give the same description of the same file.
TEST_F(VzeDescription, DescribesTheHeaderAndThePicture)
{
    // The second container differs from the first in its type alone, so a change in the engine
    // type can come from nothing else.
    QJsonObject face = container();
    face["type"] = 4;
    auto const paths = make({container(), face});

    for (bool const fromPath : {false, true}) {
        SCOPED_TRACE(fromPath);
        auto const info = fromPath ? vze::generateInfoByEffectPath(paths[0], false)
                                   : vze::generateInfoByEffectData(bytesOf(paths[0]), false);
        EXPECT_EQ(info.type, EngineType::Object);
        EXPECT_EQ(info.name, QStringLiteral("Schnurrbart – große Ausgabe"));
        EXPECT_EQ(info.author, QStringLiteral("Ana Núñez"));
        EXPECT_EQ(info.category, QStringLiteral("Hats & Hair"));
        EXPECT_EQ(info.date, QStringLiteral("14.03.2021"));
        EXPECT_TRUE(info.subcategory.isEmpty());
        // 150 x 100 halves to 75 x 50. The size is asserted before pixels are read, because the
        // positions below lie inside a picture of that size only. Columns 10 and 65 are far from
        // the seam near column 37, where scaling may mix the two colours.
        ASSERT_EQ(info.thumbnail.size(), QSize(75, 50));
        EXPECT_EQ(info.thumbnail.pixelColor(10, 25), QColor(Qt::red));
        EXPECT_EQ(info.thumbnail.pixelColor(65, 25), QColor(Qt::blue));
    }
    EXPECT_EQ(vze::generateInfoByEffectData(bytesOf(paths[1]), false).type, EngineType::Face);
    EXPECT_TRUE(vze::generateInfoByEffectData(bytesOf(paths[0]), true).thumbnail.isNull());
}

// Texts end at their first zero character; one that fills its whole field has none and ends with the field.
TEST_F(VzeDescription, TextsEndAtTheirTerminatorOrTheirField)
{
    // A "fill" asks for that many copies of one character. 264 and 261 come back whole below, so
    // these texts take up their fields to the last character.
    QJsonObject full = container();
    full["name"] = QJsonObject{{"fill", 264}, {"char", "n"}};
    full["category"] = QJsonObject{{"fill", 261}, {"char", "c"}};
    // 300 characters are more than the field holds. 265 come back, which shows that the text is
    // cut at the field's end and does not run on into what follows it.
    full["author"] = QJsonObject{{"fill", 300}, {"char", "a"}};
    QJsonObject empty = container();
    empty["name"] = "";
    empty["author"] = "";
    empty["category"] = "";
    auto const paths = make({full, empty});

    auto const filled = vze::generateInfoByEffectData(bytesOf(paths[0]), false);
    EXPECT_EQ(filled.name, QString(264, 'n'));
    EXPECT_EQ(filled.category, QString(261, 'c'));
    EXPECT_EQ(filled.author, QString(265, 'a'));
    auto const blank = vze::generateInfoByEffectData(bytesOf(paths[1]), false);
    EXPECT_TRUE(blank.name.isEmpty());
    EXPECT_TRUE(blank.author.isEmpty());
    EXPECT_TRUE(blank.category.isEmpty());
}

// The table walks both sides of each limit: versions 100 to 200 pass while 99 and 201 fail, and of
// the types only 1 and 4 pass. Rows with two faults fix which error wins.
TEST_F(VzeDescription, AcceptsVersionsAndTypesOfTheFormatOnly)
{
    struct Case
    {
        char const* magic; // hex; null: the right one
        int version;
        int type;
        std::string error;
    };
    std::vector<Case> const cases{
        {nullptr, 99, 1, "Unsupported vze effect version."},
        {nullptr, 100, 1, "(no error)"},
        {nullptr, 150, 4, "(no error)"},
        {nullptr, 200, 4, "(no error)"},
        {nullptr, 201, 1, "Unsupported vze effect version."},
        {nullptr, -100, 1, "Unsupported vze effect version."},
        {nullptr, 100, 0, "Unsupported vze effect type."},
        {nullptr, 100, 2, "Unsupported vze effect type."},
        {nullptr, 100, 3, "Unsupported vze effect type."},
        {nullptr, 100, 5, "Unsupported vze effect type."},
        // The checks run in order: the signature before the version, the version before the type.
        {"565a4521", 99, 0, "Failed signature verification."},
        {"00000000", 100, 1, "Failed signature verification."},
        {nullptr, 201, 0, "Unsupported vze effect version."},
    };
    std::vector<QJsonObject> specs;
    for (auto const& c : cases) {
        QJsonObject spec = container();
        if (c.magic)
            spec["magic"] = c.magic;
        spec["version"] = c.version;
        spec["type"] = c.type;
        specs.push_back(spec);
    }
    // This container goes in after those of the table, so paths has one entry more than cases. The
    // loop stops before it and paths.back() picks it up.
    QJsonObject badTag = container();
    badTag["tag"] = "565a0001";
    specs.push_back(badTag);
    auto const paths = make(specs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectData(bytesOf(paths[i]), false); }), cases[i].error);
        EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectPath(paths[i], false); }), cases[i].error);
    }
    EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectData(bytesOf(paths.back()), false); }),
              "Failed signature verification.");
}

// The header block opens only with the build's key: under another one its type word is garbage.
TEST_F(VzeDescription, NeedsTheBuildsKey)
{
    // Moving each character up by one, with '~' wrapping round to a space, gives a key of the same
    // length that differs in every position, so the length cannot be what makes the header
    // unreadable.
    QString other = Key;
    for (auto& c : other)
        c = QChar(c.unicode() == '~' ? ' ' : c.unicode() + 1);
    QJsonObject foreign = container();
    foreign["key"] = other;
    auto const path = makeOne(foreign);
    // The signature and the version are checked before the type and both pass here, so the wrong
    // key first shows at the type.
    EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectData(bytesOf(path), false); }), "Unsupported vze effect type.");
}

// The longer side becomes 75 and the other follows in proportion, for small pictures too: 30 x 20
// grows by 2.5 to 75 x 50, and 100 x 150 shrinks to 50 x 75. A picture that cannot be decoded is
// no error: the description comes back with a null thumbnail.
TEST_F(VzeDescription, ScalesThePictureIntoItsSquare)
{
    struct Case
    {
        QByteArray picture;
        QSize size; // invalid: a null thumbnail
    };
    // At four bytes a pixel this picture would need 40 GB, while the file holds only a few bytes
    // for it. The size has to be refused from the header, before memory is taken.
    QByteArray const giant = pngClaiming(100000, 100000);
    std::vector<Case> const cases{
        {png(150, 100), QSize(75, 50)},    {png(30, 20), QSize(75, 50)}, {png(100, 150), QSize(50, 75)},
        {png(75, 75), QSize(75, 75)},      {png(1, 1), QSize(75, 75)},   {QByteArray("not a picture"), QSize()},
        {png(150, 100).left(60), QSize()}, {QByteArray(), QSize()},      {giant, QSize()},
    };
    std::vector<QJsonObject> specs;
    for (auto const& c : cases) {
        QJsonObject spec = container();
        spec["thumbnail"] = base64(c.picture);
        specs.push_back(spec);
    }
    auto const paths = make(specs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        QElapsedTimer timer;
        timer.start();
        auto const info = vze::generateInfoByEffectData(bytesOf(paths[i]), false);
        // Decoding or filling the claimed giant would take far longer than this, so the limit
        // catches an attempt that in the end also gives a null thumbnail.
        EXPECT_LT(timer.elapsed(), 2000);
        if (cases[i].size.isValid())
            EXPECT_EQ(info.thumbnail.size(), cases[i].size);
        else
            EXPECT_TRUE(info.thumbnail.isNull());
    }
}

TEST_F(VzeDescription, RefusesShortFilesAndPicturesOutsideTheFile)
{
    QByteArray const whole = bytesOf(makeOne(container()));
    // 1631 is one byte short of the header. Even 0 bytes give "Corrupted file." here, whereas the
    // reader reports the signature for a file of three bytes, so the length check comes first in
    // this function.
    for (int const size : {0, 8, 100, 1631}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectData(whole.left(size), false); }), "Corrupted file.");
    }

    struct Case
    {
        qint64 offset; // -1: where it is
        qint64 length;
        std::string error;
    };
    // The limits are tried around the real end of the file. An empty range exactly at the end is
    // allowed and one byte further is not; end - 10 with length 11 reaches end + 1. 0xfffffff0 +
    // 0x20 is 0x100000010, which in 32 bits would wrap to 0x10 and look valid, so the sum has to
    // be made in a wider type.
    qint64 const end = whole.size();
    std::vector<Case> const cases{
        {0, 0, "(no error)"},
        {end, 0, "(no error)"},
        {end + 1, 0, "Corrupted file."},
        {-1, 0xffffffff, "Corrupted file."},
        {0xffffffff, 16, "Corrupted file."},
        {0xfffffff0, 0x20, "Corrupted file."},
        {end - 10, 11, "Corrupted file."},
    };
    std::vector<QJsonObject> specs;
    for (auto const& c : cases) {
        QJsonObject spec = container();
        // With -1 the key stays out of the spec, and the generator's own offset is combined with
        // the overridden length.
        if (c.offset >= 0)
            spec["thumbnail_offset"] = c.offset;
        spec["thumbnail_length"] = c.length;
        specs.push_back(spec);
    }
    auto const paths = make(specs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectData(bytesOf(paths[i]), false); }), cases[i].error);
        // Without the picture nothing outside the header is read.
        EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectData(bytesOf(paths[i]), true); }), "(no error)");
    }

    EXPECT_EQ(
        errorOf([&] { vze::generateInfoByEffectPath(QString::fromStdString(folder.str()) + "/none.vze", false); }),
        "Did not open vze effect to read.");
    // The folder exists, so finding something at the path is not enough: it has to be a regular
    // file.
    EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectPath(QString::fromStdString(folder.str()), false); }),
              "Did not open vze effect to read.");
    // A named pipe would keep an open waiting for a writer for good; a device has no end.
    QString const pipe = QString::fromStdString(folder.str()) + "/pipe.vze";
    // Mode 0600 lets the owner read and write, so the refusal below does not come from missing
    // permissions.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    for (QString const& special : {pipe, QStringLiteral("/dev/zero")}) {
        EXPECT_EQ(errorOf([&] { vze::generateInfoByEffectPath(special, false); }), "Did not open vze effect to read.");
        EXPECT_EQ(errorOf([&] { vze::Reader reader(special); }), "Did not open vze effect to read.");
    }
}

TEST(VzeTypes, MapOntoEngineTypes)
{
    EXPECT_EQ(vze::vzeEffectTypeToEngineType(vze::ObjectEffect), EngineType::Object);
    EXPECT_EQ(vze::vzeEffectTypeToEngineType(vze::FaceEffect), EngineType::Face);
    // The parameter is an enum, so raw numbers are cast to reach it, as a number from a file would
    // be. Each of these has to throw and not fall through to some engine type.
    for (int const type : {0, 2, 3, 5, -1}) {
        EXPECT_EQ(errorOf([&] { vze::vzeEffectTypeToEngineType(static_cast<vze::Type>(type)); }),
                  "Unsupported vze effect type.")
            << type;
    }
}

// The two reads continue from the device's position and together use up all ten bytes. The second
// result replaces the first in out and is not appended to it.
TEST(VzeReadData, ReadsExactlyTheLengthOrRefuses)
{
    QByteArray bytes("0123456789");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QByteArray out;
    vze::readData(&buffer, out, 4);
    EXPECT_EQ(out, QByteArray("0123"));
    vze::readData(&buffer, out, 6);
    EXPECT_EQ(out, QByteArray("456789"));
    // From position 5 five bytes remain, so 6 is one too many. The negative length and the 2^40
    // have to be refused before a buffer of that size is made.
    buffer.seek(5);
    for (qint64 const length : {6LL, -1LL, 1LL << 40}) {
        EXPECT_EQ(errorOf([&] { vze::readData(&buffer, out, length); }), "Corrupted file.") << length;
    }
    EXPECT_EQ(errorOf([&] { vze::readData(nullptr, out, 1); }), "Corrupted file.");
}

// Paths keep the order of the tree: a directory's files (prefixed with its name and a slash) come before the next
// entry of its own list; directories themselves are not listed.
TEST_F(VzeReader, ReadsTheTreeInOrder)
{
    QByteArray const noise = test_support::randomBytes(5000);
    QJsonArray const tree{
        file("effect.xml", "<effect/>"),
        directory("textures", {file("eye.png", png(8, 8)), directory("deep", {file("blob.bin", noise)}),
                               directory("none", {}), file("empty.txt", QByteArray())}),
        directory("unused", {}),
        file(QStringLiteral("Ünïcödé name.txt"), "text"),
    };
    QString const path = makeOne(container(tree));
    QStringList const before = folderEntries();

    vze::Reader reader(path);
    // "textures" gives eye.png, then goes down into deep for blob.bin, passes the empty none and
    // comes back for empty.txt. "unused" adds nothing, so the last file follows directly.
    QStringList const expected{"effect.xml", "textures/eye.png", "textures/deep/blob.bin", "textures/empty.txt",
                               QStringLiteral("Ünïcödé name.txt")};
    // The loop below uses these positions as indexes, so a wrong count ends the test here.
    ASSERT_EQ(reader.fileCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(reader.fileName(static_cast<unsigned>(i)), expected[i]);
    EXPECT_EQ(reader.readFileData(0u), QByteArray("<effect/>"));
    EXPECT_EQ(reader.readFileData(QStringLiteral("textures/deep/blob.bin")), noise);
    EXPECT_EQ(reader.readFileData(QStringLiteral("textures/eye.png")), png(8, 8));
    EXPECT_TRUE(reader.readFileData(QStringLiteral("textures/empty.txt")).isEmpty());

    EXPECT_EQ(reader.fileNames(QRegExp("textures/.*")),
              (QStringList{"textures/eye.png", "textures/deep/blob.bin", "textures/empty.txt"}));
    // The pattern has to match the whole path, not a part of it, so the bare file name finds
    // nothing.
    EXPECT_EQ(reader.fileNames(QRegExp("eye.png")), QStringList());
    EXPECT_TRUE(reader.isFileContains("textures/eye.png"));
    // Lookups respect case, and a directory is not an entry, with or without the slash.
    EXPECT_FALSE(reader.isFileContains("Textures/eye.png"));
    EXPECT_FALSE(reader.isFileContains("textures"));
    EXPECT_FALSE(reader.isFileContains("textures/"));

    // Five files have the indexes 0 to 4, so 5 is the first wrong one. Asking for what is not
    // there throws std::out_of_range, which callers can tell from the errors for damaged files.
    EXPECT_THROW(reader.fileName(5u), std::out_of_range);
    EXPECT_THROW(reader.readFileData(5u), std::out_of_range);
    EXPECT_THROW(reader.readFileData(QStringLiteral("textures/missing.png")), std::out_of_range);
    EXPECT_THROW(reader.readFileData(QStringLiteral("textures/deep")), std::out_of_range);

    // The path may come as bytes: Latin-1 up to the first zero byte.
    QString const latin1Path = QString::fromStdString(folder.str()) + QStringLiteral("/café.vze");
    ASSERT_TRUE(QFile::copy(path, latin1Path));
    // The é is one byte in Latin-1 but two in UTF-8, so the file is found only if the bytes are
    // read as Latin-1.
    QByteArray bytePath = latin1Path.toLatin1();
    // The zero goes in as a single char, because appending "\0" as a C string would add nothing.
    bytePath.append('\0').append("ignored");
    EXPECT_EQ(vze::Reader(bytePath).fileCount(), expected.size());
    EXPECT_EQ(vze::Reader(latin1Path.toLatin1()).fileCount(), expected.size());

    // The copy made above is the test's own file and is taken out before the comparison.
    QStringList after = folderEntries();
    after.removeAll(QStringLiteral("café.vze"));
    EXPECT_EQ(after, before) << "reading wrote files";
}

// The top-level list has an entry in both containers; what is empty is the directory, at the first
// level or at the third. Such a tree is valid and gives a count of 0, not an error.
TEST_F(VzeReader, EmptyListsGiveNoFiles)
{
    auto const paths = make(
        {container({directory("root", {})}), container({directory("root", {directory("a", {directory("b", {})})})})});
    for (auto const& path : paths)
        EXPECT_EQ(vze::Reader(path).fileCount(), 0);
}

// Damaged and hostile containers: each is refused with the format's error, at once, without writing anything.
TEST_F(VzeReader, RefusesDamagedAndHostileContainers)
{
    struct Case
    {
        char const* name;
        QJsonObject spec;
        std::string error;
    };
    // Works on a copy of the spec and sets one key, so each case is a good container with a single
    // thing wrong.
    auto with = [](QJsonObject spec, char const* key, QJsonValue value) {
        spec[key] = value;
        return spec;
    };
    QJsonArray const plain{file("a.txt", "a"), file("b.txt", "b")};
    // "id" names an entry, and "next_to" or "child_to" points a link at it. With b's next link
    // leading to a, a walk would go a, b, a, b without end unless visited entries are noticed.
    // Other rows move offsets and sizes past the end; 0xffffffff goes through qint64 because it
    // does not fit an int. The last group has names that would change the meaning of a joined
    // path, such as "..", "a/b" or an empty one.
    std::vector<Case> const cases{
        {"wrong magic", with(container(plain), "magic", "565a4558"), "Failed signature verification."},
        {"wrong tag", with(container(plain), "tag", "565a0100"), "Failed signature verification."},
        {"three bytes", with(container(plain), "truncate", 3), "Failed signature verification."},
        {"header only", with(container(plain), "truncate", 1632), "Corrupted file."},
        {"cut in the root entry", with(container(plain), "truncate", 1650), "Corrupted file."},
        {"cut in the data", with(container({file("big.bin", QByteArray(4000, 'x'))}), "truncate", 4000),
         "Corrupted file."},
        {"sibling back to the root", container({file("a", "a", {{"id", "a"}}), file("b", "b", {{"next_to", "a"}})}),
         "Corrupted file."},
        {"sibling to itself", container({file("a", "a", {{"id", "a"}, {"next_to", "a"}})}), "Corrupted file."},
        {"directory inside itself", container({directory("d", {file("x", "x")}, {{"id", "d"}, {"child_to", "d"}})}),
         "Corrupted file."},
        {"child back to its parent",
         container({directory("d", {file("x", "x", {{"next_to", "d"}})}, {{"id", "d"}}), file("y", "y")}),
         "Corrupted file."},
        {"sibling past the end", container({file("a", "a", {{"next", 0x7fffffff}})}), "Corrupted file."},
        {"sibling at the last byte", container({file("a", "a", {{"next", qint64(0xffffffff)}})}), "Corrupted file."},
        {"child past the end", container({directory("d", {}, {{"child", 1 << 30}})}), "Corrupted file."},
        {"data past the end", container({file("a", "a", {{"data_offset", 1 << 30}})}), "Corrupted file."},
        {"size of 4 GiB", container({file("a", "a", {{"size", qint64(0xffffffff)}})}), "Corrupted file."},
        {"size beyond the end", container({file("a", "abc", {{"size", 100000}})}), "Corrupted file."},
        {"name past the end", container({file("a", "a", {{"name_offset", 0x7fffffff}})}), "Corrupted file."},
        {"parent folder name", container({file("..", "x")}), "Corrupted file."},
        {"name climbing out", container({file("../x", "x")}), "Corrupted file."},
        {"folder climbing out", container({directory("..", {file("x", "x")})}), "Corrupted file."},
        {"name with a slash", container({file("a/b", "x")}), "Corrupted file."},
        {"absolute name", container({file("/etc/x", "x")}), "Corrupted file."},
        {"name with a backslash", container({file("..\\x", "x")}), "Corrupted file."},
        {"current folder name", container({directory(".", {file("x", "x")})}), "Corrupted file."},
        {"empty name", container({file("", "x")}), "Corrupted file."},
        {"empty folder name", container({directory("", {file("x", "x")})}), "Corrupted file."},
    };
    std::vector<QJsonObject> specs;
    for (auto const& c : cases)
        specs.push_back(c.spec);
    auto const paths = make(specs);
    // Taken after make(), since the generator itself writes into this folder.
    QStringList const before = folderEntries();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        QElapsedTimer timer;
        timer.start();
        // Only the constructor runs, so links, ranges and names are all checked on opening and not
        // when a file is first read.
        EXPECT_EQ(errorOf([&] { vze::Reader reader(paths[i]); }), cases[i].error);
        EXPECT_LT(timer.elapsed(), 2000);
    }
    EXPECT_EQ(folderEntries(), before);
    EXPECT_EQ(errorOf([&] { vze::Reader reader(QString::fromStdString(folder.str()) + "/none.vze"); }),
              "Did not open vze effect to read.");
}

// A name that runs into the end of the file without its terminator.
TEST_F(VzeReader, RefusesANameCutByTheEndOfTheFile)
{
    // With no contents and no picture, the name is the last thing the generator writes, which the
    // check of the ending below confirms.
    QJsonObject spec = container({file("last", "")});
    spec["thumbnail"] = "";
    QString const path = makeOne(spec);
    QByteArray const whole = bytesOf(path);
    // Two bytes for each of the four letters and two for the terminator make ten. The length is
    // given because the literal contains zeros.
    ASSERT_TRUE(whole.endsWith(QByteArray("l\0a\0s\0t\0\0\0", 10)));
    EXPECT_EQ(vze::Reader(path).fileName(0u), "last");
    // First the whole file opens, then exactly the terminator is removed. The four letters are
    // still complete, so only the missing end can cause the error.
    ASSERT_TRUE(test_support::writeFile(path, whole.left(whole.size() - 2)));
    EXPECT_EQ(errorOf([&] { vze::Reader reader(path); }), "Corrupted file.");
}

// The limits that keep a small file from taking much memory or time: nesting, number of entries, and contents
// shared by many entries.
TEST_F(VzeReader, KeepsToItsLimits)
{
    // Wraps the leaf once per level, from the inside out: two levels give d/d/leaf.
    auto nested = [](int levels) {
        QJsonArray chain{file("leaf", "x")};
        for (int i = 0; i < levels; ++i)
            chain = QJsonArray{directory("d", chain)};
        return container(chain);
    };
    QByteArray const block(10000, 'z');
    QJsonObject manyShared = container({file("first", "1")});
    // One block of 10000 bytes behind 1000 entries would add up to 10 MB of contents from a small
    // file.
    manyShared["entries"] = QJsonObject{{"count", 1000}, {"name", "same"}, {"data", base64(block)}};
    QJsonObject manyEmpty = container({file("first", "1")});
    // MaxEntries entries and the file "first" are one more than the limit.
    manyEmpty["entries"] = QJsonObject{{"count", vze::MaxEntries}, {"name", "e"}, {"data", ""}};
    // As many entries as in manyShared, but with nothing in them. This one opens, so manyShared is
    // refused for its contents and not for its count.
    QJsonObject someEmpty = container({file("first", "1")});
    someEmpty["entries"] = QJsonObject{{"count", 1000}, {"name", "e"}, {"data", ""}};
    auto const paths = make({nested(vze::MaxDepth), nested(vze::MaxDepth + 1), manyShared, manyEmpty, someEmpty});

    vze::Reader deepest(paths[0]);
    ASSERT_EQ(deepest.fileCount(), 1);
    // MaxDepth directories above a file are still allowed; paths[1] has one more and is refused.
    EXPECT_EQ(deepest.fileName(0u), QString("d/").repeated(vze::MaxDepth) + "leaf");
    EXPECT_EQ(errorOf([&] { vze::Reader reader(paths[1]); }), "Corrupted file.");

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(errorOf([&] { vze::Reader reader(paths[2]); }), "Corrupted file.");
    EXPECT_EQ(errorOf([&] { vze::Reader reader(paths[3]); }), "Corrupted file.");
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(vze::Reader(paths[4]).fileCount(), 1001);
}

// Damaged copies of a good container (byte changes and cuts) and garbage: each is read or refused with one of the
// format's errors, never anything else, and at once.
TEST_F(VzeReader, SurvivesDamagedCopies)
{
    QJsonArray const tree{file("effect.xml", "<effect/>"),
                          directory("textures", {file("a.png", png(4, 4)), directory("x", {file("b", "b")})}),
                          file("z", "z")};
    QString const original = makeOne(container(tree));
    QByteArray const whole = bytesOf(original);
    // The fixed seed gives the same damage on each run, so the round number in a failure message
    // is enough to find the case again.
    QRandomGenerator random(11);
    QString const damaged = QString::fromStdString(folder.str()) + "/damaged.vze";
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = whole;
        // Every fourth round (3, 7, 11 and so on) cuts the file. bounded() stays below its
        // argument, so at least one byte is missing.
        if (round % 4 == 3) {
            bytes.truncate(static_cast<int>(random.bounded(whole.size())));
        } else {
            // Mostly in the tree and the header's plain fields, where the reader looks.
            int const changes = 1 + static_cast<int>(random.bounded(4));
            for (int c = 0; c < changes; ++c) {
                // Odd rounds hit only the part after the first 1632 bytes and even rounds the
                // whole file. The subtraction needs a container longer than that, which the tree
                // above provides.
                int const at = round % 2 ? 1632 + static_cast<int>(random.bounded(whole.size() - 1632))
                                         : static_cast<int>(random.bounded(whole.size()));
                bytes[at] = static_cast<char>(random.bounded(256));
            }
        }
        ASSERT_TRUE(test_support::writeFile(damaged, bytes));
        // Both calls run before the loop body, so the reader and the description each see every
        // damaged copy.
        for (auto const& error : {errorOf([&] { vze::Reader reader(damaged); }),
                                  errorOf([&] { vze::generateInfoByEffectData(bytes, false); })}) {
            // Success is allowed: a change may write the byte that was there already or hit
            // contents that nothing checks.
            if (error != "(no error)") {
                EXPECT_TRUE(PartErrors.count(error)) << round << ": " << error;
            }
        }
    }
    // Plain garbage, with and without the right first eight bytes.
    for (int const size : {0, 7, 8, 1631, 1632, 1700, 50000}) {
        for (bool const signed_ : {false, true}) {
            QByteArray bytes = test_support::randomBytes(size);
            // Below eight bytes there is no room for the signature, so those sizes are tried twice
            // as plain garbage. The length is given because the signature ends in zeros.
            if (signed_ && size >= 8)
                bytes.replace(0, 8, QByteArray("VZE-VZ\0\0", 8));
            ASSERT_TRUE(test_support::writeFile(damaged, bytes));
            for (auto const& error : {errorOf([&] { vze::Reader reader(damaged); }),
                                      errorOf([&] { vze::generateInfoByEffectData(bytes, false); })}) {
                // Garbage has to be refused, unlike the damaged copies above: "(no error)" is not
                // in the set and fails here.
                EXPECT_TRUE(PartErrors.count(error)) << size << ": " << error;
            }
        }
    }
    // One limit for all rounds together, so many slow refusals are noticed as well as a single
    // hang.
    EXPECT_LT(timer.elapsed(), 20000);
}

} // namespace vze_test
