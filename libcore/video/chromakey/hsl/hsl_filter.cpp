/*
 * Turns hue, saturation and lightness ranges into byte tables indexed by integer pixel values, so
 * that a range test becomes a lookup. The hue circle is also cut into six regions by intervalsOf,
 * which HueRegion and getRegionTypeOfHue both read. extractByHSLRegionFilter uses them to collect
 * the colours of a picture's dominant region, and getReducingColor to turn a hue filter into a
 * spill channel. The functions share no mutable state; results depend on the arguments alone.
 */
#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <QDataStream>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace core::video::chromakey::hsl {

namespace {

// Whole degrees with `to` excluded, so {0, 0} is empty and neighbouring regions can share a bound.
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

// The six types cover 0..359 without gap or overlap. The bounds must agree with getRegionCenter
// and getRegionSize: Green's 80..160 has centre 120 and size 80.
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

// A filter value in whole degrees, truncated. Stored filters come from outside, so values that are not numbers
// count as 0 and huge ones are bounded before the conversion; the table loops below never run more than a turn.
long long wholeDegrees(double turns)
{
    double const degrees = turns * 360.0;
    if (!std::isfinite(degrees))
        return 0;
    return static_cast<long long>(std::clamp(degrees, -1e9, 1e9));
}

// Integer hue in degrees, the formula the engines and the analyzers share.
int integerHue(int r, int g, int b, int max, int min)
{
    int const delta = max - min;
    // Greys get hue 0, so extractByHSLRegionFilter counts them in bin 0 and treats them as red.
    if (delta == 0)
        return 0;
    // Red wins ties. The 360 keeps the sum positive when blue exceeds green: (200, 10, 20) gives
    // 360 - 3 = 357.
    if (r == max)
        return (360 + 60 * (g - b) / delta) % 360;
    if (g == max)
        return 120 + 60 * (b - r) / delta;
    return 240 + 60 * (r - g) / delta;
}

} // namespace

// The order must stay equal to that of operator>>, or filters already stored would be read back
// with their fields swapped.
QDataStream& operator<<(QDataStream& stream, Filter const& filter)
{
    return stream << filter.center << filter.width << filter.lowerFalloff << filter.upperFalloff;
}

QDataStream& operator>>(QDataStream& stream, Filter& filter)
{
    return stream >> filter.center >> filter.width >> filter.lowerFalloff >> filter.upperFalloff;
}

// The centre plays no part, and a NaN in one of the widths makes the comparison false.
bool isUsable(Filter const& filter)
{
    return filter.width + filter.lowerFalloff + filter.upperFalloff > 0.0;
}

void calculateHueFilter(std::uint8_t* table, Filter const& filter)
{
    std::fill(table, table + hueTableSize, std::uint8_t(255));
    // The second modulo brings negative degrees back into the table: -10 becomes 350.
    auto at = [table](long long degree) -> std::uint8_t& {
        return table[((degree % hueTableSize) + hueTableSize) % hueTableSize];
    };
    // With centre 0.25, width 0.125 and both falloffs 0.03125, lo is 67, hi 112 and the ramps are
    // 11 long. Degrees 56..66 fall from 255 to 24, 67..111 are 0, and 112..122 rise from 0 to 231.
    // A falloff of 0 skips its loop, and with it the division.
    long long const lo = wholeDegrees(filter.center - filter.width / 2.0);
    long long const hi = wholeDegrees(filter.center + filter.width / 2.0);
    long long const fl = wholeDegrees(filter.lowerFalloff);
    long long const fr = wholeDegrees(filter.upperFalloff);
    // Later writes win, so of a ramp longer than a turn only its last turn shows.
    for (long long k = std::max(0LL, fl - hueTableSize); k < fl; ++k)
        at(lo - fl + k) = std::uint8_t(255 - 255 * k / fl);
    if (hi - lo >= hueTableSize) {
        std::fill(table, table + hueTableSize, std::uint8_t(0));
    } else {
        for (long long degree = lo; degree < hi; ++degree)
            at(degree) = 0;
    }
    for (long long k = std::max(0LL, fr - hueTableSize); k < fr; ++k)
        at(hi + k) = std::uint8_t(255 * k / fr);
}

// Unlike hue, this scale does not wrap. With centre 0.5, width 0.25 and both falloffs 0.2, the
// keyed range is 0.375 to 0.625: entry 80 gets (0.375 - 80/255) * 255 / 0.2 = 78, entry 159 gets 0
// and entry 170 gets 53.
void calculateSatOrLumFilter(std::uint8_t* table, Filter const& filter)
{
    double const lo = filter.center - filter.width / 2.0;
    double const hi = filter.center + filter.width / 2.0;
    double const fl = filter.lowerFalloff;
    double const fr = filter.upperFalloff;
    for (int i = 0; i < satOrLumTableSize; ++i) {
        double const v = i / 255.0;
        int value = 255;
        // The order of the tests matters, as each relies on the earlier ones having failed. The
        // upper end is exclusive: with hi at 1.0 and no upper falloff, entry 255 stays kept.
        if (v < lo - fl)
            value = 255;
        else if (v < lo && fl > 0.0)
            value = int((lo - v) * 255.0 / fl);
        else if (v < hi)
            value = 0;
        else if (fr > 0.0 && v < hi + fr)
            value = int((v - hi) * 255.0 / fr);
        table[i] = std::uint8_t(std::clamp(value, 0, 255));
    }
}

// Exact comparison: the smallest change in a field makes CPUEngine rebuild its tables.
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

int getRegionSize(HueRegionType type)
{
    switch (type) {
    case Red:
    case Green:
    case Blue:
        return 80;
    case Yellow:
    case Cyan:
    case Magenta:
        return 40;
    }
    return 0;
}

QVector<HueRegionType> allRegions()
{
    return {Red, Yellow, Green, Cyan, Blue, Magenta};
}

HueRegion::HueRegion(HueRegionType type) : m_type(type)
{
    RegionIntervals const intervals = intervalsOf(type);
    m_from[0] = intervals.first.from;
    m_to[0] = intervals.first.to;
    m_from[1] = intervals.second.from;
    m_to[1] = intervals.second.to;
}

// The hue is not reduced to one turn here, so 360 or -10 lies in no region, not even Red.
bool HueRegion::isHueInside(int hue) const
{
    return (hue >= m_from[0] && hue < m_to[0]) || (hue >= m_from[1] && hue < m_to[1]);
}

int HueRegion::distance(int hue) const
{
    return regionDistance(m_type, hue);
}

HueRegionType getRegionTypeOfHue(int hue)
{
    int const g = std::abs(hue % 360);
    for (int type = Red; type <= Magenta; ++type) {
        RegionIntervals const intervals = intervalsOf(HueRegionType(type));
        if (inside(intervals.first, g) || inside(intervals.second, g))
            return HueRegionType(type);
    }
    // Not reached in practice, since the intervals cover each value g can take.
    return Red;
}

// Takes the shorter way round for hues in 0..359: Magenta's centre 300 and hue 10 differ by 290,
// which gives 70.
int regionDistance(HueRegionType type, int hue)
{
    int const d = std::abs(getRegionCenter(type) - hue);
    return std::min(d, 360 - d);
}

// Works in two passes, because the region must be known before a pixel can be tested. The first
// pass counts each pixel whatever its alpha, lightness or saturation; the bounds apply only in the
// second.
QVector<std::uint32_t> extractByHSLRegionFilter(QImage const& image, int lumMin, int lumMax, int satMin, int satMax)
{
    QVector<std::uint32_t> colors;
    if (image.isNull())
        return colors;
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    int const width = argb.width();
    int const height = argb.height();

    std::array<long long, 360> bins{};
    for (int y = 0; y < height; ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            int const r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            int const max = std::max({r, g, b}), min = std::min({r, g, b});
            ++bins[std::size_t(integerHue(r, g, b, max, min))];
        }
    }
    // max_element gives the first of equal counts, the lowest degree.
    int const dominant = int(std::max_element(bins.begin(), bins.end()) - bins.begin());
    // One bin decides, not a region's total: 10 pixels at hue 120 beat 9 at 210 plus 9 at 211, and
    // Green is chosen.
    HueRegion const region(getRegionTypeOfHue(dominant));

    for (int y = 0; y < height; ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            int const r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            int const max = std::max({r, g, b}), min = std::min({r, g, b});
            int const delta = max - min;
            int const sum = max + min;
            int const lightness = sum / 2;
            // A grey pixel has no saturation; for white the divisor below would be 0.
            int saturation = 0;
            // A sum of 1, as in (0, 0, 1), would give lightness 0 and a division by zero.
            if (delta > 0 && sum >= 2) {
                // (200, 40, 60) has lightness 120 and saturation 20400 / 120 = 170. Very dark
                // colours can exceed 255: (3, 0, 0) gives 382 / 1, so a satMax of 255 rejects it.
                int const divisor = sum <= 257 ? lightness : 255 - lightness;
                saturation = (delta * 255 / 2) / divisor;
            }
            if (lightness < lumMin || lightness > lumMax || saturation < satMin || saturation > satMax)
                continue;
            if (!region.isHueInside(integerHue(r, g, b, max, min)))
                continue;
            colors.append(line[x] & 0x00ffffffu);
        }
    }
    return colors;
}

// Only the centre counts, not the widths. A centre of 1/3 rounds to 120 degrees, Green, and gives
// 2; -0.1 becomes -36, then 324, Red, and gives 1. Yellow, Cyan and Magenta give 0, for which
// CPUEngine leaves the colours unchanged.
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
