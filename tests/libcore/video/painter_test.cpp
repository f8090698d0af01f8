/*
 * Paints on small in-memory images through Painter and drawImageWithTransform and then probes
 * single pixels and the rectangles reported back. Most tests share a 4 x 2 sample, red on the left
 * and blue on the right, so that a turn, flip or crop shows in which colour lands where. The
 * expected positions follow from scaling that sample into the target. The remaining tests cover
 * the state stack, noise, and input that must draw nothing or be refused.
 */
#include "libcore/video/helpers/painter.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/layer_transform.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>
#include <stdexcept>

namespace {

using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;
using core::video::helpers::Painter;

// qRgb sets alpha to 255, so these values can be compared directly with what QImage::pixel returns
// for opaque pixels.
QRgb const red = qRgb(255, 0, 0);
QRgb const blue = qRgb(0, 0, 255);
QRgb const white = qRgb(255, 255, 255);
// A start value for output rectangles that differs from the expected results, so a call that
// reports nothing can be told from one that reports an empty rectangle.
QRect const untouched(1, 2, 3, 4);

// 4 x 2 pixels: the left half red, the right half blue.
std::shared_ptr<core::media::IVideoSample> twoColourSample()
{
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(red);
    for (int y = 0; y < 2; ++y) {
        image.setPixel(2, y, blue);
        image.setPixel(3, y, blue);
    }
    return std::make_shared<core::media::ImageSample>(image);
}

// QImage::fill takes the raw pixel value, which in this format is premultiplied. Opaque and fully
// transparent colours are the same in both forms; a translucent fill would have to be passed
// premultiplied.
QImage canvas(int width, int height, QRgb fill = white)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

struct Probe
{
    int x;
    int y;
    QRgb value;
};

// Stops at the first pixel that differs. Returning a result instead of asserting here lets the
// caller add its own text, such as the name of the case. The coordinates are written before
// std::hex takes effect, so they stay decimal.
testing::AssertionResult probesMatch(QImage const& image, std::initializer_list<Probe> probes)
{
    for (Probe const& probe : probes) {
        if (image.pixel(probe.x, probe.y) != probe.value) {
            return testing::AssertionFailure() << "pixel (" << probe.x << ", " << probe.y << ") is " << std::hex
                                               << image.pixel(probe.x, probe.y) << ", expected " << probe.value;
        }
    }
    return testing::AssertionSuccess();
}

TEST(PainterTest, FillRectPaintsAndReportsTheRoundedTarget)
{
    QImage image = canvas(40, 30);
    QRect out;
    {
        // The inner block ends the painter before the image is read.
        Painter painter(&image);
        painter.fillRect(QRectF(5.4, 6.6, 10.2, 8.3), QColor(red), &out);
    }
    // The edges are rounded, not the size: left 5.4 becomes 5 and top 6.6 becomes 7, while right
    // 15.6 and bottom 14.9 become 16 and 15. The last pixels inside are therefore 15 and 14.
    EXPECT_EQ(out, QRect(QPoint(5, 7), QPoint(15, 14)));
    EXPECT_TRUE(probesMatch(image, {{10, 10, red}, {3, 10, white}, {10, 20, white}}));
}

TEST(PainterTest, ReportedRectanglesAreClippedToTheViewport)
{
    QImage image = canvas(40, 30);
    Painter painter(&image);
    QRect out;
    painter.fillRect(QRectF(-10, -10, 20, 20), QColor(red), &out);
    // The part left of and above the image is cut off, so of 20 pixels each way 10 remain.
    EXPECT_EQ(out, QRect(0, 0, 10, 10));
    painter.drawNoise(QRectF(30, 20, 50, 50), &out);
    EXPECT_EQ(out, QRect(QPoint(30, 20), QPoint(39, 29)));
    painter.fillRect(QRectF(100, 100, 5, 5), QColor(red), &out);
    EXPECT_TRUE(out.isEmpty());
    // Without an output pointer nothing is reported, and nothing breaks.
    painter.fillRect(QRectF(1, 1, 2, 2), QColor(red));
    painter.drawNoise(QRectF(1, 1, 2, 2));
}

TEST(PainterTest, WholeSampleFitsIntoTheTarget)
{
    QImage image = canvas(40, 40);
    QRect out = untouched;
    {
        Painter painter(&image);
        painter.drawSample(QRectF(0, 0, 40, 40), twoColourSample(), &out);
    }
    // 2:1 into a square: full width, centred vertically.
    EXPECT_EQ(out, QRect(0, 10, 40, 20));
    // The scale is 10, so the picture is 40 x 20 and covers rows 10 to 29. Rows 5 and 35 lie in
    // the bands that stay white.
    EXPECT_TRUE(probesMatch(image, {{5, 20, red}, {35, 20, blue}, {20, 5, white}, {20, 35, white}}));
}

TEST(PainterTest, SourcePartOfTheSample)
{
    QImage image = canvas(20, 20);
    QRect out = untouched;
    {
        Painter painter(&image);
        // The source rectangle is in sample pixels and selects the blue half. Being square, it
        // fills the square target without bands, and no red may bleed in at the edges.
        painter.drawSample(QRectF(0, 0, 20, 20), twoColourSample(), QRectF(2, 0, 2, 2), &out);
    }
    EXPECT_EQ(out, QRect(0, 0, 20, 20));
    EXPECT_TRUE(probesMatch(image, {{1, 1, blue}, {18, 18, blue}, {10, 10, blue}}));
}

TEST(PainterTest, LayerTransformIsAppliedToSamples)
{
    auto transform = [](Rotation rotation, bool flipH, bool flipV, ScaleBehavior behaviour, QPointF position) {
        LayerTransform t;
        t.rotation = rotation;
        t.flipHorizontal = flipH;
        t.flipVertical = flipV;
        t.scaleBehavior = behaviour;
        t.position = position;
        return t;
    };
    // At a scale of 10 the sample becomes 40 x 20, or 20 x 40 after a quarter turn, which fills
    // the canvas exactly in the turn and flip cases. Fill on a 20 x 20 canvas shows 20 of the 40
    // columns: position 0.0 shows columns 0 to 19, all red, and 1.0 shows 20 to 39, all blue.
    // Stretch scales by 5 across and 10 down, so red covers columns 0 to 9.
    struct Case
    {
        char const* what;
        LayerTransform transform;
        QSize canvas;
        // The list does not own its probes. They live as long as the array because it is filled by
        // aggregate initialisation; giving Case a constructor would end that.
        std::initializer_list<Probe> probes;
    } const cases[] = {
        {"quarter turn: the left half goes to the top",
         transform(Rotation::Rotate90, false, false, ScaleBehavior::Fit, {0.5, 0.5}),
         {20, 40},
         {{10, 5, red}, {10, 35, blue}}},
        {"three quarters: the left half goes to the bottom",
         transform(Rotation::Rotate270, false, false, ScaleBehavior::Fit, {0.5, 0.5}),
         {20, 40},
         {{10, 5, blue}, {10, 35, red}}},
        {"horizontal flip",
         transform(Rotation::None, true, false, ScaleBehavior::Fit, {0.5, 0.5}),
         {40, 20},
         {{5, 10, blue}, {35, 10, red}}},
        {"fill, panned to the left edge",
         transform(Rotation::None, false, false, ScaleBehavior::Fill, {0.0, 0.5}),
         {20, 20},
         {{1, 10, red}, {12, 10, red}}},
        {"fill, panned to the right edge",
         transform(Rotation::None, false, false, ScaleBehavior::Fill, {1.0, 0.5}),
         {20, 20},
         {{8, 10, blue}, {18, 10, blue}}},
        {"stretch",
         transform(Rotation::None, false, false, ScaleBehavior::Stretch, {0.5, 0.5}),
         {20, 20},
         {{5, 1, red}, {15, 18, blue}}},
    };
    for (Case const& c : cases) {
        QImage image = canvas(c.canvas.width(), c.canvas.height());
        {
            Painter painter(&image);
            painter.setLayerTransform(c.transform);
            painter.drawSample(QRectF(QPointF(0, 0), QSizeF(c.canvas)), twoColourSample());
        }
        EXPECT_TRUE(probesMatch(image, c.probes)) << c.what;
    }
}

TEST(PainterTest, KeepsACopyOfTheLayerTransform)
{
    QImage image = canvas(4, 4);
    Painter painter(&image);
    // The tests that set no transform rely on these defaults: fitted, centred and neither turned
    // nor flipped.
    LayerTransform const initial = painter.layerTransform();
    EXPECT_EQ(initial.rotation, Rotation::None);
    EXPECT_FALSE(initial.flipHorizontal);
    EXPECT_FALSE(initial.flipVertical);
    EXPECT_EQ(initial.scale, 1.0f);
    EXPECT_EQ(initial.position, QPointF(0.5, 0.5));
    EXPECT_EQ(initial.scaleBehavior, ScaleBehavior::Fit);
    EXPECT_EQ(initial.gpuLayerTransform, nullptr);

    LayerTransform t;
    t.rotation = Rotation::Rotate180;
    t.flipVertical = true;
    t.scale = 2.5f;
    t.position = QPointF(0.1, 0.9);
    t.scaleBehavior = ScaleBehavior::FitByWidth;
    painter.setLayerTransform(t);
    // Changed after the call, so the stored scale of 2.5 shows that the painter does not refer
    // back to the caller's object.
    t.scale = 1.0f;
    LayerTransform const stored = painter.layerTransform();
    EXPECT_EQ(stored.rotation, Rotation::Rotate180);
    EXPECT_TRUE(stored.flipVertical);
    EXPECT_EQ(stored.scale, 2.5f);
    EXPECT_EQ(stored.position, QPointF(0.1, 0.9));
    EXPECT_EQ(stored.scaleBehavior, ScaleBehavior::FitByWidth);
}

TEST(PainterTest, EmptyAndNonImageSamplesDrawNothing)
{
    QImage image = canvas(10, 10);
    QImage const before = image.copy();
    QRect out = untouched;
    {
        Painter painter(&image);
        painter.drawSample(QRectF(0, 0, 10, 10), nullptr, &out);
        painter.drawSample(QRectF(0, 0, 10, 10), nullptr, QRectF(0, 0, 1, 1), &out);
        auto const texture = std::make_shared<core::media::TextureSample>(nullptr, false);
        painter.drawSample(QRectF(0, 0, 10, 10), texture, &out);
        auto const nullImage = std::make_shared<core::media::ImageSample>();
        painter.drawSample(QRectF(0, 0, 10, 10), nullImage, &out);
        // An empty source or target has nothing to show.
        painter.drawSample(QRectF(0, 0, 10, 10), twoColourSample(), QRectF(1, 1, 0, 0), &out);
        painter.drawSample(QRectF(0, 0, 0, 10), twoColourSample(), &out);
        painter.resetTexture(nullptr);
    }
    // A sample that cannot be shown leaves the output rectangle alone, unlike fillRect outside the
    // viewport, which reports an empty one.
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(image, before);
}

TEST(PainterTest, OpacityAndStateStack)
{
    // The canvas is transparent so that the alpha of a pixel shows the opacity used: half of 255
    // is 127.5, hence 128 give or take 1.
    QImage image = canvas(30, 10, qRgba(0, 0, 0, 0));
    {
        Painter painter(&image);
        painter.save();
        painter.setOpacity(0.5f);
        painter.fillRect(QRectF(0, 0, 10, 10), QColor(red));
        // Restoring brings back full opacity along with the rest of the state, so the next fill is
        // plain red.
        painter.restore();
        painter.fillRect(QRectF(10, 0, 10, 10), QColor(red));
        painter.setOpacity(0.0f);
        painter.fillRect(QRectF(20, 0, 10, 10), QColor(red));
    }
    EXPECT_NEAR(qAlpha(image.pixel(5, 5)), 128, 1);
    EXPECT_EQ(image.pixel(15, 5), red);
    EXPECT_EQ(qAlpha(image.pixel(25, 5)), 0);
}

TEST(PainterTest, NoiseFillsTheTargetWithDarkGreys)
{
    QImage image = canvas(50, 50);
    {
        Painter painter(&image);
        painter.drawNoise(QRectF(10, 10, 30, 30));
    }
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            QRgb const pixel = image.pixel(x, y);
            // The target covers columns and rows 10 to 39; the pixels around it must keep the
            // canvas colour, so noise may not spill over an edge.
            if (x >= 10 && x < 40 && y >= 10 && y < 40) {
                ASSERT_EQ(qRed(pixel), qGreen(pixel)) << x << ", " << y;
                ASSERT_EQ(qRed(pixel), qBlue(pixel)) << x << ", " << y;
                // Noise is below 40; the sweeping band adds a few levels at most.
                ASSERT_LE(qRed(pixel), 48) << x << ", " << y;
                ASSERT_EQ(qAlpha(pixel), 255);
            } else {
                ASSERT_EQ(pixel, white) << x << ", " << y;
            }
        }
    }
}

TEST(PainterTest, NullDeviceIsRefusedAndUnpaintableDevicesDrawNothing)
{
    EXPECT_THROW(Painter(nullptr), std::invalid_argument);

    QImage null;
    // Unlike a null pointer, a null image is accepted here, but the painter stays inactive. The
    // calls that follow must then be harmless and leave the output rectangle as it was.
    Painter painter(&null);
    EXPECT_FALSE(painter.isActive());
    QRect out = untouched;
    painter.save();
    painter.setOpacity(0.5f);
    painter.fillRect(QRectF(0, 0, 5, 5), QColor(red), &out);
    painter.drawNoise(QRectF(0, 0, 5, 5), &out);
    painter.drawSample(QRectF(0, 0, 5, 5), twoColourSample(), &out);
    painter.restore();
    EXPECT_EQ(out, untouched);
}

TEST(DrawImageWithTransformTest, RefusesANullPainterAndRestoresTheState)
{
    QImage source(4, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(red);
    EXPECT_THROW(core::video::drawImageWithTransform(source, nullptr, QRectF(0, 0, 4, 4), nullptr, nullptr),
                 std::invalid_argument);

    QImage image = canvas(20, 20);
    QPainter painter(&image);
    painter.translate(2, 3);
    QTransform const before = painter.transform();
    QRect out;
    core::video::drawImageWithTransform(source, &painter, QRectF(0, 0, 10, 10), nullptr, &out);
    // The caller's translation must survive the call, and no clip may be left behind.
    EXPECT_EQ(painter.transform(), before);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    // A 2:1 picture fitted into the 10 x 10 target, drawn in the translated system.
    EXPECT_EQ(image.pixel(7, 8), red);
    // The picture is 10 x 5 and starts 2.5 below the top of the target. Moved by (2, 3), it covers
    // x from 2 to 12 and y from 5.5 to 10.5, so row 4 lies in the target but above the picture,
    // and column 1 lies left of both.
    EXPECT_EQ(image.pixel(7, 4), white);
    EXPECT_EQ(image.pixel(1, 8), white);
}

} // namespace
