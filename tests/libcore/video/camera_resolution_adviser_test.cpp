/*
 * Checks which entry of a camera's size list is advised for a wanted size, and the list helpers
 * for finding, filtering and measuring sizes. The parameterized cases show the order of the
 * choice: sizes with the wanted aspect ratio come first, and among them the nearest width wins;
 * when no size shares the ratio, the whole list competes by width. Results are indexes into the
 * list the caller passed, with -1 for an empty list.
 */
#include "libcore/video/helpers/camera_resolution_adviser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using core::video::helpers::CameraResolutionAdviser;
using core::video::helpers::extractResolutionsByAspectRatio;
using core::video::helpers::findNearestResolution;
using core::video::helpers::findResolution;

// Index 0 is the 4:3 size, 1 and 2 are 16:9. The expected indexes below depend on this order.
QVector<QSize> const camera{{640, 480}, {1280, 720}, {1920, 1080}};

struct AdviceCase
{
    char const* what;
    QSize wanted;
    QVector<QSize> sizes;
    int index;
};

class AdviceTest : public testing::TestWithParam<AdviceCase>
{
};

TEST_P(AdviceTest, ChoosesTheIndex)
{
    AdviceCase const& c = GetParam();
    CameraResolutionAdviser adviser(c.wanted);
    EXPECT_EQ(adviser.chooseResolution("any camera", c.sizes), c.index) << c.what;
}

// For 1024 x 600 no ratio matches, and the widths lie 384, 256 and 896 away, so index 1 wins. For
// 1366 x 768 the ratio is about 1.7786 against 1.7778 for 1280 x 720, which is close but not
// equal.
INSTANTIATE_TEST_SUITE_P(
    CameraResolutionAdviser, AdviceTest,
    testing::Values(
        AdviceCase{"exact size", {1280, 720}, camera, 1},
        AdviceCase{"the only 4:3 size wins although 16:9 is nearer in width", {1280, 960}, camera, 0},
        AdviceCase{"no size shares the ratio: nearest width of all", {1024, 600}, camera, 1},
        AdviceCase{"larger than every size of the ratio", {3840, 2160}, camera, 2},
        AdviceCase{"tie in width: the first one", {1000, 1}, {{900, 10}, {1100, 20}, {1100, 30}}, 0},
        AdviceCase{"duplicates: the first occurrence", {1920, 1080}, {{1920, 1080}, {640, 360}, {1920, 1080}}, 0},
        AdviceCase{"the ratio is compared exactly", {1366, 768}, {{1360, 768}, {1280, 720}, {1366, 768}}, 2},
        AdviceCase{"empty list", {1280, 720}, {}, -1},
        AdviceCase{"wanted size without height: nearest width of all", {700, 0}, camera, 0},
        AdviceCase{"camera sizes without height never share a ratio", {640, 480}, {{640, 0}, {800, 600}}, 1}));

TEST(CameraResolutionAdviserTest, NewResolutionTakesEffect)
{
    CameraResolutionAdviser adviser(QSize(640, 480));
    EXPECT_EQ(adviser.chooseResolution("cam", camera), 0);
    adviser.setResolution(QSize(1920, 1080));
    EXPECT_EQ(adviser.chooseResolution("cam", camera), 2);
}

TEST(CameraResolutionAdviserTest, BaseAdviserTakesTheFirst)
{
    std::unique_ptr<core::media::camera::ResolutionAdviser> const base =
        std::make_unique<core::media::camera::ResolutionAdviser>();
    EXPECT_EQ(base->chooseResolution("cam", camera), 0);
    // Held through the base type, so the call has to reach the overriding method; the base one
    // would answer 0.
    std::unique_ptr<core::media::camera::ResolutionAdviser> const adviser =
        std::make_unique<CameraResolutionAdviser>(QSize(1920, 1080));
    EXPECT_EQ(adviser->chooseResolution("cam", camera), 2);
}

TEST(ResolutionListTest, FindResolution)
{
    EXPECT_EQ(findResolution(QSize(1280, 720), camera), 1);
    EXPECT_EQ(findResolution(QSize(720, 1280), camera), -1);
    EXPECT_EQ(findResolution(QSize(640, 480), {}), -1);
    EXPECT_EQ(findResolution(QSize(1, 1), {{2, 2}, {1, 1}, {1, 1}}), 1);
}

TEST(ResolutionListTest, ExtractByAspectRatioKeepsOrderAndExactMatches)
{
    QVector<QSize> const sizes{{1920, 1080}, {640, 480}, {1280, 720}, {1366, 768}, {800, 600}, {0, 0}, {5, 0}};
    // 1366 x 768 is left out because its ratio is not exactly 16:9, and the sizes with height 0
    // turn up in neither result.
    EXPECT_EQ(extractResolutionsByAspectRatio(16.0 / 9.0, sizes), (QVector<QSize>{{1920, 1080}, {1280, 720}}));
    EXPECT_EQ(extractResolutionsByAspectRatio(4.0 / 3.0, sizes), (QVector<QSize>{{640, 480}, {800, 600}}));
    EXPECT_TRUE(extractResolutionsByAspectRatio(1.0, sizes).isEmpty());
    EXPECT_TRUE(extractResolutionsByAspectRatio(16.0 / 9.0, {}).isEmpty());
}

TEST(ResolutionListTest, FindNearestResolution)
{
    EXPECT_EQ(findNearestResolution(1000, camera), QSize(1280, 720));
    EXPECT_EQ(findNearestResolution(900, camera), QSize(640, 480));
    // 960 lies 320 from both 640 and 1280: the first one wins.
    EXPECT_EQ(findNearestResolution(960, camera), QSize(640, 480));
    EXPECT_EQ(findNearestResolution(-5, camera), QSize(640, 480));
    EXPECT_EQ(findNearestResolution(1280, {}), QSize(-1, -1));
    // The distance between these extreme widths is 4294967295, too large for a 32-bit int. Wrapped
    // to -1 it would look nearer than the 2147483647 of width 0.
    EXPECT_EQ(findNearestResolution(2147483647, {{-2147483647 - 1, 1}, {0, 1}}), QSize(0, 1));
}

} // namespace
