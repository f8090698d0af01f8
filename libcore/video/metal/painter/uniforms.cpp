/*
 * Computes the values the painter's shaders read, and the shader names that go with them, by plain
 * functions that keep no state. Geometry goes from rectangles in fractions with y down to clip
 * space with y up, through quadVertices and frameMatrix, and comes back as touched pixels through
 * frameBounds and affectedPixels. The rest turns palette, corner and chroma-key settings into
 * uniform blocks and lookup tables.
 */
#include "libcore/video/metal/painter/uniforms.h"

#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core::video::metal {

namespace {

// The table index of a hue in degrees, any sign.
int hueIndex(long long value)
{
    // The remainder of a negative number is negative or zero in C++, so the size is added and the
    // remainder taken again: -1 becomes kHueTableSize - 1.
    return int(((value % kHueTableSize) + kHueTableSize) % kHueTableSize);
}

// A double truncated towards zero, as a cast does, but within a range every loop below can count through.
long long truncated(double value)
{
    // Casting a NaN, an infinity or a value too large for the integer type is undefined, so these
    // are dealt with before the cast. -2.7 gives -2.
    if (!std::isfinite(value))
        return 0;
    return (long long)std::clamp(value, -1e6, 1e6);
}

} // namespace

TransformMatrix TransformMatrix::moveAndScale(float tx, float ty, float s)
{
    TransformMatrix matrix;
    matrix.columns[0][0] = s;
    matrix.columns[1][1] = s;
    matrix.columns[2][0] = tx;
    matrix.columns[2][1] = ty;
    return matrix;
}

QPointF TransformMatrix::map(QPointF const& point) const
{
    // The point is taken as (x, y, 1): the first two columns scale and turn it, the third moves
    // it. The third row is not read, so only matrices without perspective fit.
    return QPointF(columns[0][0] * point.x() + columns[1][0] * point.y() + columns[2][0],
                   columns[0][1] * point.x() + columns[1][1] * point.y() + columns[2][1]);
}

QuadVertices quadVertices(QRectF const& quad, QRectF const& textureRect)
{
    // Fractions from 0 to 1 become clip coordinates from -1 to 1, with y turned over. A quad at x
    // 0.25 with width 0.5 gets left -0.5 and right 0.5; y 0 gives top 1.
    float const left = float(2 * quad.x() - 1);
    float const right = float(2 * (quad.x() + quad.width()) - 1);
    float const top = float(1 - 2 * quad.y());
    float const bottom = float(1 - 2 * (quad.y() + quad.height()));
    float const u0 = float(textureRect.x());
    float const u1 = float(textureRect.x() + textureRect.width());
    float const v0 = float(textureRect.y());
    float const v1 = float(textureRect.y() + textureRect.height());
    // The order right, left, right, left is what a triangle strip needs to fill the rectangle.
    // Texture coordinates keep y down, so v0 goes with the top.
    return {{
        {{right, top}, {u1, v0}},
        {{left, top}, {u0, v0}},
        {{right, bottom}, {u1, v1}},
        {{left, bottom}, {u0, v1}},
    }};
}

TransformMatrix frameMatrix(QRectF const& targetRect, QRectF const& sourceRect, LayerTransform const& transform)
{
    TransformMatrix matrix;
    QSizeF const target = targetRect.size();
    // Written as a negated test so that a NaN size is caught as well. The default matrix is
    // returned before anything is divided by the size.
    if (!(target.width() > 0 && target.height() > 0))
        return matrix;
    // Quarter turns brought into 0 to 3, negative ones included: -1 becomes 3.
    int const turns = ((static_cast<int>(transform.rotation) % 4) + 4) % 4;
    // After an odd number of quarter turns the picture's width lies along the target's height, so
    // the sides are swapped before the size is fitted to the target.
    QSizeF const source = (turns == 1 || turns == 3) ? sourceRect.size().transposed() : sourceRect.size();
    QSizeF const zoomed = transform.scaleSize(source, target) * qreal(transform.scale);
    // The position moves the picture only along an axis where it is larger than the target. With a
    // target 100 high and a zoomed height of 200, position y 0 puts the centre at 50 + 100 * 0.5 =
    // 100, which shows the top half; 0.5 keeps it at 50, the middle.
    QPointF const centre(
        target.width() / 2 + std::max(zoomed.width() - target.width(), 0.0) * (0.5 - transform.position.x()),
        target.height() / 2 + std::max(zoomed.height() - target.height(), 0.0) * (0.5 - transform.position.y()));
    // The scale acts after the turn, so sx belongs to the target's horizontal axis and a flip
    // mirrors the picture as seen, whatever its rotation.
    double sx = zoomed.width() / target.width();
    double sy = zoomed.height() / target.height();
    if (transform.flipHorizontal)
        sx = -sx;
    if (transform.flipVertical)
        sy = -sy;
    double const tx = 2 * centre.x() / target.width() - 1;
    double const ty = 1 - 2 * centre.y() / target.height();
    // Whole numbers keep the zeros exact, which sin and cos of a quarter turn would not. For one
    // turn c is 0 and s is 1, so the top point (0, 1) goes to (sx, 0), the right: turns run
    // clockwise.
    static int const cosines[4] = {1, 0, -1, 0};
    static int const sines[4] = {0, 1, 0, -1};
    double const c = cosines[turns];
    double const s = sines[turns];
    // Translate(tx, ty) * Scale(sx, sy) * R, R with the columns (c, -s, 0), (s, c, 0), (0, 0, 1).
    matrix.columns[0][0] = float(sx * c);
    matrix.columns[0][1] = float(sy * -s);
    matrix.columns[1][0] = float(sx * s);
    matrix.columns[1][1] = float(sy * c);
    matrix.columns[2][0] = float(tx);
    matrix.columns[2][1] = float(ty);
    return matrix;
}

QRectF frameBounds(TransformMatrix const& matrix, QRectF const& quad)
{
    TransformMatrix turnOnly = matrix;
    // The shift is left out. frameMatrix shifts only where the picture exceeds the target, and
    // there a full quad with a position between 0 and 1 covers that axis anyway.
    turnOnly.columns[2][0] = 0;
    turnOnly.columns[2][1] = 0;
    QuadVertices const corners = quadVertices(quad, QRectF());
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double top = left;
    double bottom = right;
    // A turn or a flip changes which corner is leftmost or topmost, so all four are compared.
    for (MetalVertex const& corner : corners) {
        QPointF const clip = turnOnly.map(QPointF(corner.position[0], corner.position[1]));
        double const x = 0.5 + 0.5 * clip.x();
        double const y = 0.5 - 0.5 * clip.y();
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRect affectedPixels(QRectF const& bounds, QRectF const& targetRect)
{
    QRectF const placed(targetRect.x() + bounds.x() * targetRect.width(),
                        targetRect.y() + bounds.y() * targetRect.height(), bounds.width() * targetRect.width(),
                        bounds.height() * targetRect.height());
    QRectF const covered = placed.intersected(targetRect);
    // This QRect constructor takes the last pixel inside, hence the - 1. Bounds of x 0.25 and
    // width 0.5 in a target 200 wide at 0 cover 50 to 150, giving pixels 50 to 149. Without
    // overlap the result is an empty rectangle.
    return QRect(QPoint(qRound(covered.x()), qRound(covered.y())),
                 QPoint(qRound(covered.x() + covered.width()) - 1, qRound(covered.y() + covered.height()) - 1));
}

QRectF textureRectOf(QRectF const& sourceRect, QSize const& textureSize)
{
    // An empty source rectangle stands for the whole texture, and the size test keeps the
    // divisions below from dividing by zero.
    if (!(sourceRect.width() > 0 && sourceRect.height() > 0) || textureSize.width() <= 0 || textureSize.height() <= 0)
        return QRectF(0, 0, 1, 1);
    qreal const w = textureSize.width();
    qreal const h = textureSize.height();
    // Nothing is clamped: a rectangle reaching past the texture gives fractions outside 0 to 1. In
    // a texture 400 wide, x 100 and width 200 become 0.25 and 0.5.
    return QRectF(sourceRect.x() / w, sourceRect.y() / h, sourceRect.width() / w, sourceRect.height() / h);
}

QString frameFragmentShaderName(bool hasSource, bool palette, bool roundedCorners, bool chromaKey,
                                int chromaKeyAlgorithm, bool shrink)
{
    if (!hasSource)
        return QStringLiteral("samplingShader");
    bool const hsl = chromaKeyAlgorithm != 0;
    // The combined case is tested before the single ones, which would otherwise hide it. The
    // palette picks a name of its own only without corners and key, and shrink counts only for the
    // HSL key.
    if (roundedCorners && chromaKey) {
        if (!hsl)
            return QStringLiteral("samplingShaderWithRoundedCornersAndChromakeyYUV");
        return shrink ? QStringLiteral("samplingShaderWithRoundedCornersAndChromakeyHSLShrink")
                      : QStringLiteral("samplingShaderWithRoundedCornersAndChromakeyHSL");
    }
    if (roundedCorners)
        return QStringLiteral("samplingShaderWithRoundedCorners");
    if (chromaKey) {
        if (!hsl)
            return QStringLiteral("samplingShaderWithChromakeyYUV");
        return shrink ? QStringLiteral("samplingShaderWithChromakeyHSLShrink")
                      : QStringLiteral("samplingShaderWithChromakeyHSL");
    }
    if (palette)
        return QStringLiteral("samplingShaderWithPalette");
    return QStringLiteral("samplingShader");
}

QString noiseFragmentShaderName(bool hasSource, bool palette, bool roundedCorners)
{
    if (!hasSource)
        return QStringLiteral("fragmentShaderNoise");
    if (palette && roundedCorners)
        return QStringLiteral("fragmentShaderNoiseWithPaletteAndRoundedCorners");
    if (palette)
        return QStringLiteral("fragmentShaderNoiseWithPalette");
    if (roundedCorners)
        return QStringLiteral("fragmentShaderNoiseWithRoundedCorners");
    return QStringLiteral("fragmentShaderNoise");
}

float noiseProgressAt(int millisecondOfMinute)
{
    int const m = ((millisecondOfMinute % 3000) + 3000) % 3000;
    // Runs from -0.2 up to just below 1 in each 3 seconds: 0 ms gives -0.2, 1500 ms gives 0.4.
    return float(m * 1.2 / 3000.0 - 0.2);
}

VideoLayerPalette layerPalette(Palette const& palette)
{
    VideoLayerPalette block;
    block.brightness = float(palette.brightness) / 256.0f;
    // Contrast is a factor around 1, unlike its neighbours around 0: a setting of 0 gives 1, 128
    // gives 1.5 and -256 gives 0.
    block.contrast = float(palette.contrast + 256) / 256.0f;
    // Greyscale overrides the saturation setting with -255/256.
    block.saturation = palette.grayscale ? -0.99609375f : float(palette.saturation) / 256.0f;
    block.redIntensity = float(palette.redIntensity) / 256.0f;
    block.greenIntensity = float(palette.greenIntensity) / 256.0f;
    block.blueIntensity = float(palette.blueIntensity) / 256.0f;
    return block;
}

RoundedCornerSettings roundedCornerSettings(QSize const& targetSize, float radius, QRectF const& rect)
{
    RoundedCornerSettings block;
    block.resolutionWidth = float(targetSize.width());
    block.resolutionHeight = float(targetSize.height());
    block.cornerRad = radius;
    // Zero for a rectangle centred on that axis; x 0 with width 0.5 gives 0.5.
    block.posOffset[0] = float(1 - 2 * rect.x() - rect.width());
    block.posOffset[1] = float(1 - 2 * rect.y() - rect.height());
    block.boxScale[0] = float(rect.width());
    block.boxScale[1] = float(rect.height());
    return block;
}

void fillHueTable(float (&table)[kHueTableSize], chromakey::hsl::Filter const& filter)
{
    // The table holds 0 inside the hue range, 1 outside it and ramps between. Centre 0.5 and width
    // 0.25 give m 135 and l 225; falloffs of 0.125 give ramps of 45 entries, from hue 90 up to the
    // range and from 225 onwards.
    double const half = filter.width / 2;
    long long const m = truncated((filter.center - half) * 360);
    long long const l = truncated((filter.center + half) * 360);
    // A ramp or a range wider than the circle covers every index anyway.
    long long const nLow = std::min<long long>(truncated(filter.lowerFalloff * 360), kHueTableSize);
    long long const nHigh = std::min<long long>(truncated(filter.upperFalloff * 360), kHueTableSize);
    // Everything starts outside the range, then the lower ramp, the range and the upper ramp are
    // written in turn; where they overlap on the circle, the later one wins. The index falls as
    // the hue rises, hue h being at 600 - h before wrapping. A falloff of zero or less skips its
    // loop, and so its division.
    std::fill(std::begin(table), std::end(table), 1.0f);
    for (long long i = 0; i < nLow; ++i)
        table[hueIndex(600 + nLow - m - i)] = float(1.0 - double(i) / double(nLow));
    for (long long u = m; u < l && u < m + kHueTableSize; ++u)
        table[hueIndex(600 - u)] = 0.0f;
    for (long long i = 0; i < nHigh; ++i)
        table[hueIndex(600 - l - i)] = float(double(i) / double(nHigh));
}

void fillLevelTable(float (&table)[kLevelTableSize], chromakey::hsl::Filter const& filter)
{
    double const start = filter.center - filter.width / 2;
    double const end = filter.center + filter.width / 2;
    double const lo = filter.lowerFalloff;
    double const hi = filter.upperFalloff;
    for (int i = 0; i < kLevelTableSize; ++i) {
        double const v = i / 256.0;
        double value = 1.0;
        // The tests go upwards through the levels and rely on that order. With centre 0.5, width
        // 0.25 and falloffs of 0.125, the range is 0.375 to 0.625: entry 80 is 0.3125 and gets
        // 0.5, entry 128 gets 0. A zero falloff makes a hard edge without dividing by it.
        if (v < start - lo)
            value = 1.0;
        else if (v < start && lo > 0)
            value = (start - v) / lo;
        else if (v < end)
            value = 0.0;
        else if (hi > 0)
            value = v < end + hi ? (v - end) / hi : 1.0;
        else
            value = 1.0;
        table[i] = float(value);
    }
}

float inverseSquaredRadius(std::int32_t radius)
{
    // Widened before multiplying, since a radius of 50000 already overflows 32 bits when squared.
    // A zero radius gets a large finite value in place of an infinity.
    std::int64_t const square = std::int64_t(radius) * radius;
    return square == 0 ? 1000000.0f : 1.0f / float(square);
}

void fillYuvBlock(YUVEllipsoidSettings& block, chromakey::yuv_ellipsoid::EllipsoidDesc const& desc, double softness,
                  double spillReduction)
{
    namespace yuv = chromakey::yuv_ellipsoid;
    namespace hsl = chromakey::hsl;
    block.yCenter = float(desc.yCenter);
    block.uCenter = float(desc.uCenter);
    block.vCenter = float(desc.vCenter);
    block.yInvSquaredRad = inverseSquaredRadius(desc.yRadius);
    block.uInvSquaredRad = inverseSquaredRadius(desc.uRadius);
    block.vInvSquaredRad = inverseSquaredRadius(desc.vRadius);
    // Only these three regions are candidates. When green is the closest, spillNotGreen is false
    // and the other two flags are true.
    hsl::HueRegionType const region = yuv::getClosestRegion(desc.center(), {hsl::Green, hsl::Blue, hsl::Red});
    block.spillNotRed = region != hsl::Red;
    block.spillNotGreen = region != hsl::Green;
    block.spillNotBlue = region != hsl::Blue;
    // The floor limits the result to about 100000 when softness is zero or negative; a softness of
    // 0.1 gives about 3.33.
    block.softness = float(1.0 / std::max(0.00001, 3 * softness));
    bool const valid = desc.yRadius > 0 && desc.uRadius > 0 && desc.vRadius > 0;
    // The reach is computed only for an ellipsoid with three positive radii, and a result that is
    // not finite is replaced below, so the shader gets 0 in both cases.
    float const reach = valid ? yuv::calculateSpillReductionMaxRadius(desc) : 0.0f;
    block.spillReduction = std::isfinite(reach) ? float(reach * spillReduction) : 0.0f;
}

} // namespace core::video::metal
