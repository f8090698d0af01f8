#include "libcore/misc/image_reader.h"

#include "libcore/log/logger.h"
#include "tests/support/log_capture.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstring>

namespace {

using core::misc::ImageReader;
using core::misc::qimageARGBDataMemcpy;

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 5 % 256, (x + y) % 256, 255 - x % 64));
    }
    return image;
}

QByteArray encode(QImage const& image, char const* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw std::runtime_error("cannot encode the fixture image");
    return bytes;
}

// A JPEG whose Exif block says the picture is to be turned 90 degrees clockwise (orientation 6). Qt writes no
// Exif block of its own, so the segment is put in by hand right after the start-of-image marker.
QByteArray turnedJpeg(QImage const& image)
{
    QByteArray const jpeg = encode(image, "jpg");
    QByteArray const exif("Exif\0\0"
                          "MM\0\x2a\0\0\0\x08"                 // big-endian TIFF header, first IFD at 8
                          "\0\x01"                             // one entry
                          "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" // Orientation, SHORT, 1 value: 6
                          "\0\0\0\0",                          // no next IFD
                          32);
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST(ImageReaderTest, DecodesWithAndWithoutAFormatName)
{
    QImage const original = pattern(9, 5);
    QByteArray const png = encode(original, "png");
    for (QByteArray const& format : {QByteArray(), QByteArray("png")}) {
        SCOPED_TRACE(format.toStdString());
        QImage const image = ImageReader::loadFromData(png, format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), original);
    }

    QTemporaryDir folder;
    // The content decides, not the file name.
    QString const path = folder.path() + "/picture.dat";
    ASSERT_TRUE(test_support::writeFile(path, png));
    EXPECT_EQ(ImageReader::loadFromPath(path).convertToFormat(QImage::Format_ARGB32), original);
    EXPECT_EQ(ImageReader::loadFromPath(path, "png").convertToFormat(QImage::Format_ARGB32), original);
}

TEST(ImageReaderTest, AppliesTheStoredOrientation)
{
    QByteArray const jpeg = turnedJpeg(pattern(8, 4));
    // The fixture must really carry the orientation: read as stored it is still landscape.
    QBuffer stored;
    stored.setData(jpeg);
    QImageReader plain(&stored);
    plain.setAutoTransform(false);
    ASSERT_EQ(plain.read().size(), QSize(8, 4));

    EXPECT_EQ(ImageReader::loadFromData(jpeg).size(), QSize(4, 8));
    QTemporaryDir folder;
    QString const path = folder.path() + "/turned.jpg";
    ASSERT_TRUE(test_support::writeFile(path, jpeg));
    EXPECT_EQ(ImageReader::loadFromPath(path, "jpg").size(), QSize(4, 8));
}

// The reader's own error text for the same input, to build the expected record from.
QString readerError(QByteArray const& data, QByteArray const& format = QByteArray())
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, format);
    reader.read();
    return reader.errorString();
}

QString readerError(QString const& path)
{
    QImageReader reader(path);
    reader.read();
    return reader.errorString();
}

TEST(ImageReaderTest, FailuresGiveANullImageAndAnErrorRecord)
{
    QTemporaryDir folder;
    QString const missing = folder.path() + "/missing.png";
    QString const broken = folder.path() + "/broken.png";
    QByteArray const garbage = "this is no picture at all";
    ASSERT_TRUE(test_support::writeFile(broken, encode(pattern(4, 4), "png").left(40)));

    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        EXPECT_TRUE(ImageReader::loadFromData(garbage).isNull());
        EXPECT_TRUE(ImageReader::loadFromData(QByteArray(), "png").isNull());
        EXPECT_TRUE(ImageReader::loadFromPath(missing).isNull());
        EXPECT_TRUE(ImageReader::loadFromPath(broken).isNull());
    });

    std::string const dataPrefix = "An error occurred when loading image data from byte array. ";
    auto const fileText = [](QString const& path) {
        return ("An error occurred when loading image data from file: " + path + " Error: " + readerError(path))
            .toStdString();
    };
    std::vector<std::string> const expected = {
        dataPrefix + readerError(garbage).toStdString(),
        dataPrefix + readerError(QByteArray(), "png").toStdString(),
        fileText(missing),
        fileText(broken),
    };
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].text, expected[i]);
        EXPECT_EQ(records[i].module, "media");
        EXPECT_NE(records[i].level.find("ERROR"), std::string::npos) << records[i].level;
    }
}

// Copying pixels

QImage filled(int width, int height, uchar byte)
{
    QImage image(width, height, QImage::Format_ARGB32);
    std::memset(image.bits(), byte, static_cast<std::size_t>(image.sizeInBytes()));
    return image;
}

// Whether row y of target starts with the first count bytes of source's row y and the rest of it holds filler.
::testing::AssertionResult rowIs(QImage const& target, QImage const& source, int y, int count, uchar filler)
{
    uchar const* got = target.constScanLine(y);
    if (std::memcmp(got, source.constScanLine(y), static_cast<std::size_t>(count)) != 0)
        return ::testing::AssertionFailure() << "row " << y << " was not copied";
    for (int i = count; i < target.bytesPerLine(); ++i) {
        if (got[i] != filler)
            return ::testing::AssertionFailure() << "row " << y << " byte " << i << " was overwritten";
    }
    return ::testing::AssertionSuccess();
}

TEST(QimageARGBDataMemcpyTest, SameSizeCopiesEverythingAndLeavesSharersAlone)
{
    QImage const source = pattern(16, 8);
    QImage target = filled(16, 8, 0x11);
    QImage const sharer = target;
    qimageARGBDataMemcpy(target, source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(sharer, filled(16, 8, 0x11));
}

TEST(QimageARGBDataMemcpyTest, DifferentSizesCopyTheCommonRowsAndColumns)
{
    struct Case
    {
        QSize source;
        QSize target;
        int rows;
        int bytes;
    } const cases[] = {
        {{100, 100}, {50, 200}, 100, 200},
        {{50, 200}, {100, 100}, 100, 200},
        {{10, 3}, {7, 9}, 3, 28},
        {{1, 1}, {64, 64}, 1, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.width()) + "x" + std::to_string(c.source.height()) + " into " +
                     std::to_string(c.target.width()) + "x" + std::to_string(c.target.height()));
        QImage const source = pattern(c.source.width(), c.source.height());
        QImage target = filled(c.target.width(), c.target.height(), 0x11);
        qimageARGBDataMemcpy(target, source);
        for (int y = 0; y < c.rows; ++y)
            ASSERT_TRUE(rowIs(target, source, y, c.bytes, 0x11));
        for (int y = c.rows; y < target.height(); ++y)
            ASSERT_TRUE(rowIs(target, source, y, 0, 0x11));
    }
}

TEST(QimageARGBDataMemcpyTest, NeverCopiesPastAShorterLine)
{
    // Same size, other byte count: a 24-bit source has lines of 32 bytes (30 padded to 4) against the
    // target's 40, so only 32 bytes of each row can be taken.
    QImage const source = pattern(10, 4).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(source.bytesPerLine(), 32);
    QImage target = filled(10, 4, 0x22);
    qimageARGBDataMemcpy(target, source);
    for (int y = 0; y < 4; ++y)
        EXPECT_TRUE(rowIs(target, source, y, 32, 0x22));

    QImage narrowTarget = QImage(10, 4, QImage::Format_Grayscale8);
    narrowTarget.fill(0x33);
    qimageARGBDataMemcpy(narrowTarget, pattern(10, 4));
    for (int y = 0; y < 4; ++y)
        EXPECT_TRUE(rowIs(narrowTarget, pattern(10, 4), y, narrowTarget.bytesPerLine(), 0x33));
}

TEST(QimageARGBDataMemcpyTest, NullImagesChangeNothing)
{
    QImage target = filled(4, 4, 0x44);
    qimageARGBDataMemcpy(target, QImage());
    EXPECT_EQ(target, filled(4, 4, 0x44));
    QImage none;
    qimageARGBDataMemcpy(none, pattern(4, 4));
    EXPECT_TRUE(none.isNull());
}

} // namespace
