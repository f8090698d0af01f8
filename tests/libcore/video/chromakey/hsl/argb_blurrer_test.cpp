/*
 * Checks the blur by a value worked out by hand, a lone bright dot, and by comparing calls that
 * must agree, such as a blur in place and one to a separate destination. A blur takes the
 * destination first and the source second and returns a bool, false when it refuses the pictures.
 * The last test looks at the sum table behind the blur, which a blurrer keeps between calls until
 * the size changes or its buffers are cleared.
 */
#include "libcore/video/chromakey/hsl/argb_blurrer.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdint>

namespace argb_blurrer_test {

using core::video::chromakey::utils::ARGBBlurrer;

// The same size and seed give the same pixels on each call, alpha included, so a test can build a
// source again to see whether a blur wrote to it.
QImage randomPicture(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate();
    }
    return image;
}

TEST(HslBlurrer, ABrightDotSpreadsOverTheWindowOfTheRadius)
{
    QImage source(11, 11, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 0, 0));
    source.setPixel(5, 5, qRgba(255, 255, 255, 255));
    for (int radius : {1, 2}) {
        SCOPED_TRACE(radius);
        ARGBBlurrer blurrer(radius);
        QImage destination(source.size(), QImage::Format_ARGB32);
        ASSERT_TRUE(blurrer.blur(destination, source));
        // The dot's 255 is shared out over the window: 255 / 9 = 28 for radius 1, 255 / 25 = 10
        // for radius 2. Around (5, 5) even the larger window ends at 3 and 7, so the picture's
        // edges do not affect the dot's spread.
        int const window = 2 * radius + 1;
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 11; ++x) {
                bool const near = std::abs(x - 5) <= radius && std::abs(y - 5) <= radius;
                int const expected = near ? 255 / (window * window) : 0;
                // Every channel, alpha included, is averaged.
                QRgb const pixel = destination.pixel(x, y);
                EXPECT_NEAR(qRed(pixel), expected, 1) << x << "," << y;
                EXPECT_NEAR(qAlpha(pixel), expected, 1) << x << "," << y;
            }
        }
    }
}

TEST(HslBlurrer, RadiiBelowOneBlurWithRadiusOne)
{
    QImage const source = randomPicture(QSize(20, 12), 5);
    QImage reference(source.size(), QImage::Format_ARGB32);
    ARGBBlurrer one(1);
    ASSERT_TRUE(one.blur(reference, source));
    for (int radius : {0, -3}) {
        ARGBBlurrer blurrer(radius);
        EXPECT_EQ(blurrer.radius(), 1);
        QImage destination(source.size(), QImage::Format_ARGB32);
        ASSERT_TRUE(blurrer.blur(destination, source));
        EXPECT_EQ(destination, reference) << radius;
    }
    // Starting from 4 shows that the setter raises -1 to 1 itself and does not merely keep the old
    // radius.
    ARGBBlurrer changed(4);
    changed.setRadius(-1);
    EXPECT_EQ(changed.radius(), 1);
    changed.setRadius(6);
    EXPECT_EQ(changed.radius(), 6);
}

TEST(HslBlurrer, InPlaceGivesWhatASeparateDestinationGets)
{
    QImage const source = randomPicture(QSize(33, 17), 9);
    for (int radius : {1, 4, 8}) {
        SCOPED_TRACE(radius);
        ARGBBlurrer blurrer(radius);
        QImage separate(source.size(), QImage::Format_ARGB32);
        ASSERT_TRUE(blurrer.blur(separate, source));
        QImage inPlace = source.copy();
        ASSERT_TRUE(blurrer.blur(inPlace, inPlace));
        EXPECT_EQ(inPlace, separate);
        // A destination that shares the source's pixels leaves the source as it was.
        QImage shared = source;
        ASSERT_TRUE(blurrer.blur(shared, source));
        EXPECT_EQ(shared, separate);
        // Compared with a freshly made picture, because a plain QImage assignment would share the
        // source's pixels and change along with them.
        EXPECT_EQ(source, randomPicture(QSize(33, 17), 9));
    }
}

TEST(HslBlurrer, PicturesTooSmallOrUnfitAreCopiedOrRefused)
{
    ARGBBlurrer blurrer(4);
    // Too small for the blur: the destination gets the picture itself, not what it held before.
    for (QSize size : {QSize(1, 1), QSize(3, 3), QSize(7, 1), QSize(1, 9)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage const source = randomPicture(size, 11);
        QImage destination(size, QImage::Format_ARGB32);
        destination.fill(0x12345678u);
        ASSERT_TRUE(blurrer.blur(destination, source));
        EXPECT_EQ(destination, source);
    }
    QImage destination(8, 8, QImage::Format_ARGB32);
    QImage null;
    EXPECT_FALSE(blurrer.blur(destination, randomPicture(QSize(8, 7), 1))) << "sizes differ";
    EXPECT_FALSE(blurrer.blur(null, null)) << "null";
    // Source and destination are one image here, so the sizes agree and the format alone is left
    // as the reason for refusal.
    QImage narrow(8, 8, QImage::Format_RGB888);
    EXPECT_FALSE(blurrer.blur(narrow, narrow)) << "three bytes a pixel";
}

TEST(HslBlurrer, TheSumTableIsAlignedAndKeptForOneSize)
{
    ARGBBlurrer blurrer(2);
    std::int32_t* const table = blurrer.prepareBuffer(QSize(17, 9));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % 16, 0u);
    EXPECT_EQ(blurrer.prepareBuffer(QSize(17, 9)), table) << "an unchanged size costs no reallocation";
    // A default QSize is -1 x -1, which is no valid size, and gives no table. The earlier pointer
    // is not used after this point.
    EXPECT_EQ(blurrer.prepareBuffer(QSize()), nullptr);
    blurrer.clearBuffers();
    QImage const source = randomPicture(QSize(17, 9), 2);
    QImage destination(source.size(), QImage::Format_ARGB32);
    EXPECT_TRUE(blurrer.blur(destination, source)) << "after clearing, the next blur makes its table again";
}

} // namespace argb_blurrer_test
