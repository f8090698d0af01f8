#pragma once

// The blocks the painter's shaders read, laid out as the shaders declare them (std430 uniform buffers: 32-bit
// fields, pairs aligned to 8), and the arithmetic that fills them. Nothing here touches the device.

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace core::video {
struct LayerTransform;
struct Palette;
} // namespace core::video

namespace core::video::chromakey::hsl {
struct Filter;
}

namespace core::video::chromakey::yuv_ellipsoid {
struct EllipsoidDesc;
}

namespace core::video::metal {

// One corner of the drawn quad: clip-space position (y up) and texture coordinate (v down).
struct MetalVertex
{
    float position[2];
    float textureCoordinate[2];
};
static_assert(sizeof(MetalVertex) == 16);
using QuadVertices = std::array<MetalVertex, 4>;
static_assert(sizeof(QuadVertices) == 64);

// A 3 x 3 matrix as three columns of four floats, the fourth lane unused.
struct TransformMatrix
{
    float columns[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // Scales by s about the origin, then moves by (tx, ty).
    static TransformMatrix moveAndScale(float tx, float ty, float s);

    // The matrix applied to (x, y, 1), without the third row.
    QPointF map(QPointF const& point) const;
};
static_assert(sizeof(TransformMatrix) == 48);

struct VideoLayerPalette
{
    float brightness = 0;
    float contrast = 1;
    float saturation = 0;
    float redIntensity = 0;
    float greenIntensity = 0;
    float blueIntensity = 0;
};
static_assert(sizeof(VideoLayerPalette) == 24);

struct NoiseParameters
{
    float random = 0;
    float glow = 0;
    float progress = 0;
};
static_assert(sizeof(NoiseParameters) == 12);

struct RoundedCornerSettings
{
    float resolutionWidth = 0;
    float resolutionHeight = 0;
    float cornerRad = 0;
    float unused = 0;
    float posOffset[2] = {0, 0};
    float boxScale[2] = {0, 0};
};
static_assert(sizeof(RoundedCornerSettings) == 32);

constexpr int kHueTableSize = 360;
constexpr int kLevelTableSize = 256;

struct HSLKeyingSettings
{
    float resolutionWidth = 0;
    float resolutionHeight = 0;
    std::uint32_t shrinkRadius = 0;
    std::uint32_t blurRadius = 0;
    std::int32_t spillNotRed = 1;
    std::int32_t spillNotGreen = 1;
    std::int32_t spillNotBlue = 1;
    std::int32_t unused = 0;
    float hueFilter[kHueTableSize];
    float satFilter[kLevelTableSize];
    float lumFilter[kLevelTableSize];
};
static_assert(sizeof(HSLKeyingSettings) == 3520);
static_assert(offsetof(HSLKeyingSettings, hueFilter) == 32);
static_assert(offsetof(HSLKeyingSettings, satFilter) == 1472);
static_assert(offsetof(HSLKeyingSettings, lumFilter) == 2496);

struct YUVEllipsoidSettings
{
    float resolutionWidth = 0;
    float resolutionHeight = 0;
    std::uint32_t blurRadius = 0;
    float yCenter = 0;
    float uCenter = 0;
    float vCenter = 0;
    float yInvSquaredRad = 0;
    float uInvSquaredRad = 0;
    float vInvSquaredRad = 0;
    float softness = 0;
    float spillReduction = 0;
    std::int32_t spillNotRed = 1;
    std::int32_t spillNotGreen = 1;
    std::int32_t spillNotBlue = 1;
};
static_assert(sizeof(YUVEllipsoidSettings) == 56);

// ---- geometry of a draw ----

// The four corners of the quad (fractions of the viewport, y down) as a triangle strip: top-right, top-left,
// bottom-right, bottom-left, each with the matching corner of the texture rectangle.
QuadVertices quadVertices(QRectF const& quad, QRectF const& textureRect);

// Places the source rectangle's picture in the target rectangle as the transform says: its scale behaviour and
// zoom, its alignment where the picture overflows, its flips and quarter turns (clockwise on screen). The result
// maps the viewport's clip space onto itself.
TransformMatrix frameMatrix(QRectF const& targetRect, QRectF const& sourceRect, LayerTransform const& transform);

// The part of the viewport (fractions, y down) that the quad covers once the matrix has scaled and turned it; the
// translation is left out.
QRectF frameBounds(TransformMatrix const& matrix, QRectF const& quad);

// The bounds (fractions of the target rectangle) in output pixels, within the target rectangle, with inclusive
// right and bottom edges.
QRect affectedPixels(QRectF const& bounds, QRectF const& targetRect);

// The source rectangle in texture coordinates of a texture of that size; the whole texture for a source rectangle
// without area.
QRectF textureRectOf(QRectF const& sourceRect, QSize const& textureSize);

// ---- shader variants ----

// Algorithm 0 is the YUV ellipsoid, any other HSL keying, whose contours shrink only in the variants for shrink.
// The palette has a variant of its own only without rounded corners and key, whose variants always apply it.
QString frameFragmentShaderName(bool hasSource, bool palette, bool roundedCorners, bool chromaKey,
                                int chromaKeyAlgorithm, bool shrink);
QString noiseFragmentShaderName(bool hasSource, bool palette, bool roundedCorners);

// Where the noise picture's bright band stands: -0.2 rising to just under 1.0 over every 3 seconds.
float noiseProgressAt(int millisecondOfMinute);

// ---- layer effects ----

VideoLayerPalette layerPalette(Palette const& palette);
// The rectangle in fractions of the drawn quad, the radius a fraction of the shorter half side.
RoundedCornerSettings roundedCornerSettings(QSize const& targetSize, float radius, QRectF const& rect);

// The weight of every hue, indexed by (600 - degrees) mod 360: 0 inside the filter's range, rising to 1 over the
// ramps on either side, 1 elsewhere.
void fillHueTable(float (&table)[kHueTableSize], chromakey::hsl::Filter const& filter);
// The weight of every saturation or lightness i / 256.
void fillLevelTable(float (&table)[kLevelTableSize], chromakey::hsl::Filter const& filter);

// 1 / (r * r); a zero radius gives a large weight (that axis then keys nothing) instead of a division by zero.
float inverseSquaredRadius(std::int32_t radius);
// The ellipsoid's centre, radii, spill channel, softness and spill reduction; the resolution and the blur radius
// are left as they are.
void fillYuvBlock(YUVEllipsoidSettings& block, chromakey::yuv_ellipsoid::EllipsoidDesc const& desc, double softness,
                  double spillReduction);

} // namespace core::video::metal
