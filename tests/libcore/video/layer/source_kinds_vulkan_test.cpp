// A layer of each source kind drawn on the Vulkan back-end (lavapipe with the validation layer) and on the software
// one, from the same source description, and the two pictures compared; each pair and its difference is kept in the
// test's pictures folder.

#include "libcore/media/image_sample.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/layer/layer_test_support.h"
#include "tests/libcore/video/layer/vulkan_layer_support.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace source_kinds_vulkan_test {

using core::media::ImageSample;
using core::video::layer::Layer;

QSize const frameSize(160, 90);
QColor const targetGrey(100, 100, 100);
QRectF const layerRect(16, 9, 128, 72);

// 40 x 30 of graded colours, so that a shifted, mirrored or stretched picture shows.
QImage gradedPicture()
{
    QImage picture(QSize(40, 30), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 5, 30 + y * 7, 220 - x * 4));
    }
    return picture;
}

struct Kind
{
    char const* name;
    // Makes the kind's source the layer's current one.
    std::function<void(Layer&, test_support::TempFolder&)> show;
    // No channel of a pixel further apart, except on at most outlierShare of the pixels.
    int tolerance;
    double outlierShare;
};

// A plain colour is one texel stretched over the rectangle: every pixel must be exactly the software one.
// A picture drawn at 96 x 72 from 40 x 30 (letterboxed) came out within 1 level of the software one on every
// pixel (6,246 pixels 1 apart, the two filters' rounding); 2 levels leave room for lavapipe's vector code on
// another processor, and a misplaced or differently filtered picture is tens of levels off on its graded steps.
Kind const kinds[] = {
    {"colour", [](Layer& layer, test_support::TempFolder&) { box_test::showColor(layer, QColor(200, 60, 20)); }, 0,
     0.0},
    {"image",
     [](Layer& layer, test_support::TempFolder& folder) {
         layer_draw_support::showPicture(layer, gradedPicture(), folder);
     },
     2, 0.0},
};

void PrintTo(Kind const& kind, std::ostream* out)
{
    *out << kind.name;
}

std::string kindName(testing::TestParamInfo<Kind> const& info)
{
    return info.param.name;
}

int channelDistance(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

class SourceKindsVulkan : public vulkan_layer_support::VulkanLayerTest, public ::testing::WithParamInterface<Kind>
{
protected:
    void SetUp() override
    {
        vulkan_layer_support::VulkanLayerTest::SetUp();
        m_softwareCore.m_frameSize = frameSize;
        m_softwareLayer = std::make_unique<Layer>(&m_softwareCore, false);
    }

    void TearDown() override
    {
        m_softwareLayer.reset();
        vulkan_layer_support::VulkanLayerTest::TearDown();
    }

    layer_test::TestCore m_softwareCore;
    core::video::render::CpuContext m_softwareContext;
    std::unique_ptr<Layer> m_softwareLayer;
};

TEST_P(SourceKindsVulkan, TheLayerShowsWhatTheSoftwareBackEndShows)
{
    Kind const kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(kind.show(*m_softwareLayer, m_folder));
    ASSERT_NO_FATAL_FAILURE(kind.show(*m_layer, m_folder));

    QImage canvas(frameSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(targetGrey);
    auto const softwareTarget = std::make_shared<ImageSample>(canvas);
    ASSERT_TRUE(m_softwareLayer->draw(nullptr, softwareTarget, layerRect, &m_softwareContext));
    auto const target = m_vulkan.frame(frameSize, targetGrey);
    ASSERT_TRUE(target);
    ASSERT_TRUE(m_layer->draw(nullptr, target, layerRect, m_context.get()));

    QImage const software = softwareTarget->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage const vulkan = read(target);
    ASSERT_EQ(vulkan.size(), frameSize);
    QImage difference(frameSize, QImage::Format_RGB32);
    int largest = 0;
    long apart = 0;
    long shown = 0;
    for (int y = 0; y < frameSize.height(); ++y) {
        for (int x = 0; x < frameSize.width(); ++x) {
            int const d = channelDistance(vulkan.pixel(x, y), software.pixel(x, y));
            largest = std::max(largest, d);
            apart += d > kind.tolerance;
            shown += software.pixel(x, y) != targetGrey.rgb();
            int const amplified = std::min(255, 4 * d);
            difference.setPixel(x, y, qRgb(amplified, amplified, amplified));
        }
    }
    QString const stem = QString::fromLatin1(kind.name);
    test_support::keepPicture(software.convertToFormat(QImage::Format_ARGB32), stem + "_software");
    test_support::keepPicture(vulkan.convertToFormat(QImage::Format_ARGB32), stem + "_vulkan");
    test_support::keepPicture(difference, stem + "_difference");
    double const pixels = double(frameSize.width()) * frameSize.height();
    EXPECT_GT(double(shown) / pixels, 0.3) << "the software layer hardly shows its source";
    EXPECT_LE(double(apart) / pixels, kind.outlierShare) << "largest channel difference " << largest;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SourceKindsVulkan, ::testing::ValuesIn(kinds), kindName);

} // namespace source_kinds_vulkan_test
