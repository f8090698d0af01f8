// A table of layer settings drawn on the software back-end, on OpenGL (Mesa under the test's own X server) and on
// Vulkan (lavapipe with the validation layer), each step alone and in combinations, compared with reference
// pictures kept beside this file: the software pictures exactly, the OpenGL ones within 4 levels a channel, the
// Vulkan ones with the software references (see VulkanLayerPictures). Every drawn picture is also kept in the
// test's pictures folder for a person to look at. With VZ_RECORD_LAYER_PICTURES=1 in the environment the test
// writes the software and OpenGL references instead of comparing with them.
//
// Portrait matting is not in the table: no matting engine is part of this build, so the effect never becomes
// ready and the layer never takes that path here.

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
#include "tests/libcore/video/layer/vulkan_layer_support.h"
#include "tests/support/frame_compare.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

VZ_USE_TEST_MAIN(gl_application);

namespace layer_pictures_test {

namespace chromakey = core::video::chromakey;
using core::media::ImageSample;
using core::video::layer::Layer;
using test_support::GreenKeySettings;

QSize const frameSize(160, 90);
QColor const targetGrey(100, 100, 100);
// Wider than the 4:3 picture: the picture is letterboxed at its sides (80 x 60 from x = 30), so that the rounded
// corners of an unkeyed layer follow the picture and those of a keyed one the whole rectangle.
QRectF const layerRect(20, 10, 100, 60);

// The software engine: the key's background picture is made through the CPU context's factory.
class SoftwareCore : public layer_test::TestCore
{
public:
    core::video::render::IContext* uiContext() const override { return &m_uiContext; }

    mutable core::video::render::CpuContext m_uiContext;
};

// 40 x 30: green with a figure of graded colours over its middle, so that the palette changes every pixel of it.
QImage greenScreen()
{
    QImage picture = layer_draw_support::solidPicture(QSize(40, 30), qRgb(0, 255, 0));
    for (int y = 8; y < 22; ++y) {
        for (int x = 10; x < 30; ++x)
            picture.setPixel(x, y, qRgb(150 + x * 3, 40 + y * 4, 120 - x * 2));
    }
    return picture;
}

// 32 x 24: a blue-to-yellow ramp, so that a stretched or misplaced background shows.
QImage backgroundPicture()
{
    QImage picture(QSize(32, 24), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 8, y * 10, 255 - x * 8));
    }
    return picture;
}

// The ramp with its lower half fading from opaque at the left to a quarter at the right: what shows through there
// depends on how the background's alpha is laid, straight on the frame or into the layer's composed picture, which
// an opaque background never shows.
QImage translucentBackgroundPicture()
{
    QImage picture = backgroundPicture();
    for (int y = picture.height() / 2; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            QRgb const pixel = picture.pixel(x, y);
            picture.setPixel(x, y, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), 255 - x * 6));
        }
    }
    return picture;
}

enum class Background
{
    none,
    opaque,
    translucent,
};

struct Settings
{
    char const* name;
    bool palette;
    bool key;
    Background background;
    int opacity;
    float corners;
};

Settings const table[] = {
    {"plain", false, false, Background::none, 100, 0.0f},
    {"palette", true, false, Background::none, 100, 0.0f},
    {"key", false, true, Background::none, 100, 0.0f},
    {"key_background", false, true, Background::opaque, 100, 0.0f},
    {"opacity", false, false, Background::none, 50, 0.0f},
    {"corners", false, false, Background::none, 100, 0.3f},
    {"palette_opacity", true, false, Background::none, 50, 0.0f},
    {"palette_corners", true, false, Background::none, 100, 0.3f},
    {"opacity_corners", false, false, Background::none, 50, 0.3f},
    {"palette_key", true, true, Background::none, 100, 0.0f},
    {"key_opacity", false, true, Background::none, 50, 0.0f},
    {"key_corners", false, true, Background::none, 100, 0.3f},
    {"key_background_opacity", false, true, Background::opaque, 50, 0.0f},
    {"key_background_corners", false, true, Background::opaque, 100, 0.3f},
    {"key_translucent_background", false, true, Background::translucent, 100, 0.0f},
    {"key_translucent_background_opacity", false, true, Background::translucent, 50, 0.0f},
    {"everything", true, true, Background::opaque, 50, 0.3f},
};

// Failures name the row rather than its bytes.
void PrintTo(Settings const& settings, std::ostream* out)
{
    *out << settings.name;
}

std::string rowName(testing::TestParamInfo<Settings> const& info)
{
    return info.param.name;
}

// Each row is drawn twice and both frames must match the reference: the layer keeps its GPU transforms from one
// frame to the next, so a step that draws with another step's transform shows only once that one has been set.
int const frames = 2;

bool recording()
{
    return qEnvironmentVariableIntValue("VZ_RECORD_LAYER_PICTURES") == 1;
}

QString referencePath(QString const& name)
{
    return qEnvironmentVariable("VZ_SOURCE_DIR") + QStringLiteral("/tests/libcore/video/layer/fixtures/pictures/") +
           name + QStringLiteral(".png");
}

// The reference picture of that name, or a failure.
QImage referencePicture(QString const& name)
{
    QImage const reference(referencePath(name));
    EXPECT_FALSE(reference.isNull()) << "no reference picture " << referencePath(name).toStdString();
    return reference.convertToFormat(QImage::Format_ARGB32);
}

// How many pixels have a channel (alpha included) further apart than the tolerance, as a share of all.
double shareApart(QImage const& picture, QImage const& reference, int tolerance)
{
    long apart = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            QRgb const p = picture.pixel(x, y);
            QRgb const q = reference.pixel(x, y);
            int const d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            apart += d > tolerance;
        }
    }
    return double(apart) / (double(picture.width()) * picture.height());
}

// Keeps the picture for a person to look at, then writes it as the reference or compares it with the reference.
void checkPicture(QImage const& drawn, QString const& name, int tolerance)
{
    QImage const picture = drawn.convertToFormat(QImage::Format_ARGB32);
    test_support::keepPicture(picture, name);
    QString const path = referencePath(name);
    if (recording()) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference picture " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reference.size(), picture.size());
    int const largest = test_support::largestChannelDifference(picture, reference);
    int const first = test_support::firstDifferentPixel(picture, reference);
    EXPECT_LE(largest, tolerance) << name.toStdString() << ": first difference at (" << first % picture.width() << ", "
                                  << first / picture.width() << ")";
}

core::video::Palette adjustment()
{
    core::video::Palette palette;
    palette.brightness = 30;
    palette.contrast = 20;
    palette.saturation = -25;
    return palette;
}

void setUp(Layer& layer, Settings const& s, core::video::ICore* core, test_support::TempFolder& folder)
{
    layer_draw_support::showPicture(layer, greenScreen(), folder);
    if (s.palette)
        layer.setPalette(adjustment());
    if (s.key) {
        chromakey::Chromakey& key = *layer.chromakey();
        key.installAlgorithmSettings(std::make_shared<GreenKeySettings>());
        key.setSetupMode(chromakey::SetupMode::picker);
        key.setEnabled(true);
        ASSERT_FALSE(key.isAutosetupRequired());
    }
    if (s.background != Background::none) {
        QString const path = QString::fromStdString((folder.path() / "background.png").string());
        QImage const picture =
            s.background == Background::translucent ? translucentBackgroundPicture() : backgroundPicture();
        ASSERT_TRUE(picture.save(path));
        layer.chromakey()->setBackgroundSource(
            std::make_shared<core::video::virtual_background::VideoSource>(core, path));
    }
    layer.setOpacity(s.opacity);
    layer.setCornerRadius(s.corners);
}

class SoftwareLayerPictures : public ::testing::TestWithParam<Settings>
{
protected:
    void SetUp() override
    {
        core::settings::globalSettings()->video()->enableSourceNativeSize(false);
        m_core.m_frameSize = frameSize;
        m_layer = std::make_unique<Layer>(&m_core, false);
    }

    SoftwareCore m_core;
    core::video::render::CpuContext m_context;
    test_support::TempFolder m_folder;
    std::unique_ptr<Layer> m_layer;
};

TEST_P(SoftwareLayerPictures, MatchesTheReferenceExactly)
{
    Settings const s = GetParam();
    ASSERT_NO_FATAL_FAILURE(setUp(*m_layer, s, &m_core, m_folder));
    for (int frame = 1; frame <= frames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(targetGrey);
        auto const target = std::make_shared<ImageSample>(image);
        ASSERT_TRUE(m_layer->draw(nullptr, target, layerRect, &m_context));
        checkPicture(target->image(), QStringLiteral("software_") + s.name, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SoftwareLayerPictures, ::testing::ValuesIn(table), rowName);

class GlLayerPictures : public gl_layer_support::GlLayerTest, public ::testing::WithParamInterface<Settings>
{
};

TEST_P(GlLayerPictures, MatchesTheReferenceWithinFourLevels)
{
    Settings const s = GetParam();
    ASSERT_NO_FATAL_FAILURE(setUp(*m_layer, s, m_core.get(), m_folder));
    for (int frame = 1; frame <= frames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        std::shared_ptr<core::media::IVideoSample> target(
            m_context->factory()->createSample(frameSize.width(), frameSize.height(), nullptr));
        target->clear(targetGrey);
        ASSERT_TRUE(m_layer->draw(nullptr, target, layerRect, m_context.get()));
        checkPicture(read(target), QStringLiteral("opengl_") + s.name, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, GlLayerPictures, ::testing::ValuesIn(table), rowName);

// The Vulkan pictures are held to the software references, where the back-end is built to draw what the software
// one does: within 4 levels a channel, as OpenGL is held to its own, except on the outlines of the keyed figure and
// of rounded corners, which the GPU painters smooth their own way (the key's edge is one smoothed step, the
// software key a hard one): up to 142 of the 14,400 pixels were seen there, on OpenGL alike, and kOutlineShare
// allows a half more. A misplaced picture, a wrong palette or a lost key moves thousands.
int const kVulkanTolerance = 4;
double const kOutlineShare = 0.015;
// Where the GPU steps draw otherwise than the software back-end, on both GPU back-ends: with a palette, a key and a
// background together, the software layer adjusts the composed picture, background included, and the GPU steps the
// keyed picture alone (a third of the pixels apart, up to 100 levels). Those rows are held to the OpenGL reference
// instead, within the same 4 levels: the two GPU back-ends share the layer's GPU steps and part only where a
// smoothed key edge falls between two levels (one pixel seen), which kGpuStrays allows. (With a translucent
// background OpenGL parts from software on a sixth of the pixels and Vulkan does not, so those rows stay with
// software.)
double const kGpuStrays = 3.0 / (160 * 90);

bool gpuDrawsOtherwise(Settings const& s)
{
    return s.palette && s.key && s.background != Background::none;
}

class VulkanLayerPictures : public vulkan_layer_support::VulkanLayerTest, public ::testing::WithParamInterface<Settings>
{
};

TEST_P(VulkanLayerPictures, MatchesTheSoftwareReference)
{
    Settings const s = GetParam();
    ASSERT_NO_FATAL_FAILURE(setUp(*m_layer, s, m_core.get(), m_folder));
    bool const otherwise = gpuDrawsOtherwise(s);
    QImage const reference =
        referencePicture(QString::fromLatin1(otherwise ? "opengl_" : "software_") + QString::fromLatin1(s.name));
    ASSERT_EQ(reference.size(), frameSize);
    double const allowed = otherwise ? kGpuStrays : kOutlineShare;
    for (int frame = 1; frame <= frames; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        auto const target = m_vulkan.frame(frameSize, targetGrey);
        ASSERT_TRUE(target);
        ASSERT_TRUE(m_layer->draw(nullptr, target, layerRect, m_context.get()));
        QImage const picture = read(target).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), frameSize);
        test_support::keepPicture(picture, QStringLiteral("vulkan_") + s.name);
        EXPECT_LE(shareApart(picture, reference, kVulkanTolerance), allowed)
            << (otherwise ? "against the OpenGL reference" : "against the software reference");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, VulkanLayerPictures, ::testing::ValuesIn(table), rowName);

} // namespace layer_pictures_test
