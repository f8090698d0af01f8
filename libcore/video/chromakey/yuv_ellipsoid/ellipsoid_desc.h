#pragma once

#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <QMetaType>
#include <QVector>

#include <cstdint>

class QDataStream;

namespace core::video::chromakey::yuv_ellipsoid {

// One colour in YUV, 0..255 on each axis, chroma offset by 128.
struct YUVPoint
{
    std::int32_t y = 0;
    std::int32_t u = 0;
    std::int32_t v = 0;
};

bool operator==(YUVPoint const& a, YUVPoint const& b);
bool operator!=(YUVPoint const& a, YUVPoint const& b);

// The key ellipsoid. The default value means no key: centre (-1, -1, -1), radii 0.
struct EllipsoidDesc
{
    std::int32_t yCenter = -1;
    std::int32_t uCenter = -1;
    std::int32_t vCenter = -1;
    std::int32_t yRadius = 0;
    std::int32_t uRadius = 0;
    std::int32_t vRadius = 0;

    YUVPoint center() const { return {yCenter, uCenter, vCenter}; }
};

bool operator==(EllipsoidDesc const& a, EllipsoidDesc const& b);
bool operator!=(EllipsoidDesc const& a, EllipsoidDesc const& b);

// All three radii greater than 0.
inline bool isValid(EllipsoidDesc const& desc)
{
    return desc.yRadius > 0 && desc.uRadius > 0 && desc.vRadius > 0;
}

// The six fields as six 32-bit signed integers in declaration order, nothing else: 24 bytes. Stored settings hold
// this form, so it must not change.
QDataStream& operator<<(QDataStream& stream, EllipsoidDesc const& desc);
// A short stream leaves the description invalid and the stream's status set.
QDataStream& operator>>(QDataStream& stream, EllipsoidDesc& desc);

// Registers the type and its stream operators with the meta-type system, so that QVariants of it can be stored;
// safe to call often and from several threads.
void registerEllipsoidDescMetaType();

// Full-range 8-bit YUV of a 32-bit RGB value (alpha ignored), in fixed point so that every component (the
// analyzer, the inside test, the CPU table) sees exactly the same point for a colour.
inline YUVPoint rgbToYUV(std::uint32_t rgb)
{
    std::int32_t const r = std::int32_t((rgb >> 16) & 0xff);
    std::int32_t const g = std::int32_t((rgb >> 8) & 0xff);
    std::int32_t const b = std::int32_t(rgb & 0xff);
    return {std::int32_t(std::uint32_t(299 * r + 587 * g + 114 * b) / 1000u),
            (5000 * b - 1687 * r - 3313 * g) / 10000 + 128, (5000 * r - 4187 * g - 813 * b) / 10000 + 128};
}

// The inverse squared radii the distance uses; all 0 when any radius is 0 (or, from a damaged store, negative).
struct InverseSquares
{
    float y = 0.f;
    float u = 0.f;
    float v = 0.f;

    bool valid() const { return y > 0.f && u > 0.f && v > 0.f; }
};

inline InverseSquares inverseSquares(EllipsoidDesc const& desc)
{
    if (!isValid(desc))
        return {};
    // In 64 bits: a stored radius is not trusted to be small.
    auto const square = [](std::int32_t r) { return float(std::int64_t(r) * r); };
    return {1.f / square(desc.yRadius), 1.f / square(desc.uRadius), 1.f / square(desc.vRadius)};
}

// Normalised squared distance of a point to the ellipsoid's centre, summed in float in a fixed order so that the
// engine's table and the inside test agree to the last bit.
inline float normalizedSquaredDistance(EllipsoidDesc const& desc, InverseSquares const& inv, YUVPoint const& point)
{
    std::int64_t const dy = std::int64_t(point.y) - desc.yCenter;
    std::int64_t const du = std::int64_t(point.u) - desc.uCenter;
    std::int64_t const dv = std::int64_t(point.v) - desc.vCenter;
    float sum = float(dy * dy) * inv.y + 0.f;
    sum = sum + float(du * du) * inv.u;
    sum = sum + float(dv * dv) * inv.v;
    return sum;
}

// Whether the colour lies inside the ellipsoid, its border included. A description with a zero radius contains
// nothing, not even its centre.
bool isColorInside(EllipsoidDesc const& desc, std::uint32_t rgb);

// The candidate whose hue region's centre is nearest the point's hue; the first wins a tie, an empty list gives
// green.
hsl::HueRegionType getClosestRegion(YUVPoint const& point, QVector<hsl::HueRegionType> const& candidates);
// The largest normalised squared distance from the centre to the border of the YUV cube along one axis. Infinite
// for a zero radius: callers use it only for valid descriptions.
float calculateSpillReductionMaxRadius(EllipsoidDesc const& desc);

} // namespace core::video::chromakey::yuv_ellipsoid

Q_DECLARE_METATYPE(core::video::chromakey::yuv_ellipsoid::EllipsoidDesc)
