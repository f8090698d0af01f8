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
using test_support::GreenKeySettings;
using layer_draw_support::pixelNear;
using layer_draw_support::showPicture;
using layer_draw_support::solidPicture;

QRgb const grey = qRgb(100, 100, 100);
QRgb const keyGreen = qRgb(0, 255, 0);
QRgb const figureRed = qRgb(255, 0, 0);

// 40 x 30: green with a red figure over its middle (columns 10 to 29, rows 8 to 21).
QImage greenScreen()
{
    QImage picture = solidPicture(QSize(40, 30), keyGreen);
    QPainter painter(&picture);
    painter.fillRect(QRect(10, 8, 20, 14), figureRed);
    return picture;
}

int mix(int top, int bottom, double alpha)
{
    return int(top * alpha + bottom * (1 - alpha) + 0.5);
}

class GlLayerDraw : public gl_layer_support::GlLayerTest
{
protected:
    std::shared_ptr<core::media::IVideoSample> frame(QColor const& colour)
    {
        std::shared_ptr<core::media::IVideoSample> sample(m_context->factory()->createSample(160, 90, nullptr));
        sample->clear(colour);
        return sample;
    }

    QImage drawn(QRectF const& rect, QColor const& background = QColor(grey))
    {
        auto const target = frame(background);
        m_layer->draw(nullptr, target, rect, m_context.get());
        return read(target);
    }

    // The layer's view in the preview, which sets the size of the keyed layer's pipette picture.
    void showInPreview(QSize size)
    {
        QImage view(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        m_layer->drawForUser(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    void useGreenKey()
    {
        chromakey::Chromakey& key = *m_layer->chromakey();
        key.installAlgorithmSettings(std::make_shared<GreenKeySettings>());
        key.setSetupMode(chromakey::SetupMode::picker);
        key.setEnabled(true);
        ASSERT_FALSE(key.isAutosetupRequired());
    }
};

// The rectangle (20, 10, 80, 60) holds the 40 x 30 picture at twice its size: the figure covers (40, 26) to
// (79, 53); a key blur of radius 4 mixes its border, so the checks keep away from it.
struct Probe
{
    int x;
    int y;
    char const* what;
};
Probe const figureProbe{60, 40, "figure"};
Probe const keyedProbe{28, 16, "keyed area"};
Probe const outsideProbe{10, 40, "outside the layer"};

struct KeyCase
{
    char const* name;
    int opacity;
    bool background;
};

class GlKeyedLayerDraw : public GlLayerDraw, public ::testing::WithParamInterface<KeyCase>
{
};

// Opacity 100 draws the keyed picture straight into the target through the picture filter; opacity 70 keys it
// into a frame of the layer's size first and composes that once, at 70 %. A key background fills the rectangle
// before the keyed picture, into the same frame.
TEST_P(GlKeyedLayerDraw, KeyedPictureOverTheTargetOrTheBackground)
{
    KeyCase const c = GetParam();
    showPicture(*m_layer, greenScreen(), m_folder);
    useGreenKey();
    showInPreview(QSize(64, 48));
    m_layer->setOpacity(c.opacity);
    QRgb const blue = qRgb(0, 0, 255);
    if (c.background) {
        QImage picture(QSize(32, 24), QImage::Format_ARGB32);
        picture.fill(blue);
        QString const path = QString::fromStdString((m_folder.path() / "background.png").string());
        ASSERT_TRUE(picture.save(path));
        // The source makes its picture as a texture of the core's context, which the layer draws as it is.
        m_layer->chromakey()->setBackgroundSource(
            std::make_shared<core::video::virtual_background::VideoSource>(m_core.get(), path));
    }
    QImage const frame = drawn(QRectF(20, 10, 80, 60));

    double const alpha = c.opacity / 100.0;
    auto over = [&](QRgb top, QRgb bottom) {
        return qRgb(mix(qRed(top), qRed(bottom), alpha), mix(qGreen(top), qGreen(bottom), alpha),
                    mix(qBlue(top), qBlue(bottom), alpha));
    };
    // The background is part of the layer, so it takes the layer's opacity too.
    QRgb const keyed = c.background ? over(blue, grey) : grey;
    EXPECT_TRUE(pixelNear(frame, figureProbe.x, figureProbe.y, over(figureRed, grey), 3)) << c.name;
    EXPECT_TRUE(pixelNear(frame, keyedProbe.x, keyedProbe.y, keyed, 3)) << c.name;
    EXPECT_TRUE(pixelNear(frame, outsideProbe.x, outsideProbe.y, grey, 0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GlKeyedLayerDraw,
                         ::testing::Values(KeyCase{"opaque", 100, false}, KeyCase{"opacity 70", 70, false},
                                           KeyCase{"opaque with background", 100, true},
                                           KeyCase{"opacity 70 with background", 70, true}),
                         [](testing::TestParamInfo<KeyCase> const& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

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
