#include "libcore/misc/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace core::misc;

TEST(GeometryTest, RelativeRectanglesScaleIntoTheArea)
{
    EXPECT_EQ(relativePositionToGlobal(QRectF(0.25, 0.5, 0.5, 0.25), QRectF(10, 20, 200, 100)),
              QRectF(60, 70, 100, 25));
    EXPECT_EQ(relativePositionToGlobal(QRectF(0, 0, 1, 1), QRectF(-5, -5, 10, 10)), QRectF(-5, -5, 10, 10));

    struct Case
    {
        char const* label;
        QRectF relative;
        QRect area;
        QRect expected;
    } const cases[] = {
        {"half of 100x50", {0.5, 0.5, 0.5, 0.5}, QRect(QPoint(0, 0), QPoint(99, 49)), QRect(50, 25, 50, 25)},
        {"whole", {0, 0, 1, 1}, QRect(3, 4, 10, 20), QRect(3, 4, 10, 20)},
        {"fractions truncate", {0.33, 0.66, 0.33, 0.66}, QRect(0, 0, 10, 10), QRect(3, 6, 3, 6)},
        // The offset is truncated before the corner is added: -3 + trunc(2.5).
        {"negative corner", {0.5, 0.5, 0.5, 0.5}, QRect(-3, -3, 5, 5), QRect(-1, -1, 2, 2)},
        {"negative offset", {-0.5, -0.5, 1, 1}, QRect(0, 0, 5, 5), QRect(-2, -2, 5, 5)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(relativePositionToGlobal(c.relative, c.area), c.expected) << c.label;
}

TEST(GeometryTest, RelativePointsScaleIntoTheArea)
{
    EXPECT_EQ(relativePositionToGlobal(QPointF(0.25, 0.5), QRectF(10, 20, 200, 100)), QPointF(60, 70));
    EXPECT_EQ(relativePositionsToGlobal({{0, 0}, {1, 1}, {0.5, 0.25}}, QRectF(10, 20, 200, 100)),
              (QVector<QPointF>{{10, 20}, {210, 120}, {110, 45}}));
    EXPECT_TRUE(relativePositionsToGlobal({}, QRectF(0, 0, 1, 1)).isEmpty());

    struct Case
    {
        char const* label;
        QPointF relative;
        QRect area;
        QPoint expected;
    } const cases[] = {
        {"middle of 100x50", {0.5, 0.5}, QRect(QPoint(0, 0), QPoint(99, 49)), QPoint(50, 25)},
        {"bottom-right", {1, 1}, QRect(10, 10, 20, 30), QPoint(30, 40)},
        // Truncated after the corner is added: trunc(2.5 - 3) is 0 where the rectangle form gives -1.
        {"negative corner", {0.5, 0.5}, QRect(-3, -3, 5, 5), QPoint(0, 0)},
        {"fractions truncate", {0.39, 0.91}, QRect(0, 0, 10, 10), QPoint(3, 9)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(relativePositionToGlobal(c.relative, c.area), c.expected) << c.label;
}

TEST(GeometryTest, GlobalToRelativeUndoesRelativeToGlobal)
{
    QRectF const area(10, 20, 200, 100);
    QRectF const relative(0.25, 0.5, 0.5, 0.25);
    EXPECT_EQ(globalPositionToRelative(relativePositionToGlobal(relative, area), area), relative);
    EXPECT_EQ(globalPositionToRelative(QPointF(60, 70), area), QPointF(0.25, 0.5));
    EXPECT_EQ(globalPositionToRelative(QPointF(10, 20), area), QPointF(0, 0));
}

TEST(GeometryTest, AnEmptyAreaGivesNonFiniteValuesWithoutFailing)
{
    QRectF const flat(10, 20, 0, 0);
    QPointF const point = globalPositionToRelative(QPointF(15, 20), flat);
    EXPECT_TRUE(std::isinf(point.x()));
    EXPECT_TRUE(std::isnan(point.y()));
    QRectF const rect = globalPositionToRelative(QRectF(15, 25, 5, 5), flat);
    EXPECT_TRUE(std::isinf(rect.x()) && std::isinf(rect.width()));

    // Such values fed on to the integer forms stay defined: clamped, NaN as 0.
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(relativePositionToGlobal(QPointF(inf, nan), QRect(0, 0, 10, 10)),
              QPoint(std::numeric_limits<int>::max(), 0));
    EXPECT_EQ(floatRectToIntRect(QRectF(-inf, nan, 1e300, 2)).topLeft(), QPoint(std::numeric_limits<int>::min(), 0));
}

TEST(GeometryTest, FloatRectToIntRectTruncatesEachValueTowardZero)
{
    struct Case
    {
        QRectF rect;
        int x, y, width, height;
    } const cases[] = {
        {{1.9, 2.1, 3.99, 4.5}, 1, 2, 3, 4},
        {{-1.9, -0.5, 2.5, 0.9}, -1, 0, 2, 0},
        // Truncating right and bottom instead would give a width of 2 here.
        {{0.6, 0, 1.6, 1}, 0, 0, 1, 1},
    };
    for (Case const& c : cases) {
        QRect const r = floatRectToIntRect(c.rect);
        EXPECT_EQ(r.x(), c.x);
        EXPECT_EQ(r.y(), c.y);
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.height(), c.height);
    }
}

TEST(GeometryTest, IsAligned)
{
    struct Case
    {
        std::int32_t value;
        std::int32_t alignment;
        bool aligned;
    } const cases[] = {
        {0, 4, true},   {8, 4, true},    {6, 4, false},  {-8, 4, true},
        {-6, 4, false}, {7, 1, true},    {12, -4, true}, {std::numeric_limits<std::int32_t>::min(), -1, true},
        {64, 64, true}, {32, 64, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(is_aligned(c.value, c.alignment), c.aligned) << c.value << " % " << c.alignment;

    alignas(64) static char buffer[128];
    EXPECT_TRUE(is_aligned(buffer, 64));
    EXPECT_TRUE(is_aligned(buffer + 16, 16));
    EXPECT_FALSE(is_aligned(buffer + 1, 16));
    EXPECT_TRUE(is_aligned(buffer + 1, 1));
    EXPECT_TRUE(is_aligned(buffer + 32, -32));
    EXPECT_TRUE(is_aligned(nullptr, 16));

    EXPECT_THROW(is_aligned(8, 0), std::invalid_argument);
    EXPECT_THROW(is_aligned(buffer, 0), std::invalid_argument);
}

} // namespace
