// The OpenGL layer transform: which filter functions a layer's effects put into its frame and noise programs and
// when those programs are rebuilt, and the pictures drawn through it against the software back-end, on Mesa under
// the test's own X server.

#include "libcore/media/image_sample.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/filters/filter_chroma_key_hsl.h"
#include "libcore/video/gl/filters/filter_chroma_key_yuv_ellipsoid.h"
#include "libcore/video/gl/filters/filter_opacity_func.h"
#include "libcore/video/gl/filters/filter_palette_func.h"
#include "libcore/video/gl/filters/filter_rounded_rect.h"
#include "libcore/video/gl/painter/painter.h"
#include "libcore/video/gl/painter/painter_function.h"
#include "libcore/video/gl/uniform.h"
#include "libcore/video/gl/video_layer_painter.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"
#include "libcore/video/render/cpu_factory.h"

#include "tests/libcore/video/gl/gl_pictures.h"
#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace video_layer_painter_test {

namespace chromakey = core::video::chromakey;
using core::gl::FilterFragmentFunc;
using core::gl::PainterFunction;
using core::gl::VideoLayerPainter;
using core::video::Palette;
using gl_pictures::colourNear;

// HSL keying settings with values the test chooses.
class HslSettings : public chromakey::hsl::ISettings
{
public:
    chromakey::AlgorithmType algorithmType() const override { return chromakey::AlgorithmType::hsl_keying; }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
    chromakey::hsl::Filter hueFilter() const override { return hue; }
    chromakey::hsl::Filter saturationFilter() const override { return saturation; }
    chromakey::hsl::Filter luminanceFilter() const override { return luminance; }
    int shrinkCountours() const override { return shrink; }
    bool spillReductionEnabled() const override { return spill; }

    // Hues 104 to 139 degrees at any saturation and lightness: pure green and its neighbours.
    chromakey::hsl::Filter hue{0.34, 0.1, 0, 0};
    chromakey::hsl::Filter saturation{0.5, 1.2, 0, 0};
    chromakey::hsl::Filter luminance{0.5, 1.2, 0, 0};
    int shrink = 0;
    bool spill = false;
};

// YUV ellipsoid settings with values the test chooses.
class YuvSettings : public chromakey::yuv_ellipsoid::ISettings
{
public:
    chromakey::AlgorithmType algorithmType() const override { return chromakey::AlgorithmType::yuv_ellipsoid; }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
    chromakey::yuv_ellipsoid::EllipsoidDesc ellipsoidDesc() const override { return desc; }
    double spillReduction() const override { return spill; }
    double softness() const override { return soft; }

    // Round pure green's own YUV point.
    chromakey::yuv_ellipsoid::EllipsoidDesc desc{149, 44, 22, 40, 40, 40};
    double spill = 0.0;
    double soft = 0.01;
};

// Settings that say HSL keying but are not HSL settings.
class StrangeSettings : public chromakey::IAlgorithmSettings
{
public:
    chromakey::AlgorithmType algorithmType() const override { return chromakey::AlgorithmType::hsl_keying; }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
};

float uniformValue(FilterFragmentFunc const* func, char const* name)
{
    EXPECT_NE(func, nullptr) << name;
    if (!func)
        return NAN;
    core::gl::Uniform* uniform = func->scalarUniformByName(QLatin1String(name));
    EXPECT_NE(uniform, nullptr) << name;
    return uniform ? uniform->value : NAN;
}

Palette brighter(int amount)
{
    Palette palette;
    palette.brightness = amount;
    return palette;
}

// A chroma key of a layer, switched on, with the settings object of its current algorithm (HSL keying).
std::unique_ptr<chromakey::Chromakey> enabledKey(std::shared_ptr<chromakey::IAlgorithmSettings> settings)
{
    auto key = std::make_unique<chromakey::Chromakey>(nullptr);
    key->installAlgorithmSettings(std::move(settings));
    key->setEnabled(true);
    return key;
}

class VideoLayerPainterTest : public gl_test::GlContextTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        gl_test::GlContextTest::SetUp();
        m_framebuffer = std::make_unique<core::gl::Framebuffer>();
    }

    void TearDown() override
    {
        m_framebuffer.reset();
        gl_test::GlContextTest::TearDown();
    }

    // Whether the function's next draw rebuilds its program; the check consumes the request, as a draw does.
    static bool rebuilds(PainterFunction* function) { return function && function->reInitProgramIfRequired(); }

    // The picture drawn over what the target holds through the painter with the layer transform's filter.
    void drawLayer(core::gl::Texture* target, QImage const& picture, core::gl::IPainterFilter* filter)
    {
        auto const source = gl_pictures::uploadPicture(picture);
        core::video::LayerTransform transform;
        transform.gpuLayerTransform = filter;
        core::gl::Painter painter(m_framebuffer.get());
        painter.drawFrame(target, source.get(), QRectF(QPointF(0, 0), QSizeF(target->width(), target->height())),
                          QRectF(picture.rect()), transform);
    }

    QImage drawAlone(QImage const& picture, core::gl::IPainterFilter* filter)
    {
        auto const target = gl_pictures::clearedTarget(picture.size());
        drawLayer(target.get(), picture, filter);
        return gl_pictures::readTexture(m_functions, m_framebuffer.get(), target.get());
    }

    std::unique_ptr<core::gl::Framebuffer> m_framebuffer;
};

TEST_F(VideoLayerPainterTest, OpacityAboveOrAtTheTopLeavesTheList)
{
    VideoLayerPainter layer;
    auto& frame = layer.framePainter();
    auto& noise = layer.noisePainter();
    struct Step
    {
        char const* name;
        int opacity;
        bool disableIfUnused;
        bool inList;
        float value; // of the opacity function, which stays once made
    };
    // One after the other on the same layer.
    Step const steps[] = {
        {"40", 40, false, true, 0.4f},
        {"150 behaves as 100", 150, false, false, 0.4f},
        {"40 again", 40, true, true, 0.4f},
        {"100 when unused changes nothing", 100, true, true, 0.4f},
        {"150 when unused changes nothing", 150, true, true, 0.4f},
        {"0", 0, true, true, 0.0f},
        {"100", 100, false, false, 0.0f},
    };
    for (Step const& s : steps) {
        layer.processOpacity(s.opacity, s.disableIfUnused);
        for (auto* source : {static_cast<core::gl::IFragmentShaderSource*>(&frame),
                             static_cast<core::gl::IFragmentShaderSource*>(&noise)}) {
            auto const list = source->funcs();
            EXPECT_EQ(list.size(), s.inList ? 1 : 0) << s.name;
        }
        EXPECT_EQ(frame.useOpacity(), s.inList) << s.name;
        EXPECT_EQ(noise.useOpacity(), s.inList) << s.name;
        EXPECT_FLOAT_EQ(uniformValue(frame.opacityFunc(), "vz_video_layer_opacity_value"), s.value) << s.name;
        EXPECT_FLOAT_EQ(uniformValue(noise.opacityFunc(), "vz_video_layer_opacity_value"), s.value) << s.name;
    }
    // Disabling opacity is left to the neutral value.
    layer.processOpacity(40, false);
    layer.disableOpacity();
    EXPECT_TRUE(frame.useOpacity());
}

TEST_F(VideoLayerPainterTest, RoundedCornersGoOnlyWithANeutralValueAndDisableIfUnusedOff)
{
    VideoLayerPainter layer;
    auto& frame = layer.framePainter();
    auto& noise = layer.noisePainter();
    PainterFunction* frameFunction = layer.drawFrameFunction();
    rebuilds(frameFunction); // the first program

    layer.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
    ASSERT_NE(frame.roundedRect(), nullptr);
    ASSERT_NE(noise.roundedRect(), nullptr);
    EXPECT_TRUE(rebuilds(frameFunction));
    EXPECT_TRUE(rebuilds(layer.drawNoiseFunction()));
    EXPECT_FLOAT_EQ(uniformValue(frame.roundedRect(), "vz_rounded_rect_cornerRad"), 0.5f);

    // A new radius for the same function asks for no new program.
    layer.processRoundedCorners(0.25f, QRectF(0, 0, 0.5, 1), false);
    EXPECT_FALSE(rebuilds(frameFunction));
    EXPECT_FLOAT_EQ(uniformValue(frame.roundedRect(), "vz_rounded_rect_cornerRad"), 0.25f);
    EXPECT_FLOAT_EQ(uniformValue(noise.roundedRect(), "vz_rounded_rect_xBoxScale"), 0.5f);

    struct Case
    {
        char const* name;
        float radius;
        QRectF rect;
    };
    for (Case const& c :
         {Case{"radius 5, zero height", 5.0f, QRectF(0, 0, 1, 0)}, Case{"zero radius", 0.0f, QRectF(0, 0, 1, 1)},
          Case{"zero width", 0.5f, QRectF(0.5, 0, 0, 1)}}) {
        layer.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), false);
        rebuilds(frameFunction);
        rebuilds(layer.drawNoiseFunction());

        layer.processRoundedCorners(c.radius, c.rect, true);
        EXPECT_NE(frame.roundedRect(), nullptr) << c.name;
        EXPECT_NE(noise.roundedRect(), nullptr) << c.name;
        EXPECT_FALSE(rebuilds(frameFunction)) << c.name;
        EXPECT_FLOAT_EQ(uniformValue(frame.roundedRect(), "vz_rounded_rect_cornerRad"), 0.5f) << c.name;

        layer.processRoundedCorners(c.radius, c.rect, false);
        EXPECT_EQ(frame.roundedRect(), nullptr) << c.name;
        EXPECT_EQ(noise.roundedRect(), nullptr) << c.name;
        EXPECT_TRUE(frame.funcs().isEmpty()) << c.name;
        EXPECT_TRUE(rebuilds(frameFunction)) << c.name;
        EXPECT_TRUE(rebuilds(layer.drawNoiseFunction())) << c.name;
    }
    layer.disableRoundedCorners();
    EXPECT_EQ(frame.roundedRect(), nullptr);
}

TEST_F(VideoLayerPainterTest, SwitchingTheKeyAlgorithmRebuildsAndTheSameAlgorithmDoesNot)
{
    auto hsl = std::make_shared<HslSettings>();
    hsl->shrink = 2;
    hsl->spill = true;
    auto yuv = std::make_shared<YuvSettings>();
    auto const key = enabledKey(hsl);
    VideoLayerPainter layer;
    auto& frame = layer.framePainter();
    PainterFunction* function = layer.drawFrameFunction();
    rebuilds(function);

    layer.processChromakey(*key, true);
    EXPECT_TRUE(frame.useChromaKey());
    ASSERT_NE(frame.hslChromaKey(), nullptr);
    EXPECT_EQ(frame.yuvChromaKey(), nullptr);
    EXPECT_EQ(frame.funcs(), QVector<FilterFragmentFunc*>{frame.hslChromaKey()});
    EXPECT_TRUE(rebuilds(function));
    // The key's values: its blur radius (4 for a new key), the shrink radius, and the green spill.
    EXPECT_EQ(uniformValue(frame.hslChromaKey(), "vz_chroma_blurRadius"), 4.0f);
    EXPECT_EQ(uniformValue(frame.hslChromaKey(), "vz_chroma_shrinkRadius"), 2.0f);
    EXPECT_EQ(frame.hslChromaKey()->scalarUniformByName(QStringLiteral("vz_chroma_spillNotGreen"))->intValue, 0);
    EXPECT_EQ(frame.hslChromaKey()->hueTable()[(240 - 120) % 360], 0.0f);

    // The same algorithm again, with other values: the same function takes them, no new program.
    auto* const hslFunction = frame.hslChromaKey();
    hsl->hue = chromakey::hsl::Filter{0.0, 0.1, 0, 0};
    layer.processChromakey(*key, true);
    EXPECT_EQ(frame.hslChromaKey(), hslFunction);
    EXPECT_FALSE(rebuilds(function));
    EXPECT_EQ(hslFunction->hueTable()[(240 - 120) % 360], 1.0f);
    EXPECT_EQ(hslFunction->hueTable()[240], 0.0f);

    // To the ellipsoid: the HSL function goes, the YUV one comes, and the program is rebuilt.
    layer.setAlgorithmSettings(*yuv);
    EXPECT_EQ(frame.hslChromaKey(), nullptr);
    ASSERT_NE(frame.yuvChromaKey(), nullptr);
    EXPECT_EQ(frame.funcs(), QVector<FilterFragmentFunc*>{frame.yuvChromaKey()});
    EXPECT_TRUE(rebuilds(function));
    EXPECT_EQ(uniformValue(frame.yuvChromaKey(), "vz_yuv_chroma_yCenter"), 149.0f);
    EXPECT_FLOAT_EQ(uniformValue(frame.yuvChromaKey(), "vz_yuv_chroma_softness"), 1.0f / 0.03f);
    // The blur goes to the ellipsoid now.
    layer.setBlurRadius(3);
    EXPECT_EQ(uniformValue(frame.yuvChromaKey(), "vz_yuv_chroma_blurRadius"), 3.0f);

    yuv->desc.yCenter = 100;
    layer.setAlgorithmSettings(*yuv);
    EXPECT_FALSE(rebuilds(function));
    EXPECT_EQ(uniformValue(frame.yuvChromaKey(), "vz_yuv_chroma_yCenter"), 100.0f);

    // Settings that claim HSL keying without being HSL settings give nothing to key with: the ellipsoid stays.
    StrangeSettings strange;
    layer.setAlgorithmSettings(strange);
    EXPECT_NE(frame.yuvChromaKey(), nullptr);
    EXPECT_FALSE(rebuilds(function));
}

TEST_F(VideoLayerPainterTest, ChromaKeyOnAndOff)
{
    auto const key = enabledKey(std::make_shared<HslSettings>());
    VideoLayerPainter layer;
    auto& frame = layer.framePainter();
    PainterFunction* function = layer.drawFrameFunction();
    rebuilds(function);

    // Pushing parameters while chroma key use is off changes nothing.
    HslSettings hsl;
    layer.setAlgorithmSettings(hsl);
    EXPECT_EQ(frame.hslChromaKey(), nullptr);
    EXPECT_FALSE(rebuilds(function));

    layer.processChromakey(*key, true);
    ASSERT_NE(frame.hslChromaKey(), nullptr);
    rebuilds(function);

    // A disabled key switches keying off only when asked to; the key functions go with it.
    key->setEnabled(false);
    layer.processChromakey(*key, false);
    EXPECT_TRUE(frame.useChromaKey());
    EXPECT_NE(frame.hslChromaKey(), nullptr);
    EXPECT_FALSE(rebuilds(function));
    layer.processChromakey(*key, true);
    EXPECT_FALSE(frame.useChromaKey());
    EXPECT_EQ(frame.hslChromaKey(), nullptr);
    EXPECT_TRUE(frame.funcs().isEmpty());
    EXPECT_TRUE(rebuilds(function));

    // On without any parameters (a disabled key pushes none): no key function, the picture is drawn unkeyed.
    layer.processChromakey(*key, false);
    EXPECT_TRUE(frame.useChromaKey());
    EXPECT_TRUE(frame.funcs().isEmpty());
    // The noise picture never keys.
    key->setEnabled(true);
    layer.processChromakey(*key, true);
    EXPECT_NE(frame.hslChromaKey(), nullptr);
    EXPECT_TRUE(layer.noisePainter().funcs().isEmpty());
    EXPECT_EQ(layer.drawNoiseFunction(), nullptr);
}

TEST_F(VideoLayerPainterTest, PaletteUseInBothPainters)
{
    VideoLayerPainter layer;
    auto& frame = layer.framePainter();
    auto& noise = layer.noisePainter();
    struct Step
    {
        char const* name;
        Palette palette;
        bool disableIfUnused;
        bool used;
    };
    Palette grey;
    grey.grayscale = true;
    // One after the other on the same layer.
    Step const steps[] = {
        {"brighter", brighter(64), true, true},
        {"all zero, unused switches off", Palette{}, true, false},
        {"grayscale alone is a change", grey, true, true},
        {"all zero, kept on", Palette{}, false, true},
        {"all zero, off again", Palette{}, true, false},
    };
    for (Step const& s : steps) {
        layer.processPalette(s.palette, s.disableIfUnused);
        EXPECT_EQ(frame.usePalette(), s.used) << s.name;
        EXPECT_EQ(noise.usePalette(), s.used) << s.name;
        EXPECT_EQ(frame.funcs().size(), s.used ? 1 : 0) << s.name;
        EXPECT_EQ(noise.funcs().size(), s.used ? 1 : 0) << s.name;
        // Once made the palette functions stay.
        ASSERT_NE(frame.paletteFunc(), nullptr) << s.name;
        ASSERT_NE(noise.paletteFunc(), nullptr) << s.name;
    }
    // The palette reached both functions while in use, and stays as it was while not.
    layer.processPalette(brighter(128), false);
    EXPECT_FLOAT_EQ(uniformValue(frame.paletteFunc(), "vz_video_layer_palette_brightness"), 0.5f);
    EXPECT_FLOAT_EQ(uniformValue(noise.paletteFunc(), "vz_video_layer_palette_brightness"), 0.5f);
    layer.disablePalette();
    frame.setPalette(brighter(-128));
    EXPECT_FLOAT_EQ(uniformValue(frame.paletteFunc(), "vz_video_layer_palette_brightness"), 0.5f);
}

TEST_F(VideoLayerPainterTest, NoiseFunctionIsMadeWhenFirstNeeded)
{
    struct Case
    {
        char const* name;
        void (*apply)(VideoLayerPainter&);
        bool made;
    };
    Case const cases[] = {
        {"nothing", [](VideoLayerPainter&) {}, false},
        {"opacity 100", [](VideoLayerPainter& l) { l.processOpacity(100, false); }, false},
        {"square corners", [](VideoLayerPainter& l) { l.processRoundedCorners(0, QRectF(0, 0, 1, 1), false); }, false},
        {"neutral palette", [](VideoLayerPainter& l) { l.processPalette(Palette{}, true); }, false},
        {"disabled palette", [](VideoLayerPainter& l) { l.disablePalette(); }, false},
        {"chroma key", [](VideoLayerPainter& l) { l.setAlgorithmSettings(HslSettings{}); }, false},
        {"palette", [](VideoLayerPainter& l) { l.processPalette(brighter(10), true); }, true},
        {"opacity 40", [](VideoLayerPainter& l) { l.processOpacity(40, true); }, true},
        {"rounded corners", [](VideoLayerPainter& l) { l.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true); },
         true},
    };
    for (Case const& c : cases) {
        VideoLayerPainter layer;
        EXPECT_EQ(layer.drawNoiseFunction(), nullptr) << c.name;
        ASSERT_NE(layer.drawFrameFunction(), nullptr) << c.name;
        c.apply(layer);
        EXPECT_EQ(layer.drawNoiseFunction() != nullptr, c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(layer.drawNoiseFunction()->fragmentShaderSource(), &layer.noisePainter()) << c.name;
            EXPECT_TRUE(layer.drawNoiseFunction()->isReinitRequested()) << c.name;
        }
    }
}

TEST_F(VideoLayerPainterTest, FunctionOrderForFramesAndNoise)
{
    auto hsl = std::make_shared<HslSettings>();
    auto const key = enabledKey(hsl);
    VideoLayerPainter layer;
    // Stated in the reverse of the program's order.
    layer.processOpacity(50, true);
    layer.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
    layer.processPalette(brighter(10), true);
    layer.processChromakey(*key, true);
    auto& frame = layer.framePainter();
    auto& noise = layer.noisePainter();
    QVector<FilterFragmentFunc*> const hslOrder = {frame.hslChromaKey(), frame.paletteFunc(), frame.roundedRect(),
                                                   frame.opacityFunc()};
    EXPECT_EQ(frame.funcs(), hslOrder);
    EXPECT_EQ(noise.funcs(),
              (QVector<FilterFragmentFunc*>{noise.paletteFunc(), noise.roundedRect(), noise.opacityFunc()}));
    // The noise painter keeps functions of its own.
    EXPECT_NE(noise.paletteFunc(), frame.paletteFunc());
    EXPECT_NE(noise.opacityFunc(), frame.opacityFunc());

    layer.setAlgorithmSettings(YuvSettings{});
    EXPECT_EQ(frame.funcs(), (QVector<FilterFragmentFunc*>{frame.yuvChromaKey(), frame.paletteFunc(),
                                                           frame.roundedRect(), frame.opacityFunc()}));
    // Every function composes into one program with the others.
    PainterFunction* function = layer.drawFrameFunction();
    function->reInitProgramIfRequired();
    EXPECT_TRUE(function->isValid());
    EXPECT_TRUE(function->needAlpha());
    PainterFunction* noiseFunction = layer.drawNoiseFunction();
    noiseFunction->reInitProgramIfRequired();
    EXPECT_TRUE(noiseFunction->isValid());

    // The layer's own filter hands the painter no source; the background filter hands it alpha and nothing else.
    EXPECT_EQ(layer.fragmentShaderSource(), nullptr);
    auto& background = layer.backgroundPainter();
    EXPECT_EQ(background.drawFrameFunction(), nullptr);
    EXPECT_EQ(background.drawNoiseFunction(), nullptr);
    ASSERT_NE(background.fragmentShaderSource(), nullptr);
    EXPECT_TRUE(background.fragmentShaderSource()->funcs().isEmpty());
    EXPECT_TRUE(background.fragmentShaderSource()->needAlpha());
}

TEST_F(VideoLayerPainterTest, OnlyTheOpenGlFactoryMakesOne)
{
    core::gl::Factory factory(m_context.get());
    auto const transform = factory.createGpuLayerTransform(m_context.get());
    ASSERT_NE(transform, nullptr);
    auto* layer = dynamic_cast<VideoLayerPainter*>(transform.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->drawFrameFunction(), nullptr);
    EXPECT_NE(factory.createGpuLayerTransform(nullptr), transform);

    core::video::render::CpuFactory cpu(nullptr);
    EXPECT_EQ(cpu.createGpuLayerTransform(nullptr), nullptr);
}

// ---- pictures against the software back-end ----

QImage levelsPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                qRgba((x * 9 + y) & 0xff, (y * 7 + x * 2) & 0xff, (x * 5 + y * 3) & 0xff, 255 - ((x + y * 3) & 0x7f)));
    }
    return image;
}

int worstChannel(QImage const& a, QImage const& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

TEST_F(VideoLayerPainterTest, HalfOpacityMatchesTheSoftwarePainter)
{
    QImage const picture = levelsPicture(QSize(32, 24));
    VideoLayerPainter layer;
    layer.processOpacity(50, true);
    QImage const gpu = drawAlone(picture, &layer);

    QImage cpu(picture.size(), QImage::Format_ARGB32_Premultiplied);
    cpu.fill(Qt::transparent);
    {
        core::video::helpers::Painter painter(&cpu);
        painter.setOpacity(0.5f);
        painter.drawSample(QRectF(cpu.rect()), std::make_shared<core::media::ImageSample>(picture));
    }
    // Qt rounds the opacity to a level of 256 and works in whole levels; the program multiplies in floats.
    EXPECT_LE(worstChannel(gpu, cpu), 2);

    // Back to 100 with the neutral value: the picture as it is.
    layer.processOpacity(100, false);
    EXPECT_LE(worstChannel(drawAlone(picture, &layer), picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              1);
}

TEST_F(VideoLayerPainterTest, PaletteMatchesTheSoftwareBackEnd)
{
    QImage picture(32, 16, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 8 + 4, y * 16 + 4, (x * 5 + y * 11) * 8 % 256));
    }
    Palette palette;
    palette.brightness = 30;
    palette.contrast = 40;
    palette.saturation = -60;
    palette.redIntensity = 20;
    palette.blueIntensity = -15;
    VideoLayerPainter layer;
    layer.processPalette(palette, true);
    QImage const gpu = drawAlone(picture, &layer);
    QImage cpu = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    core::video::applyPalette(&cpu, cpu.rect(), palette);
    // The software back-end works in whole levels with truncating divisions and scales by (contrast + 255) / 256;
    // the program works in floats with (contrast + 256) / 256 and level / 256 offsets.
    EXPECT_LE(worstChannel(gpu, cpu), 4);

    // Switched off by a neutral palette: the picture unchanged.
    layer.processPalette(Palette{}, true);
    EXPECT_LE(worstChannel(drawAlone(picture, &layer), picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              1);
}

TEST_F(VideoLayerPainterTest, RoundedCornersMatchAnAntialiasedRoundedRect)
{
    QSize const size(96, 48);
    QImage picture = levelsPicture(size);
    // Opaque, so that the corner mask alone sets the alpha.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, picture.pixel(x, y) | 0xff000000u);
    }
    VideoLayerPainter layer;
    layer.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
    QImage const gpu = drawAlone(picture, &layer);

    // The software back-end has no rounded corners: QPainter fills the same rounded rect with the picture. The
    // box's half-alpha line is the quad's own edge, so its radius is half a pixel larger than the box's.
    QImage cpu(size, QImage::Format_ARGB32_Premultiplied);
    cpu.fill(Qt::transparent);
    {
        QPainter qp(&cpu);
        qp.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        double const r = (size.height() / 2.0 - 0.5) * 0.5 + 0.5;
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
        qp.fillPath(path, QBrush(picture));
    }
    int worstAlpha = 0;
    int worstInside = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            QRgb const g = gpu.pixel(x, y);
            QRgb const c = cpu.pixel(x, y);
            worstAlpha = std::max(worstAlpha, std::abs(qAlpha(g) - qAlpha(c)));
            if (qAlpha(g) == 255 && qAlpha(c) == 255)
                worstInside = std::max({worstInside, std::abs(qRed(g) - qRed(c)), std::abs(qGreen(g) - qGreen(c)),
                                        std::abs(qBlue(g) - qBlue(c))});
        }
    }
    // A ramp sampled at pixel centres against area coverage: they differ on the curve only, by under a fifth.
    EXPECT_LE(worstAlpha, 48);
    // Inside, the picture itself.
    EXPECT_LE(worstInside, 1);
    EXPECT_EQ(qAlpha(gpu.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(gpu.pixel(48, 24)), 255);

    // Square again through the neutral value.
    layer.processRoundedCorners(0.0f, QRectF(0, 0, 1, 1), false);
    EXPECT_EQ(qAlpha(drawAlone(picture, &layer).pixel(0, 0)), 255);
}

// A green screen with a coloured figure in its middle, none of whose colours lies near green.
QImage greenScreen(QSize size, QRect figure)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(qRgb(0, 255, 0));
    QRgb const colours[] = {qRgb(200, 40, 40), qRgb(40, 60, 200), qRgb(230, 150, 30), qRgb(180, 40, 180),
                            qRgb(90, 30, 20)};
    for (int y = figure.top(); y <= figure.bottom(); ++y) {
        for (int x = figure.left(); x <= figure.right(); ++x)
            image.setPixel(x, y, colours[((x - figure.left()) / 4 + (y - figure.top()) / 4) % 5]);
    }
    return image;
}

TEST_F(VideoLayerPainterTest, KeyedLayerShowsTheBackgroundWhereTheKeyColourWas)
{
    QSize const size(64, 48);
    QRect const figure(16, 12, 32, 24);
    QImage const foreground = greenScreen(size, figure);
    QImage background = levelsPicture(size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            background.setPixel(x, y, background.pixel(x, y) | 0xff000000u);
    }
    QImage const backgroundPremultiplied = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    auto hsl = std::make_shared<HslSettings>();
    auto const key = enabledKey(hsl);
    VideoLayerPainter layer;
    struct Case
    {
        char const* name;
        std::shared_ptr<chromakey::IAlgorithmSettings> settings; // pushed after the key's own, when given
    };
    // The second case switches the same layer to the ellipsoid, which rebuilds its program.
    for (Case const& c : {Case{"HSL keying", nullptr}, Case{"YUV ellipsoid", std::make_shared<YuvSettings>()}}) {
        layer.processChromakey(*key, true);
        if (c.settings)
            layer.setAlgorithmSettings(*c.settings);
        auto const target = gl_pictures::clearedTarget(size);
        drawLayer(target.get(), background, nullptr);
        drawLayer(target.get(), foreground, &layer);
        QImage const gpu = gl_pictures::readTexture(m_functions, m_framebuffer.get(), target.get());

        // The software back-end has no keying engine: the expected composite is the background where the key
        // colour was and the figure elsewhere. The key's cross blur (radius 4) mixes the figure's border with the
        // green next to it, so pixels within 4 of the border are left out.
        int compared = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                QRect const outer = figure.adjusted(-4, -4, 4, 4);
                QRect const inner = figure.adjusted(4, 4, -4, -4);
                bool const keyed = !outer.contains(x, y);
                if (!keyed && !inner.contains(x, y))
                    continue;
                QRgb const expected = keyed ? backgroundPremultiplied.pixel(x, y) : foreground.pixel(x, y);
                ASSERT_TRUE(colourNear(gpu.pixel(x, y), expected, 1)) << c.name << " at " << x << ", " << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, size.width() * size.height() / 2) << c.name;
    }
    EXPECT_NE(layer.framePainter().yuvChromaKey(), nullptr);
}

} // namespace video_layer_painter_test
