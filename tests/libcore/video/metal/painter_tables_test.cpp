// The painter's arithmetic without a device: where a frame lands in the viewport for each turn, flip, scale
// behaviour and alignment, the pixels a draw reports, the shader variant of each effect combination, the noise
// band's sweep, and the key tables and blocks the layer painter fills.

#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/metal/painter/uniforms.h"
#include "libcore/video/palette.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <string>

namespace metal_painter_tables_test {

using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;
namespace metal = core::video::metal;
namespace hsl = core::video::chromakey::hsl;

// Formats a rectangle for failure messages, since the checks on QRectF here go through near() and
// EXPECT_TRUE, which would print nothing but "false".
std::string text(QRectF const& r)
{
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " x " +
           std::to_string(r.height()) + ")";
}

// Where the matrix puts the quad, in pixels of a target of that size (y down), and where the picture's top-left
// corner (the quad's top-left vertex) lands.
struct Placed
{
    QRectF rect;
    QPointF topLeftCorner;
};

// Sends the unit quad through the matrix and turns the resulting clip coordinates into pixels.
// Clip space runs from -1 to 1 with y up, so x becomes (x + 1) / 2 * width and y becomes (1 - y) /
// 2 * height: on a 64 x 32 target clip (-1, 1) is pixel (0, 0) and clip (1, -1) is pixel (64, 32).
// The rectangle is the bounding box of the mapped vertices, so it stays well formed under turns
// and flips; the corner is tracked apart, because the box alone cannot tell a flip from no flip.
Placed place(metal::TransformMatrix const& matrix, QSizeF const& target)
{
    metal::QuadVertices const quad = metal::quadVertices(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1));
    // The extremes start far outside any target used here, so the first vertex replaces each of
    // them.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    Placed placed;
    for (metal::MetalVertex const& v : quad) {
        QPointF const clip = matrix.map(QPointF(v.position[0], v.position[1]));
        QPointF const pixel((clip.x() + 1) / 2 * target.width(), (1 - clip.y()) / 2 * target.height());
        left = std::min(left, pixel.x());
        right = std::max(right, pixel.x());
        top = std::min(top, pixel.y());
        bottom = std::max(bottom, pixel.y());
        // The vertex is recognised by its texture coordinate, not by where it landed: a turn or a
        // flip moves the vertex but leaves the coordinate (0, 0) on it.
        if (v.textureCoordinate[0] == 0 && v.textureCoordinate[1] == 0)
            placed.topLeftCorner = pixel;
    }
    placed.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    return placed;
}

// Compares the four edges with a tolerance of a thousandth of a pixel, because the matrix is
// applied in floating point. A NaN edge makes its comparison false, so a broken matrix fails the
// test instead of slipping through.
bool near(QRectF const& a, QRectF const& b)
{
    return std::abs(a.left() - b.left()) < 1e-3 && std::abs(a.top() - b.top()) < 1e-3 &&
           std::abs(a.right() - b.right()) < 1e-3 && std::abs(a.bottom() - b.bottom()) < 1e-3;
}

bool near(QPointF const& a, QPointF const& b)
{
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

// The rotation comes in as a plain number and is cast without a range check, so the cases can hand
// frameMatrix turns such as -1 and 5. The defaults, scale 1 and position (0.5, 0.5), mean no zoom
// and a centred picture.
LayerTransform transformWith(int rotation, bool flipH, bool flipV, ScaleBehavior behaviour, float scale = 1.0f,
                             QPointF position = QPointF(0.5, 0.5))
{
    LayerTransform t;
    t.rotation = Rotation(rotation);
    t.flipHorizontal = flipH;
    t.flipVertical = flipV;
    t.scaleBehavior = behaviour;
    t.scale = scale;
    t.position = position;
    return t;
}

TEST(MetalPainterMatrix, PlacesTurnsFlipsAndScalesThePicture)
{
    struct Case
    {
        char const* name;
        QSizeF target;
        QSizeF source;
        LayerTransform transform;
        // Expected place in pixels counted from the target's own top-left corner, not from the
        // origin of the frame; it may reach outside the target when the picture overflows.
        QRectF rect;
        QPointF topLeftCorner;
    };
    // Quarter turn, traced: the turned picture is 720 x 1280, fitting it takes the smaller of 1280
    // / 720 and 720 / 1280, which is 0.5625, so it covers 405 x 720 and starts at (1280 - 405) / 2
    // = 437.5; its top-left corner lands at 437.5 + 405 = 842.5. For an axis that overflows, the
    // offset is (target - picture) * position: right aligned fill gives (64 - 128) * 1 = -64,
    // centred gives -32. Fit by width scales 32 x 64 by 2 to 64 x 128, with its top at (32 - 128)
    // / 2 = -48.
    Case const cases[] = {
        {"same size", {64, 32}, {64, 32}, transformWith(0, false, false, ScaleBehavior::Fit), {0, 0, 64, 32}, {0, 0}},
        {"fit letterboxes",
         {64, 48},
         {64, 32},
         transformWith(0, false, false, ScaleBehavior::Fit),
         {0, 8, 64, 32},
         {0, 8}},
        {"fit pillarboxes",
         {64, 32},
         {32, 32},
         transformWith(0, false, false, ScaleBehavior::Fit),
         {16, 0, 32, 32},
         {16, 0}},
        // Clockwise on screen: the top-left corner goes to the top right, the bottom right, the bottom left.
        {"quarter turn",
         {1280, 720},
         {1280, 720},
         transformWith(1, false, false, ScaleBehavior::Fit),
         {437.5, 0, 405, 720},
         {842.5, 0}},
        {"half turn", {64, 32}, {64, 32}, transformWith(2, false, false, ScaleBehavior::Fit), {0, 0, 64, 32}, {64, 32}},
        {"three quarters",
         {64, 64},
         {64, 32},
         transformWith(3, false, false, ScaleBehavior::Fit),
         {16, 0, 32, 64},
         {16, 64}},
        {"-1 counts as 3",
         {64, 64},
         {64, 32},
         transformWith(-1, false, false, ScaleBehavior::Fit),
         {16, 0, 32, 64},
         {16, 64}},
        {"5 counts as 1",
         {64, 64},
         {64, 32},
         transformWith(5, false, false, ScaleBehavior::Fit),
         {16, 0, 32, 64},
         {48, 0}},
        {"horizontal flip",
         {64, 32},
         {64, 32},
         transformWith(0, true, false, ScaleBehavior::Fit),
         {0, 0, 64, 32},
         {64, 0}},
        {"vertical flip",
         {64, 32},
         {64, 32},
         transformWith(0, false, true, ScaleBehavior::Fit),
         {0, 0, 64, 32},
         {0, 32}},
        // The flips mirror the screen, after the turn.
        {"quarter turn, flipped",
         {64, 64},
         {64, 32},
         transformWith(1, true, false, ScaleBehavior::Fit),
         {16, 0, 32, 64},
         {16, 0}},
        {"stretch", {64, 48}, {16, 16}, transformWith(0, false, false, ScaleBehavior::Stretch), {0, 0, 64, 48}, {0, 0}},
        {"fill, centred",
         {64, 32},
         {128, 32},
         transformWith(0, false, false, ScaleBehavior::Fill),
         {-32, 0, 128, 32},
         {-32, 0}},
        {"fill, left aligned",
         {64, 32},
         {128, 32},
         transformWith(0, false, false, ScaleBehavior::Fill, 1.0f, QPointF(0, 0.5)),
         {0, 0, 128, 32},
         {0, 0}},
        {"fill, right aligned",
         {64, 32},
         {128, 32},
         transformWith(0, false, false, ScaleBehavior::Fill, 1.0f, QPointF(1, 0.5)),
         {-64, 0, 128, 32},
         {-64, 0}},
        // An axis that does not overflow stays centred whatever the alignment.
        {"fit ignores the alignment",
         {64, 48},
         {64, 32},
         transformWith(0, false, false, ScaleBehavior::Fit, 1.0f, QPointF(0, 0)),
         {0, 8, 64, 32},
         {0, 8}},
        {"zoom 2, top aligned",
         {64, 32},
         {64, 32},
         transformWith(0, false, false, ScaleBehavior::Fit, 2.0f, QPointF(0.5, 0)),
         {-32, 0, 128, 64},
         {-32, 0}},
        {"fit by height",
         {64, 32},
         {32, 64},
         transformWith(0, false, false, ScaleBehavior::FitByHeight),
         {24, 0, 16, 32},
         {24, 0}},
        {"fit by width",
         {64, 32},
         {32, 64},
         transformWith(0, false, false, ScaleBehavior::FitByWidth),
         {0, -48, 64, 128},
         {0, -48}},
    };
    for (Case const& c : cases) {
        // The target starts at (100, 50) and the source at (7, 3), while the expected values know
        // of neither: the matrix works relative to the target's viewport, and place() is given
        // just the size. An origin leaking into the matrix would shift the results.
        QRectF const target(QPointF(100, 50), c.target);
        Placed const placed = place(metal::frameMatrix(target, QRectF(QPointF(7, 3), c.source), c.transform), c.target);
        EXPECT_TRUE(near(placed.rect, c.rect)) << c.name << ": " << text(placed.rect);
        EXPECT_TRUE(near(placed.topLeftCorner, c.topLeftCorner))
            << c.name << ": (" << placed.topLeftCorner.x() << ", " << placed.topLeftCorner.y() << ")";
    }
}

TEST(MetalPainterMatrix, AnEmptyTargetGivesTheIdentity)
{
    // A default-constructed matrix serves as the identity to compare with.
    metal::TransformMatrix const identity;
    // Zero width, zero height and a negative width: scaling to any of them would divide by zero or
    // mirror the picture, so frameMatrix has to answer before it computes.
    for (QRectF const& target : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, 0), QRectF(0, 0, -5, 10)}) {
        metal::TransformMatrix const m = metal::frameMatrix(target, QRectF(0, 0, 10, 10), LayerTransform());
        // Twelve floats are compared exactly, without tolerance, since the identity is to be
        // returned as it is and not arrived at by arithmetic.
        EXPECT_TRUE(std::equal(&m.columns[0][0], &m.columns[0][0] + 12, &identity.columns[0][0])) << text(target);
    }
}

TEST(MetalPainterMatrix, AffectedPixelsOfADraw)
{
    struct Case
    {
        char const* name;
        QRectF targetRect;
        QRectF sourceRect;
        LayerTransform transform;
        // Built from two corner points in several cases; QRect counts its bottom-right point as
        // inside, so the last pixel is one less than the far edge.
        QRect affected;
    };
    // The expected numbers are the edges rounded to whole pixels, the far ones then less 1 for the
    // inclusive corner. Unscaled: 100 + 640 - 1 = 739 and 50 + 360 - 1 = 409. Quarter turn: 437.5
    // rounds to 438 and 842.5 to 843, so the last column is 842 and the width stays 405. Fraction
    // of a pixel: the edges 10.4, 20.6, 40.6 and 30.8 round to 10, 21, 41 and 31, which gives (10,
    // 21) to (40, 30).
    Case const cases[] = {
        {"unscaled picture in a part of the frame",
         {100, 50, 640, 360},
         {0, 0, 640, 360},
         LayerTransform(),
         QRect(QPoint(100, 50), QPoint(739, 409))},
        {"quarter turn, centred 405 x 720",
         {0, 0, 1280, 720},
         {0, 0, 1280, 720},
         transformWith(1, false, false, ScaleBehavior::Fit),
         QRect(QPoint(438, 0), QPoint(842, 719))},
        {"letterboxed", {0, 0, 64, 48}, {0, 0, 64, 32}, LayerTransform(), QRect(0, 8, 64, 32)},
        // An overflowing picture covers the target rectangle and no more, wherever its alignment puts it.
        {"zoomed and aligned",
         {10, 20, 64, 32},
         {0, 0, 64, 32},
         transformWith(0, false, false, ScaleBehavior::Fit, 3.0f, QPointF(0, 1)),
         QRect(10, 20, 64, 32)},
        {"fraction of a pixel",
         {10.4, 20.6, 30.2, 10.2},
         {0, 0, 30, 10},
         transformWith(0, false, false, ScaleBehavior::Stretch),
         QRect(QPoint(10, 21), QPoint(40, 30))},
    };
    for (Case const& c : cases) {
        metal::TransformMatrix const m = metal::frameMatrix(c.targetRect, c.sourceRect, c.transform);
        // frameBounds takes the matrix back to a rectangle for the unit quad, and affectedPixels
        // places it in the target rectangle and cuts it there. Here the target's origin does
        // count: the result is in pixels of the whole frame, unlike the placement test above.
        QRect const affected = metal::affectedPixels(metal::frameBounds(m, QRectF(0, 0, 1, 1)), c.targetRect);
        EXPECT_EQ(affected, c.affected) << c.name << ": " << affected.x() << ", " << affected.y() << " "
                                        << affected.width() << " x " << affected.height();
    }
}

TEST(MetalPainterMatrix, TextureRectangleOfASourceRectangle)
{
    struct Case
    {
        QRectF source;
        QSize texture;
        QRectF expected;
    };
    // A source rectangle is divided by the texture's size: 16 / 64, 8 / 32, 32 / 64 and 16 / 32
    // give (0.25, 0.25, 0.5, 0.5). An empty source, one of negative width, or a texture of size
    // zero gives the whole texture, (0, 0, 1, 1), which also keeps the zero size out of the
    // division.
    Case const cases[] = {
        {{0, 0, 64, 32}, {64, 32}, {0, 0, 1, 1}}, {{16, 8, 32, 16}, {64, 32}, {0.25, 0.25, 0.5, 0.5}},
        {{0, 0, 0, 0}, {64, 32}, {0, 0, 1, 1}},   {{5, 5, -10, 10}, {64, 32}, {0, 0, 1, 1}},
        {{5, 5, 10, 10}, {0, 0}, {0, 0, 1, 1}},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(near(metal::textureRectOf(c.source, c.texture), c.expected)) << text(c.source);
}

TEST(MetalPainterShaders, VariantForEveryEffectCombination)
{
    struct FrameCase
    {
        bool source;
        bool palette;
        bool rounded;
        bool key;
        int algorithm;
        bool shrink;
        char const* name;
    };
    // Without a source the plain shader is chosen whatever else is set. The key decides next:
    // algorithm 0 takes the YUV variant, while 1 and the unknown 7 take HSL, and shrink changes
    // the name for HSL alone. Rounded corners combine with either key. The palette shows in the
    // name just when neither corners nor key are on, and without a key the algorithm and shrink
    // have no effect.
    FrameCase const frames[] = {
        {false, true, true, true, 1, true, "samplingShader"},
        {true, false, false, false, 1, false, "samplingShader"},
        {true, false, false, false, 0, false, "samplingShader"},
        {true, true, false, false, 0, false, "samplingShaderWithPalette"},
        {true, false, true, false, 0, false, "samplingShaderWithRoundedCorners"},
        {true, true, true, false, 0, false, "samplingShaderWithRoundedCorners"},
        {true, false, false, false, 1, true, "samplingShader"},
        {true, false, false, true, 1, false, "samplingShaderWithChromakeyHSL"},
        {true, false, false, true, 1, true, "samplingShaderWithChromakeyHSLShrink"},
        {true, true, false, true, 0, false, "samplingShaderWithChromakeyYUV"},
        {true, true, false, true, 0, true, "samplingShaderWithChromakeyYUV"},
        {true, false, false, true, 7, false, "samplingShaderWithChromakeyHSL"},
        {true, false, true, true, 1, false, "samplingShaderWithRoundedCornersAndChromakeyHSL"},
        {true, false, true, true, 1, true, "samplingShaderWithRoundedCornersAndChromakeyHSLShrink"},
        {true, true, true, true, 0, false, "samplingShaderWithRoundedCornersAndChromakeyYUV"},
        {true, true, true, true, 0, true, "samplingShaderWithRoundedCornersAndChromakeyYUV"},
    };
    // The name is turned into a std::string so that gtest compares the characters with the
    // expected literal and prints both on a mismatch.
    for (FrameCase const& c : frames)
        EXPECT_EQ(
            metal::frameFragmentShaderName(c.source, c.palette, c.rounded, c.key, c.algorithm, c.shrink).toStdString(),
            c.name);

    struct NoiseCase
    {
        bool source;
        bool palette;
        bool rounded;
        char const* name;
    };
    // Unlike the frame shaders, the noise shaders have a variant of their own for palette and
    // rounded corners together. No source again gives the plain one, whatever the other flags say.
    NoiseCase const noises[] = {
        {false, true, true, "fragmentShaderNoise"},
        {true, false, false, "fragmentShaderNoise"},
        {true, true, false, "fragmentShaderNoiseWithPalette"},
        {true, false, true, "fragmentShaderNoiseWithRoundedCorners"},
        {true, true, true, "fragmentShaderNoiseWithPaletteAndRoundedCorners"},
    };
    for (NoiseCase const& c : noises)
        EXPECT_EQ(metal::noiseFragmentShaderName(c.source, c.palette, c.rounded).toStdString(), c.name);
}

TEST(MetalPainterShaders, NoiseBandSweepsEveryThreeSeconds)
{
    struct Case
    {
        int millisecond;
        float progress;
    };
    // Progress is -0.2 + 1.2 * (ms mod 3000) / 3000. At 1500 that is -0.2 + 0.6 = 0.4, at 2999 it
    // is 0.9996, and at 3000 the band jumps back to -0.2. 59999 mod 3000 is 2999, so the last
    // millisecond of a minute closes a full sweep and the next minute starts without a jump inside
    // the band.
    Case const cases[] = {
        {0, -0.2f}, {1500, 0.4f}, {2999, 0.9996f}, {3000, -0.2f}, {4500, 0.4f}, {59999, 0.9996f},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(metal::noiseProgressAt(c.millisecond), c.progress, 1e-4) << c.millisecond;
}

// ---- the layer painter's blocks ----

TEST(MetalLayerBlocks, PaletteValues)
{
    core::video::Palette palette;
    // Palette values are in steps of 1/256: 64 becomes 0.25, 32 becomes 0.125 and -256 becomes -1.
    // Contrast is the exception, a factor around 1: 1 + (-128) / 256 = 0.5.
    palette.brightness = 64;
    palette.contrast = -128;
    palette.saturation = 32;
    palette.redIntensity = -256;
    palette.greenIntensity = 128;
    palette.blueIntensity = 1;
    metal::VideoLayerPalette const block = metal::layerPalette(palette);
    EXPECT_FLOAT_EQ(block.brightness, 0.25f);
    EXPECT_FLOAT_EQ(block.contrast, 0.5f);
    EXPECT_FLOAT_EQ(block.saturation, 0.125f);
    EXPECT_FLOAT_EQ(block.redIntensity, -1.0f);
    EXPECT_FLOAT_EQ(block.greenIntensity, 0.5f);
    EXPECT_FLOAT_EQ(block.blueIntensity, 1.0f / 256);
    // Grayscale wins over the saturation value.
    palette.grayscale = true;
    // This is -255 / 256, exact in a float; the 32 set above no longer shows in the result.
    EXPECT_FLOAT_EQ(metal::layerPalette(palette).saturation, -0.99609375f);
    // A neutral palette changes nothing in the shader: contrast 1, everything else 0.
    metal::VideoLayerPalette const neutral = metal::layerPalette(core::video::Palette());
    EXPECT_EQ(neutral.contrast, 1.0f);
    EXPECT_EQ(neutral.brightness + neutral.saturation + neutral.redIntensity + neutral.greenIntensity +
                  neutral.blueIntensity,
              0.0f);
}

TEST(MetalLayerBlocks, RoundedCornerBlockCentresTheBox)
{
    metal::RoundedCornerSettings const block =
        metal::roundedCornerSettings(QSize(320, 180), 0.4f, QRectF(0.25, 0.1, 0.5, 0.6));
    EXPECT_EQ(block.resolutionWidth, 320.0f);
    EXPECT_EQ(block.resolutionHeight, 180.0f);
    EXPECT_FLOAT_EQ(block.cornerRad, 0.4f);
    // (1 - 2x - w, 1 - 2y - h): the offset that moves the box's centre to the origin.
    EXPECT_FLOAT_EQ(block.posOffset[0], 0.0f);
    // 1 - 2 * 0.1 - 0.6 = 0.2: the box's centre is at 0.1 + 0.3 = 0.4, which is 0.1 off the
    // middle, and the offset counts in units of half the picture. Horizontally the box is centred,
    // 0.25 + 0.25 = 0.5, hence 0.
    EXPECT_FLOAT_EQ(block.posOffset[1], 0.2f);
    EXPECT_FLOAT_EQ(block.boxScale[0], 0.5f);
    EXPECT_FLOAT_EQ(block.boxScale[1], 0.6f);
}

// The weight the table gives a hue in degrees: the shader looks it up at (600 - hue) mod 360.
float weightOf(float const (&table)[metal::kHueTableSize], int hue)
{
    // Hue 180 is found at 420 mod 360 = 60, and hue -18 at 618 mod 360 = 258, so callers may count
    // degrees below zero. The second "+ 360) % 360" is needed for hues above 600, where the C++
    // remainder would be negative and index before the table.
    return table[((600 - hue) % 360 + 360) % 360];
}

TEST(MetalLayerBlocks, HueTable)
{
    struct Case
    {
        char const* name;
        // Centre, width, lower ramp and upper ramp, as fractions of the full circle of 360
        // degrees.
        hsl::Filter filter;
        int firstKeyed; // degrees, inclusive
        int lastKeyed;
        int lowRamp; // degrees below firstKeyed that rise from 0 to 1
        int highRamp;
    };
    // A weight of 0 means keyed, 1 untouched. Centre 0.5 and width 0.25 are 180 and 90 degrees, so
    // the range runs from 135 up to but not including 225, and the last keyed degree is 224. A
    // ramp of 0.1 is 36 degrees. Around 0 the range is -18 to 17, which makes the fill wrap past
    // the end of the circle.
    Case const cases[] = {
        {"centre 0.5, width 0.25", {0.5, 0.25, 0, 0}, 135, 224, 0, 0},
        {"ramps of 36 degrees", {0.5, 0.25, 0.1, 0.1}, 135, 224, 36, 36},
        {"across 0 degrees", {0.0, 0.1, 0, 0}, -18, 17, 0, 0},
        {"only a lower ramp", {0.25, 0.1, 0.05, 0}, 72, 107, 18, 0},
    };
    for (Case const& c : cases) {
        float table[metal::kHueTableSize];
        metal::fillHueTable(table, c.filter);
        // The walk starts and ends 20 degrees outside the ramps, so the change back to 1 is
        // checked on both sides as well.
        for (int hue = c.firstKeyed - c.lowRamp - 20; hue <= c.lastKeyed + c.highRamp + 20; ++hue) {
            // The ramps are a degree apart in form because the range is half open. Below, 134
            // gives 1/36 and 99 gives 36/36 = 1; above, 225 is the exact end of the range and
            // still gives 0, 260 gives 35/36, and 1 is reached at 261. With a ramp of 0 its branch
            // can't be entered, so there is no division by zero.
            float expected = 1.0f;
            if (hue >= c.firstKeyed && hue <= c.lastKeyed)
                expected = 0.0f;
            else if (hue < c.firstKeyed && hue >= c.firstKeyed - c.lowRamp)
                expected = float(c.firstKeyed - hue) / float(c.lowRamp);
            else if (hue > c.lastKeyed && hue <= c.lastKeyed + c.highRamp)
                expected = float(hue - c.lastKeyed - 1) / float(c.highRamp);
            EXPECT_NEAR(weightOf(table, hue), expected, 1e-6) << c.name << " at " << hue;
        }
    }
    // The exact spot check: every index (600 - h) mod 360 for h 135..224 is zero, every other one 1.0.
    float table[metal::kHueTableSize];
    metal::fillHueTable(table, hsl::Filter{0.5, 0.25, 0, 0});
    int zeros = 0;
    for (int i = 0; i < metal::kHueTableSize; ++i) {
        // The mapping from hue to index is its own inverse, so the same formula turns an index
        // back into a hue: index 16 is hue 224 and index 105 is hue 135.
        int const hue = ((600 - i) % 360 + 360) % 360;
        bool const keyed = hue >= 135 && hue <= 224;
        EXPECT_EQ(table[i], keyed ? 0.0f : 1.0f) << i;
        zeros += table[i] == 0.0f;
    }
    // 0.25 of 360 degrees, which also confirms that the keyed entries are distinct and that none
    // is lost to the wrap.
    EXPECT_EQ(zeros, 90);
    // A filter of nothing keys nothing; one wider than the circle keys everything.
    metal::fillHueTable(table, hsl::Filter{});
    // A smallest weight of 1 proves that no entry is keyed; below, a largest weight of 0 proves
    // that none is left out.
    EXPECT_EQ(*std::min_element(std::begin(table), std::end(table)), 1.0f);
    // The width of 1.5 is 540 degrees, from -90 to 450, so the fill passes over parts of the
    // circle twice and still has to stay inside the table.
    metal::fillHueTable(table, hsl::Filter{0.5, 1.5, 0, 0});
    EXPECT_EQ(*std::max_element(std::begin(table), std::end(table)), 0.0f);
}

TEST(MetalLayerBlocks, SaturationAndLightnessTables)
{
    struct Case
    {
        char const* name;
        hsl::Filter filter;
        // The one table entry the case looks at; the rest of the table is not compared.
        int entry;
        float expected;
    };
    // Entry i stands for i / 256.
    Case const cases[] = {
        {"below the ramp", {0.5, 0.25, 0.125, 0.125}, 63, 1.0f},
        {"ramp start", {0.5, 0.25, 0.125, 0.125}, 64, 1.0f},
        {"in the lower ramp", {0.5, 0.25, 0.125, 0.125}, 80, 0.5f},
        {"range start", {0.5, 0.25, 0.125, 0.125}, 96, 0.0f},
        {"range end, exclusive", {0.5, 0.25, 0.125, 0.125}, 159, 0.0f},
        {"upper ramp start", {0.5, 0.25, 0.125, 0.125}, 160, 0.0f},
        {"in the upper ramp", {0.5, 0.25, 0.125, 0.125}, 176, 0.5f},
        {"above the ramp", {0.5, 0.25, 0.125, 0.125}, 192, 1.0f},
        {"no ramps, just below", {0.5, 0.25, 0, 0}, 95, 1.0f},
        {"no ramps, in", {0.5, 0.25, 0, 0}, 96, 0.0f},
        {"no ramps, just above", {0.5, 0.25, 0, 0}, 160, 1.0f},
        {"range past the top", {0.9, 0.5, 0, 0}, 255, 0.0f},
        {"nothing keyed", {}, 0, 1.0f},
        {"nothing keyed, top", {}, 255, 1.0f},
    };
    for (Case const& c : cases) {
        float table[metal::kLevelTableSize];
        metal::fillLevelTable(table, c.filter);
        EXPECT_NEAR(table[c.entry], c.expected, 1e-6) << c.name;
    }
}

TEST(MetalLayerBlocks, YuvBlock)
{
    namespace yuv = core::video::chromakey::yuv_ellipsoid;
    struct Case
    {
        char const* name;
        yuv::EllipsoidDesc desc;
        double softness;
        double spill;
        float yInv;
        float uInv;
        bool spillReduced;
    };
    // The shader gets inverse squared radii: 1 / (40 * 40) = 1/1600 and 1 / (20 * 20) = 1/400. A
    // radius of 0 has no inverse and is replaced by 1000000. A zero luma radius also turns spill
    // reduction off, although the case asks for 0.5.
    Case const cases[] = {
        {"green", {149, 44, 22, 40, 20, 10}, 0.1, 0.5, 1.0f / 1600, 1.0f / 400, true},
        {"zero luma radius", {149, 44, 22, 0, 20, 10}, 0.1, 0.5, 1000000.0f, 1.0f / 400, false},
        {"no key at all", {}, 0.0, 1.0, 1000000.0f, 1000000.0f, false},
    };
    for (Case const& c : cases) {
        metal::YUVEllipsoidSettings block;
        // Set before the fill, so that the checks at the end of the loop can tell whether the fill
        // overwrites fields that are not its own.
        block.resolutionWidth = 7;
        block.blurRadius = 3;
        metal::fillYuvBlock(block, c.desc, c.softness, c.spill);
        EXPECT_EQ(block.yCenter, float(c.desc.yCenter)) << c.name;
        EXPECT_EQ(block.vCenter, float(c.desc.vCenter)) << c.name;
        EXPECT_FLOAT_EQ(block.yInvSquaredRad, c.yInv) << c.name;
        EXPECT_FLOAT_EQ(block.uInvSquaredRad, c.uInv) << c.name;
        EXPECT_TRUE(std::isfinite(block.vInvSquaredRad)) << c.name;
        // Softness becomes a slope: 0.1 gives 1 / 0.3, about 3.33. The floor of 0.00001 caps it at
        // 100000 for a softness of 0, where the division would otherwise have no finite result.
        EXPECT_FLOAT_EQ(block.softness, float(1.0 / std::max(0.00001, 3 * c.softness))) << c.name;
        EXPECT_TRUE(std::isfinite(block.spillReduction)) << c.name;
        EXPECT_EQ(block.spillReduction > 0, c.spillReduced) << c.name;
        // Left to the painter.
        EXPECT_EQ(block.resolutionWidth, 7.0f) << c.name;
        EXPECT_EQ(block.blurRadius, 3u) << c.name;
    }
    // The spill channel is the one of the key colour's region: green, blue or red.
    struct Spill
    {
        yuv::EllipsoidDesc desc;
        // These flags are inverted: the channel that spills has 0 and the other two have 1.
        int notRed;
        int notGreen;
        int notBlue;
    };
    Spill const spills[] = {
        {{149, 44, 22, 40, 40, 40}, 1, 0, 1},  // pure green
        {{29, 255, 107, 40, 40, 40}, 1, 1, 0}, // pure blue
        {{76, 85, 255, 40, 40, 40}, 0, 1, 1},  // pure red
    };
    for (Spill const& s : spills) {
        metal::YUVEllipsoidSettings block;
        metal::fillYuvBlock(block, s.desc, 0.1, 0.5);
        EXPECT_EQ(block.spillNotRed, s.notRed) << s.desc.yCenter;
        EXPECT_EQ(block.spillNotGreen, s.notGreen) << s.desc.yCenter;
        EXPECT_EQ(block.spillNotBlue, s.notBlue) << s.desc.yCenter;
    }
}

// The zero-radius guard in the shader's own arithmetic: the distance stays finite and the alpha a number, so a
// zero radius keys nothing instead of turning the picture into NaN.
TEST(MetalLayerBlocks, ZeroRadiusKeepsTheShaderDistanceFinite)
{
    metal::YUVEllipsoidSettings block;
    metal::fillYuvBlock(block, {149, 44, 22, 0, 0, 0}, 0.1, 0.5);
    // A colour one level off the centre on each axis, as the shader sums it in floats.
    float const d = 1 * block.yInvSquaredRad + 1 * block.uInvSquaredRad + 1 * block.vInvSquaredRad;
    // Each zero radius contributes 1000000, so the distance is 3000000. The checks below build on
    // it, hence the assertion that stops the test here.
    ASSERT_TRUE(std::isfinite(d));
    // (3000000 - 1) times the slope is far above 1 and is clamped to it: full alpha, the colour
    // stays.
    float const alpha = std::clamp((d - 1) * block.softness, 0.0f, 1.0f);
    EXPECT_EQ(alpha, 1.0f);
    // The quotient lies between 0 and 1, so its floor is 0 and no spill is taken out. The lower
    // bound on d keeps the division defined at the very centre, where the distance is 0.
    EXPECT_EQ(std::floor(block.spillReduction / std::max(d, 1e-10f)), 0.0f);
}

} // namespace metal_painter_tables_test
