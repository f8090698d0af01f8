#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace core::video::chromakey::hsl {

namespace {

struct Interval
{
    int from;
    int to;
};

// Two half-open degree intervals per region; red wraps round 0.
struct RegionIntervals
{
    Interval first;
    Interval second;
};

RegionIntervals intervalsOf(HueRegionType type)
{
    switch (type) {
    case Red:
        return {{0, 40}, {320, 360}};
    case Yellow:
        return {{40, 80}, {0, 0}};
    case Green:
        return {{80, 160}, {0, 0}};
    case Cyan:
        return {{160, 200}, {0, 0}};
    case Blue:
        return {{200, 280}, {0, 0}};
    case Magenta:
        return {{280, 320}, {0, 0}};
    }
    return {{0, 0}, {0, 0}};
}

bool inside(Interval const& interval, int hue)
{
    return hue >= interval.from && hue < interval.to;
}

} // namespace

bool operator==(Filter const& a, Filter const& b)
{
    return a.center == b.center && a.width == b.width && a.lowerFalloff == b.lowerFalloff &&
           a.upperFalloff == b.upperFalloff;
}

bool operator!=(Filter const& a, Filter const& b)
{
    return !(a == b);
}

int getRegionCenter(HueRegionType type)
{
    return type >= Yellow && type <= Magenta ? 60 * int(type) : 0;
}

HueRegionType getRegionTypeOfHue(int hue)
{
    int const g = std::abs(hue % 360);
    for (int type = Red; type <= Magenta; ++type) {
        RegionIntervals const intervals = intervalsOf(HueRegionType(type));
        if (inside(intervals.first, g) || inside(intervals.second, g))
            return HueRegionType(type);
    }
    return Red;
}

int regionDistance(HueRegionType type, int hue)
{
    int const d = std::abs(getRegionCenter(type) - hue);
    return std::min(d, 360 - d);
}

int getReducingColor(Filter const& hueFilter)
{
    // std::lround rounds halves away from zero.
    long const a = std::lround(hueFilter.center * 360.0);
    long const degree = a >= -360 ? (a + 360) % 360 : (-a - 360) % 360;
    switch (getRegionTypeOfHue(int(degree))) {
    case Red:
        return 1;
    case Green:
        return 2;
    case Blue:
        return 3;
    default:
        return 0;
    }
}

} // namespace core::video::chromakey::hsl
