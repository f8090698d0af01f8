// A layer drawn into Vulkan frames on lavapipe with the validation layer: the keyed layer as the OpenGL drawing test
// draws it (opaque, with the layer's opacity, over the key's background), and frames of sizes a GPU back-end may
// trip on, drawn against the software back-end's picture of the same layer.

#include "libcore/media/image_sample.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/render/cpu_context.h"
#include "platform/metal/device.h"
#include "tests/libcore/video/layer/keyed_layer_draw.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/layer/layer_test_support.h"
#include "tests/libcore/video/layer/vulkan_layer_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace layer_draw_vulkan_test {

using core::media::ImageSample;
using core::video::layer::Layer;
using keyed_layer_draw::KeyCase;

class VulkanKeyedLayerDraw : public keyed_layer_draw::LayerDraw<vulkan_layer_support::VulkanLayerTest>,
                             public ::testing::WithParamInterface<KeyCase>
{
};

// The probes lie away from the figure's smoothed border: they came out exact, or 1 level off where opacity 70 is
// rounded; held to the same 3 levels as on OpenGL.
TEST_P(VulkanKeyedLayerDraw, KeyedPictureOverTheTargetOrTheBackground)
{
    expectKeyedPicture(GetParam(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, VulkanKeyedLayerDraw, ::testing::ValuesIn(keyed_layer_draw::keyCases),
                         keyed_layer_draw::caseName);

// ----- Frames of awkward sizes

QColor const targetGrey(100, 100, 100);

// 40 x 30 of graded colours, so that a shifted or stretched picture shows.
QImage gradedPicture()
{
    QImage picture(QSize(40, 30), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 5, 30 + y * 7, 220 - x * 4));
    }
    return picture;
}

// The largest channel difference of each pixel, alpha included, counted where it exceeds the tolerance.
long pixelsApart(QImage const& a, QImage const& b, int tolerance)
{
    long apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            int const d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            apart += d > tolerance;
        }
    }
    return apart;
}

// A layer of the picture on each back-end, in frames of the size of the case.
class VulkanLayerFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_vulkan.create());
        core::settings::globalSettings()->video()->enableSourceNativeSize(false);
    }

    void TearDown() override { m_vulkan.release(); }

    // The software back-end's picture of the layer over the grey frame.
    QImage software(QSize size)
    {
        layer_test::TestCore core;
        core.m_frameSize = size;
        Layer layer(&core, false);
        test_support::TempFolder folder;
        layer_draw_support::showPicture(layer, gradedPicture(), folder);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(targetGrey);
        auto const target = std::make_shared<ImageSample>(image);
        core::video::render::CpuContext context;
        EXPECT_TRUE(layer.draw(nullptr, target, QRectF(QPointF(0, 0), QSizeF(size)), &context));
        return target->image().convertToFormat(QImage::Format_ARGB32);
    }

    vulkan_layer_support::VulkanEngine m_vulkan;
    test_support::TempFolder m_folder;
};

// Odd sides put the picture's edges and the frame's middle on half pixels, and the read-back's rows on widths that
// are no multiple of anything; a frame of one pixel shows the picture's middle. Every pixel came out within 1 level
// of the software picture (the two filters' rounding); 2 leave room for lavapipe's vector code.
TEST_F(VulkanLayerFrames, OddAndTinyFramesShowWhatTheSoftwareBackEndShows)
{
    struct Case
    {
        char const* name;
        QSize size;
    };
    Case const cases[] = {
        {"odd sides", QSize(161, 91)},
        {"odd and narrow", QSize(33, 7)},
        {"one pixel", QSize(1, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const reference = software(c.size);
        vulkan_layer_support::VulkanCore core(m_vulkan.context.get(), c.size);
        Layer layer(&core, false);
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(layer, gradedPicture(), m_folder));
        auto const target = m_vulkan.frame(c.size, targetGrey);
        ASSERT_TRUE(target);
        ASSERT_TRUE(layer.draw(nullptr, target, QRectF(QPointF(0, 0), QSizeF(c.size)), m_vulkan.context.get()));
        QImage const drawn = m_vulkan.read(target).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), c.size);
        test_support::keepPicture(drawn, QStringLiteral("vulkan_frame_%1x%2").arg(c.size.width()).arg(c.size.height()));
        EXPECT_EQ(pixelsApart(drawn, reference, 2), 0);
        std::cerr << "MEASURE " << c.name << " " << pixelsApart(drawn, reference, 2) << " "
                  << pixelsApart(drawn, reference, 1) << " " << pixelsApart(drawn, reference, 0) << " "
                  << pixelsApart(drawn, reference, 10) << "\n";
    }
}

// A frame with a side of zero has no picture; one over the device's largest side is refused when it is made, with
// one record. Drawing a layer into either draws nothing and logs nothing more.
TEST_F(VulkanLayerFrames, FramesWithoutPixelsOrOverTheLimitDrawNothing)
{
    unsigned const largest =
        m_vulkan.engine
            ? dynamic_cast<core::video::metal::RenderEngine&>(*m_vulkan.engine).device()->maxImageDimension()
            : 0;
    ASSERT_GT(largest, 0u);
    struct Case
    {
        char const* name;
        unsigned width;
        unsigned height;
        std::size_t refusals;
    };
    Case const cases[] = {
        {"no width", 0, 90, 0},
        {"no height", 160, 0, 0},
        {"wider than the device takes", largest + 1, 1, 1},
        {"higher than the device takes", 1, largest + 1, 1},
    };
    vulkan_layer_support::VulkanCore core(m_vulkan.context.get(), QSize(160, 90));
    Layer layer(&core, false);
    ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(layer, gradedPicture(), m_folder));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<core::media::IVideoSample> target;
        auto const records = test_support::recordsLoggedBy([&] {
            target.reset(m_vulkan.context->factory()->createSample(c.width, c.height, nullptr));
            ASSERT_TRUE(target);
            EXPECT_FALSE(target->isValid());
            layer.draw(nullptr, target, QRectF(0, 0, 160, 90), m_vulkan.context.get());
            layer.draw(nullptr, target, QRectF(0, 0, 160, 90), m_vulkan.context.get());
        });
        EXPECT_EQ(test_support::countText(records, "Failure to allocate a texture"), c.refusals);
        std::size_t errors = 0;
        for (auto const& record : records)
            errors += record.level == "ERROR" || record.level == "WARNING";
        EXPECT_EQ(errors, c.refusals);
    }
    // The layer still draws into a frame it can.
    auto const target = m_vulkan.frame(QSize(160, 90), targetGrey);
    ASSERT_TRUE(layer.draw(nullptr, target, QRectF(0, 0, 160, 90), m_vulkan.context.get()));
    QImage const drawn = m_vulkan.read(target);
    EXPECT_TRUE(layer_draw_support::pixelNear(drawn, 80, 45, gradedPicture().pixel(20, 15), 3));
}

} // namespace layer_draw_vulkan_test
