/*
 * Tests DraggedArea, a rectangle that the mouse moves and resizes within a frame taken as 1 by 1.
 * Setters, mouse events and loadSettings() all change the same position, which the tests read back
 * through position() and size(), or as pixels in the drawing test. A drag is a press, any number
 * of moves and a release: the point of the press decides between moving and resizing. Settings
 * pass through a QDataStream as four doubles in the order x, y, width, height.
 */
#include "libcore/misc/cursor.h"
#include "libcore/video/effects/dragged_area.h"

#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace dragged_area_tests {

using core::video::effects::DraggedArea;

void expectRect(QRectF const& got, QRectF const& want, char const* what)
{
    // Scaling and clamping leave rounding remainders in doubles, so each value may be off by 1e-9;
    // the label tells which case failed.
    EXPECT_NEAR(got.x(), want.x(), 1e-9) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-9) << what;
    EXPECT_NEAR(got.width(), want.width(), 1e-9) << what;
    EXPECT_NEAR(got.height(), want.height(), 1e-9) << what;
}

QByteArray saved(DraggedArea const& area)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    area.saveSettings(out);
    return bytes;
}

// Every setter leaves the area at most the frame's size, proportions kept, and inside the frame.
TEST(DraggedAreaTest, SettersKeepTheAreaInTheFrame)
{
    struct Case
    {
        char const* name;
        QRectF set;
        QRectF want;
    };
    // The third case takes both limits in turn: 1.5 x 3 shrinks to 1 x 2 for the width, then to
    // 0.5 x 1 for the height. A height of 1 leaves no room below y = 0, while x = 0.3 still fits.
    Case const cases[] = {
        {"left of the frame", {-0.2, 0.5, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}},
        {"past the right edge", {0.8, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}},
        {"too wide, then too tall", {0.3, 0.3, 1.5, 3}, {0.3, 0, 0.5, 1}},
        {"inside already", {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
    };
    for (Case const& c : cases) {
        DraggedArea area;
        area.setPosition(c.set);
        expectRect(area.position(), c.want, c.name);
    }

    DraggedArea area;
    expectRect(area.position(), {0, 0, 1, 1}, "new");
    // The factor that brings the width from 2 to 1 applies to the height as well, which goes from
    // 1 to 0.5.
    area.setSize({2, 1});
    EXPECT_NEAR(area.size().width(), 1, 1e-9);
    EXPECT_NEAR(area.size().height(), 0.5, 1e-9);

    area.setPosition({0.2, 0.2, 0.4, 0.4});
    // The bottom-right corner lies at (0.6, 0.6), so the new top-left leaves a width of 0.3 and a
    // height of 0.5. This setter changes the size and does not keep the proportions.
    area.setTopLeft({0.3, 0.1});
    expectRect(area.position(), {0.3, 0.1, 0.3, 0.5}, "top-left moved, bottom-right kept");

    area.setPosition({0.1, 0.1, 0.4, 0.2});
    // The height stays at 0.2, so the width becomes 0.2 * 16 / 9, about 0.356.
    area.updateAspectRatio({16, 9});
    EXPECT_NEAR(area.size().width() / area.size().height(), 16.0 / 9.0, 1e-9);
    EXPECT_NEAR(area.size().height(), 0.2, 1e-9) << "the width changes, not the height";

    // 100 x 50 pixels at (200, 100) of a frame 1000 pixels wide.
    area.updatePosition(QRect(200, 100, 100, 50), 1000);
    // The frame's width divides the vertical values too: y is 100 / 1000 = 0.1 and the height 50 /
    // 1000 = 0.05.
    expectRect(area.position(), {0.2, 0.1, 0.1, 0.05}, "from pixels");
}

TEST(DraggedAreaTest, APressStartsAMoveInsideAndAResizeOnAnEdge)
{
    struct Case
    {
        char const* name;
        QPointF press;
        bool hit;
    };
    // The area (0.2, 0.2, 0.4, 0.4): its grip band runs from 0.015 outside to 0.005 inside its edges.
    Case const cases[] = {
        {"well outside", {0.1, 0.1}, false},
        {"just beyond the grip band", {0.2 - 0.02, 0.4}, false},
        {"inside", {0.4, 0.4}, true},
        {"on the left edge", {0.2 + 0.003, 0.4}, true},
        {"just outside the right edge", {0.6 + 0.01, 0.4}, true},
    };
    for (Case const& c : cases) {
        // Each case gets a new area, because the drag a press starts is not released here and
        // would carry over into the next case.
        DraggedArea area;
        area.setPosition({0.2, 0.2, 0.4, 0.4});
        // The left band spans 0.185 to 0.205, so a press at 0.18 misses it and one at 0.203 grips
        // it. The right band spans 0.595 to 0.615 and takes the press at 0.61.
        EXPECT_EQ(area.mouseLeftButtonPressEvent(c.press), c.hit) << c.name;
        // A move shows what the press started: only a move or a resize changes the area.
        area.mouseMoveEvent(c.press + QPointF(0.05, 0));
        if (!c.hit)
            expectRect(area.position(), {0.2, 0.2, 0.4, 0.4}, c.name);
        else
            EXPECT_NE(area.position(), QRectF(0.2, 0.2, 0.4, 0.4)) << c.name;
    }
}

TEST(DraggedAreaTest, MovingStopsAtTheFramesEdges)
{
    DraggedArea area;
    area.setPosition({0.2, 0.2, 0.4, 0.4});
    ASSERT_TRUE(area.mouseLeftButtonPressEvent({0.3, 0.3}));
    area.mouseMoveEvent({0.35, 0.4});
    expectRect(area.position(), {0.25, 0.3, 0.4, 0.4}, "moved with the pointer");
    // The pointer is 0.65 right of the press, which would put the left edge at 0.85, but the limit
    // is 1 - 0.4 = 0.6. It is back at the height of the press, so y returns to 0.2.
    area.mouseMoveEvent({0.95, 0.3});
    expectRect(area.position(), {0.6, 0.2, 0.4, 0.4}, "stopped at 1 - width");
    area.mouseLeftButtonReleaseEvent({0.95, 0.3});
    area.mouseMoveEvent({0.3, 0.3});
    expectRect(area.position(), {0.6, 0.2, 0.4, 0.4}, "released: moves only change the cursor");
}

TEST(DraggedAreaTest, ResizingKeepsTheProportionsAndTheOppositeSide)
{
    // The right edge: the top-left corner stays, width drives the height.
    DraggedArea area;
    area.setPosition({0.2, 0.2, 0.4, 0.2});
    ASSERT_TRUE(area.mouseLeftButtonPressEvent({0.6, 0.3}));
    // The edge follows the pointer by 0.2, the width grows from 0.4 to 0.6, and the 2:1
    // proportions take the height from 0.2 to 0.3.
    area.mouseMoveEvent({0.8, 0.3});
    expectRect(area.position(), {0.2, 0.2, 0.6, 0.3}, "right edge");
    // So far left that the width would fall below 0.08: refused, and a move back resizes again.
    area.mouseMoveEvent({0.25, 0.3});
    // An edge at 0.25 would leave a width of 0.05, so the last accepted size stays; the drag
    // itself goes on without a new press.
    expectRect(area.position(), {0.2, 0.2, 0.6, 0.3}, "below the minimum");
    area.mouseMoveEvent({0.6, 0.3});
    expectRect(area.position(), {0.2, 0.2, 0.4, 0.2}, "resized again");
    area.mouseLeftButtonReleaseEvent({0.6, 0.3});

    // The top-left corner: the bottom-right corner stays.
    area.setPosition({0.2, 0.2, 0.4, 0.2});
    ASSERT_TRUE(area.mouseLeftButtonPressEvent({0.2, 0.2}));
    // The pointer goes 0.2 right and 0.1 down, so the area shrinks to 0.2 x 0.1 against its fixed
    // corner at (0.6, 0.4).
    area.mouseMoveEvent({0.4, 0.3});
    QRectF const corner = area.position();
    EXPECT_NEAR(corner.right(), 0.6, 1e-9);
    EXPECT_NEAR(corner.bottom(), 0.4, 1e-9);
    EXPECT_NEAR(corner.width() / corner.height(), 2.0, 1e-9);
    EXPECT_NEAR(corner.width(), 0.2, 1e-9);

    // The bottom edge drives the width.
    area.mouseLeftButtonReleaseEvent({});
    area.setPosition({0.1, 0.1, 0.2, 0.1});
    ASSERT_TRUE(area.mouseLeftButtonPressEvent({0.2, 0.2}));
    // The height doubles from 0.1 to 0.2, and the width follows from 0.2 to 0.4 with the left side
    // fixed at 0.1.
    area.mouseMoveEvent({0.2, 0.3});
    expectRect(area.position(), {0.1, 0.1, 0.4, 0.2}, "bottom edge");
}

TEST(DraggedAreaTest, SettingsRoundTripAndRefuseWhatGivesNoArea)
{
    DraggedArea fresh;
    QByteArray const whole = saved(fresh);
    // QDataStream writes a double as eight bytes by default, so four of them make 32. Stored
    // settings depend on this layout.
    ASSERT_EQ(whole.size(), 32);
    {
        QDataStream in(whole);
        double values[4] = {};
        in >> values[0] >> values[1] >> values[2] >> values[3];
        EXPECT_EQ(values[0], 0);
        EXPECT_EQ(values[1], 0);
        EXPECT_EQ(values[2], 1);
        EXPECT_EQ(values[3], 1);
    }

    DraggedArea placed;
    placed.setPosition({0.1, 0.2, 0.3, 0.4});
    QByteArray const bytes = saved(placed);
    DraggedArea back;
    QDataStream in(bytes);
    ASSERT_TRUE(back.loadSettings(in));
    expectRect(back.position(), {0.1, 0.2, 0.3, 0.4}, "read back");

    // Stored values outside the frame come back inside it.
    QByteArray outside;
    {
        QDataStream out(&outside, QIODevice::WriteOnly);
        out << 0.9 << -0.5 << 0.5 << 0.25;
    }
    // A width of 0.5 starting at x = 0.9 would end at 1.4, so x comes back as 0.5; y rises from
    // -0.5 to 0, and the size is kept.
    QDataStream outsideIn(outside);
    ASSERT_TRUE(back.loadSettings(outsideIn));
    expectRect(back.position(), {0.5, 0, 0.5, 0.25}, "clamped on reading");

    struct Bad
    {
        char const* name;
        QByteArray bytes;
    };
    QByteArray zeroWidth;
    {
        QDataStream out(&zeroWidth, QIODevice::WriteOnly);
        out << 0.1 << 0.1 << 0.0 << 0.5;
    }
    QByteArray notANumber;
    {
        QDataStream out(&notANumber, QIODevice::WriteOnly);
        out << 0.1 << 0.1 << std::nan("") << 0.5;
    }
    Bad const bad[] = {
        {"empty", QByteArray()},
        {"cut short", bytes.left(20)},
        {"no width", zeroWidth},
        {"not a number", notANumber},
    };
    // A refused load must leave the old position whole, so no value may be stored before all four
    // are read and checked. The 20 bytes of the short case hold x, y and half of the width. A NaN
    // compares false with every number, so a plain range check can let it through.
    for (Bad const& b : bad) {
        DraggedArea area;
        area.setPosition({0.1, 0.2, 0.3, 0.4});
        QDataStream stream(b.bytes);
        EXPECT_FALSE(area.loadSettings(stream)) << b.name;
        expectRect(area.position(), {0.1, 0.2, 0.3, 0.4}, b.name);
    }
}

// The frame is a ring two pixels wide in the colour of the selection, nothing inside or outside it.
TEST(DraggedAreaTest, DrawsItsFrameAsARing)
{
    DraggedArea area;
    area.setPosition({0.25, 0.25, 0.5, 0.5});
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        area.drawForUser(&painter, QRectF(0, 0, 200, 100));
    }
    QColor const ring(QStringLiteral("#4094F7"));
    // On this image the area covers columns 50 to 149 and rows 25 to 74, so column 51 and row 26
    // are the second ones in from its edges.
    EXPECT_EQ(QColor(image.pixel(51, 50)), ring) << "left side of the ring";
    EXPECT_EQ(QColor(image.pixel(100, 26)), ring) << "top side of the ring";
    EXPECT_EQ(QColor(image.pixel(100, 50)), QColor(Qt::black)) << "inside";
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::black)) << "outside";
    test_support::keepPicture(image, QStringLiteral("dragged_area_ring"));
}

} // namespace dragged_area_tests
