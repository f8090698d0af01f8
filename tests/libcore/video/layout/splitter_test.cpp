#include "libcore/video/layout/splitter.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <gtest/gtest.h>

#include <limits>

namespace splitter_test {

using core::video::layout::Splitter;

TEST(Splitter, PositionStaysWithinItsBounds)
{
    struct Case
    {
        char const* what;
        double minimum;
        double maximum;
        double requested;
        double expected;
    };
    double const infinity = std::numeric_limits<double>::infinity();
    Case const cases[] = {
        {"inside", 0.2, 0.8, 0.35, 0.35},
        {"at the minimum", 0.2, 0.8, 0.2, 0.2},
        {"at the maximum", 0.2, 0.8, 0.8, 0.8},
        {"below", 0.2, 0.8, 0.1, 0.2},
        {"above", 0.2, 0.8, 0.9, 0.8},
        {"far below", 0.2, 0.8, -infinity, 0.2},
        {"far above", 0.2, 0.8, infinity, 0.8},
        {"a maximum below the minimum counts as the minimum", 0.6, 0.4, 0.9, 0.6},
        {"the same with a request below both", 0.6, 0.4, 0.1, 0.6},
        {"a fixed splitter", 0.4, 0.4, 0.7, 0.4},
    };
    for (auto const& c : cases) {
        // The constructor bounds its position as setPosition does.
        Splitter constructed(Qt::Vertical, c.requested, c.minimum, c.maximum);
        EXPECT_DOUBLE_EQ(constructed.position(), c.expected) << c.what;
        Splitter moved(Qt::Horizontal, c.minimum, c.minimum, c.maximum);
        moved.setPosition(c.requested);
        EXPECT_DOUBLE_EQ(moved.position(), c.expected) << c.what;
    }
}

TEST(Splitter, HitsStrictlyWithinTheGrabDistanceAcrossTheLine)
{
    struct Case
    {
        double across;
        bool hit;
    };
    // A splitter at 0.5: 0.48 and 0.52 lie exactly at the distance and miss.
    Case const cases[] = {
        {0.5, true},   {0.4801, true}, {0.5199, true}, {0.48, false},
        {0.52, false}, {0.47, false},  {0.53, false},  {-0.5, false},
    };
    Splitter const vertical(Qt::Vertical, 0.5, 0.2, 0.8);
    Splitter const horizontal(Qt::Horizontal, 0.5, 0.2, 0.8);
    for (auto const& c : cases) {
        // Only the coordinate across the line counts: x for a vertical splitter, y for a horizontal one.
        EXPECT_EQ(vertical.hitTest(QPointF(c.across, 7.0)), c.hit) << "x " << c.across;
        EXPECT_EQ(vertical.hitTest(QPointF(c.across, 0.5)), c.hit) << "x " << c.across;
        EXPECT_EQ(horizontal.hitTest(QPointF(7.0, c.across)), c.hit) << "y " << c.across;
    }
    EXPECT_TRUE(vertical.hitTest(QPointF(0.5, 0.1)));
    EXPECT_FALSE(horizontal.hitTest(QPointF(0.5, 0.1)));

    // The range follows the position.
    Splitter third(Qt::Vertical, 1.0 / 3, 0.2, 0.4);
    EXPECT_FALSE(third.hitTest(QPointF(1.0 / 3 + 0.02, 0)));
    EXPECT_TRUE(third.hitTest(QPointF(1.0 / 3 + 0.019, 0)));
    third.setPosition(0.39);
    EXPECT_FALSE(third.hitTest(QPointF(1.0 / 3, 0)));
    EXPECT_TRUE(third.hitTest(QPointF(0.409, 0)));
}

int grey(QImage const& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

TEST(Splitter, DrawsOneFaintPixelLineAcrossTheViewAtTruncatedCoordinates)
{
    QImage image(240, 140, QImage::Format_RGB32);
    image.fill(Qt::black);
    // A fractional view: the line lies at trunc(0.25 × 200.5 + 10.7) = 60 and runs from trunc(20.6) = 20 to
    // trunc(20.6 + 100.2) = 120; the horizontal one at trunc(0.75 × 100.2 + 20.6) = 95, from 10 to 211.
    QRectF const view(10.7, 20.6, 200.5, 100.2);
    QPen const callerPen(Qt::red, 3);
    {
        QPainter painter(&image);
        painter.setPen(callerPen);
        Splitter(Qt::Vertical, 0.25, 0.2, 0.8).draw(&painter, view);
        Splitter(Qt::Horizontal, 0.75, 0.2, 0.8).draw(&painter, view);
        EXPECT_EQ(painter.pen(), callerPen) << "the painter's state is kept";
    }

    // White with alpha 64 over black.
    int const line = 64;
    EXPECT_EQ(grey(image, 60, 20), line);
    EXPECT_EQ(grey(image, 60, 50), line);
    EXPECT_EQ(grey(image, 60, 119), line);
    EXPECT_EQ(grey(image, 60, 120), line) << "both ends are drawn";
    EXPECT_EQ(grey(image, 60, 121), 0);
    EXPECT_EQ(grey(image, 211, 95), line);
    EXPECT_EQ(grey(image, 212, 95), 0);
    EXPECT_EQ(grey(image, 60, 19), 0);
    EXPECT_EQ(grey(image, 59, 50), 0);
    EXPECT_EQ(grey(image, 61, 50), 0);
    EXPECT_EQ(grey(image, 10, 95), line);
    EXPECT_EQ(grey(image, 150, 95), line);
    EXPECT_EQ(grey(image, 210, 95), line);
    EXPECT_EQ(grey(image, 9, 95), 0);
    EXPECT_EQ(grey(image, 150, 94), 0);
    EXPECT_EQ(grey(image, 150, 96), 0);
    EXPECT_EQ(QColor(image.pixel(60, 50)), QColor(line, line, line)) << "white, not a colour";
}

} // namespace splitter_test
