/*
 * Pins down how a rectangle on the frame is gripped with the mouse and how its outline is drawn. A
 * point is turned into a portion of the rectangle, and a portion into a cursor shape; two tables
 * of cases check these steps separately. The outline is painted into a small image and compared at
 * chosen pixels.
 */
#include "libcore/video/mouse/portion.h"

#include "libcore/misc/cursor.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using core::misc::CursorShape;
using core::video::mouse::Portion;

TEST(MousePortion, PortionAtPointAroundARectangle)
{
    // The grip band reaches 0.015 outside and 0.005 inside: here from 0.185 to 0.205 and from 0.595 to 0.615.
    QRectF const rect(0.2, 0.2, 0.4, 0.4);
    // Several rows sit just beside a limit: x = 0.184 misses the left band, which starts at 0.185,
    // and 0.186 hits it. A corner needs both coordinates in a band: (0.61, 0.204) is in the right
    // one and in the top one.
    struct Case
    {
        QPointF point;
        Portion expected;
    } const cases[] = {
        {{0.4, 0.4}, Portion::Inside},       {{0.21, 0.59}, Portion::Inside},
        {{0.184, 0.4}, Portion::Outside},    {{0.4, 0.616}, Portion::Outside},
        {{0.9, 0.9}, Portion::Outside},      {{0.186, 0.4}, Portion::Left},
        {{0.2, 0.4}, Portion::Left}, // on the edge itself, still inside the rectangle
        {{0.204, 0.4}, Portion::Left},       {{0.614, 0.4}, Portion::Right},
        {{0.4, 0.19}, Portion::Top},         {{0.4, 0.61}, Portion::Bottom},
        {{0.19, 0.19}, Portion::TopLeft},    {{0.61, 0.19}, Portion::TopRight},
        {{0.19, 0.61}, Portion::BottomLeft}, {{0.61, 0.61}, Portion::BottomRight},
        {{0.61, 0.204}, Portion::TopRight}, // the corners take the band's width from both edges
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "point (" << c.point.x() << ", " << c.point.y() << ")");
        EXPECT_EQ(core::video::mouse::portionAtPoint(rect, c.point), c.expected);
    }

    // A rectangle beyond the frame is gripped the same way.
    EXPECT_EQ(core::video::mouse::portionAtPoint(QRectF(-0.5, 0.5, 2.0, 1.0), QPointF(1.51, 1.0)), Portion::Right);
}

TEST(MousePortion, CursorShapeAtEveryPortion)
{
    struct Case
    {
        // The values combine like bits: 1 and 4 give the horizontal cursor, 2 and 8 the vertical
        // one. Neighbours give a diagonal: 3 = 1 + 2 and 12 = 4 + 8 share one, 6 = 2 + 4 and 9 = 1
        // + 8 the other. Opposites such as 5 = 1 + 4 and unknown bits such as 17 = 16 + 1 give the
        // arrow.
        int portion;
        CursorShape expected;
    } const cases[] = {
        {0, CursorShape::Arrow},      {1, CursorShape::SizeHor}, {2, CursorShape::SizeVer},
        {3, CursorShape::SizeFDiag},  {4, CursorShape::SizeHor}, {5, CursorShape::Arrow},
        {6, CursorShape::SizeBDiag},  {7, CursorShape::Arrow},   {8, CursorShape::SizeVer},
        {9, CursorShape::SizeBDiag},  {10, CursorShape::Arrow},  {11, CursorShape::Arrow},
        {12, CursorShape::SizeFDiag}, {13, CursorShape::Arrow},  {16, CursorShape::Arrow},
        {17, CursorShape::Arrow},     {-1, CursorShape::Arrow},  {1 << 20, CursorShape::Arrow},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "portion " << c.portion);
        EXPECT_EQ(core::video::mouse::cursorShapeAtPortion(static_cast<Portion>(c.portion)), c.expected);
    }
}

TEST(MousePortion, TransformableRectIsAFaintOutlineWithoutFill)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // If the call painted with these settings, a red fill or a thick green line would show in the
    // pixels below.
    painter.setBrush(Qt::red);
    painter.setPen(QPen(Qt::green, 5));
    core::video::mouse::drawTransformableRect(&painter, QRectF(10, 5, 20, 15));

    // Left unchanged for whatever the caller paints next.
    EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
    // The painter now holds the outline's own pen and no brush; a caller that needs its former
    // ones has to set them again.
    EXPECT_EQ(painter.pen().color(), QColor(255, 255, 255, 64));
    EXPECT_EQ(painter.pen().width(), 1);
    painter.end();

    // White at alpha 64 over black.
    QRgb const outline = qRgb(64, 64, 64);
    // White at 64 of 255 over black gives 255 * 64 / 255 = 64 per channel; one step either way is
    // left for rounding.
    auto near = [&](QRgb pixel) { return qAbs(qRed(pixel) - 64) <= 1 && qGreen(pixel) == qRed(pixel); };
    // The rectangle spans x 10 to 30 and y 5 to 20, so these four points lie on its left, top,
    // right and bottom lines.
    EXPECT_TRUE(near(image.pixel(10, 12))) << std::hex << image.pixel(10, 12) << " instead of about " << outline;
    EXPECT_TRUE(near(image.pixel(20, 5)));
    EXPECT_TRUE(near(image.pixel(30, 12)));
    EXPECT_TRUE(near(image.pixel(20, 20)));
    EXPECT_EQ(image.pixel(20, 12), qRgb(0, 0, 0)) << "no fill";
    EXPECT_EQ(image.pixel(12, 12), qRgb(0, 0, 0)) << "one pixel wide";
    EXPECT_EQ(image.pixel(35, 25), qRgb(0, 0, 0));

    // A null painter has to be accepted; getting past this call is the whole check.
    core::video::mouse::drawTransformableRect(nullptr, QRectF(0, 0, 1, 1));
}

} // namespace

VZ_USE_TEST_MAIN(gui_application);
