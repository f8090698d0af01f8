// The layer filter functions: their uniforms and look-up tables from the settings, and their pictures drawn through
// the painter's composed program on Mesa under the test's own X server, against the software back-end where it
// has the same effect.

#include "libcore/media/image_sample.h"
#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/filters/filter_chroma_key_hsl.h"
#include "libcore/video/gl/filters/filter_chroma_key_yuv_ellipsoid.h"
#include "libcore/video/gl/filters/filter_opacity_func.h"
#include "libcore/video/gl/filters/filter_palette_func.h"
#include "libcore/video/gl/filters/filter_rounded_rect.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"
#include "libcore/video/gl/painter/painter.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/uniform.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"

#include "tests/libcore/video/gl/gl_pictures.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLShader>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

// Named, not anonymous: the folder's sources are compiled in batches, and the painter test has helpers of its own.
namespace filters_test {

using core::gl::FilterChromaKeyHSL;
using core::gl::FilterChromaKeyYUVEllipsoid;
using core::gl::FilterFragmentCompiler;
using core::gl::FilterFragmentFunc;
using core::gl::FilterOpacityFunc;
using core::gl::FilterPaletteFunc;
using core::gl::FilterRoundedRect;
using core::gl::Texture;
using core::video::chromakey::hsl::Filter;
using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;

float uniformValue(FilterFragmentFunc const& func, QString const& name)
{
    core::gl::Uniform* uniform = func.scalarUniformByName(name);
    EXPECT_NE(uniform, nullptr) << name.toStdString();
    return uniform ? uniform->value : NAN;
}

int intUniformValue(FilterFragmentFunc const& func, QString const& name)
{
    core::gl::Uniform* uniform = func.scalarUniformByName(name);
    EXPECT_NE(uniform, nullptr) << name.toStdString();
    return uniform ? uniform->intValue : -1;
}

using gl_pictures::colourNear;

// The filter list a layer hands the painter's own frame function.
class FilterList : public gl_pictures::NoLayerEffects, public core::gl::IFragmentShaderSource
{
public:
    core::gl::PainterFunction* drawNoiseFunction() override { return nullptr; }
    core::gl::PainterFunction* drawFrameFunction() override { return nullptr; }
    core::gl::IFragmentShaderSource* fragmentShaderSource() override { return this; }
    bool isRebuildRequired() override { return false; }
    QVector<FilterFragmentFunc*> funcs() override { return list; }

    QVector<FilterFragmentFunc*> list;
};

class FilterPictureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("filters test"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        ASSERT_TRUE(m_context->makeCurrent());
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        m_functions = m_context->functions();
        ASSERT_NE(m_functions, nullptr);
        m_framebuffer = std::make_unique<core::gl::Framebuffer>();
    }

    void TearDown() override
    {
        m_framebuffer.reset();
        core::gl::unregisterContext(QThread::currentThread());
        m_context.reset();
    }

    // Straight (not premultiplied) colours in, the target's premultiplied pixels out, top row first.
    QImage draw(QImage const& picture, QVector<FilterFragmentFunc*> const& funcs, QSize targetSize = {})
    {
        if (targetSize.isEmpty())
            targetSize = picture.size();
        auto const source = gl_pictures::uploadPicture(picture);
        auto const target = gl_pictures::clearedTarget(targetSize);

        FilterList filter;
        filter.list = funcs;
        core::video::LayerTransform transform;
        transform.gpuLayerTransform = &filter;
        core::gl::Painter painter(m_framebuffer.get());
        painter.drawFrame(target.get(), source.get(), QRectF(QPointF(0, 0), QSizeF(targetSize)), QRectF(picture.rect()),
                          transform);
        return gl_pictures::readTexture(m_functions, m_framebuffer.get(), target.get());
    }

    std::unique_ptr<core::gl::OffscreenContext> m_context;
    core::gl::Functions* m_functions = nullptr;
    std::unique_ptr<core::gl::Framebuffer> m_framebuffer;
};

// Every 8-bit level on each channel somewhere, alpha included, so that a scaled or unpremultiplied channel shows.
QImage levelsPicture()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 4 + y) & 0xff, (y * 4 + x) & 0xff, (x * 7 + y * 3) & 0xff, (x + y * 4) & 0xff));
    }
    return image;
}

QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST_F(FilterPictureTest, EmptyListDrawsThePicturePremultiplied)
{
    QImage const picture = levelsPicture();
    QImage const drawn = draw(picture, {});
    QImage const expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            QRgb const a = drawn.pixel(x, y);
            QRgb const b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    // Rounding of the premultiplication only.
    EXPECT_LE(worst, 1);
}

TEST_F(FilterPictureTest, CompileFailuresReturnNull)
{
    FilterFragmentCompiler compiler;
    FilterOpacityFunc opacity;
    ASSERT_NE(compiler.compile({&opacity}), nullptr);

    // A filter whose source is gone: its call has no definition.
    FilterOpacityFunc missing;
    missing.setSourceCode(QString());
    auto const records = test_support::recordsLoggedBy([&] { EXPECT_EQ(compiler.compile({&missing}), nullptr); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, "ERROR");
    EXPECT_EQ(records[0].text.rfind("GL Shader Compile error: ", 0), 0u);
    EXPECT_NE(records[0].text.find("vz_video_layer_opacity"), std::string::npos) << records[0].text;

    // A main program without text is not compiled at all.
    FilterFragmentFunc emptyMain(QStringLiteral("main"));
    EXPECT_TRUE(
        test_support::textLoggedBy([&] { EXPECT_EQ(compiler.compile({&opacity}, &emptyMain), nullptr); }).empty());

    // An unreadable file keeps the source it had.
    EXPECT_FALSE(opacity.readSourceFile(QStringLiteral(":/shaders/filters/no_such_filter.fsh")));
    EXPECT_FALSE(opacity.shaderSource().isEmpty());
}

TEST_F(FilterPictureTest, EveryFilterComposesWithTheOthers)
{
    FilterChromaKeyHSL hsl;
    FilterPaletteFunc palette;
    FilterRoundedRect rounded;
    FilterOpacityFunc opacity;
    FilterChromaKeyYUVEllipsoid yuv;
    FilterFragmentCompiler compiler;
    EXPECT_NE(compiler.compile({&hsl, &palette, &rounded, &opacity}), nullptr);
    EXPECT_NE(compiler.compile({&yuv, &palette, &rounded, &opacity}), nullptr);
    EXPECT_TRUE(hsl.needAlpha());
    EXPECT_TRUE(yuv.needAlpha());
    EXPECT_FALSE(palette.needAlpha());
}

TEST(FilterUniforms, OpacityAndPaletteValues)
{
    // The setters write plain values; no context is needed for them.
    struct OpacityCase
    {
        int percent;
        float value;
    };
    FilterOpacityFunc opacity;
    EXPECT_EQ(uniformValue(opacity, QStringLiteral("vz_video_layer_opacity_value")), 0.0f);
    for (OpacityCase c : {OpacityCase{100, 1.0f}, OpacityCase{0, 0.0f}, OpacityCase{37, 0.37f}}) {
        opacity.setOpacity(c.percent);
        EXPECT_FLOAT_EQ(uniformValue(opacity, QStringLiteral("vz_video_layer_opacity_value")), c.value) << c.percent;
    }

    struct PaletteCase
    {
        char const* name;
        core::video::Palette palette;
        float brightness, contrast, saturation, red, green, blue;
    };
    core::video::Palette grey;
    grey.grayscale = true;
    grey.saturation = 100;
    core::video::Palette mixed;
    mixed.brightness = -128;
    mixed.contrast = 255;
    mixed.saturation = -255;
    mixed.redIntensity = 64;
    mixed.greenIntensity = -32;
    mixed.blueIntensity = 255;
    FilterPaletteFunc palette;
    for (PaletteCase const& c :
         {PaletteCase{"identity", core::video::Palette{}, 0, 1, 0, 0, 0, 0},
          // Grayscale wins over the saturation and stops just short of -1, leaving a trace of colour.
          PaletteCase{"grayscale", grey, 0, 1, -0.99609375f, 0, 0, 0},
          PaletteCase{"mixed", mixed, -0.5f, 511.0f / 256, -255.0f / 256, 0.25f, -0.125f, 255.0f / 256}}) {
        palette.setPalette(c.palette);
        auto value = [&](char const* last) {
            return uniformValue(palette, QStringLiteral("vz_video_layer_palette_") + QLatin1String(last));
        };
        EXPECT_FLOAT_EQ(value("brightness"), c.brightness) << c.name;
        EXPECT_FLOAT_EQ(value("contrast"), c.contrast) << c.name;
        EXPECT_FLOAT_EQ(value("saturation"), c.saturation) << c.name;
        EXPECT_FLOAT_EQ(value("red_intensity"), c.red) << c.name;
        EXPECT_FLOAT_EQ(value("green_intensity"), c.green) << c.name;
        EXPECT_FLOAT_EQ(value("blue_intensity"), c.blue) << c.name;
    }
}

TEST(FilterUniforms, RoundedRectWritesOnlyChanges)
{
    FilterRoundedRect rounded;
    auto value = [&](char const* last) {
        return uniformValue(rounded, QStringLiteral("vz_rounded_rect_") + QLatin1String(last));
    };
    EXPECT_EQ(rounded.funcName(), QStringLiteral("vz_rounded_rect_filter"));

    rounded.setClipRect(QRectF(0, 0, 1, 1));
    EXPECT_EQ(value("xBoxScale"), 1.0f);
    EXPECT_EQ(value("yBoxScale"), 1.0f);
    EXPECT_EQ(value("xPosOffset"), 0.0f);
    EXPECT_EQ(value("yPosOffset"), 0.0f);

    rounded.setClipRect(QRectF(0.25, 0.5, 0.5, 0.25));
    EXPECT_FLOAT_EQ(value("xPosOffset"), -0.0f);
    EXPECT_FLOAT_EQ(value("yPosOffset"), -0.25f);
    EXPECT_FLOAT_EQ(value("xBoxScale"), 0.5f);

    // A rectangle equal under fuzzy comparison is not written: a value poked in meanwhile stays.
    rounded.scalarUniformByName(QStringLiteral("vz_rounded_rect_xBoxScale"))->value = 7.0f;
    rounded.setClipRect(QRectF(0.25 + 1e-14, 0.5, 0.5, 0.25 - 1e-14));
    EXPECT_EQ(value("xBoxScale"), 7.0f);
    // Zero edges are equal too, which Qt's relative comparison alone would miss.
    rounded.setClipRect(QRectF(0, 0, 0.5, 0.5));
    rounded.scalarUniformByName(QStringLiteral("vz_rounded_rect_xBoxScale"))->value = 7.0f;
    rounded.setClipRect(QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(value("xBoxScale"), 7.0f);

    rounded.setCornerRadius(0.5f);
    EXPECT_EQ(value("cornerRad"), 0.5f);
    rounded.scalarUniformByName(QStringLiteral("vz_rounded_rect_cornerRad"))->value = 7.0f;
    rounded.setCornerRadius(0.5f);
    EXPECT_EQ(value("cornerRad"), 7.0f);
    rounded.setCornerRadius(NAN);
    EXPECT_TRUE(std::isnan(value("cornerRad")));
    rounded.setCornerRadius(1.0f);
    EXPECT_EQ(value("cornerRad"), 1.0f);
}

// Table elements that hold the given value, as [first, last] index runs.
std::vector<std::pair<int, int>> runsOf(FilterChromaKeyHSL::HueTable const& table, float value)
{
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < int(table.size()); ++i) {
        if (table[std::size_t(i)] != value)
            continue;
        if (!runs.empty() && runs.back().second == i - 1)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

TEST(ChromaKeyTables, HueTableByAngle)
{
    struct HueCase
    {
        char const* name;
        Filter filter;
        std::vector<std::pair<int, int>> keyed;
    };
    // Element (240 - H) mod 360 holds angle H.
    for (HueCase const& c : {
             HueCase{"nothing keyed", {0.25, 0, 0, 0}, {}},
             // 72 .. 107 degrees.
             HueCase{"90 degrees, 36 wide", {0.25, 0.1, 0, 0}, {{133, 168}}},
             // -18 .. 17 degrees: 342 .. 359 and 0 .. 17, one run round 240.
             HueCase{"round 0 degrees", {0.0, 0.1, 0, 0}, {{223, 258}}},
             // 229 .. 246 degrees wrap the table's start: elements 354 .. 359 and 0 .. 11.
             HueCase{"round the table's start", {0.6625, 0.05, 0, 0}, {{0, 11}, {354, 359}}},
         }) {
        FilterChromaKeyHSL::HueTable table;
        FilterChromaKeyHSL::calculateHueTable(c.filter, table);
        EXPECT_EQ(runsOf(table, 0.0f), c.keyed) << c.name;
        for (float v : table)
            EXPECT_TRUE(v == 0.0f || v == 1.0f) << c.name;
    }

    // Ramps: 18 degrees below 7 (from -11) falling from 1, 9 above 7 rising from 0; both cross 0 degrees.
    FilterChromaKeyHSL::HueTable table;
    FilterChromaKeyHSL::calculateHueTable(Filter{0.02, 0.0, 0.05, 0.025}, table);
    auto at = [&table](int hue) { return table[std::size_t((((240 - hue) % 360) + 360) % 360)]; };
    EXPECT_FLOAT_EQ(at(-11), 1.0f);
    EXPECT_FLOAT_EQ(at(-2), 0.5f);
    EXPECT_FLOAT_EQ(at(6), 1.0f - 17.0f / 18.0f);
    EXPECT_FLOAT_EQ(at(7), 0.0f);
    EXPECT_FLOAT_EQ(at(11), 4.0f / 9.0f);
    EXPECT_FLOAT_EQ(at(16), 1.0f);
    EXPECT_FLOAT_EQ(at(-12), 1.0f);
    EXPECT_FLOAT_EQ(table[251], 1.0f);
}

TEST(ChromaKeyTables, LevelTablesBy256ths)
{
    struct LevelCase
    {
        char const* name;
        Filter filter;
        std::vector<std::pair<int, float>> elements;
    };
    for (LevelCase const& c : {
             LevelCase{"nothing keyed", {0.5, 0, 0, 0}, {{0, 1.0f}, {128, 1.0f}, {255, 1.0f}}},
             // Hard edges: 0 from lo = 96/256 to just below hi = 160/256.
             LevelCase{"hard", {0.5, 0.25, 0, 0}, {{95, 1.0f}, {96, 0.0f}, {159, 0.0f}, {160, 1.0f}, {255, 1.0f}}},
             LevelCase{"soft below",
                       {0.5, 0.25, 0.125, 0},
                       {{63, 1.0f}, {64, 1.0f}, {80, 0.5f}, {95, 1.0f / 32}, {96, 0.0f}, {160, 1.0f}}},
             LevelCase{"soft above",
                       {0.5, 0.25, 0, 0.25},
                       {{159, 0.0f}, {160, 0.0f}, {192, 0.5f}, {223, 63.0f / 64}, {224, 1.0f}}},
             LevelCase{"all keyed", {0.5, 1.2, 0, 0}, {{0, 0.0f}, {255, 0.0f}}},
         }) {
        FilterChromaKeyHSL::LevelTable table;
        FilterChromaKeyHSL::calculateLevelTable(c.filter, table);
        EXPECT_EQ(table.size(), 256u);
        for (auto const& [index, value] : c.elements)
            EXPECT_FLOAT_EQ(table[std::size_t(index)], value) << c.name << " element " << index;
    }
}

TEST_F(FilterPictureTest, HslTablesStartKeepingEverything)
{
    FilterChromaKeyHSL hsl;
    for (float v : hsl.hueTable())
        ASSERT_EQ(v, 1.0f);
    for (float v : hsl.satTable())
        ASSERT_EQ(v, 1.0f);
    EXPECT_EQ(hsl.hueTable().size() * sizeof(float), 1440u);
    EXPECT_EQ(hsl.lumTable().size() * sizeof(float), 1024u);

    // Unchanged filters are skipped; a changed one is rebuilt.
    hsl.setHueFilter(Filter{0.25, 0.1, 0, 0});
    EXPECT_EQ(hsl.hueTable()[150], 0.0f);
    hsl.setHueFilter(Filter{0.25, 0.1, 0, 0});
    EXPECT_EQ(hsl.hueTable()[150], 0.0f);
    hsl.setHueFilter(Filter{});
    EXPECT_EQ(hsl.hueTable()[150], 1.0f);
}

TEST_F(FilterPictureTest, HslSpillFlagsFollowTheHueFilter)
{
    struct SpillCase
    {
        char const* name;
        bool enabled;
        Filter hue;
        int notRed, notGreen, notBlue;
    };
    FilterChromaKeyHSL hsl;
    for (SpillCase const& c : {
             SpillCase{"green", true, {1.0 / 3, 0.1, 0, 0}, 1, 0, 1},
             SpillCase{"red", true, {0.0, 0.1, 0, 0}, 0, 1, 1},
             SpillCase{"red below 0", true, {-0.05, 0.1, 0, 0}, 0, 1, 1},
             SpillCase{"blue", true, {2.0 / 3, 0.1, 0, 0}, 1, 1, 0},
             SpillCase{"yellow reduces nothing", true, {1.0 / 6, 0.1, 0, 0}, 1, 1, 1},
             SpillCase{"no tolerance", true, {1.0 / 3, 0.0, 0.1, 0.1}, 1, 1, 1},
             SpillCase{"switched off", false, {1.0 / 3, 0.1, 0, 0}, 1, 1, 1},
         }) {
        hsl.setSpillReductionEnabled(c.enabled);
        hsl.setHueFilter(c.hue);
        EXPECT_EQ(intUniformValue(hsl, QStringLiteral("vz_chroma_spillNotRed")), c.notRed) << c.name;
        EXPECT_EQ(intUniformValue(hsl, QStringLiteral("vz_chroma_spillNotGreen")), c.notGreen) << c.name;
        EXPECT_EQ(intUniformValue(hsl, QStringLiteral("vz_chroma_spillNotBlue")), c.notBlue) << c.name;
    }
}

TEST(FilterUniforms, YuvEllipsoidValues)
{
    FilterChromaKeyYUVEllipsoid yuv;
    auto value = [&](char const* last) { return uniformValue(yuv, QStringLiteral("vz_yuv_chroma_") + last); };
    auto flag = [&](char const* last) { return intUniformValue(yuv, QStringLiteral("vz_yuv_chroma_") + last); };

    yuv.setSpillReduction(0.5f);
    EXPECT_EQ(value("spillReduction"), 0.0f);
    yuv.setEllipsoidDesc(EllipsoidDesc{149, 44, 22, 20, 10, 10});
    EXPECT_EQ(value("yCenter"), 149.0f);
    EXPECT_EQ(value("vCenter"), 22.0f);
    EXPECT_FLOAT_EQ(value("yInvSquaredRad"), 1.0f / 400);
    EXPECT_FLOAT_EQ(value("uInvSquaredRad"), 1.0f / 100);
    // max(149, 106) / 20, max(44, 211) / 10, max(22, 233) / 10: 23.3 squared, halved.
    EXPECT_NEAR(value("spillReduction"), 23.3f * 23.3f * 0.5f, 0.01f);
    EXPECT_EQ(flag("spillNotRed"), 1);
    EXPECT_EQ(flag("spillNotGreen"), 0);
    EXPECT_EQ(flag("spillNotBlue"), 1);
    yuv.setSpillReduction(1.0f);
    EXPECT_NEAR(value("spillReduction"), 542.89f, 0.01f);

    // A zero radius: a huge inverse on that axis and no spill reduction. A grey centre reduces red.
    yuv.setEllipsoidDesc(EllipsoidDesc{128, 128, 128, 0, 10, 10});
    EXPECT_EQ(value("yInvSquaredRad"), 1000000.0f);
    EXPECT_EQ(value("spillReduction"), 0.0f);
    EXPECT_EQ(flag("spillNotRed"), 0);
    EXPECT_EQ(flag("spillNotGreen"), 1);
    yuv.setEllipsoidDesc(EllipsoidDesc{128, 128, 128, 1, 1, 1});
    EXPECT_EQ(value("spillReduction"), 16384.0f);
    // Blue's own YUV point.
    yuv.setEllipsoidDesc(EllipsoidDesc{29, 255, 108, 10, 10, 10});
    EXPECT_EQ(flag("spillNotBlue"), 0);
    EXPECT_EQ(flag("spillNotGreen"), 1);

    struct SoftnessCase
    {
        float softness;
        float uniform;
    };
    for (SoftnessCase c : {SoftnessCase{1.0f, 1.0f / 3}, SoftnessCase{0.0f, 100000.0f}, SoftnessCase{-2.0f, 100000.0f},
                           SoftnessCase{0.1f, 1.0f / 0.3f}}) {
        yuv.setSoftness(c.softness);
        EXPECT_FLOAT_EQ(value("softness"), c.uniform) << c.softness;
    }
    yuv.setBlurRadius(3);
    EXPECT_EQ(flag("blurRadius"), 3);
}

TEST(ChromaKeyModel, ClosestRegionAndReducingColour)
{
    using core::video::chromakey::hsl::HueRegionType;
    namespace hsl = core::video::chromakey::hsl;
    namespace yuv = core::video::chromakey::yuv_ellipsoid;
    QVector<HueRegionType> const candidates = {hsl::Green, hsl::Blue, hsl::Red};
    EXPECT_EQ(yuv::getClosestRegion({128, 128, 128}, candidates), hsl::Red);
    EXPECT_EQ(yuv::getClosestRegion({128, 128, 128}, {}), hsl::Green);
    // Pure green, blue and red, and yellow (hue 60) which ties green and red: the first candidate wins.
    EXPECT_EQ(yuv::getClosestRegion({149, 44, 22}, candidates), hsl::Green);
    EXPECT_EQ(yuv::getClosestRegion({29, 255, 108}, candidates), hsl::Blue);
    EXPECT_EQ(yuv::getClosestRegion({76, 85, 255}, candidates), hsl::Red);
    EXPECT_EQ(yuv::getClosestRegion({225, 0, 148}, candidates), hsl::Green);

    EXPECT_EQ(hsl::getReducingColor(Filter{1.0 / 3, 0.1, 0, 0}), 2);
    EXPECT_EQ(hsl::getReducingColor(Filter{1.0 / 6, 0.1, 0, 0}), 0);
    EXPECT_EQ(hsl::getReducingColor(Filter{-1.0, 0.1, 0, 0}), 1);
    EXPECT_EQ(hsl::getReducingColor(Filter{2.0 / 3, 0.1, 0, 0}), 3);
}

TEST_F(FilterPictureTest, PaletteMatchesTheSoftwareBackEnd)
{
    struct PaletteCase
    {
        char const* name;
        core::video::Palette palette;
    };
    auto make = [](bool grey, int brightness, int contrast, int saturation, int red, int green, int blue) {
        core::video::Palette p;
        p.grayscale = grey;
        p.brightness = brightness;
        p.contrast = contrast;
        p.saturation = saturation;
        p.redIntensity = red;
        p.greenIntensity = green;
        p.blueIntensity = blue;
        return p;
    };
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgb(x * 16 + 8, y * 16 + 4, (x * 5 + y * 11) * 16 % 256));
    }
    FilterPaletteFunc palette;
    for (PaletteCase const& c : {
             PaletteCase{"identity", make(false, 0, 0, 0, 0, 0, 0)},
             PaletteCase{"grayscale", make(true, 0, 0, 0, 0, 0, 0)},
             PaletteCase{"brighter, more contrast", make(false, 40, 60, 0, 0, 0, 0)},
             PaletteCase{"darker, less contrast", make(false, -50, -100, 0, 0, 0, 0)},
             PaletteCase{"more saturated", make(false, 0, 0, 120, 0, 0, 0)},
             PaletteCase{"less saturated, tinted", make(false, 0, 0, -120, 30, -20, 10)},
         }) {
        palette.setPalette(c.palette);
        QImage const gpu = draw(picture, {&palette});
        QImage cpu = picture;
        core::video::applyPalette(&cpu, cpu.rect(), c.palette);
        // The software back-end works in whole levels with truncating divisions and scales by (contrast + 255) /
        // 256; the program works in floats with (contrast + 256) / 256 and level / 256 offsets. Saturation up to
        // 120 / 256 widens the gap by half again.
        int worst = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                QRgb const a = gpu.pixel(x, y);
                QRgb const b = cpu.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                EXPECT_EQ(qAlpha(a), 255);
            }
        }
        EXPECT_LE(worst, 4) << c.name;
    }
}

// Channels the palette pushes past the top stay at the top: the layer's later steps (opacity here) and the
// premultiplication must see the clamped colour, as the software back-end's clamped levels are.
TEST_F(FilterPictureTest, PaletteOverflowIsClampedBeforeOpacity)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgb(255 - x, 160 + y * 4, 40 + x * 8));
    }
    core::video::Palette strong;
    strong.brightness = 60;
    strong.contrast = 80;
    FilterPaletteFunc palette;
    palette.setPalette(strong);
    FilterOpacityFunc opacity;
    opacity.setOpacity(50);
    QImage const gpu = draw(picture, {&palette, &opacity});

    QImage adjusted = picture;
    core::video::applyPalette(&adjusted, adjusted.rect(), strong);
    QImage cpu(picture.size(), QImage::Format_ARGB32_Premultiplied);
    cpu.fill(Qt::transparent);
    {
        core::video::helpers::Painter painter(&cpu);
        painter.setOpacity(0.5f);
        painter.drawSample(QRectF(cpu.rect()), std::make_shared<core::media::ImageSample>(adjusted));
    }
    for (QPoint p : {QPoint(0, 0), QPoint(15, 0), QPoint(7, 9), QPoint(15, 15)}) {
        // The palette's float and integer arithmetic (4 levels) halved by the opacity, and Qt's opacity rounding.
        EXPECT_TRUE(colourNear(gpu.pixel(p), cpu.pixel(p), 3)) << "at " << p.x() << ", " << p.y();
    }
}

TEST_F(FilterPictureTest, OpacityMatchesTheSoftwareBackEnd)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgba(x * 16, 255 - y * 16, 128, 255 - x * 8));
    }
    FilterOpacityFunc opacity;
    for (int percent : {100, 60, 25, 0}) {
        opacity.setOpacity(percent);
        QImage const gpu = draw(picture, {&opacity});
        QImage cpu(picture.size(), QImage::Format_ARGB32_Premultiplied);
        cpu.fill(Qt::transparent);
        {
            core::video::helpers::Painter painter(&cpu);
            painter.setOpacity(float(percent / 100.0));
            painter.drawSample(QRectF(cpu.rect()), std::make_shared<core::media::ImageSample>(picture));
        }
        for (QPoint p : {QPoint(0, 0), QPoint(15, 0), QPoint(7, 9), QPoint(15, 15)}) {
            // Qt rounds the opacity to a level of 256 first.
            EXPECT_TRUE(colourNear(gpu.pixel(p), cpu.pixel(p), 2)) << percent << "% at " << p.x() << ", " << p.y();
        }
    }
}

TEST_F(FilterPictureTest, RoundedCornersMatchAnAntialiasedRoundedRect)
{
    // The box's edge sits half a pixel inside the quad and the alpha falls off over the next pixel, so the
    // half-alpha line is the quad's own edge: a rounded rect of the quad with the radius half a pixel larger.
    QSize const size(96, 48);
    FilterRoundedRect rounded;
    rounded.setClipRect(QRectF(0, 0, 1, 1));
    struct CornerCase
    {
        float radius;
    };
    for (CornerCase c : {CornerCase{1.0f}, CornerCase{0.5f}, CornerCase{0.0f}}) {
        rounded.setCornerRadius(c.radius);
        QImage const gpu = draw(solid(size, qRgb(255, 255, 255)), {&rounded});

        QImage cpu(size, QImage::Format_ARGB32_Premultiplied);
        cpu.fill(Qt::transparent);
        {
            QPainter qp(&cpu);
            qp.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            double const r = (size.height() / 2.0 - 0.5) * c.radius + 0.5;
            path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
            qp.fillPath(path, Qt::white);
        }
        int worst = 0;
        int partial = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                int const a = qAlpha(gpu.pixel(x, y));
                worst = std::max(worst, std::abs(a - qAlpha(cpu.pixel(x, y))));
                partial += a > 0 && a < 255;
            }
        }
        // A ramp sampled at pixel centres against area coverage: they differ on the curve only, by under a fifth.
        EXPECT_LE(worst, 48) << c.radius;
        EXPECT_EQ(qAlpha(gpu.pixel(48, 24)), 255);
        if (c.radius == 0.0f) {
            EXPECT_EQ(partial, 0);
        }
        if (c.radius == 1.0f) {
            // Fully round ends: the corner pixel is gone, the middle of the short side kept.
            EXPECT_EQ(qAlpha(gpu.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(gpu.pixel(3, 3)), 0);
            EXPECT_EQ(qAlpha(gpu.pixel(1, 24)), 255);
        }
    }

    // A clip rectangle of the top-right quarter, in texture coordinates.
    rounded.setCornerRadius(0.0f);
    rounded.setClipRect(QRectF(0.5, 0, 0.5, 0.5));
    QImage const quarter = draw(solid(size, qRgb(255, 255, 255)), {&rounded});
    EXPECT_EQ(qAlpha(quarter.pixel(72, 12)), 255);
    EXPECT_EQ(qAlpha(quarter.pixel(50, 2)), 255);
    EXPECT_EQ(qAlpha(quarter.pixel(24, 12)), 0);
    EXPECT_EQ(qAlpha(quarter.pixel(72, 36)), 0);
    EXPECT_EQ(qAlpha(quarter.pixel(45, 12)), 0);
}

// Left half pure green, right half a greenish colour whose hue (100 degrees) lies outside the keys below.
QImage greenAndKept()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? qRgb(0, 255, 0) : qRgb(102, 204, 51));
    }
    return image;
}

// (0.4, 0.8, 0.2) with green held to half the sum of red and blue.
QRgb const spillReduced = qRgba(102, 77, 51, 255);

TEST_F(FilterPictureTest, HslKeyRemovesGreenAndItsSpill)
{
    FilterChromaKeyHSL hsl;
    // Every saturation and luminance keyed, so the hue alone decides; hues 104 .. 139 keyed.
    hsl.setSatFilter(Filter{0.5, 1.2, 0, 0});
    hsl.setLumFilter(Filter{0.5, 1.2, 0, 0});
    hsl.setHueFilter(Filter{0.34, 0.1, 0, 0});
    hsl.setSpillReductionEnabled(true);

    struct BlurCase
    {
        int radius;
        QRgb edge;
    };
    // Radius 1 samples offset 0 only; radius 2 mixes the green column into the first kept one, whose hue then
    // falls inside the key.
    for (BlurCase c : {BlurCase{0, spillReduced}, BlurCase{1, spillReduced}, BlurCase{2, qRgba(0, 0, 0, 0)}}) {
        hsl.setBlurRadius(c.radius);
        QImage const image = draw(greenAndKept(), {&hsl});
        EXPECT_TRUE(colourNear(image.pixel(3, 8), qRgba(0, 0, 0, 0), 0)) << c.radius;
        EXPECT_TRUE(colourNear(image.pixel(12, 8), spillReduced, 1)) << c.radius;
        EXPECT_TRUE(colourNear(image.pixel(8, 8), c.edge, 1)) << c.radius;
    }

    // Without spill reduction the kept colour is untouched.
    hsl.setBlurRadius(0);
    hsl.setSpillReductionEnabled(false);
    EXPECT_TRUE(colourNear(draw(greenAndKept(), {&hsl}).pixel(12, 8), qRgba(102, 204, 51, 255), 1));

    // A fresh program gets the tables again.
    hsl.setSpillReductionEnabled(true);
    FilterOpacityFunc opacity;
    opacity.setOpacity(100);
    QImage const rebuilt = draw(greenAndKept(), {&hsl, &opacity});
    EXPECT_TRUE(colourNear(rebuilt.pixel(3, 8), qRgba(0, 0, 0, 0), 0));
    EXPECT_TRUE(colourNear(rebuilt.pixel(12, 8), spillReduced, 1));
}

TEST_F(FilterPictureTest, YuvKeyRemovesTheEllipsoid)
{
    FilterChromaKeyYUVEllipsoid yuv;
    // Around pure green's own YUV point.
    yuv.setEllipsoidDesc(EllipsoidDesc{149, 44, 22, 40, 40, 40});
    yuv.setSoftness(0.01f);
    yuv.setSpillReduction(1.0f);
    QImage const image = draw(greenAndKept(), {&yuv});
    EXPECT_TRUE(colourNear(image.pixel(3, 8), qRgba(0, 0, 0, 0), 0));
    EXPECT_TRUE(colourNear(image.pixel(12, 8), spillReduced, 1));

    // No spill reduction: the kept colour stays as it was.
    yuv.setSpillReduction(0.0f);
    EXPECT_TRUE(colourNear(draw(greenAndKept(), {&yuv}).pixel(12, 8), qRgba(102, 204, 51, 255), 1));

    // Grey 51 lies on the surface of an ellipsoid round black with a Y radius of 51: transparent. Grey 60 is
    // past the soft edge: opaque.
    yuv.setEllipsoidDesc(EllipsoidDesc{0, 128, 128, 51, 10, 10});
    QImage greys(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            greys.setPixel(x, y, x < 8 ? qRgb(51, 51, 51) : qRgb(60, 60, 60));
    }
    QImage const keyed = draw(greys, {&yuv});
    EXPECT_EQ(qAlpha(keyed.pixel(3, 8)), 0);
    EXPECT_TRUE(colourNear(keyed.pixel(12, 8), qRgba(60, 60, 60, 255), 1));
}

} // namespace filters_test
