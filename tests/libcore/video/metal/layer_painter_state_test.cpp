// The layer painter's state without drawing: which effects the layer's calls switch on and off, when they ask the
// frame and noise functions for a new pipeline and which shader variant that is, and which fragment bytes a draw
// binds at which index.

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/metal/painter/painter_function.h"
#include "libcore/video/metal/painter/uniforms.h"
#include "libcore/video/metal/video_layer_painter.h"
#include "libcore/video/palette.h"
#include "tests/support/green_key_settings.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Drives layer painters through their process, set and disable calls and checks what they
// remember, with no render context and so with nothing drawn. A change of effect shows in two
// ways: the frame and noise functions ask to be built again, and they name another fragment
// shader. Tables of steps share one layer, so a step starts from what the step before it left,
// while tables of cases take a new layer for each entry. The last tests read the bytes that a draw
// would hand to the shaders.
VZ_USE_TEST_MAIN(core_application);

namespace metal_layer_painter_state_test {

namespace chromakey = core::video::chromakey;
namespace metal = core::video::metal;
using core::video::Palette;
using metal::VideoLayerPainter;

// Ellipsoid settings of the real interface, so a layer that keys accepts them and moves to the YUV
// variant. The values are fixed; the tests look only at what arrives in the layer's YUV block.
class YuvSettings : public chromakey::yuv_ellipsoid::ISettings
{
public:
    chromakey::AlgorithmType algorithmType() const override { return chromakey::AlgorithmType::yuv_ellipsoid; }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
    chromakey::yuv_ellipsoid::EllipsoidDesc ellipsoidDesc() const override { return desc; }
    double spillReduction() const override { return 0.5; }
    double softness() const override { return 0.01; }

    // The first number is the one the tests follow: 149 here must read back as 149.0 from
    // yuvBlock().yCenter, and as 0.0 while the layer has not taken the settings.
    chromakey::yuv_ellipsoid::EllipsoidDesc desc{149, 44, 22, 40, 40, 40};
};

// Settings that say HSL keying but are not HSL settings.
class StrangeSettings : public chromakey::IAlgorithmSettings
{
public:
    // The type says HSL, yet the class derives from the general interface alone, so a checked cast
    // to the HSL settings fails. A layer that trusted the type and cast without a check would read
    // members that do not exist.
    chromakey::AlgorithmType algorithmType() const override { return chromakey::AlgorithmType::hsl_keying; }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }
};

// The green key that shrinks the keyed contours by a radius.
class ShrinkingGreenKeySettings : public test_support::GreenKeySettings
{
public:
    explicit ShrinkingGreenKeySettings(int radius) : m_radius(radius) {}
    // Hands the radius on as it is, negative values included, so that the layer itself has to
    // treat -1 like 0.
    int shrinkCountours() const override { return m_radius; }

private:
    int const m_radius;
};

// Makes a key that is on and carries the green HSL settings. The caller owns it, and several cases
// let it die as soon as processChromakey returns, so the layer has to work from values of its own
// after that.
std::unique_ptr<chromakey::Chromakey> enabledKey()
{
    auto key = std::make_unique<chromakey::Chromakey>(nullptr);
    key->installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
    key->setSetupMode(chromakey::SetupMode::picker);
    key->setEnabled(true);
    return key;
}

// Whether the function asks for a new pipeline; null counts as not.
bool marked(metal::PainterFunction* function)
{
    // Because null gives false, an expectation that nothing is marked also holds for a function
    // that was never made. The step tests therefore assert separately that the functions exist.
    return function && function->needsReinit();
}

// Called before a step, so that a mark found after it was set by that step and not left over from
// an earlier one.
void clearMarks(VideoLayerPainter& layer)
{
    // A function without a context builds nothing: the check only takes the request away, as a draw does.
    for (metal::PainterFunction* f : {layer.drawFrameFunction(), layer.drawNoiseFunction()}) {
        // Either function can be missing: both before the first effect, and the noise function for
        // as long as chroma keying is the only effect used.
        if (f)
            f->reInitProgramIfRequired();
    }
}

Palette brighter(int amount)
{
    // The other fields keep their defaults, so only the brightness makes the palette differ from a
    // neutral one.
    Palette palette;
    palette.brightness = amount;
    return palette;
}

// Opacity comes in as a percentage, is limited to 0 to 100 and stored as a fraction. Here 150
// becomes 100 and is stored as 1.0, and -20 becomes 0.
TEST(MetalLayerPainterState, OpacityStaysUntilTheNeutralValueIsPassed)
{
    VideoLayerPainter layer(nullptr);
    struct Step
    {
        char const* name;
        int opacity;
        // With true, a neutral 100 is not stored and the old value stays; with false it is stored.
        // Other values are stored either way: 0 is an effect, not a neutral value, so it replaces
        // 1.0 even with true.
        bool disableIfUnused;
        float stored;
    };
    // One after the other on the same layer.
    Step const steps[] = {
        {"50", 50, true, 0.5f},
        {"100 when unused keeps 0.5", 100, true, 0.5f},
        {"150 when unused keeps 0.5", 150, true, 0.5f},
        {"100 restores", 100, false, 1.0f},
        {"40 when unused", 40, true, 0.4f},
        {"150 counts as 100", 150, false, 1.0f},
        {"0", 0, true, 0.0f},
        {"below 0 counts as 0", -20, false, 0.0f},
    };
    for (Step const& s : steps) {
        layer.processOpacity(s.opacity, s.disableIfUnused);
        EXPECT_FLOAT_EQ(layer.opacity(), s.stored) << s.name;
    }
    // The last step left 0.0, and disableOpacity does not bring back 1.0: a full opacity has to be
    // passed with false.
    layer.disableOpacity();
    EXPECT_FLOAT_EQ(layer.opacity(), 0.0f);
}

TEST(MetalLayerPainterState, FunctionsAreMadeByTheFirstEffect)
{
    struct Case
    {
        char const* name;
        // A plain function pointer, so the lambdas in the table capture nothing and a case that
        // needs a key has to build it inside.
        void (*apply)(VideoLayerPainter&);
        bool frame;
        bool noise;
    };
    Case const cases[] = {
        {"nothing", [](VideoLayerPainter&) {}, false, false},
        {"opacity 100", [](VideoLayerPainter& l) { l.processOpacity(100, false); }, false, false},
        {"square corners", [](VideoLayerPainter& l) { l.processRoundedCorners(0, QRectF(0, 0, 1, 1), false); }, false,
         false},
        {"neutral palette", [](VideoLayerPainter& l) { l.processPalette(Palette{}, true); }, false, false},
        {"pushed key settings while keying is off",
         [](VideoLayerPainter& l) { l.setAlgorithmSettings(test_support::GreenKeySettings{}); }, false, false},
        {"opacity 40", [](VideoLayerPainter& l) { l.processOpacity(40, true); }, true, true},
        {"palette", [](VideoLayerPainter& l) { l.processPalette(brighter(10), true); }, true, true},
        {"rounded corners", [](VideoLayerPainter& l) { l.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true); }, true,
         true},
        {"chroma key, frames only",
         [](VideoLayerPainter& l) {
             auto const key = enabledKey();
             l.processChromakey(*key, true);
         },
         true, false},
    };
    for (Case const& c : cases) {
        // A new layer for each case: functions stay once they are made, even when the effect is
        // switched off again, so a shared layer would carry them into the cases that expect none.
        VideoLayerPainter layer(nullptr);
        c.apply(layer);
        EXPECT_EQ(layer.drawFrameFunction() != nullptr, c.frame) << c.name;
        EXPECT_EQ(layer.drawNoiseFunction() != nullptr, c.noise) << c.name;
    }
}

TEST(MetalLayerPainterState, RoundedCornersSwitchTheShaderVariants)
{
    VideoLayerPainter layer(nullptr);
    struct Step
    {
        char const* name;
        float radius;
        QRectF rect;
        // With true, a radius or rectangle that rounds nothing is ignored and the corners stay as
        // they were. With false it makes the layer square.
        bool disableIfUnused;
        bool rounded;
        float storedRadius;
        // Going square stores radius 0 and the unit rectangle, not the rectangle that was passed:
        // {0, 0, 1, 0} comes back as {0, 0, 1, 1}.
        QRectF storedRect;
        bool rebuild;
    };
    // One after the other on the same layer.
    Step const steps[] = {
        {"on", 0.5f, {0, 0, 1, 1}, true, true, 0.5f, {0, 0, 1, 1}, true},
        {"another radius and rect", 0.25f, {0, 0, 0.5, 1}, false, true, 0.25f, {0, 0, 0.5, 1}, false},
        {"radius 0 when unused changes nothing", 0.0f, {0, 0, 1, 1}, true, true, 0.25f, {0, 0, 0.5, 1}, false},
        {"zero height when unused changes nothing", 0.5f, {0, 0, 1, 0}, true, true, 0.25f, {0, 0, 0.5, 1}, false},
        {"zero width when unused changes nothing", 0.5f, {0, 0, 0, 1}, true, true, 0.25f, {0, 0, 0.5, 1}, false},
        {"zero height goes square", 0.5f, {0, 0, 1, 0}, false, false, 0.0f, {0, 0, 1, 1}, true},
        {"on again", 0.3f, {0.1, 0.1, 0.8, 0.8}, true, true, 0.3f, {0.1, 0.1, 0.8, 0.8}, true},
        {"a rect within the tolerance is kept",
         0.3f,
         {0.1 + 1e-15, 0.1, 0.8, 0.8},
         true,
         true,
         0.3f,
         {0.1, 0.1, 0.8, 0.8},
         false},
        {"negative radius goes square", -1.0f, {0, 0, 1, 1}, false, false, 0.0f, {0, 0, 1, 1}, true},
    };
    for (Step const& s : steps) {
        // On the first step no functions exist yet and there is nothing to clear; the step makes
        // them, already marked.
        clearMarks(layer);
        layer.processRoundedCorners(s.radius, s.rect, s.disableIfUnused);
        EXPECT_EQ(layer.useRoundedCorners(), s.rounded) << s.name;
        EXPECT_FLOAT_EQ(layer.cornerRadius(), s.storedRadius) << s.name;
        // QRectF compares its coordinates approximately, so a difference of 1e-15 counts as equal
        // here too.
        EXPECT_EQ(layer.cornerRect(), s.storedRect) << s.name;
        EXPECT_EQ(marked(layer.drawFrameFunction()), s.rebuild) << s.name;
        EXPECT_EQ(marked(layer.drawNoiseFunction()), s.rebuild) << s.name;
        // The name checks below dereference both functions, so a missing one has to end the test
        // here.
        ASSERT_NE(layer.drawFrameFunction(), nullptr) << s.name;
        ASSERT_NE(layer.drawNoiseFunction(), nullptr) << s.name;
        EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(),
                  s.rounded ? "samplingShaderWithRoundedCorners" : "samplingShader")
            << s.name;
        EXPECT_EQ(layer.drawNoiseFunction()->fragmentShaderName().toStdString(),
                  s.rounded ? "fragmentShaderNoiseWithRoundedCorners" : "fragmentShaderNoise")
            << s.name;
    }
    // The last step left the layer square, so rounding is switched on again first.
    // disableRoundedCorners then leaves it on, unlike a radius of 0 passed with false.
    layer.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
    layer.disableRoundedCorners();
    EXPECT_TRUE(layer.useRoundedCorners());
}

// The palette treats the flag the other way round from opacity and corners: a neutral palette
// passed with true switches the effect off, and with false it leaves it on with neutral values.
TEST(MetalLayerPainterState, PaletteSwitchesTheFrameAndNoiseVariants)
{
    VideoLayerPainter layer(nullptr);
    Palette grey;
    // Grayscale is not a number like brightness, so this palette shows that the test for a neutral
    // one looks at the flag as well.
    grey.grayscale = true;
    struct Step
    {
        char const* name;
        Palette palette;
        bool disableIfUnused;
        bool used;
        // True where the palette goes from off to on or back. Brightness 64 to 32 stays on the
        // same variant and needs only other bytes, so it asks for no new pipeline.
        bool rebuild;
    };
    // One after the other on the same layer.
    Step const steps[] = {
        {"brighter", brighter(64), true, true, true},
        {"another palette", brighter(32), true, true, false},
        {"all zero when unused switches off", Palette{}, true, false, true},
        {"grayscale alone is a change", grey, true, true, true},
        {"all zero, kept on", Palette{}, false, true, false},
        {"all zero, off again", Palette{}, true, false, true},
    };
    for (Step const& s : steps) {
        clearMarks(layer);
        layer.processPalette(s.palette, s.disableIfUnused);
        EXPECT_EQ(layer.usePalette(), s.used) << s.name;
        EXPECT_EQ(marked(layer.drawNoiseFunction()), s.rebuild) << s.name;
        EXPECT_EQ(marked(layer.drawFrameFunction()), s.rebuild) << s.name;
        ASSERT_NE(layer.drawFrameFunction(), nullptr) << s.name;
        ASSERT_NE(layer.drawNoiseFunction(), nullptr) << s.name;
        EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(),
                  s.used ? "samplingShaderWithPalette" : "samplingShader")
            << s.name;
        EXPECT_EQ(layer.drawNoiseFunction()->fragmentShaderName().toStdString(),
                  s.used ? "fragmentShaderNoiseWithPalette" : "fragmentShaderNoise")
            << s.name;
    }
    // The last step switched the palette off, so it is switched on once more to give
    // disablePalette something to do. Unlike disableRoundedCorners, this call does switch its
    // effect off.
    layer.processPalette(brighter(64), true);
    layer.disablePalette();
    EXPECT_FALSE(layer.usePalette());
}

// Follows one layer from no keying to HSL, on to the ellipsoid and back to none. Settings count
// only while keying is on, and a change of algorithm or of on and off marks the frame function.
TEST(MetalLayerPainterState, ChromaKeyOnOffAndAlgorithmSwitch)
{
    auto const key = enabledKey();
    VideoLayerPainter layer(nullptr);

    // Pushed while keying is off: nothing.
    layer.setAlgorithmSettings(YuvSettings{});
    // 1 goes with the HSL shader and 0 with the YUV one, as the shader names further down show. A
    // new layer starts at 1 and keeps it here, because keying is still off.
    EXPECT_EQ(layer.chromaKeyAlgorithm(), 1);
    EXPECT_EQ(layer.yuvBlock().yCenter, 0.0f);

    layer.processChromakey(*key, true);
    EXPECT_TRUE(layer.useChromaKey());
    ASSERT_NE(layer.drawFrameFunction(), nullptr);
    EXPECT_TRUE(marked(layer.drawFrameFunction()));
    EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(), "samplingShaderWithChromakeyHSL");
    // The key pushed its HSL settings and its blur radius (4 for a new key): pure green (120 degrees) is keyed.
    metal::HSLKeyingSettings const& hsl = layer.hslBlock();
    // The filter is indexed by (600 - hue) % 360, and 0 means keyed, 1 kept. Hue 120 gives 480 %
    // 360 = 120, the keyed green; hue 240 gives 360 % 360 = 0, the kept blue.
    EXPECT_EQ(hsl.hueFilter[(600 - 120) % 360], 0.0f);
    EXPECT_EQ(hsl.hueFilter[(600 - 240) % 360], 1.0f);
    EXPECT_EQ(hsl.blurRadius, 4u);
    EXPECT_EQ(hsl.spillNotGreen, 1);

    // The same key again asks for no new pipeline.
    clearMarks(layer);
    layer.processChromakey(*key, true);
    EXPECT_FALSE(marked(layer.drawFrameFunction()));

    // To the ellipsoid, and the blur follows.
    layer.setAlgorithmSettings(YuvSettings{});
    // The same kind of settings that was ignored before keying was on is taken now, and it brings
    // its algorithm with it without another processChromakey.
    EXPECT_EQ(layer.chromaKeyAlgorithm(), 0);
    EXPECT_TRUE(marked(layer.drawFrameFunction()));
    EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(), "samplingShaderWithChromakeyYUV");
    EXPECT_EQ(layer.yuvBlock().yCenter, 149.0f);
    layer.setBlurRadius(2);
    // The radius goes into both blocks, whichever algorithm is in use, so a later switch of
    // algorithm finds the right blur.
    EXPECT_EQ(layer.yuvBlock().blurRadius, 2u);
    EXPECT_EQ(layer.hslBlock().blurRadius, 2u);

    // Settings that are not of the kind they claim change nothing.
    clearMarks(layer);
    layer.setAlgorithmSettings(StrangeSettings{});
    // Still 0 although the settings claimed HSL: the algorithm must not change before the settings
    // prove to be of that kind, or the layer would key with a block nobody filled.
    EXPECT_EQ(layer.chromaKeyAlgorithm(), 0);
    EXPECT_FALSE(marked(layer.drawFrameFunction()));

    // A disabled key keeps keying on unless a neutral key may switch it off.
    key->setEnabled(false);
    // With false a disabled key is ignored altogether, so the shader variant stays and no pipeline
    // is asked for.
    layer.processChromakey(*key, false);
    EXPECT_TRUE(layer.useChromaKey());
    EXPECT_FALSE(marked(layer.drawFrameFunction()));
    layer.processChromakey(*key, true);
    EXPECT_FALSE(layer.useChromaKey());
    EXPECT_TRUE(marked(layer.drawFrameFunction()));
    EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(), "samplingShader");
    // The noise never keys.
    EXPECT_EQ(layer.drawNoiseFunction(), nullptr);

    clearMarks(layer);
    // Keying is already off, so switching it off again must not mark the function. The mark from
    // the step before was cleared first, or it would be found here.
    layer.disableChromakey();
    EXPECT_FALSE(marked(layer.drawFrameFunction()));
}

// Shrinking is part of the variant, its radius is not: 2 to 3 changes only values, while 3 to 0
// needs the shader without shrinking.
TEST(MetalLayerPainterState, HslKeyThatShrinksHasAVariantOfItsOwn)
{
    VideoLayerPainter layer(nullptr);
    auto const key = enabledKey();
    // Keying has to be on before the table starts, since settings pushed to a layer that does not
    // key are dropped.
    layer.processChromakey(*key, true);
    struct Step
    {
        char const* name;
        int shrink;
        bool reinit;
        char const* variant;
    };
    // One after the other on the same layer: only crossing between no shrink and some asks for a new pipeline.
    Step const steps[] = {
        {"0 to 2", 2, true, "samplingShaderWithChromakeyHSLShrink"},
        {"2 to 3", 3, false, "samplingShaderWithChromakeyHSLShrink"},
        {"3 to 0", 0, true, "samplingShaderWithChromakeyHSL"},
        {"below 0 counts as 0", -1, false, "samplingShaderWithChromakeyHSL"},
        {"0 to 1", 1, true, "samplingShaderWithChromakeyHSLShrink"},
    };
    for (Step const& s : steps) {
        clearMarks(layer);
        layer.setAlgorithmSettings(ShrinkingGreenKeySettings(s.shrink));
        // A radius counts from 1 upwards, so -1 after 0 is no change and asks for nothing.
        EXPECT_EQ(layer.chromaKeyShrinks(), s.shrink >= 1) << s.name;
        EXPECT_EQ(marked(layer.drawFrameFunction()), s.reinit) << s.name;
        EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(), s.variant) << s.name;
    }

    // The ellipsoid does not shrink, whatever the HSL block holds.
    layer.setAlgorithmSettings(YuvSettings{});
    // The last step left a shrink of 1 in the HSL settings, and the YUV name still carries no
    // shrink suffix.
    EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(), "samplingShaderWithChromakeyYUV");
}

// The fragment indices and block sizes a draw binds, first index included.
using Bound = std::vector<std::pair<unsigned, int>>;

// Lists index and byte count in the order fragmentBytes returns them, so comparing two lists also
// checks that order. The target size given here does not matter, as the contents are not looked
// at.
Bound boundOf(VideoLayerPainter const& layer, unsigned first, bool noise)
{
    Bound bound;
    for (auto const& [index, bytes] : layer.fragmentBytes(first, QSize(64, 32), noise))
        bound.emplace_back(index, bytes.size());
    return bound;
}

// Indices run on without gaps, and an effect that is off leaves its place to the next one. Frames
// bind opacity and a palette in any case, then corners, then the key. Noise starts at 1 and binds
// a palette only when it is on, so its corners sit at 2 without a palette and at 3 with one.
TEST(MetalLayerPainterState, FragmentBytesFollowTheEffects)
{
    struct Case
    {
        char const* name;
        void (*apply)(VideoLayerPainter&);
        Bound frame;
        Bound noise;
    };
    // It captures nothing, so it still converts to the function pointer in the table.
    auto const rounded = [](VideoLayerPainter& l) { l.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true); };
    Case const cases[] = {
        {"nothing", [](VideoLayerPainter&) {}, {{0, 4}, {1, 24}}, {{1, 4}}},
        {"palette",
         [](VideoLayerPainter& l) { l.processPalette(brighter(10), true); },
         {{0, 4}, {1, 24}},
         {{1, 4}, {2, 24}}},
        {"rounded corners", rounded, {{0, 4}, {1, 24}, {2, 32}}, {{1, 4}, {2, 32}}},
        {"palette and rounded corners",
         [](VideoLayerPainter& l) {
             l.processPalette(brighter(10), true);
             l.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
         },
         {{0, 4}, {1, 24}, {2, 32}},
         {{1, 4}, {2, 24}, {3, 32}}},
        {"HSL key",
         [](VideoLayerPainter& l) {
             // The key dies at the end of this lambda, before the bytes are asked for.
             auto const key = enabledKey();
             l.processChromakey(*key, true);
         },
         {{0, 4}, {1, 24}, {2, 3520}},
         {{1, 4}}},
        {"YUV key and rounded corners",
         [](VideoLayerPainter& l) {
             auto const key = enabledKey();
             l.processChromakey(*key, true);
             // Only after processChromakey has switched keying on does the layer take these
             // settings; the key block then has 56 bytes, not 3520.
             l.setAlgorithmSettings(YuvSettings{});
             l.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
         },
         {{0, 4}, {1, 24}, {2, 32}, {3, 56}},
         {{1, 4}, {2, 32}}},
    };
    for (Case const& c : cases) {
        VideoLayerPainter layer(nullptr);
        c.apply(layer);
        EXPECT_EQ(boundOf(layer, 0, false), c.frame) << c.name;
        // Noise counts from 1, since index 0 of the noise shader holds the noise parameters.
        EXPECT_EQ(boundOf(layer, 1, true), c.noise) << c.name;
    }
}

// Looks inside the blocks, where the table above checks only their sizes. With keying and corners
// on, a frame binds four: opacity, palette, corners, key.
TEST(MetalLayerPainterState, FragmentBytesCarryTheTargetSizeAndTheValues)
{
    auto const key = enabledKey();
    VideoLayerPainter layer(nullptr);
    layer.processChromakey(*key, true);
    layer.processOpacity(25, true);
    layer.processRoundedCorners(0.5f, QRectF(0.25, 0, 0.5, 1), true);
    // The pointers taken below point into these byte arrays, so the list has to stay alive until
    // the last check.
    auto const bytes = layer.fragmentBytes(0, QSize(320, 180), false);
    // The blocks are reached by position, so a wrong count has to stop the test before the casts.
    ASSERT_EQ(bytes.size(), 4u);
    // 25 percent is 0.25, which a float holds exactly, so an exact comparison is fine.
    EXPECT_EQ(*reinterpret_cast<float const*>(bytes[0].second.constData()), 0.25f);
    // The palette is off: a neutral one is bound.
    auto const* palette = reinterpret_cast<metal::VideoLayerPalette const*>(bytes[1].second.constData());
    EXPECT_EQ(palette->contrast, 1.0f);
    EXPECT_EQ(palette->brightness, 0.0f);
    auto const* corners = reinterpret_cast<metal::RoundedCornerSettings const*>(bytes[2].second.constData());
    // The resolution in the corner and key blocks is the size passed to fragmentBytes, so the same
    // layer can be drawn to targets of different sizes.
    EXPECT_EQ(corners->resolutionWidth, 320.0f);
    EXPECT_EQ(corners->resolutionHeight, 180.0f);
    EXPECT_FLOAT_EQ(corners->boxScale[0], 0.5f);
    auto const* hsl = reinterpret_cast<metal::HSLKeyingSettings const*>(bytes[3].second.constData());
    EXPECT_EQ(hsl->resolutionWidth, 320.0f);
    EXPECT_EQ(hsl->resolutionHeight, 180.0f);
    EXPECT_EQ(hsl->blurRadius, 4u);
    EXPECT_EQ(hsl->hueFilter[(600 - 120) % 360], 0.0f);
}

} // namespace metal_layer_painter_state_test
