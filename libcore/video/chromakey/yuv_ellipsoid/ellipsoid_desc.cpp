/*
 * Compares, stores and evaluates the YUV key ellipsoid. The stream operators and the meta-type
 * registration let a description travel through QVariant and QDataStream, while the colour test
 * and the spill limit work in normalised squared distance, where 1 is the ellipsoid's border.
 * Region choice goes back from YUV to an approximate RGB hue first.
 */
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"

#include <QDataStream>

#include <algorithm>

namespace core::video::chromakey::yuv_ellipsoid {

namespace {

// Truncates before clamping, since many YUV points convert to RGB values outside 0..255.
int toChannel(double value)
{
    return std::clamp(int(value), 0, 255);
}

// Pure green is YUV (149, 44, 22), which converts back to RGB (0, 253, 0) and gives hue 120. Greys
// have no hue and return 0, the same as red.
int hueOf(YUVPoint const& point)
{
    int const r = toChannel(point.y + 1.402 * (point.v - 128));
    int const g = toChannel(point.y - 0.34414 * (point.u - 128) - 0.71414 * (point.v - 128));
    int const b = toChannel(point.y + 1.772 * (point.u - 128));
    int const max = std::max({r, g, b});
    int const min = std::min({r, g, b});
    if (max == min)
        return 0;
    int const d = max - min;
    int hue = 0;
    if (r == max)
        hue = 360 + (g - b) * 60 / d;
    else if (g == max)
        hue = 120 + (b - r) * 60 / d;
    else
        hue = 240 + (r - g) * 60 / d;
    // The red branch yields 300 to 420, so the remainder brings 420 down to 60.
    return hue % 360;
}

float axisFactor(std::int32_t center, std::int32_t radius)
{
    return float(std::max(center, 255 - center)) / float(radius);
}

} // namespace

bool operator==(YUVPoint const& a, YUVPoint const& b)
{
    return a.y == b.y && a.u == b.u && a.v == b.v;
}

bool operator!=(YUVPoint const& a, YUVPoint const& b)
{
    return !(a == b);
}

bool operator==(EllipsoidDesc const& a, EllipsoidDesc const& b)
{
    return a.yCenter == b.yCenter && a.uCenter == b.uCenter && a.vCenter == b.vCenter && a.yRadius == b.yRadius &&
           a.uRadius == b.uRadius && a.vRadius == b.vRadius;
}

bool operator!=(EllipsoidDesc const& a, EllipsoidDesc const& b)
{
    return !(a == b);
}

QDataStream& operator<<(QDataStream& stream, EllipsoidDesc const& desc)
{
    stream << qint32(desc.yCenter) << qint32(desc.uCenter) << qint32(desc.vCenter) << qint32(desc.yRadius)
           << qint32(desc.uRadius) << qint32(desc.vRadius);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EllipsoidDesc& desc)
{
    // Read into locals first, so a failed read never leaves a half-filled description.
    qint32 fields[6] = {};
    for (qint32& field : fields)
        stream >> field;
    if (stream.status() != QDataStream::Ok) {
        desc = EllipsoidDesc();
        return stream;
    }
    desc = EllipsoidDesc{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    return stream;
}

void registerEllipsoidDescMetaType()
{
    // Function-local static: registered once, thread-safe.
    static bool const registered = [] {
        qRegisterMetaType<EllipsoidDesc>("core::video::chromakey::yuv_ellipsoid::EllipsoidDesc");
        qRegisterMetaTypeStreamOperators<EllipsoidDesc>("core::video::chromakey::yuv_ellipsoid::EllipsoidDesc");
        return true;
    }();
    (void)registered;
}

bool isColorInside(EllipsoidDesc const& desc, std::uint32_t rgb)
{
    InverseSquares const inv = inverseSquares(desc);
    // Needed because all-zero inverses would make every distance 0 and so every colour inside.
    if (!inv.valid())
        return false;
    return normalizedSquaredDistance(desc, inv, rgbToYUV(rgb)) <= 1.0f;
}

hsl::HueRegionType getClosestRegion(YUVPoint const& point, QVector<hsl::HueRegionType> const& candidates)
{
    int const hue = hueOf(point);
    hsl::HueRegionType best = hsl::Green;
    int bestDistance = 360;
    for (hsl::HueRegionType candidate : candidates) {
        int const distance = hsl::regionDistance(candidate, hue);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

float calculateSpillReductionMaxRadius(EllipsoidDesc const& desc)
{
    // With centre 100 and radius 50 an axis gives 155 / 50 = 3.1; if that is the largest, the
    // result is 9.61, squared to be comparable with normalizedSquaredDistance.
    float const k = std::max({axisFactor(desc.yCenter, desc.yRadius), axisFactor(desc.uCenter, desc.uRadius),
                              axisFactor(desc.vCenter, desc.vRadius)});
    return k * k;
}

} // namespace core::video::chromakey::yuv_ellipsoid
