// A layer drawn into OpenGL frames on Mesa under the test's own X server: the keyed layer directly through its
// picture filter or through a second scratch frame, the key's background under the keyed picture, the chroma-key
// set-up read-back, and the same layer on both back-ends.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/palette.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/gl/gl_pictures.h"
#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/libcore/video/layer/gl_layer_support.h"
#include "tests/libcore/video/layer/keyed_layer_draw.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/layer/layer_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

VZ_USE_TEST_MAIN(gl_application);

namespace layer_draw_gl_test {

namespace chromakey = core::video::chromakey;
using core::media::ImageSample;
using core::video::layer::Layer;
using keyed_layer_draw::greenScreen;
using keyed_layer_draw::grey;
using keyed_layer_draw::KeyCase;
using layer_draw_support::pixelNear;
using layer_draw_support::showPicture;

using GlLayerDraw = keyed_layer_draw::LayerDraw<gl_layer_support::GlLayerTest>;

class GlKeyedLayerDraw : public GlLayerDraw, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(GlKeyedLayerDraw, KeyedPictureOverTheTargetOrTheBackground)
{
    expectKeyedPicture(GetParam(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlKeyedLayerDraw, ::testing::ValuesIn(keyed_layer_draw::keyCases),
                         keyed_layer_draw::caseName);

// The automatic set-up reads the scratch picture back with a wait of one frame period; a frame whose read-back
// is not ready leaves the request for the next one, which reads back again.
TEST_F(GlLayerDraw, AutosetupReadBackIsBoundedAndRetried)
{
    showPicture(*m_layer, greenScreen(), m_folder);
    chromakey::Chromakey& key = *m_layer->chromakey();
    key.setSetupMode(chromakey::SetupMode::autosetup);
    key.setEnabled(true);
    ASSERT_TRUE(key.isAutosetupRequired());

    QElapsedTimer timer;
    int frames = 0;
    while (key.isAutosetupRequired() && frames < 20) {
        timer.start();
        drawn(QRectF(20, 10, 80, 60));
        // One frame period of wait at most, plus the drawing itself, which on a loaded machine's llvmpipe can take
        // a few seconds; the unbounded wait this guards against was ten seconds.
        EXPECT_LT(timer.elapsed(), 5000) << "frame " << frames;
        ++frames;
    }
    EXPECT_FALSE(key.isAutosetupRequired()) << "the picture never reached the key in " << frames << " frames";
}

// The same layer with opacity 50 %, rounded corners and a palette, on the software back-end and on OpenGL. Away
// from the corners the pictures agree within 4 levels a channel (the program works in floats, Qt in 8-bit
// levels); across the corner squares, where the two antialias the rounded edge each its own way, within a mean
// of 6 levels.
TEST_F(GlLayerDraw, SameLayerOnBothBackEnds)
{
    QImage picture(QSize(40, 30), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 4, 60 + y * 5, 200 - x * 3));
    }
    core::video::Palette palette;
    palette.brightness = 30;
    palette.contrast = 20;

    layer_test::TestCore cpuCore;
    cpuCore.m_frameSize = QSize(160, 90);
    Layer cpuLayer(&cpuCore, false);
    test_support::TempFolder cpuFolder;
    showPicture(cpuLayer, picture, cpuFolder);
    showPicture(*m_layer, picture, m_folder);
    for (Layer* layer : {&cpuLayer, m_layer.get()}) {
        layer->setOpacity(50);
        layer->setCornerRadius(0.5f);
        layer->setPalette(palette);
    }

    QRectF const rect(20, 10, 80, 60);
    QImage cpuImage(QSize(160, 90), QImage::Format_ARGB32_Premultiplied);
    cpuImage.fill(QColor(grey));
    auto const cpuFrame = std::make_shared<ImageSample>(cpuImage);
    core::video::render::CpuContext cpuContext;
    cpuLayer.draw(nullptr, cpuFrame, rect, &cpuContext);
    QImage const cpu = cpuFrame->image();
    QImage const gpu = drawn(rect);

    // The radius is half of half the shorter side: 15 pixels.
    int const corner = 15;
    int worstAway = 0;
    long cornerSum = 0;
    long cornerCount = 0;
    for (int y = 0; y < cpu.height(); ++y) {
        for (int x = 0; x < cpu.width(); ++x) {
            QRgb const p = cpu.pixel(x, y);
            QRgb const q = gpu.pixel(x, y);
            int const worst =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            int const dx = std::min(x - 20, 99 - x);
            int const dy = std::min(y - 10, 69 - y);
            bool const inCorner = dx >= -1 && dy >= -1 && dx < corner && dy < corner;
            if (inCorner) {
                cornerSum += worst;
                ++cornerCount;
            } else {
                worstAway = std::max(worstAway, worst);
            }
        }
    }
    EXPECT_LE(worstAway, 4);
    ASSERT_GT(cornerCount, 0);
    EXPECT_LE(double(cornerSum) / cornerCount, 6.0);
    // The palette and the opacity did something: the middle is neither the picture nor the grey.
    EXPECT_FALSE(pixelNear(gpu, 60, 40, picture.pixel(20, 15), 4));
}

} // namespace layer_draw_gl_test
