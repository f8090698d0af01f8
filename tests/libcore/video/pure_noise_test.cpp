#include "libcore/video/helpers/pure_noise.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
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

using core::video::helpers::kNoiseStepMs;
using core::video::helpers::kNoiseStepsPerSweep;
using core::video::helpers::noiseStepAt;

QImage noiseAt(std::int64_t step, QRectF const& rect, QSize canvas = QSize(100, 100))
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 1, 1));
    pure_noise(&painter, rect, step);
    // The clip is restored: the caller's clip is back in force.
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 1, 1));
    return image;
}

// The step of a time of day on the first day of the epoch.
std::int64_t stepOf(int seconds, int msec)
{
    return noiseStepAt(std::int64_t(seconds) * 1000 + msec);
}

// At 1.2 s into the three-second sweep the band covers rows 28 to 47 of a 100 high rectangle: lifted by the white
// band, none of their greys is below 5, where every other row of noise has some. The same place in the next
// sweep shows the same picture.
TEST(PureNoiseTest, BandSweepsDownEveryThreeSeconds)
{
    QRectF const rect(0, 0, 100, 100);
    QImage const middle = noiseAt(stepOf(43201, 200), rect);
    EXPECT_EQ(middle, noiseAt(stepOf(43204, 200), rect));
    for (int y = 0; y < 100; ++y) {
        bool const inBand = y >= 28 && y < 48;
        int darkest = 255;
        for (int x = 0; x < 100; ++x)
            darkest = std::min(darkest, qRed(middle.pixel(x, y)));
        if (inBand) {
            EXPECT_GE(darkest, 5) << "row " << y;
        } else {
            EXPECT_LT(darkest, 5) << "row " << y;
        }
    }
}

TEST(PureNoiseTest, PaintsOnlyInsideTheRectangle)
{
    QImage const image = noiseAt(stepOf(2, 0), QRectF(20, 30, 40, 10));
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
    QImage const image = noiseAt(stepOf(8 * 3600 + 30 * 60 + 3, 0), rect, QSize(300, 200));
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

// The noise is still within a step, whatever rand() gives meanwhile, and moves from step to step: the frames
// composed within one step are the same picture, and the steps come five times a second.
TEST(PureNoiseTest, OnePictureInEachStepAndAnotherInTheNext)
{
    auto const draw = [](std::int64_t step) {
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        pure_noise(&painter, QRectF(0, 0, 64, 48), step);
        painter.end();
        return image;
    };
    struct Row
    {
        char const* name;
        std::int64_t first;
        std::int64_t second;
    };
    Row const same[] = {
        {"start and end of a step", kNoiseStepMs * 5'000'000'000LL, kNoiseStepMs * 5'000'000'001LL - 1},
        {"the step before the epoch", -1, -kNoiseStepMs},
    };
    for (Row const& row : same) {
        EXPECT_EQ(noiseStepAt(row.first), noiseStepAt(row.second)) << row.name;
        std::srand(1);
        QImage const before = draw(noiseStepAt(row.first));
        std::srand(2);
        EXPECT_EQ(draw(noiseStepAt(row.second)), before) << row.name;
    }
    EXPECT_EQ(noiseStepAt(-1), -1);
    for (std::int64_t step = 0; step < kNoiseStepsPerSweep; ++step)
        EXPECT_NE(draw(step + 1), draw(step)) << "step " << step;
}

TEST(PureNoiseTest, NullPainterIsRefused)
{
    EXPECT_THROW(pure_noise(nullptr, QRectF(0, 0, 1, 1)), std::invalid_argument);
}

} // namespace
