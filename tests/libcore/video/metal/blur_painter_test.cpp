// The Vulkan blur painter: which areas of a mask blur on a frame, the pixels it gives against the software blur of
// the same picture, and which frames it hands back.

#include "libcore/media/image_sample.h"
#include "libcore/video/metal/blur_painter.h"
#include "libcore/video/paint/blur.h"

#include "tests/libcore/video/metal/transitions_gpu.h"

#include <gtest/gtest.h>

#include <QImage>

#include <list>
#include <memory>
#include <string>

namespace metal_blur_painter_test {
namespace {

using core::media::IVideoSample;
using core::media::TextureSample;
using core::video::metal::BlurPainter;
using core::video::metal::BlurRegion;
using core::video::metal::kRegionsPerDraw;

TEST(MetalBlurRegions, AreasAreCutToTheFrameAndTooSmallOnesLeftOut)
{
    struct Case
    {
        char const* what;
        QRectF area;
        QRect pixels; // empty when the area stays sharp
        int radius;
    };
    QSize const frame(100, 50);
    Case const cases[] = {
        {"centre", QRectF(0.25, 0.2, 0.5, 0.5), QRect(25, 10, 50, 25), 5},
        {"cut at the bottom right", QRectF(0.9, 0.9, 0.5, 0.5), QRect(90, 45, 10, 5), 4},
        {"left of the frame", QRectF(-0.5, 0.0, 0.75, 0.5), QRect(0, 0, 25, 25), 5},
        // The reach is cut to half the width less one and to the height.
        {"narrow", QRectF(0.0, 0.0, 0.06, 1.0), QRect(0, 0, 6, 50), 2},
        {"low", QRectF(0.0, 0.0, 1.0, 0.06), QRect(0, 0, 100, 3), 3},
        {"three pixels wide", QRectF(0.0, 0.0, 0.03, 1.0), QRect(), 0},
        {"one pixel high", QRectF(0.0, 0.0, 1.0, 0.02), QRect(), 0},
        {"zero width", QRectF(0.1, 0.1, 0.0, 0.5), QRect(), 0},
        {"outside", QRectF(1.2, 0.0, 0.5, 0.5), QRect(), 0},
    };
    for (Case const& c : cases) {
        std::vector<BlurRegion> const regions = BlurPainter::regionsFor({c.area}, frame);
        if (c.pixels.isEmpty()) {
            EXPECT_TRUE(regions.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(regions.size(), 1u) << c.what;
        EXPECT_EQ(QRect(QPoint(regions[0].left, regions[0].top), QPoint(regions[0].right, regions[0].bottom)),
                  c.pixels)
            << c.what;
        EXPECT_EQ(regions[0].radius, c.radius) << c.what;
    }
    // The mask's order is kept: the last area wins where areas overlap.
    std::vector<BlurRegion> const two =
        BlurPainter::regionsFor({QRectF(0.5, 0.0, 0.5, 1.0), QRectF(0.0, 0.0, 0.02, 0.02), QRectF(0, 0, 1, 1)}, frame);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].left, 50);
    EXPECT_EQ(two[1].left, 0);
}

class MetalBlurPainter : public metal_transitions_gpu::GpuTest
{
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        m_painter.reset(dynamic_cast<BlurPainter*>(m_factory->createBlurPainter()));
        ASSERT_NE(m_painter, nullptr);
        ASSERT_TRUE(m_painter->isValid());
    }

    void TearDown() override
    {
        m_painter.reset();
        GpuTest::TearDown();
    }

    std::unique_ptr<BlurPainter> m_painter;

    // The painter's blur of the picture under the mask against the software blur's, pixel by pixel; the pixels of the
    // areas that the blur moved from the picture's own.
    int expectAsSoftware(QImage const& picture, std::list<QRectF> const& mask, char const* name)
    {
        m_painter->resetMask(mask);
        auto frame = frameOf(picture);
        auto const result = m_painter->applyBlur(frame);
        EXPECT_NE(result, nullptr);
        if (!result)
            return 0;
        EXPECT_NE(result.get(), frame.get());
        QImage const gpu = readBack(result);

        core::video::paint::Blur software;
        software.resetMask(mask);
        std::shared_ptr<IVideoSample> image = std::make_shared<core::media::ImageSample>(picture);
        EXPECT_NE(software.applyBlur(image), nullptr);
        QImage const cpu = static_cast<core::media::ImageSample*>(image.get())->image();

        QString const folder = test_support::picturesFolder();
        if (!folder.isEmpty()) {
            QString const base = QString::fromLatin1(name);
            test_support::keepPicture(gpu.convertToFormat(QImage::Format_ARGB32), folder, base + "_vulkan");
            test_support::keepPicture(cpu.convertToFormat(QImage::Format_ARGB32), folder, base + "_software");
            test_support::keepPicture(metal_transitions_gpu::difference(gpu, cpu), folder, base + "_difference");
        }
        std::vector<BlurRegion> const regions = BlurPainter::regionsFor(mask, picture.size());
        int changed = 0;
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                bool const inside = std::any_of(regions.begin(), regions.end(), [&](BlurRegion const& r) {
                    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
                });
                // The software blur rounds its averages by a step now and then; outside the areas both copy.
                int const tolerance = inside ? 1 : 0;
                if (metal_transitions_gpu::worstChannel(gpu.pixel(x, y), cpu.pixel(x, y)) > tolerance && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): "
                                  << metal_transitions_gpu::near(gpu.pixel(x, y), cpu.pixel(x, y), tolerance).message();
                if (inside && metal_transitions_gpu::worstChannel(gpu.pixel(x, y), picture.pixel(x, y)) > 8)
                    ++changed;
            }
        EXPECT_EQ(wrong, 0);
        return changed;
    }
};

// Noise with a translucent corner: any blur moves nearly every pixel, and an average that left the premultiplied
// bytes would show in the corner.
QImage noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            int const alpha = x < width / 4 && y < height / 4 ? 96 : 255;
            int const r = int((seed >> 8) & 255u) * alpha / 255;
            int const g = int((seed >> 16) & 255u) * alpha / 255;
            int const b = int((seed >> 24) & 255u) * alpha / 255;
            image.setPixel(x, y, qRgba(r, g, b, alpha));
        }
    return image;
}

TEST_F(MetalBlurPainter, TwoRegionsBlurAsTheSoftwareBlurs)
{
    QImage const picture = noisePicture(64, 48);
    // Two overlapping areas, the second one at the frame's corner, and one too narrow to blur.
    std::list<QRectF> const mask = {QRectF(0.1, 0.1, 0.5, 0.5), QRectF(0.4, 0.3, 0.7, 0.8),
                                    QRectF(0.0, 0.9, 0.04, 0.1)};
    ASSERT_EQ(BlurPainter::regionsFor(mask, picture.size()).size(), 2u);
    // The blur did blur.
    EXPECT_GT(expectAsSoftware(picture, mask, "blur"), 1000);
}

// More areas than one draw takes are drawn in batches: a later batch keeps what an earlier one blurred outside its
// own areas, and the last area still wins where it overlaps those of an earlier batch.
TEST_F(MetalBlurPainter, MoreAreasThanOneDrawTakesBlurAsTheSoftwareBlurs)
{
    QImage const picture = noisePicture(64, 48);
    std::list<QRectF> mask(kRegionsPerDraw - 1, QRectF(0.0, 0.0, 0.4, 0.4));
    mask.push_back(QRectF(0.3, 0.3, 0.3, 0.3));
    mask.insert(mask.end(), 100, QRectF(0.6, 0.5, 0.35, 0.45));
    mask.push_back(QRectF(0.2, 0.2, 0.5, 0.5));
    ASSERT_GT(BlurPainter::regionsFor(mask, picture.size()).size(), kRegionsPerDraw);
    EXPECT_GT(expectAsSoftware(picture, mask, "blur_batches"), 1000);
}

TEST_F(MetalBlurPainter, WhatItHandsBack)
{
    auto frame = frameOf(noisePicture(32, 16));
    // An empty mask, and one whose areas are all too small, leave the frame as it is.
    EXPECT_EQ(m_painter->applyBlur(frame).get(), frame.get());
    m_painter->resetMask({QRectF(0.0, 0.0, 0.05, 1.0)});
    EXPECT_EQ(m_painter->applyBlur(frame).get(), frame.get());

    m_painter->resetMask({QRectF(0.0, 0.0, 1.0, 1.0)});
    std::shared_ptr<IVideoSample> none;
    EXPECT_EQ(m_painter->applyBlur(none), nullptr);
    std::shared_ptr<IVideoSample> noTexture = std::make_shared<TextureSample>(nullptr, false);
    EXPECT_EQ(m_painter->applyBlur(noTexture), nullptr);
    std::shared_ptr<IVideoSample> image = std::make_shared<core::media::ImageSample>(noisePicture(32, 16));
    EXPECT_EQ(m_painter->applyBlur(image), nullptr);

    // Its own frame, reused once nobody else holds it, a new one while someone does.
    IVideoSample* kept = nullptr;
    {
        auto const result = m_painter->applyBlur(frame);
        ASSERT_NE(result, nullptr);
        auto const whileHeld = m_painter->applyBlur(frame);
        ASSERT_NE(whileHeld, nullptr);
        EXPECT_NE(whileHeld.get(), result.get());
        kept = whileHeld.get();
    }
    auto again = m_painter->applyBlur(frame);
    EXPECT_EQ(again.get(), kept);
    // Hidden, the painter lets its frame go.
    std::weak_ptr<IVideoSample> const watched = again;
    again.reset();
    EXPECT_FALSE(watched.expired());
    m_painter->setVisible(false);
    EXPECT_TRUE(watched.expired());
    auto larger = frameOf(noisePicture(48, 16));
    auto const resized = m_painter->applyBlur(larger);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->size(), QSize(48, 16));
}

} // namespace
} // namespace metal_blur_painter_test
