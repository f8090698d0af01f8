#include "libcore/video/helpers/pure_noise.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTime>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

using core::video::helpers::generateNoiseImage;
using core::video::helpers::pure_noise;

TEST(NoiseImageTest, OpaqueDarkGreyBlocksOfTwoByTwo)
{
    for (QSize size : {QSize(200, 200), QSize(7, 5), QSize(1, 1)}) {
        QImage const image = generateNoiseImage(size.width(), size.height());
        ASSERT_EQ(image.size(), size);
        ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        bool varied = false;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                QRgb const pixel = image.pixel(x, y);
                ASSERT_EQ(qAlpha(pixel), 255);
                ASSERT_EQ(qRed(pixel), qGreen(pixel));
                ASSERT_EQ(qRed(pixel), qBlue(pixel));
                ASSERT_LT(qRed(pixel), 40);
                // Every pixel equals the top-left pixel of its block.
                ASSERT_EQ(pixel, image.pixel(x & ~1, y & ~1)) << x << ", " << y;
                varied = varied || pixel != image.pixel(0, 0);
            }
        }
        if (size == QSize(200, 200)) {
            EXPECT_TRUE(varied);
        }
    }
}

TEST(NoiseImageTest, EmptySizesGiveNullImages)
{
    EXPECT_TRUE(generateNoiseImage(0, 10).isNull());
    EXPECT_TRUE(generateNoiseImage(10, -1).isNull());
}

QImage noiseAt(QTime const& time, QRectF const& rect, QSize canvas = QSize(100, 100))
{
    // The same random sequence each time, so that only the band differs between two times.
    std::srand(1234);
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 1, 1));
    pure_noise(&painter, rect, time);
    // The clip is restored: the caller's clip is back in force.
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 1, 1));
    return image;
}

// At 1.5 s into the three-second sweep the band covers rows 40 to 59 of a 100 high rectangle; at 0 s it lies
// above the rectangle, clipped away.
TEST(PureNoiseTest, BandSweepsDownEveryThreeSeconds)
{
    QRectF const rect(0, 0, 100, 100);
    QImage const without = noiseAt(QTime(12, 0, 0, 0), rect);
    QImage const middle = noiseAt(QTime(12, 0, 1, 500), rect);
    QImage const sameTimeNextCycle = noiseAt(QTime(12, 0, 4, 500), rect);
    EXPECT_EQ(middle, sameTimeNextCycle);
    for (int y = 0; y < 100; ++y) {
        bool const inBand = y >= 40 && y < 60;
        for (int x = 0; x < 100; ++x) {
            int const lift = qRed(middle.pixel(x, y)) - qRed(without.pixel(x, y));
            if (inBand) {
                ASSERT_TRUE(lift >= 5 && lift <= 8) << x << ", " << y << ": " << lift;
            } else {
                ASSERT_EQ(lift, 0) << x << ", " << y;
            }
        }
    }
}

TEST(PureNoiseTest, PaintsOnlyInsideTheRectangle)
{
    QImage const image = noiseAt(QTime(0, 0, 2, 0), QRectF(20, 30, 40, 10));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            bool const inside = x >= 20 && x < 60 && y >= 30 && y < 40;
            if (inside) {
                ASSERT_LT(qRed(image.pixel(x, y)), 48) << x << ", " << y;
            } else {
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << ", " << y;
            }
        }
    }
}

// The noise is a 200 x 200 picture of 2 x 2 blocks tiled from the painter's origin, not from the rectangle's
// corner: a rectangle that starts off the origin and is wider than one picture repeats it 200 pixels on, and its
// blocks start at even coordinates of the painter.
TEST(PureNoiseTest, TilesTheNoisePictureFromThePainterOrigin)
{
    QRectF const rect(31, 151, 250, 40);
    // At the start of the sweep the band lies just above the rectangle: only the noise shows.
    QImage const image = noiseAt(QTime(8, 30, 3, 0), rect, QSize(300, 200));
    bool varied = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const pixel = image.pixel(x, y);
            if (!rect.contains(x + 0.5, y + 0.5)) {
                ASSERT_EQ(pixel, qRgb(255, 255, 255)) << x << ", " << y;
                continue;
            }
            ASSERT_EQ(qRed(pixel), qBlue(pixel)) << x << ", " << y;
            ASSERT_LT(qRed(pixel), 40) << x << ", " << y;
            if (rect.contains(x + 200.5, y + 0.5))
                ASSERT_EQ(image.pixel(x + 200, y), pixel) << x << ", " << y;
            if (rect.contains((x & ~1) + 0.5, (y & ~1) + 0.5))
                ASSERT_EQ(image.pixel(x & ~1, y & ~1), pixel) << x << ", " << y;
            varied = varied || pixel != image.pixel(int(rect.x()), int(rect.y()));
        }
    }
    EXPECT_TRUE(varied);
}

// Draw after draw the noise changes, as moving noise does, and the draws after one seed of rand() are the same.
TEST(PureNoiseTest, EachDrawShowsOtherNoiseAndASeedRepeatsThem)
{
    auto const draws = [](unsigned seed) {
        std::srand(seed);
        std::vector<QImage> images;
        for (int k = 0; k < 6; ++k) {
            QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            pure_noise(&painter, QRectF(0, 0, 64, 48), QTime(0, 0, 0, 0));
            painter.end();
            images.push_back(image);
        }
        return images;
    };
    std::vector<QImage> const first = draws(99);
    for (std::size_t k = 1; k < first.size(); ++k)
        EXPECT_NE(first[k], first[k - 1]) << "draw " << k;
    EXPECT_EQ(draws(99), first);
}

TEST(PureNoiseTest, NullPainterIsRefused)
{
    EXPECT_THROW(pure_noise(nullptr, QRectF(0, 0, 1, 1)), std::invalid_argument);
}

} // namespace
