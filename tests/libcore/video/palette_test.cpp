/*
 * Checks the colour adjustment of 32-bit images and the stream form of its settings. Image tests
 * take a deep copy first, run applyPalette on the image in place, then compare pixels with
 * expected(), which states the same arithmetic a second time, or with the copy where nothing may
 * change. Stream tests write a palette through streamed() and look at the bytes, or read bytes
 * back and look at the palette and the stream's status. The tests share helpers but no state, and
 * the random images come from fixed seeds, so a failure repeats.
 */
#include "libcore/video/palette.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

using core::video::Palette;

// The arguments come in the order in which the fields are streamed: flag, brightness, contrast,
// saturation, red, green, blue. Six of them are plain ints, so a swapped pair compiles and
// silently tests another adjustment.
Palette palette(bool grayscale, int brightness, int contrast, int saturation, int red, int green, int blue)
{
    Palette p;
    p.grayscale = grayscale;
    p.brightness = brightness;
    p.contrast = contrast;
    p.saturation = saturation;
    p.redIntensity = red;
    p.greenIntensity = green;
    p.blueIntensity = blue;
    return p;
}

// The adjustment of one pixel written out as the rule states it, independently of the product's code.
QRgb expected(QRgb pixel, Palette const& p)
{
    // Contrast 0 gives a factor of 255 over 256, not 1, so a palette that sets any other value
    // also scales the channels a little: 255 becomes 255 * 255 / 256 = 254.
    int const m = p.contrast + 255;
    // Grayscale replaces the saturation instead of adding to it, so a saturation of 200 beside the
    // flag has no effect.
    int const s = p.grayscale ? -255 : p.saturation;
    // The channels stay unclamped until the last step and may be negative or above 255. Clamping
    // them here would change the luma below and with it the result.
    int const r1 = p.brightness + p.redIntensity + m * qRed(pixel) / 256;
    int const g1 = p.brightness + p.greenIntensity + m * qGreen(pixel) / 256;
    int const b1 = p.brightness + p.blueIntensity + m * qBlue(pixel) / 256;
    // The weights add up to 1000, so a pixel with three equal channels has a luma equal to them,
    // and saturation then leaves it as it is.
    int const l = (299 * r1 + 587 * g1 + 114 * b1) / 1000;
    // Moves a channel away from the luma for a positive s and towards it for a negative one. With
    // s = 255, a channel of 150 at luma 100 gains 255 * 50 / 256 = 49 and ends at 199. The
    // division truncates towards zero, so a channel of 50 loses the same 49.
    auto push = [&](int c) { return std::clamp(c + s * (c - l) / 256, 0, 255); };
    return qRgba(push(r1), push(g1), push(b1), qAlpha(pixel));
}

QImage randomImage(int width, int height, std::uint32_t seed, QImage::Format format = QImage::Format_ARGB32)
{
    // The rows are written as QRgb values, so the format must be one with 32 bits per pixel.
    QImage image(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random();
    }
    return image;
}

TEST(PaletteTest, DefaultChangesNothing)
{
    Palette const p;
    EXPECT_FALSE(core::video::canModifyImage(p));
    QImage image = randomImage(9, 3, 1);
    QImage const before = image.copy();
    core::video::applyPalette(&image, image.rect(), p);
    EXPECT_EQ(image, before);
}

TEST(PaletteTest, AnySetValueCanModify)
{
    // Each entry moves one field off its default, with negative values among them, so a check that
    // skips a field or looks only for values above zero fails.
    Palette const cases[] = {
        palette(true, 0, 0, 0, 0, 0, 0),    palette(false, 1, 0, 0, 0, 0, 0),    palette(false, 0, -1, 0, 0, 0, 0),
        palette(false, 0, 0, 5, 0, 0, 0),   palette(false, 0, 0, 0, -255, 0, 0), palette(false, 0, 0, 0, 0, 7, 0),
        palette(false, 0, 0, 0, 0, 0, 255),
    };
    for (Palette const& p : cases)
        EXPECT_TRUE(core::video::canModifyImage(p));
}

// One row of pixels per adjustment, at widths that use the four-pixel path, the one-by-one path and both.
TEST(PaletteTest, EachAdjustmentFollowsTheRule)
{
    struct Case
    {
        char const* what;
        Palette palette;
    } const cases[] = {
        {"brightness up", palette(false, 100, 0, 0, 0, 0, 0)},
        {"brightness down", palette(false, -200, 0, 0, 0, 0, 0)},
        {"contrast up", palette(false, 0, 255, 0, 0, 0, 0)},
        {"contrast down", palette(false, 0, -255, 0, 0, 0, 0)},
        {"saturation up", palette(false, 0, 0, 255, 0, 0, 0)},
        {"saturation down", palette(false, 0, 0, -128, 0, 0, 0)},
        {"red", palette(false, 0, 0, 0, 77, 0, 0)},
        {"green", palette(false, 0, 0, 0, 0, -99, 0)},
        {"blue", palette(false, 0, 0, 0, 0, 0, 255)},
        {"grayscale", palette(true, 0, 0, 0, 0, 0, 0)},
        {"grayscale wins over saturation", palette(true, 0, 0, 200, 0, 0, 0)},
        {"everything", palette(false, -30, 80, 150, 40, -60, 10)},
        {"negative channels before saturation", palette(false, -255, -255, 255, -255, 255, -100)},
    };
    for (Case const& c : cases) {
        // Widths 1 and 3 stay below a group of four, 4 and 8 are whole groups, and 5 and 11 leave
        // one and three pixels over.
        for (int width : {1, 3, 4, 5, 8, 11}) {
            QImage image = randomImage(width, 2, std::uint32_t(width * 31 + 7));
            QImage const before = image.copy();
            core::video::applyPalette(&image, image.rect(), c.palette);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < width; ++x) {
                    // The last case tells early clamping from late. Its contrast factor is 0, so
                    // the channels are -510, 0 and -355 for any pixel, and the luma is -192. Green
                    // then gains 255 * 192 / 256 = 191, while red and blue clamp to 0. With
                    // channels clamped before the luma the pixel would be black.
                    ASSERT_EQ(image.pixel(x, y), expected(before.pixel(x, y), c.palette))
                        << c.what << ", width " << width << ", pixel " << x << ", " << y;
                }
            }
        }
    }
}

TEST(PaletteTest, ContrastMultipliesBy510Over256)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(100, 128, 200));
    core::video::applyPalette(&image, image.rect(), palette(false, 0, 255, 0, 0, 0, 0));
    // 510 x 100 / 256 = 199, 510 x 128 / 256 = 255, 510 x 200 / 256 = 398 clamped to 255.
    EXPECT_EQ(image.pixel(0, 0), qRgb(199, 255, 255));
}

TEST(PaletteTest, GrayscaleTurnsPixelsGrey)
{
    QImage image = randomImage(64, 16, 5, QImage::Format_RGB32);
    QImage const before = image.copy();
    core::video::applyPalette(&image, image.rect(), palette(true, 0, 0, 0, 0, 0, 0));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const was = before.pixel(x, y);
            // The luma of the channels after the neutral contrast step, which scales by 255 / 256.
            int const luma =
                (299 * (255 * qRed(was) / 256) + 587 * (255 * qGreen(was) / 256) + 114 * (255 * qBlue(was) / 256)) /
                1000;
            QRgb const now = image.pixel(x, y);
            // Scaling by -255 / 256 takes away almost the whole distance to the luma, and
            // truncation leaves one step. A channel of 200 at luma 100 loses 255 * 100 / 256 = 99
            // and ends at 101.
            ASSERT_LE(std::abs(qRed(now) - luma), 1) << x << ", " << y;
            ASSERT_LE(std::abs(qGreen(now) - luma), 1) << x << ", " << y;
            ASSERT_LE(std::abs(qBlue(now) - luma), 1) << x << ", " << y;
        }
    }
}

TEST(PaletteTest, AlphaIsKept)
{
    QImage image(5, 1, QImage::Format_ARGB32_Premultiplied);
    // The alphas are 10, 50, 90, 130 and 170, all different, so an alpha that is overwritten or
    // taken from a neighbour shows.
    for (int x = 0; x < 5; ++x)
        image.setPixel(x, 0, qRgba(10 * x, 20, 30, 40 * x + 10));
    core::video::applyPalette(&image, image.rect(), palette(false, 50, 0, 0, 0, 0, 0));
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), 40 * x + 10);
}

TEST(PaletteTest, OnlyTheClippedAreaChanges)
{
    Palette const p = palette(false, 60, 0, 0, 0, 0, 0);
    // The second rect is the first one cut to the 12 x 6 image. The area at (-3, -2) of size 6 x 4
    // covers columns -3 to 2 and rows -2 to 1, of which columns 0 to 2 and rows 0 and 1 exist: 3 x
    // 2 pixels at the origin.
    struct Case
    {
        QRect area;
        QRect changed;
    } const cases[] = {
        {QRect(2, 1, 5, 2), QRect(2, 1, 5, 2)},
        {QRect(-3, -2, 6, 4), QRect(0, 0, 3, 2)},
        {QRect(8, 3, 100, 100), QRect(8, 3, 4, 3)},
        {QRect(-50, -50, 500, 500), QRect(0, 0, 12, 6)},
        {QRect(20, 0, 5, 5), QRect()},
        {QRect(3, 3, 0, 0), QRect()},
    };
    for (Case const& c : cases) {
        QImage image = randomImage(12, 6, 9);
        QImage const before = image.copy();
        core::video::applyPalette(&image, c.area, p);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb const want = c.changed.contains(x, y) ? expected(before.pixel(x, y), p) : before.pixel(x, y);
                ASSERT_EQ(image.pixel(x, y), want)
                    << "area " << c.area.x() << "," << c.area.y() << " " << c.area.width() << "x" << c.area.height()
                    << " at " << x << "," << y;
            }
        }
    }
}

TEST(PaletteTest, OtherDepthsAndNullImagesAreLeftAlone)
{
    // This palette does modify images, so when the pixels stay the same it is because of the
    // image's depth.
    Palette const p = palette(true, 100, 0, 0, 0, 0, 0);
    QImage rgb888(4, 4, QImage::Format_RGB888);
    rgb888.fill(QColor(10, 20, 30));
    QImage const before = rgb888.copy();
    ASSERT_EQ(rgb888.depth(), 24);
    core::video::applyPalette(&rgb888, rgb888.rect(), p);
    EXPECT_EQ(rgb888, before);

    QImage gray(4, 4, QImage::Format_Grayscale8);
    gray.fill(50);
    QImage const grayBefore = gray.copy();
    core::video::applyPalette(&gray, gray.rect(), p);
    EXPECT_EQ(gray, grayBefore);

    QImage null;
    core::video::applyPalette(&null, QRect(0, 0, 10, 10), p);
    core::video::applyPalette(nullptr, QRect(0, 0, 10, 10), p);
    EXPECT_TRUE(null.isNull());
}

TEST(PaletteTest, SharedImagesAreNotChangedThroughACopy)
{
    QImage original = randomImage(4, 4, 3);
    QImage const snapshot = original.copy();
    // Assigning a QImage shares the pixel buffer. The adjustment has to detach the copy before it
    // writes, or the original would change with it.
    QImage copy = original;
    core::video::applyPalette(&copy, copy.rect(), palette(false, 40, 0, 0, 0, 0, 0));
    EXPECT_EQ(original, snapshot);
    EXPECT_NE(copy, snapshot);
}

TEST(PaletteTest, MakeValidClamps)
{
    // The six numbers are limited to -255 to 255 and the flag passes through. 256 and -256 lie one
    // step outside, while 255 and -255 are the ends and must stay.
    Palette const valid = core::video::makeValid(palette(true, -1000, 1000, 255, -255, 256, -256));
    EXPECT_EQ(valid, palette(true, -255, 255, 255, -255, 255, -255));
    EXPECT_EQ(core::video::makeValid(palette(false, 3, -4, 5, -6, 7, -8)), palette(false, 3, -4, 5, -6, 7, -8));
}

TEST(PaletteTest, OutOfRangeValuesAreAppliedClamped)
{
    QImage image = randomImage(6, 2, 11);
    QImage other = image.copy();
    // The limits have to apply before the arithmetic: a saturation of 2147483647 multiplied by a
    // channel's distance from the luma would overflow an int.
    core::video::applyPalette(&image, image.rect(), palette(false, 100000, -100000, 2147483647, 0, 0, -2147483647));
    core::video::applyPalette(&other, other.rect(), palette(false, 255, -255, 255, 0, 0, -255));
    EXPECT_EQ(image, other);
}

QByteArray streamed(Palette const& p, QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The byte order affects only what is written after it is set.
    stream.setByteOrder(order);
    stream << p;
    return bytes;
}

TEST(PaletteStreamTest, ExactBytes)
{
    Palette const p = palette(true, -1, 2, -255, 255, 0x1234, -0x10);
    // One byte for the flag and four for each of six signed integers, 25 in all. Negative numbers
    // are in two's complement, so -255 is ffffff01.
    EXPECT_EQ(streamed(p).toHex(), QByteArray("01"
                                              "ffffffff"
                                              "00000002"
                                              "ffffff01"
                                              "000000ff"
                                              "00001234"
                                              "fffffff0"));
    // The integers follow the stream's byte order; the flag is one byte either way.
    EXPECT_EQ(streamed(palette(false, 1, 0, 0, 0, 0, 0x0203), QDataStream::LittleEndian).toHex(),
              QByteArray("00"
                         "01000000"
                         "00000000"
                         "00000000"
                         "00000000"
                         "00000000"
                         "03020000"));
    EXPECT_EQ(streamed(Palette()).size(), 25);
}

TEST(PaletteStreamTest, RoundTrip)
{
    Palette const cases[] = {Palette(), palette(true, -255, 255, -1, 1, 100, -100),
                             palette(false, 12, -34, 56, -78, 90, -123)};
    for (Palette const& p : cases) {
        QByteArray const bytes = streamed(p);
        QDataStream in(bytes);
        // No case contains a 9, so a number that the reader skips is noticed.
        Palette read = palette(true, 9, 9, 9, 9, 9, 9);
        in >> read;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_EQ(read, p);
        // Reading has to take exactly the palette's bytes, or the next value in a longer stream
        // would be read from the wrong place.
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(PaletteStreamTest, ReadingClampsEachValue)
{
    QByteArray bytes;
    {
        // Written field by field, since these bytes must hold values beyond the limits that
        // reading applies.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << true << qint32(300) << qint32(-1000) << qint32(256) << qint32(-256) << qint32(2147483647)
            << qint32(-2147483647 - 1);
    }
    QDataStream in(bytes);
    Palette read;
    in >> read;
    EXPECT_EQ(read, palette(true, 255, -255, 255, -255, 255, -255));
}

TEST(PaletteStreamTest, ShortStreamLeavesThePaletteAlone)
{
    QByteArray const full = streamed(palette(true, 1, 2, 3, 4, 5, 6));
    Palette const kept = palette(false, -7, 7, -7, 7, -7, 7);
    // The stream ends before the flag, after it, after the first integer, and one byte before the
    // end. The palette is replaced as a whole or not at all; kept differs from the streamed
    // palette in each field, so a partial read shows.
    for (int length : {0, 1, 5, 24}) {
        QDataStream in(full.left(length));
        Palette read = kept;
        in >> read;
        EXPECT_NE(in.status(), QDataStream::Ok) << length;
        EXPECT_EQ(read, kept) << length;
    }
}

} // namespace
