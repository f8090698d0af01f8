#include "libcore/video/chromakey/yuv_ellipsoid/analyzer.h"

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

VZ_USE_TEST_MAIN(core_application);

namespace analyzer_test {

using core::video::chromakey::yuv_ellipsoid::Analyzer;
using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;
using core::video::chromakey::yuv_ellipsoid::YUVPoint;
namespace yuv = core::video::chromakey::yuv_ellipsoid;

QImage filledFrame(int width, int height, QRgb color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage frame(width, height, format);
    frame.fill(QColor::fromRgba(color));
    return frame;
}

// Waits for the analyzer's next signal(s) and gives the result with its flag.
struct Fit
{
    EllipsoidDesc desc;
    bool fromAutosetup = false;
};

Fit awaitFit(Analyzer& analyzer, QSignalSpy& spy, int count = 1)
{
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return spy.count() >= count; }));
    Fit fit;
    fit.desc = analyzer.lastResult(&fit.fromAutosetup);
    return fit;
}

TEST(YuvEllipsoidFit, PickedPointsBoxThenGrowUntilEachIsInside)
{
    struct Case
    {
        char const* what;
        QVector<YUVPoint> points;
        EllipsoidDesc expected;
    };
    Case const cases[] = {
        {"none", {}, EllipsoidDesc()},
        {"one", {{100, 50, 60}}, {100, 50, 60, 1, 1, 1}},
        // The box centre (105, 53, 60.5 -> 61) and radii (5, 3, 1); the first point has d² = 3, so every radius
        // grows by √3.
        {"two", {{100, 50, 60}, {110, 56, 61}}, {105, 53, 61, 9, 6, 2}},
        {"two reversed", {{110, 56, 61}, {100, 50, 60}}, {105, 53, 61, 9, 6, 3}},
        // No spread on U and V: radius 1 there; both points sit on the Y border and need no growth.
        {"flat axes", {{100, 50, 60}, {120, 50, 60}}, {110, 50, 60, 10, 1, 1}},
        {"same point twice", {{7, 8, 9}, {7, 8, 9}}, {7, 8, 9, 1, 1, 1}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(yuv::fitEllipsoidToPoints(c.points), c.expected) << c.what;

    // Whatever the points, every one of them ends up inside.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int round = 0; round < 50; ++round) {
        QVector<YUVPoint> points;
        for (int i = 0; i < 2 + round % 9; ++i)
            points.append({channel(random), channel(random), channel(random)});
        EllipsoidDesc const desc = yuv::fitEllipsoidToPoints(points);
        yuv::InverseSquares const inv = yuv::inverseSquares(desc);
        for (YUVPoint const& p : points)
            ASSERT_LE(yuv::normalizedSquaredDistance(desc, inv, p), 1.0f) << round;
    }
}

TEST(YuvEllipsoidFit, DistributionGivesRoundedMeanAndFourSigmaRadii)
{
    // Y: mean 15, σ 5 -> ceil(19.5) = 20. U: mean 50.5 -> 51, deviations from 51 are 1 and 0, σ = √0.5 ->
    // ceil(2.76) = 3. V: no spread -> 1.
    EXPECT_EQ(yuv::fitEllipsoidToDistribution({{10, 50, 0}, {20, 51, 0}}), (EllipsoidDesc{15, 51, 0, 20, 3, 1}));
    EXPECT_EQ(yuv::fitEllipsoidToDistribution({}), EllipsoidDesc());
    EXPECT_EQ(yuv::fitEllipsoidToDistribution({{3, 4, 5}}), (EllipsoidDesc{3, 4, 5, 1, 1, 1}));
}

TEST(YuvEllipsoidFit, FramesOfEveryShape)
{
    struct Case
    {
        char const* what;
        QImage frame;
        EllipsoidDesc expected;
    };
    QImage half = filledFrame(7, 5, 0xff808080);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            half.setPixel(x, y, 0xff00ff00);
    Case const cases[] = {
        {"uniform green", filledFrame(64, 36, 0xff00ff00), {149, 44, 22, 1, 1, 1}},
        {"1x1 green", filledFrame(1, 1, 0xff00ff00), {149, 44, 22, 1, 1, 1}},
        {"odd size, green without alpha", filledFrame(7, 5, 0xff00ff00, QImage::Format_RGB888), {149, 44, 22, 1, 1, 1}},
        // The alpha byte is ignored: a see-through green is still green.
        {"transparent green", filledFrame(5, 3, 0x0000ff00), {149, 44, 22, 1, 1, 1}},
        {"green beside grey", half, {149, 44, 22, 1, 1, 1}},
        {"grey", filledFrame(64, 36, 0xff808080), EllipsoidDesc()},
        {"transparent black", filledFrame(9, 9, 0x00000000), EllipsoidDesc()},
        {"white", filledFrame(9, 9, 0xffffffff), EllipsoidDesc()},
        {"null", QImage(), EllipsoidDesc()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(yuv::analyzeFrameColors(c.frame), c.expected) << c.what;
}

TEST(YuvEllipsoidAnalyzer, BeforeAnyFitTheResultIsNoKey)
{
    Analyzer analyzer;
    bool fromAutosetup = true;
    EXPECT_EQ(analyzer.lastResult(&fromAutosetup), EllipsoidDesc());
    EXPECT_FALSE(fromAutosetup);
    EXPECT_EQ(analyzer.lastResult(nullptr), EllipsoidDesc());
    EXPECT_TRUE(analyzer.isColorInside(EllipsoidDesc{149, 44, 22, 1, 1, 1}, 0xff00ff00));
    EXPECT_FALSE(analyzer.isColorInside(EllipsoidDesc{149, 44, 22, 0, 1, 1}, 0xff00ff00));
}

TEST(YuvEllipsoidAnalyzer, ColourAndFrameRequestsCarryTheirKind)
{
    Analyzer analyzer;
    QSignalSpy spy(&analyzer, &Analyzer::lastResultUpdated);

    // The set holds each colour once: two equal colours are one point.
    analyzer.fitEllipsoidAnalyze({0xff00ff00, 0xff00ff00});
    Fit fit = awaitFit(analyzer, spy);
    EXPECT_EQ(fit.desc, (EllipsoidDesc{149, 44, 22, 1, 1, 1}));
    EXPECT_FALSE(fit.fromAutosetup);

    analyzer.analyzeFrame(filledFrame(32, 18, 0xff0000ff));
    fit = awaitFit(analyzer, spy, 2);
    EXPECT_EQ(fit.desc, (EllipsoidDesc{29, 255, 108, 1, 1, 1}));
    EXPECT_TRUE(fit.fromAutosetup);

    // A grey frame finds no key colour: no key, still from the automatic set-up.
    analyzer.analyzeFrame(filledFrame(32, 18, 0xff808080));
    fit = awaitFit(analyzer, spy, 3);
    EXPECT_EQ(fit.desc, EllipsoidDesc());
    EXPECT_TRUE(fit.fromAutosetup);

    analyzer.fitEllipsoidAnalyze({});
    fit = awaitFit(analyzer, spy, 4);
    EXPECT_EQ(fit.desc, EllipsoidDesc());
    EXPECT_FALSE(fit.fromAutosetup);
}

} // namespace analyzer_test
