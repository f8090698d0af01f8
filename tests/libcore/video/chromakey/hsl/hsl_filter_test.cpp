/*
 * Checks the functions that turn a Filter into lookup tables, sort hues into regions and pull a
 * screen's colours out of a picture. In a table 255 means kept, 0 means keyed and the values
 * between are ramps. Two helpers prefill a table, run the calculation and return it, so the table
 * tests compare plain numbers by degree or level; the later tests call the stream operators,
 * HueRegion and the extraction directly.
 */
#include "libcore/video/chromakey/hsl/hsl_filter.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace hsl_filter_test {

namespace hsl = core::video::chromakey::hsl;
using hsl::Filter;

// Returns the filter's table, indexed by degree. The prefill of 7 is neither kept nor keyed, so an
// entry the calculation skipped shows up in the tests that expect 0 or 255.
std::vector<std::uint8_t> hueTable(Filter const& filter)
{
    std::vector<std::uint8_t> table(hsl::hueTableSize, 7);
    hsl::calculateHueFilter(table.data(), filter);
    return table;
}

// The saturation and luminance counterpart: entry i stands for the level i / 255, and the table
// runs on beyond 1.0.
std::vector<std::uint8_t> levelTable(Filter const& filter)
{
    std::vector<std::uint8_t> table(hsl::satOrLumTableSize, 7);
    hsl::calculateSatOrLumFilter(table.data(), filter);
    return table;
}

TEST(HslModelTables, AZeroFilterKeepsEveryEntry)
{
    Filter const zero;
    // With no width and no ramps the filter counts as unusable, and its tables must keep
    // everything rather than key the single entry at centre 0.
    EXPECT_FALSE(hsl::isUsable(zero));
    for (auto value : hueTable(zero))
        ASSERT_EQ(value, 255);
    for (auto value : levelTable(zero))
        ASSERT_EQ(value, 255);
}

TEST(HslModelTables, AHueRangeRoundZeroWrapsAndRampsFillTheirDegrees)
{
    // Centre 0, width 0.1 and no ramps: 342 ... 359 and 0 ... 17 keyed, the rest kept.
    std::vector<std::uint8_t> const sharp = hueTable({0.0, 0.1, 0, 0});
    // 0.1 of the circle is 36 degrees, 18 to each side of the centre. The interval is half open:
    // 342 is keyed and 18 is not, which gives exactly 36 entries.
    for (int degree = 0; degree < 360; ++degree) {
        bool const keyed = degree >= 342 || degree <= 17;
        EXPECT_EQ(sharp[std::size_t(degree)], keyed ? 0 : 255) << degree;
    }
    // Centre 180, width 36 degrees, ramps of 18 degrees each side: 144 ... 161 fall, 162 ... 197 keyed, 198 ... 215
    // rise.
    std::vector<std::uint8_t> const soft = hueTable({0.5, 0.1, 0.05, 0.05});
    EXPECT_EQ(soft[143], 255);
    // The falling ramp starts at step 0, so degree 144 still has 255. Step n gives 255 - 255 * n /
    // 18 in integer arithmetic: degree 153 is step 9, so 255 - 127 = 128.
    EXPECT_EQ(soft[144], 255);
    EXPECT_EQ(soft[145], 255 - 255 / 18);
    EXPECT_EQ(soft[153], 255 - 255 * 9 / 18);
    EXPECT_EQ(soft[161], 255 - 255 * 17 / 18);
    EXPECT_EQ(soft[162], 0);
    EXPECT_EQ(soft[197], 0);
    // The rising ramp is 255 * n / 18 counted from degree 198, so its step 0 is still 0; degree
    // 199 gives 14 and degree 215 gives 240.
    EXPECT_EQ(soft[198], 0);
    EXPECT_EQ(soft[199], 255 / 18);
    EXPECT_EQ(soft[215], 255 * 17 / 18);
    EXPECT_EQ(soft[216], 255);
    // A ramp that starts below 0 degrees lands at the top of the table.
    std::vector<std::uint8_t> const wrapped = hueTable({0.0, 0.1, 0.05, 0});
    EXPECT_EQ(wrapped[323], 255);
    EXPECT_EQ(wrapped[333], 255 - 255 * 9 / 18);
    EXPECT_EQ(wrapped[342], 0);
    // A zero width with a ramp still keys its one degree.
    std::vector<std::uint8_t> const thin = hueTable({1.0 / 3, 0.0, 0.05, 0.05});
    EXPECT_EQ(thin[120], 0);
    EXPECT_GT(thin[110], 0);
    EXPECT_LT(thin[110], 255);
}

TEST(HslModelTables, LevelTablesRampBetweenTheBoundsAndRunPastFullScale)
{
    // 0.4 ... 0.6 keyed, ramps of 0.1: entries below 0.3 kept, 0.3 ... 0.4 falling, 0.6 ... 0.7 rising.
    std::vector<std::uint8_t> const table = levelTable({0.5, 0.2, 0.1, 0.1});
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[76], 255); // 0.298
    // Entry 90 is level 0.353, which is 0.47 of a ramp below the lower bound of 0.4, so its value
    // is about 0.47 * 255 = 120.
    EXPECT_NEAR(table[90], 120, 1);
    EXPECT_EQ(table[103], 0); // 0.404
    EXPECT_EQ(table[152], 0); // 0.596
    EXPECT_NEAR(table[160], 70, 1);
    EXPECT_EQ(table[179], 255); // 0.702
    EXPECT_EQ(table[269], 255);
    // A range round full saturation keys the entries past 255 too: the saturation of dark pixels lands there.
    std::vector<std::uint8_t> const top = levelTable({1.0, 0.2, 0, 0});
    EXPECT_EQ(top[229], 255);
    EXPECT_EQ(top[231], 0);
    for (int i = 231; i < hsl::satOrLumTableSize; ++i)
        EXPECT_EQ(top[std::size_t(i)], 0) << i;
}

TEST(HslModelTables, FiltersFromOutsideNeverHangOrOverrun)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const huge = 1e300;
    // NaN makes ordered comparisons false and 1e300 does not fit an integer, so a loop bound or
    // index taken from such a filter has to be limited before use.
    Filter const cases[] = {
        {nan, nan, nan, nan}, {huge, huge, huge, huge}, {-huge, huge, -huge, huge},
        {0.5, 1e7, 1e7, 1e7}, {0.5, -3.0, -1.0, -1.0},
    };
    for (auto const& filter : cases) {
        // Whatever comes out, every entry is written and the calls return at once.
        std::vector<std::uint8_t> hue(hsl::hueTableSize + 16, 7);
        // The sixteen extra entries past each table keep their 7 unless the calculation writes too
        // far.
        hsl::calculateHueFilter(hue.data(), filter);
        std::vector<std::uint8_t> level(hsl::satOrLumTableSize + 16, 7);
        hsl::calculateSatOrLumFilter(level.data(), filter);
        for (std::size_t i = hsl::hueTableSize; i < hue.size(); ++i)
            EXPECT_EQ(hue[i], 7) << "written past the hue table";
        for (std::size_t i = hsl::satOrLumTableSize; i < level.size(); ++i)
            EXPECT_EQ(level[i], 7) << "written past the level table";
    }
    // A range wider than the circle keys it all.
    for (auto value : hueTable({0.5, 2.0, 0, 0}))
        ASSERT_EQ(value, 0);
}

TEST(HslModelFilter, StreamsAsFourDoublesInFieldOrder)
{
    Filter const filter{0.25, 0.125, 0.0625, 1.5};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << filter;
    }
    ASSERT_EQ(bytes.size(), 32);
    QDataStream fields(bytes);
    double values[4] = {};
    fields >> values[0] >> values[1] >> values[2] >> values[3];
    EXPECT_EQ(values[0], 0.25);
    EXPECT_EQ(values[1], 0.125);
    EXPECT_EQ(values[2], 0.0625);
    EXPECT_EQ(values[3], 1.5);
    QDataStream in(bytes);
    Filter back;
    in >> back;
    EXPECT_EQ(back, filter);
    EXPECT_FALSE(back != filter);
    EXPECT_NE(back, (Filter{0.25, 0.125, 0.0625, 1.25}));
    // The stream's own double encoding: single precision writes four floats.
    QByteArray single;
    QDataStream narrow(&single, QIODevice::WriteOnly);
    narrow.setFloatingPointPrecision(QDataStream::SinglePrecision);
    narrow << filter;
    EXPECT_EQ(single.size(), 16);
}

TEST(HslModelRegions, TheSixRegionsTheirCentresSizesAndIntervals)
{
    struct Case
    {
        int type;
        int center;
        int size;
        std::vector<int> inside;
        std::vector<int> outside;
    };
    // For the six regions the rows give the edge degrees inside and their neighbours outside. An
    // interval runs from centre - size / 2 up to but not including centre + size / 2: Yellow holds
    // 40 to 79. Red wraps round 0, yet 360 itself is not brought back to 0 here. Types 6 and -1
    // stand for no region and hold no hue.
    Case const cases[] = {
        {0, 0, 80, {0, 39, 320, 359}, {40, 319, 360}},
        {1, 60, 40, {40, 79}, {39, 80}},
        {2, 120, 80, {80, 159}, {79, 160}},
        {3, 180, 40, {160, 199}, {159, 200}},
        {4, 240, 80, {200, 279}, {199, 280}},
        {5, 300, 40, {280, 319}, {279, 320}},
        {6, 0, 0, {}, {0, 100, 359}},
        {-1, 0, 0, {}, {0, 359}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type);
        auto const type = hsl::HueRegionType(c.type);
        EXPECT_EQ(hsl::getRegionCenter(type), c.center);
        EXPECT_EQ(hsl::getRegionSize(type), c.size);
        hsl::HueRegion const region(type);
        for (int hue : c.inside)
            EXPECT_TRUE(region.isHueInside(hue)) << hue;
        for (int hue : c.outside)
            EXPECT_FALSE(region.isHueInside(hue)) << hue;
    }
    EXPECT_EQ(hsl::allRegions(),
              (QVector<hsl::HueRegionType>{hsl::Red, hsl::Yellow, hsl::Green, hsl::Cyan, hsl::Blue, hsl::Magenta}));
    // Circular distance to the centre.
    EXPECT_EQ(hsl::HueRegion(hsl::Red).distance(350), 10);
    EXPECT_EQ(hsl::HueRegion(hsl::Red).distance(180), 180);
    EXPECT_EQ(hsl::HueRegion(hsl::Blue).distance(10), 130);
    EXPECT_EQ(hsl::HueRegion(hsl::Green).distance(100), 20);
}

TEST(HslModelRegions, HuesOfAnySignFindTheirRegionAndSpillChannel)
{
    struct RegionCase
    {
        int hue;
        hsl::HueRegionType region;
    };
    // This lookup does accept hues beyond the circle: 400 counts as 40, Yellow's first degree.
    // -200 is expected in Blue, which holds 200; adding 360 would give 160, a Cyan degree.
    RegionCase const regions[] = {{-30, hsl::Red},  {400, hsl::Yellow},  {79, hsl::Yellow},
                                  {80, hsl::Green}, {319, hsl::Magenta}, {320, hsl::Red},
                                  {720, hsl::Red},  {-170, hsl::Cyan},   {-200, hsl::Blue}};
    for (auto const& c : regions)
        EXPECT_EQ(hsl::getRegionTypeOfHue(c.hue), c.region) << c.hue;

    struct SpillCase
    {
        double center;
        int channel;
    };
    // A centre in Red, Green or Blue gives channel 1, 2 or 3, and the three mixed regions give 0.
    // The centre is a fraction of the circle and wraps when negative: -2/3 is -240 degrees, the
    // same as 120, so it gives 2.
    SpillCase const spills[] = {
        {120.0 / 360, 2}, {60.0 / 360, 0}, {180.0 / 360, 0}, {240.0 / 360, 3}, {0.0, 1},   {1.0, 1},
        {-1.0, 1},        {-2.0, 1},       {-2.0 / 3, 2},    {300.0 / 360, 0}, {0.995, 1}, {119.5 / 360, 2},
    };
    for (auto const& c : spills)
        EXPECT_EQ(hsl::getReducingColor(Filter{c.center, 0.1, 0, 0}), c.channel) << c.center;
}

// Lays the pixels out row by row. Their count has to be a multiple of width, since the height is
// rounded down and leftover pixels would fall outside the image.
QImage pictureOf(std::vector<QRgb> const& pixels, int width)
{
    int const height = int(pixels.size()) / width;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int i = 0; i < int(pixels.size()); ++i)
        image.setPixel(i % width, i / width, pixels[std::size_t(i)]);
    return image;
}

TEST(HslModelExtraction, KeepsTheDominantRegionsColoursInScanOrder)
{
    // Greens dominate (three of hue 120, one of 100); blue, white, black, grey and a too-dark green are left out.
    QRgb const green = qRgba(0, 200, 0, 10);
    QRgb const yellowGreen = qRgb(67, 200, 0);
    std::vector<QRgb> const pixels = {
        qRgb(0, 0, 255), green, qRgb(255, 255, 255), yellowGreen, qRgb(0, 0, 0), green, qRgb(128, 128, 128),
        qRgb(0, 20, 0),  green, qRgb(255, 254, 255),
    };
    // The bounds are luminance 30 to 255, then saturation 10 to 255. The dark green has lightness
    // 10 and fails the first; the grey has saturation 0 and fails the second.
    QVector<std::uint32_t> const colors = hsl::extractByHSLRegionFilter(pictureOf(pixels, 5), 30, 255, 10, 255);
    // Repeats are kept and the alpha byte is cleared: the green with alpha 10 comes back as
    // 0x00c800.
    EXPECT_EQ(colors, (QVector<std::uint32_t>{0x00c800u, 0x43c800u, 0x00c800u, 0x00c800u}));

    // Equal counts: the lowest degree wins, here red (0) over green (120). Pure red's integer saturation is 256, so
    // the bound goes past 255.
    QVector<std::uint32_t> const tie =
        hsl::extractByHSLRegionFilter(pictureOf({qRgb(0, 255, 0), qRgb(255, 0, 0)}, 2), 0, 255, 0, 400);
    EXPECT_EQ(tie, (QVector<std::uint32_t>{0xff0000u}));

    // White and black have hue 0 and no saturation; with open bounds they count as red and come back themselves.
    QVector<std::uint32_t> const greys =
        hsl::extractByHSLRegionFilter(pictureOf({qRgb(255, 255, 255), qRgb(0, 0, 0)}, 1), 0, 255, 0, 255);
    EXPECT_EQ(greys, (QVector<std::uint32_t>{0xffffffu, 0x000000u}));

    EXPECT_TRUE(hsl::extractByHSLRegionFilter(QImage(), 0, 255, 0, 255).isEmpty());
}

} // namespace hsl_filter_test
