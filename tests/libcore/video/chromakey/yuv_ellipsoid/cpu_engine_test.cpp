#include "libcore/video/chromakey/yuv_ellipsoid/cpu_engine.h"

#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace cpu_engine_test {

using core::video::chromakey::yuv_ellipsoid::CPUEngine;
using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;
using core::video::chromakey::yuv_ellipsoid::ISettings;
using core::video::chromakey::yuv_ellipsoid::Settings;

// Black's YUV point is (0, 128, 128) and an even grey (g, g, g) is (g, 128, 128): along the Y axis alone the
// normalised squared distance of grey g to this key is g² / 100.
EllipsoidDesc const aroundBlack{0, 128, 128, 10, 50, 50};

std::shared_ptr<Settings> keySettings(EllipsoidDesc const& desc, double softness, double spill = 0.0)
{
    auto settings = Settings::create();
    settings->setEllipsoidDesc(desc);
    settings->setSoftness(softness);
    settings->setSpillReduction(spill);
    return settings;
}

QImage onePixel(QRgb color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(1, 1, format);
    image.setPixel(0, 0, color);
    return image;
}

QRgb keyed(CPUEngine& engine, QRgb color)
{
    QImage out = onePixel(color);
    engine.apply(nullptr, &out, out);
    return out.pixel(0, 0);
}

QRgb grey(int g)
{
    return qRgb(g, g, g);
}

TEST(YuvEllipsoidCpuEngine, AlphaRisesLinearlyOverTheSoftBand)
{
    struct Case
    {
        double softness;
        int grey;
        int alpha;
    };
    // Softness 1/3 makes the band one unit of d² wide: alpha = (d² - 1) * 255, truncated.
    Case const cases[] = {
        {1.0 / 3, 0, 0},
        {1.0 / 3, 10, 0},
        {1.0 / 3, 12, 112},
        {1.0 / 3, 14, 244},
        {1.0 / 3, 16, 255},
        {1.0 / 3, 200, 255},
        // The lowest bit of each channel is ignored: 13 keys as 12, 11 as 10.
        {1.0 / 3, 13, 112},
        {1.0 / 3, 11, 0},
        // Softness 0: a hard edge just outside the ellipsoid.
        {0.0, 10, 0},
        {0.0, 12, 255},
        // The default softness 0.42 reaches full alpha at d² = 2.26: grey 14 (1.96) is 0.96 / 1.26 of the way.
        {0.42, 14, 194},
        {0.42, 16, 255},
    };
    for (Case const& c : cases) {
        CPUEngine engine(keySettings(aroundBlack, c.softness));
        QRgb const out = keyed(engine, grey(c.grey));
        EXPECT_EQ(qAlpha(out), c.alpha) << "softness " << c.softness << " grey " << c.grey;
        // Without spill reduction the colour stays as it was.
        EXPECT_EQ(out & 0xffffffu, grey(c.grey) & 0xffffffu);
    }
}

TEST(YuvEllipsoidCpuEngine, ColoursThatDifferOnlyInTheLowestBitsKeyAlike)
{
    CPUEngine engine(keySettings(EllipsoidDesc{149, 44, 22, 40, 30, 30}, 0.42, 0.2));
    std::mt19937 random(3);
    std::uniform_int_distribution<int> channel(0, 127);
    QImage out(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; x += 2) {
            int const r = 2 * channel(random), g = 2 * channel(random), b = 2 * channel(random);
            out.setPixel(x, y, qRgb(r, g, b));
            out.setPixel(x + 1, y, qRgb(r + 1, g + 1, b + 1));
        }
    QImage const source = out.copy();
    engine.apply(nullptr, &out, source);
    int keyedSome = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; x += 2) {
            ASSERT_EQ(qAlpha(out.pixel(x, y)), qAlpha(out.pixel(x + 1, y))) << x << "," << y;
            keyedSome += qAlpha(out.pixel(x, y)) < 255;
        }
    EXPECT_GT(keyedSome, 0);
}

TEST(YuvEllipsoidCpuEngine, SpillLowersOnlyTheKeyChannelOfTheCentresRegion)
{
    struct Case
    {
        char const* what;
        EllipsoidDesc key;
        double spill;
        QRgb pixel;
        QRgb expected; // colour only
    };
    // Radii (5, 5, 5) keep the test colours outside the key (opaque) but within the spill limit.
    Case const cases[] = {
        {"green key lowers green", {149, 44, 22, 5, 5, 5}, 1.0, qRgb(90, 200, 110), qRgb(90, 100, 110)},
        {"green key leaves green below the others' mean",
         {149, 44, 22, 5, 5, 5},
         1.0,
         qRgb(90, 80, 110),
         qRgb(90, 80, 110)},
        {"blue key lowers blue", {29, 255, 108, 5, 5, 5}, 1.0, qRgb(60, 100, 220), qRgb(60, 100, 80)},
        {"grey key lowers red", {128, 128, 128, 5, 5, 5}, 1.0, qRgb(200, 40, 60), qRgb(50, 40, 60)},
        // Spill reduction 0: only the very centre would be marked, and it is transparent anyway.
        {"no spill reduction", {149, 44, 22, 5, 5, 5}, 0.0, qRgb(90, 200, 110), qRgb(90, 200, 110)},
    };
    for (Case const& c : cases) {
        CPUEngine engine(keySettings(c.key, 0.42, c.spill));
        QRgb const out = keyed(engine, c.pixel);
        EXPECT_EQ(out & 0xffffffu, c.expected & 0xffffffu) << c.what;
        EXPECT_EQ(qAlpha(out), 255) << c.what;
    }
}

TEST(YuvEllipsoidCpuEngine, AlphaComesFromTheSourceAndSpillFromThePicturesOwnColour)
{
    CPUEngine engine(keySettings(EllipsoidDesc{149, 44, 22, 20, 20, 20}, 0.42, 1.0));
    // Rows of different lengths: each picture is walked with its own bytes per line.
    std::vector<uchar> outBytes(3 * 40, 0), sourceBytes(3 * 64, 0);
    QImage out(outBytes.data(), 5, 3, 40, QImage::Format_ARGB32);
    QImage source(sourceBytes.data(), 7, 3, 64, QImage::Format_ARGB32);
    out.fill(qRgb(90, 200, 110));
    source.fill(qRgb(250, 0, 250));
    source.setPixel(4, 2, qRgb(0, 255, 0));
    engine.apply(nullptr, &out, source);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            bool const keyedHere = x == 4 && y == 2;
            QRgb const pixel = out.pixel(x, y);
            EXPECT_EQ(qAlpha(pixel), keyedHere ? 0 : 255) << x << "," << y;
            // Magenta source pixels lie beyond the spill limit: only the green one's place is spill-reduced.
            EXPECT_EQ(pixel & 0xffffffu, (keyedHere ? qRgb(90, 100, 110) : qRgb(90, 200, 110)) & 0xffffffu);
        }
    // Nothing was written beyond the rows' pixels.
    for (int y = 0; y < 3; ++y)
        for (int i = 20; i < 40; ++i)
            ASSERT_EQ(outBytes[std::size_t(y * 40 + i)], 0) << y << "," << i;
}

TEST(YuvEllipsoidCpuEngine, PicturesItCannotKeyAreLeftAlone)
{
    QRgb const green = qRgb(0, 255, 0);
    struct Case
    {
        char const* what;
        std::shared_ptr<ISettings> settings;
        QImage out;
        QImage source;
    };
    auto const valid = keySettings(EllipsoidDesc{149, 44, 22, 20, 20, 20}, 0.42, 1.0);
    QImage bigGreen(4, 4, QImage::Format_ARGB32);
    bigGreen.fill(green);
    Case const cases[] = {
        {"no key: a radius 0", keySettings(EllipsoidDesc{149, 44, 22, 0, 20, 20}, 0.42, 1.0), bigGreen, bigGreen},
        {"no key at all", keySettings(EllipsoidDesc(), 0.42, 1.0), bigGreen, bigGreen},
        {"no settings", nullptr, bigGreen, bigGreen},
        {"source smaller than the picture", valid, bigGreen, onePixel(green)},
        {"picture of another layout", valid, bigGreen.convertToFormat(QImage::Format_RGB888), bigGreen},
        {"source of another layout", valid, bigGreen, bigGreen.convertToFormat(QImage::Format_RGBA8888)},
        {"null picture", valid, QImage(), bigGreen},
    };
    for (Case const& c : cases) {
        CPUEngine engine(c.settings);
        QImage out = c.out.copy();
        engine.apply(nullptr, &out, c.source);
        EXPECT_EQ(out, c.out) << c.what;
    }
    CPUEngine engine(valid);
    engine.apply(nullptr, nullptr, bigGreen);
    EXPECT_EQ(engine.settings(), valid);

    // A 1x1 picture and an odd one key like any other.
    QImage one = onePixel(green);
    engine.apply(nullptr, &one, one);
    EXPECT_EQ(qAlpha(one.pixel(0, 0)), 0);
    QImage odd(7, 3, QImage::Format_ARGB32_Premultiplied);
    odd.fill(green);
    engine.apply(nullptr, &odd, odd);
    EXPECT_EQ(qAlpha(odd.pixel(6, 2)), 0);
}

TEST(YuvEllipsoidCpuEngine, TheTablesAreRebuiltOnlyAfterAChangeThatMatters)
{
    auto const settings = keySettings(aroundBlack, 0.42);
    CPUEngine engine(settings);
    EXPECT_EQ(engine.rebuildCount(), 0);
    QImage frame(16, 9, QImage::Format_ARGB32);
    frame.fill(grey(12));

    struct Step
    {
        char const* what;
        std::function<void()> change;
        int rebuilds;
    };
    Step const steps[] = {
        {"first frame", [] {}, 1},
        {"next frame", [] {}, 1},
        {"softness", [&] { settings->setSoftness(0.0); }, 2},
        {"the same softness", [&] { settings->setSoftness(0.0); }, 2},
        {"picker type", [&] { settings->setPickerType(ISettings::statistical); }, 2},
        {"spill reduction", [&] { settings->setSpillReduction(0.5); }, 3},
        {"ellipsoid",
         [&] {
             settings->setEllipsoidDesc(EllipsoidDesc{0, 128, 128, 20, 50, 50});
         },
         4},
        {"two changes between frames",
         [&] {
             settings->setSoftness(0.1);
             settings->setSoftness(0.2);
         },
         5},
        // Changed and changed back before the next frame: the tables still hold this key.
        {"a change undone between frames",
         [&] {
             settings->setSpillReduction(0.9);
             settings->setSpillReduction(0.5);
         },
         5},
    };
    for (Step const& step : steps) {
        step.change();
        QImage out = frame.copy();
        engine.apply(nullptr, &out, out);
        EXPECT_EQ(engine.rebuildCount(), step.rebuilds) << step.what;
    }
    // The last rebuild took the last values: grey 12 is inside the wider key.
    QImage out = frame.copy();
    engine.apply(nullptr, &out, out);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);

    // A key that turns invalid rebuilds once and then leaves frames alone.
    settings->setEllipsoidDesc(EllipsoidDesc());
    out = frame.copy();
    engine.apply(nullptr, &out, out);
    EXPECT_EQ(out, frame);
    EXPECT_EQ(engine.rebuildCount(), 6);
}

} // namespace cpu_engine_test
