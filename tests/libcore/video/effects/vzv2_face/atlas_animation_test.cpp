#include "libcore/video/effects/vzv2/face/atlas_animation_delegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>

namespace fm = core::video::effects::face_modifications;

namespace atlas_animation_test {

using Points = std::vector<fm::TPoint<double>>;

TEST(AtlasAnimation, StillPictureShowsTheWholePicture)
{
    fm::AtlasFakeAnimationDelegate still;
    double x = 7, y = 7;
    still.getOffsets(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    Points const points = still.processControlPoints({{0.5, 0.25}, {1, 1}});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 1);
    EXPECT_EQ(points[0].y, 0.25);
}

// Cells a quarter wide and half high, 10 per second, 6 of them: a 0.1 s period, a 0.6 s cycle, 4 columns, read row
// by row from the top left.
TEST(AtlasAnimation, CellsFollowTheClockRowByRow)
{
    std::uint64_t now = 0;
    fm::DiscreteAtlasAnimationDelegate animation(0.25, 0.5, 10, 6, [&now] { return now; });
    struct Case
    {
        std::uint64_t micros;
        double x, y;
    };
    Case const cases[] = {
        {0, 0, 0},         {99999, 0, 0},       {100000, 0.25, 0}, {1250000, 0, 0},
        {1450000, 0.5, 0}, {1550000, 0.75, 0},  {1650000, 0, 0.5}, {1750000, 0.25, 0.5},
        {1850000, 0, 0},   {599999, 0.25, 0.5}, {600000, 0, 0},
    };
    for (auto const& c : cases) {
        now = c.micros;
        double x = -1, y = -1;
        animation.getOffsets(x, y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.micros;
        EXPECT_DOUBLE_EQ(y, c.y) << c.micros;
    }

    // The control points are mapped into the first cell.
    Points const points = animation.processControlPoints({{1, 1}, {0.5, 0.2}});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 0.25);
    EXPECT_DOUBLE_EQ(points[0].y, 0.5);
    EXPECT_DOUBLE_EQ(points[1].x, 0.125);
    EXPECT_DOUBLE_EQ(points[1].y, 0.1);
}

// 1 / 0.3 gives three whole columns: the fourth cell starts the second row. A cell width far below one pixel still
// counts its columns without overflowing.
TEST(AtlasAnimation, ColumnsAreWholeCells)
{
    std::uint64_t now = 0;
    fm::DiscreteAtlasAnimationDelegate thirds(0.3, 0.25, 1, 8, [&now] { return now; });
    double x = -1, y = -1;
    now = 3000000;
    thirds.getOffsets(x, y);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0.25);
    now = 5000000;
    thirds.getOffsets(x, y);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(y, 0.25);

    fm::DiscreteAtlasAnimationDelegate thin(1e-15, 1, 1000000, 5, [&now] { return now; });
    now = 4;
    thin.getOffsets(x, y);
    EXPECT_DOUBLE_EQ(x, 4e-15);
    EXPECT_DOUBLE_EQ(y, 0);
}

// Without a clock of its own the animation runs on wall time from its making: it starts at the first cell and moves
// on while the thread that draws it sleeps (a processor-time clock would stand still then).
TEST(AtlasAnimation, DefaultClockRunsOnWallTime)
{
    fm::DiscreteAtlasAnimationDelegate start(0.5, 1, 1, 2);
    double x = -1, y = -1;
    start.getOffsets(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // 10000 cells of one millisecond each, in one row.
    fm::DiscreteAtlasAnimationDelegate fast(0.0001, 1, 1000, 10000);
    auto cell = [&] {
        double cx = 0, cy = 0;
        fast.getOffsets(cx, cy);
        EXPECT_EQ(cy, 0);
        return int(std::lround(cx / 0.0001));
    };
    int const before = cell();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    int const after = cell();
    int const advanced = ((after - before) % 10000 + 10000) % 10000;
    EXPECT_GE(advanced, 140) << before << " -> " << after;
    EXPECT_LT(advanced, 9000) << before << " -> " << after;
}

} // namespace atlas_animation_test
