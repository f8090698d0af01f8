#pragma once

#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <QVector>

#include <cstdint>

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

// The candidate whose hue region's centre is nearest the point's hue; the first wins a tie, an empty list gives
// green.
hsl::HueRegionType getClosestRegion(YUVPoint const& point, QVector<hsl::HueRegionType> const& candidates);
// The largest normalised squared distance from the centre to the border of the YUV cube along one axis. Infinite
// for a zero radius: callers use it only for valid descriptions.
float calculateSpillReductionMaxRadius(EllipsoidDesc const& desc);

} // namespace core::video::chromakey::yuv_ellipsoid
