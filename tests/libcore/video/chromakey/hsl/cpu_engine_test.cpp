/*
 * Keys small pictures with the CPU engine and compares the resulting alpha and colours with values
 * worked out by hand or by a plain second calculation. Tests set up a Settings object, give it to
 * an engine and pass each frame with its source through apply, which writes the mask into the
 * frame's alpha. The engine holds on to its settings, so a change made to them between two frames
 * counts for the second one. Shrinking and spill reduction are off unless a test turns them on.
 */
#include "libcore/video/chromakey/hsl/cpu_engine.h"

#include "libcore/video/chromakey/hsl/settings.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>

namespace cpu_engine_test {

namespace hsl = core::video::chromakey::hsl;
using hsl::CPUEngine;
using hsl::Filter;
using hsl::Settings;

// Keys hues 108 ... 131 degrees (pure green and its neighbours) at any saturation and lightness.
std::shared_ptr<Settings> greenKey()
{
    auto settings = Settings::create();
    // The second number is the whole width, not half of it: 1/15 of the 359 degree scale is about
    // 24 degrees, 12 to either side of 119.7. The two zeros are the ramps, so the range ends
    // abruptly.
    settings->setHueFilter({1.0 / 3, 1.0 / 15, 0, 0});
    // A width of 1.2 around 0.5 runs from -0.1 to 1.1 and so covers the whole scale with room to
    // spare. That margin matters for saturation, which integer rounding can carry past 255.
    settings->setSaturationFilter({0.5, 1.2, 0, 0});
    settings->setLuminanceFilter({0.5, 1.2, 0, 0});
    return settings;
}

QImage noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate();
    }
    return image;
}

QImage filled(QSize size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Only an alpha of exactly 0 counts; a pixel on a soft ramp is not in the set. Pairs are (x, y).
std::set<std::pair<int, int>> transparentPixels(QImage const& image)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                pixels.insert({x, y});
    return pixels;
}

std::set<std::pair<int, int>> block(int left, int right, int top, int bottom)
{
    // Both ends belong to the block: 18 to 21 by 7 to 11 gives 4 columns and 5 rows.
    std::set<std::pair<int, int>> pixels;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            pixels.insert({x, y});
    return pixels;
}

void key(CPUEngine& engine, QImage& frame)
{
    // The copy shares its pixels with the frame until one of them is written to, after which it
    // still holds the picture as it was before keying.
    QImage const source = frame;
    engine.apply(nullptr, &frame, source);
}

TEST(HslEngineKeying, ZeroFiltersLeaveTheFrameBitForBitUnchanged)
{
    auto const settings = Settings::create();
    CPUEngine engine(settings);
    EXPECT_EQ(engine.settings(), settings);
    for (QSize size : {QSize(1, 1), QSize(7, 5), QSize(64, 33)}) {
        QImage frame = noise(size, 7);
        // A deep copy, so that the comparison is against pixels the engine has no access to. The
        // noise has random alphas too, which must also survive.
        QImage const before = frame.copy();
        key(engine, frame);
        EXPECT_EQ(frame, before);
        EXPECT_EQ(frame.format(), QImage::Format_ARGB32);
    }
    // Saturation and lightness filters alone do not switch the engine on.
    settings->setSaturationFilter({0.5, 1.2, 0, 0});
    settings->setLuminanceFilter({0.5, 1.2, 0, 0});
    QImage frame = noise(QSize(9, 9), 3);
    QImage const before = frame.copy();
    key(engine, frame);
    EXPECT_EQ(frame, before);
}

TEST(HslEngineKeying, KeyedPixelsGoTransparentAndTheSourceAlphaBoundsTheRest)
{
    struct Case
    {
        char const* name;
        QRgb pixel;
        int alpha;
    };
    Case const cases[] = {
        {"pure green", qRgb(0, 255, 0), 0},
        {"dark green", qRgb(0, 90, 0), 0},
        {"green whose saturation passes 255", qRgb(0, 3, 0), 0},
        {"red", qRgb(255, 0, 0), 255},
        {"grey", qRgb(128, 128, 128), 255},
        {"white", qRgb(255, 255, 255), 255},
        {"transparent red", qRgba(255, 0, 0, 0), 0},
        {"half transparent blue", qRgba(0, 0, 255, 100), 100},
    };
    // One engine keys the cases in turn, so a mask left over from one frame would show up in the
    // next.
    CPUEngine engine(greenKey());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage frame = filled(QSize(3, 2), c.pixel);
        key(engine, frame);
        EXPECT_EQ(qAlpha(frame.pixel(1, 1)), c.alpha);
        // Colours stay as they were: the frame is not premultiplied and spill reduction is off.
        EXPECT_EQ(frame.pixel(1, 1) & 0xffffffu, c.pixel & 0xffffffu);
    }
}

// The mask value of one pixel written out plainly: integer hue, saturation and lightness, then the curve tables.
int plainMaskValue(QRgb pixel, std::uint8_t const* hue, std::uint8_t const* saturation, std::uint8_t const* lightness)
{
    int const r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    int const max = std::max({r, g, b}), min = std::min({r, g, b});
    int const delta = max - min, sum = max + min, l = sum / 2;
    int h = 0, s = 0;
    if (delta != 0) {
        // Adding 360 before the remainder keeps reds that lean to blue from going negative: (255,
        // 0, 43) gives 360 - 10 = 350, while (255, 43, 0) gives 370, which wraps to 10.
        h = r == max   ? (360 + 60 * (g - b) / delta) % 360
            : g == max ? 120 + 60 * (b - r) / delta
                       : 240 + 60 * (r - g) / delta;
        // A sum of 1, as in (1, 0, 0), has lightness 0 and would divide by zero, so its saturation
        // stays 0. At the bright end (254, 255, 255) has lightness 254 and divides by 1.
        if (sum >= 2)
            s = (delta * 255 / 2) / (sum <= 257 ? l : 255 - l);
    }
    // The largest of the three table values wins, so a pixel is fully keyed only where hue,
    // saturation and lightness are all 0, and the source alpha caps the result. Saturation is cut
    // to 269 before the lookup: (0, 3, 0) comes out as 382.
    return std::min(qAlpha(pixel), std::max({int(hue[h]), int(saturation[std::min(s, 269)]), int(lightness[l])}));
}

TEST(HslEngineKeying, EveryPixelGetsTheMaskValueOfItsHueSaturationAndLightness)
{
    // The second set centres its hue on 0 with a width of 0.2, so half of its range lies below the
    // start of the scale.
    Filter const filters[][3] = {
        {{1.0 / 3, 0.1, 0.05, 0.05}, {0.7, 0.5, 0.1, 0.05}, {0.5, 0.6, 0.1, 0.1}},
        {{0.0, 0.2, 0.1, 0.02}, {1.0, 0.4, 0.2, 0}, {0.4, 0.5, 0, 0.2}},
        {{0.66, 0.05, 0.2, 0.2}, {0.3, 0.3, 0.3, 0.3}, {0.2, 0.3, 0.05, 0.4}},
    };
    // Random colours and alphas, and the corners of the colour cube.
    QImage source = noise(QSize(256, 257), 42);
    QRgb const corners[] = {qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0),
                            qRgb(0, 0, 255), qRgb(255, 255, 0),   qRgb(0, 3, 0),   qRgb(254, 255, 255),
                            qRgb(1, 0, 0),   qRgb(128, 127, 127)};
    // Row 256 is the last one; the corners replace its first ten pixels.
    for (int i = 0; i < int(std::size(corners)); ++i)
        source.setPixel(i, 256, corners[i]);
    for (auto const& f : filters) {
        auto const settings = Settings::create();
        settings->setHueFilter(f[0]);
        settings->setSaturationFilter(f[1]);
        settings->setLuminanceFilter(f[2]);
        std::uint8_t hue[hsl::hueTableSize], saturation[hsl::satOrLumTableSize], lightness[hsl::satOrLumTableSize];
        // The tables come from the library's own functions, so this test covers how the engine
        // works out and looks up each pixel, not the shape of the curves.
        hsl::calculateHueFilter(hue, f[0]);
        hsl::calculateSatOrLumFilter(saturation, f[1]);
        hsl::calculateSatOrLumFilter(lightness, f[2]);
        CPUEngine engine(settings);
        QImage frame = source.copy();
        engine.apply(nullptr, &frame, source);
        // Mismatches are counted rather than reported one by one, as there are 65,792 pixels for
        // each set of filters.
        int wrong = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                wrong += qAlpha(frame.pixel(x, y)) != plainMaskValue(source.pixel(x, y), hue, saturation, lightness);
        EXPECT_EQ(wrong, 0) << f[0].center;
    }
}

TEST(HslEngineKeying, AZeroWidthHueWithARampKeysAndTheRampIsSoft)
{
    auto const settings = greenKey();
    // With no width, the keyed range is the centre alone. The lower ramp is 0.05 of 359, about 18
    // degrees, so it starts near 102 and has 110 roughly in its middle.
    settings->setHueFilter({1.0 / 3, 0.0, 0.05, 0.05});
    CPUEngine engine(settings);
    QImage frame(3, 1, QImage::Format_ARGB32);
    frame.setPixel(0, 0, qRgb(0, 255, 0));   // 120 degrees: keyed
    frame.setPixel(1, 0, qRgb(43, 255, 0));  // 110 degrees: inside the lower ramp
    frame.setPixel(2, 0, qRgb(255, 255, 0)); // 60 degrees: kept
    key(engine, frame);
    EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(frame.pixel(1, 0)), 0);
    EXPECT_LT(qAlpha(frame.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(frame.pixel(2, 0)), 255);
}

TEST(HslEngineKeying, TheMaskComesFromTheSourceAndFormatsAreConverted)
{
    CPUEngine engine(greenKey());
    // A red target keyed by a green source: the key is the source's, the colours the target's.
    QImage target = filled(QSize(4, 4), qRgb(255, 0, 0));
    engine.apply(nullptr, &target, filled(QSize(4, 4), qRgb(0, 255, 0)));
    EXPECT_EQ(transparentPixels(target).size(), 16u);
    EXPECT_EQ(target.pixel(2, 2) & 0xffffffu, 0xff0000u);
    // A source of another size is not read: the target keys itself.
    QImage other = filled(QSize(4, 4), qRgb(255, 0, 0));
    engine.apply(nullptr, &other, filled(QSize(2, 2), qRgb(0, 255, 0)));
    EXPECT_TRUE(transparentPixels(other).empty());
    // An opaque or premultiplied frame becomes unpremultiplied ARGB with the key in its alpha.
    for (auto format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        QImage frame(5, 3, format);
        frame.fill(QColor(0, 255, 0));
        key(engine, frame);
        EXPECT_EQ(frame.format(), QImage::Format_ARGB32);
        EXPECT_EQ(transparentPixels(frame).size(), 15u);
    }
    QImage null;
    // A null image and a null pointer are both accepted and leave nothing changed.
    engine.apply(nullptr, &null, null);
    engine.apply(nullptr, nullptr, null);
    EXPECT_TRUE(null.isNull());
}

TEST(HslEngineShrink, OneRadiusWidensAKeyedPixelTwoAlongItsRowAndThreeAlongItsColumn)
{
    auto const settings = greenKey();
    settings->setShrinkCountours(1);
    CPUEngine engine(settings);
    QImage frame = filled(QSize(9, 7), qRgb(255, 0, 0));
    frame.setPixel(4, 3, qRgb(0, 255, 0));
    key(engine, frame);
    // The row window is lopsided: with radius r, a pixel looks from r - 1 to its left to r to its
    // right, but r up and r down. For radius 1, x = 3 sees the keyed x = 4 and x = 5 does not,
    // while rows 2 to 4 all see row 3.
    EXPECT_EQ(transparentPixels(frame),
              (std::set<std::pair<int, int>>{{3, 2}, {4, 2}, {3, 3}, {4, 3}, {3, 4}, {4, 4}}));
    // Kept pixels stay fully opaque.
    EXPECT_EQ(qAlpha(frame.pixel(5, 3)), 255);
    EXPECT_EQ(qAlpha(frame.pixel(4, 5)), 255);
}

// A frame tall enough to be split over threads keys to the same bytes as on one thread, erosion across the bands'
// edges included, with and without spill reduction.
TEST(HslEngineShrink, AFrameSplitOverThreadsKeysAsOnOneThread)
{
    for (int const shrink : {0, 1, 3}) {
        for (bool const spill : {false, true}) {
            SCOPED_TRACE(testing::Message() << "shrink " << shrink << ", spill " << spill);
            auto const settings = greenKey();
            settings->setShrinkCountours(shrink);
            settings->setSpillReductionEnabled(spill);
            QImage const frame = noise(QSize(97, 301), 7);
            QImage alone = frame.copy();
            CPUEngine::setMaxThreads(1);
            CPUEngine(settings).apply(nullptr, &alone, frame);
            QImage split = frame.copy();
            CPUEngine::setMaxThreads(4);
            CPUEngine(settings).apply(nullptr, &split, frame);
            // The limit is static and outlives both engines, so it is set back to 0 before the
            // comparison and does not stay at 4 for later tests.
            CPUEngine::setMaxThreads(0);
            EXPECT_EQ(split, alone);
        }
    }
}

TEST(HslEngineShrink, TheRadiusIsBoundedByHalfTheFrameAndOddFramesErodeToTheirEdges)
{
    struct Case
    {
        char const* name;
        QSize size;
        int radius;
        QPoint keyed;
        std::set<std::pair<int, int>> transparent;
    };
    // The radius is bounded for each direction on its own, by half the width for rows and half the
    // height for columns. In the 3 x 5 case a radius of 2 becomes 1 along the row and stays 2
    // along the column, so the keyed (2, 4) clears x from 1 to 2 and y from 2 to 4.
    Case const cases[] = {
        // Six wide: rows erode with radius 3, so x = 5 reaches back to x = 2 and no further.
        {"6 x 1, radius 10", QSize(6, 1), 10, QPoint(5, 0), {{2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        // One pixel: half of 1 is 0 both ways, nothing erodes.
        {"1 x 1, radius 4", QSize(1, 1), 4, QPoint(0, 0), {{0, 0}}},
        // One column: the row pass is skipped, the column pass has radius 1.
        {"1 x 3, radius 5", QSize(1, 3), 5, QPoint(0, 2), {{0, 1}, {0, 2}}},
        // A keyed corner of an odd frame: the windows are cut at the edges.
        {"5 x 3, radius 1", QSize(5, 3), 1, QPoint(0, 0), {{0, 0}, {0, 1}}},
        {"3 x 5, radius 2", QSize(3, 5), 2, QPoint(2, 4), {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}}},
        // Frames wide enough for whole sixteen-byte steps, with a remainder.
        {"37 x 19, radius 2", QSize(37, 19), 2, QPoint(20, 9), block(18, 21, 7, 11)},
        {"40 x 20, radius 2", QSize(40, 20), 2, QPoint(36, 18), block(34, 37, 16, 19)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const settings = greenKey();
        settings->setShrinkCountours(c.radius);
        CPUEngine engine(settings);
        QImage frame = filled(c.size, qRgb(255, 0, 0));
        frame.setPixel(c.keyed, qRgb(0, 255, 0));
        key(engine, frame);
        EXPECT_EQ(transparentPixels(frame), c.transparent);
    }
}

TEST(HslEngineSpill, EachKeyColourTakesItsOwnChannelDownToTheMeanOfTheOthers)
{
    struct Case
    {
        char const* name;
        double hueCenter;
        QRgb before;
        QRgb after;
    };
    // The mean is cut to an integer: (101 + 50) / 2 = 75. The channel is only ever lowered, so a
    // green of 10 stays although the others average 125, and a cyan key, which lies between two
    // channels, changes neither.
    Case const cases[] = {
        {"red key", 0.0, qRgb(200, 101, 50), qRgb(75, 101, 50)},
        {"green key", 1.0 / 3, qRgb(101, 200, 50), qRgb(101, 75, 50)},
        {"blue key", 2.0 / 3, qRgb(101, 50, 200), qRgb(101, 50, 75)},
        {"cyan key", 0.5, qRgb(100, 200, 200), qRgb(100, 200, 200)},
        {"channel already low", 1.0 / 3, qRgb(200, 10, 50), qRgb(200, 10, 50)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const settings = greenKey();
        settings->setHueFilter({c.hueCenter, 0.02, 0, 0});
        settings->setSpillReductionEnabled(true);
        CPUEngine engine(settings);
        // An odd width, so that a pixel left over from pairs is reduced too.
        QImage frame = filled(QSize(3, 1), c.before);
        key(engine, frame);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(frame.pixel(x, 0) & 0xffffffu, c.after & 0xffffffu) << x;
    }
}

TEST(HslEngineSpill, SettingsChangesTakeEffectAtTheNextFrame)
{
    auto const settings = greenKey();
    // The same engine serves the whole test and is never told of a change, so it has to notice new
    // settings by itself. Each setting stays in force for the steps after it.
    CPUEngine engine(settings);
    QImage frame = filled(QSize(2, 2), qRgb(101, 200, 50));
    key(engine, frame);
    // This green has a hue of 100 degrees, outside the keyed range, so it is a kept pixel whose
    // colour shows the spill reduction.
    EXPECT_EQ(frame.pixel(0, 0) & 0xffffffu, 0x65c832u) << "spill reduction off";

    settings->setSpillReductionEnabled(true);
    frame = filled(QSize(2, 2), qRgb(101, 200, 50));
    key(engine, frame);
    EXPECT_EQ(frame.pixel(0, 0) & 0xffffffu, 0x654b32u);

    // A new hue range: green is no longer keyed, red is.
    settings->setHueFilter({0.0, 0.05, 0, 0});
    QImage green = filled(QSize(2, 2), qRgb(0, 255, 0));
    key(engine, green);
    EXPECT_EQ(qAlpha(green.pixel(0, 0)), 255);
    QImage red = filled(QSize(2, 2), qRgb(255, 0, 0));
    key(engine, red);
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0);

    settings->setShrinkCountours(1);
    QImage mixed = filled(QSize(4, 1), qRgb(0, 0, 255));
    mixed.setPixel(2, 0, qRgb(255, 0, 0));
    key(engine, mixed);
    // The red at x = 2 is seen from x = 1 but not from x = 3. The frame is one row high, which
    // bounds the column radius to 0.
    EXPECT_EQ(transparentPixels(mixed), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

TEST(HslEngineKeying, AnEngineWithoutSettingsDoesNothing)
{
    CPUEngine engine(nullptr);
    QImage frame = noise(QSize(4, 4), 1);
    QImage const before = frame.copy();
    key(engine, frame);
    EXPECT_EQ(frame, before);
    EXPECT_EQ(engine.settings(), nullptr);
}

} // namespace cpu_engine_test

VZ_USE_TEST_MAIN(core_application);
