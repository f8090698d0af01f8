/*
 * Checks the rounded rectangle helpers in two ways: the path functions by asking which points the
 * returned path contains, and RoundedRect by painting it on a small transparent image and reading
 * single pixels. The render tests that paint go through the fixture's draw(), which also checks
 * that the painter's pen and brush survive. Sample points sit close to corners and edges, so
 * changing a radius or rectangle means working them out again.
 */
#include "tests/support/test_main.h"
#include "ui/helpers/painting/rounded_rect.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::helpers::RoundedRect;

TEST(RoundedRectPath, RadiiTooLargeAreScaledPairwiseIntoACircle)
{
    // Two radii of 10 share each side of length 10, so a factor of 10 / 20 brings them down to 5
    // and the four arcs meet.
    QPainterPath const path = ui::helpers::roundedRect(QRectF(0, 0, 10, 10), 10, 10, 10, 10);
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 10, 10));
    // Radius 5 round (5, 5): 4.8 from the centre is inside, 5.4 is outside though still inside the square.
    EXPECT_TRUE(path.contains(QPointF(1.6, 1.6)));
    EXPECT_FALSE(path.contains(QPointF(1.2, 1.2)));
    EXPECT_FALSE(path.contains(QPointF(8.8, 8.8)));
    // 4.7 straight above the centre, so the circle still reaches the middle of the side.
    EXPECT_TRUE(path.contains(QPointF(5, 0.3)));
}

TEST(RoundedRectPath, OneSidedShorthandsRoundOnlyTheirCorners)
{
    struct Case
    {
        char const* name;
        QPainterPath (*make)(QRectF const&, double);
        bool topLeft, topRight, bottomRight, bottomLeft; // whether that corner is rounded
    } const cases[] = {
        {"left", ui::helpers::leftRoundedRect, true, false, false, true},
        {"right", ui::helpers::rightRoundedRect, false, true, true, false},
        {"top", ui::helpers::topRoundedRect, true, true, false, false},
        {"bottom", ui::helpers::bottomRoundedRect, false, false, true, true},
    };
    QRectF const rect(10, 20, 40, 30);
    for (Case const& c : cases) {
        // With radius 8 the top left arc is centred on (18, 28); (11, 21) is 7 away on both axes,
        // about 9.9 in all, hence cut off.
        QPainterPath const path = c.make(rect, 8);
        // A point one pixel in from the corner is cut off by a rounded corner only.
        EXPECT_EQ(path.contains(QPointF(11, 21)), !c.topLeft) << c.name;
        EXPECT_EQ(path.contains(QPointF(49, 21)), !c.topRight) << c.name;
        EXPECT_EQ(path.contains(QPointF(49, 49)), !c.bottomRight) << c.name;
        EXPECT_EQ(path.contains(QPointF(11, 49)), !c.bottomLeft) << c.name;
        EXPECT_TRUE(path.contains(rect.center())) << c.name;
    }
}

class RoundedRectRender : public ::testing::Test
{
protected:
    // Alpha 0 in the result means untouched. The pen and brush colours are ones no shape here
    // uses, so they would stand out if they leaked into the picture.
    QImage draw(RoundedRect const& shape, QRectF const& rect)
    {
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::green));
        painter.setBrush(Qt::yellow);
        shape.render(&painter, rect);
        // The painter comes back as it was.
        EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
        EXPECT_EQ(painter.brush().color(), QColor(Qt::yellow));
        return image;
    }
};

TEST_F(RoundedRectRender, DefaultsAreSharpCornersAOnePointBorderAndNoColours)
{
    RoundedRect shape;
    // Starting at -1 makes an output that was left unwritten spoil the sum.
    double tl = -1, tr = -1, br = -1, bl = -1;
    shape.getCornerRadiuses(&tl, &tr, &br, &bl);
    EXPECT_EQ(tl + tr + br + bl, 0.0);
    // At 72 DPI a point is a pixel.
    EXPECT_DOUBLE_EQ(shape.borderWidth(), 1.0);
    EXPECT_FALSE(shape.borderColor().isValid());
    EXPECT_FALSE(shape.backgroundColor().isValid());
}

TEST_F(RoundedRectRender, FillsAndOutlinesWithTheStoredRadiiAndCopiesKeepTheirOwn)
{
    RoundedRect shape;
    shape.setCornerRadiuses(10, 0, 0, 0);
    shape.setBackgroundColor(Qt::red);
    shape.setBorderWidth(0);
    shape.setBorderColor(Qt::blue);

    // The copy is changed before either shape is drawn, so state shared between them would show in
    // both pictures.
    RoundedRect copy = shape;
    copy.setBorderWidth(4);
    copy.setCornerRadiuses(0, 0, 0, 0);

    QImage const filled = draw(shape, QRectF(10, 10, 40, 20));
    EXPECT_EQ(filled.pixelColor(30, 20), QColor(Qt::red));
    EXPECT_EQ(filled.pixelColor(48, 11), QColor(Qt::red)) << "sharp corner";
    // The arc is centred on (20, 20) with radius 10, and this pixel lies about 12 away.
    EXPECT_EQ(filled.pixelColor(11, 11).alpha(), 0) << "rounded corner";
    EXPECT_EQ(filled.pixelColor(5, 5).alpha(), 0);
    // A QPen of width 0 still draws a one-pixel line, so width 0 needs handling of its own.
    EXPECT_EQ(filled.pixelColor(10, 20), QColor(Qt::red)) << "no outline at width 0";

    QImage const outlined = draw(copy, QRectF(10, 10, 40, 20));
    EXPECT_EQ(outlined.pixelColor(30, 20), QColor(Qt::red));
    // A width of 4 centred on the edge at x = 10 covers 8 to 12.
    EXPECT_EQ(outlined.pixelColor(10, 20), QColor(Qt::blue));
    EXPECT_EQ(outlined.pixelColor(8, 20), QColor(Qt::blue)) << "the pen straddles the edge";
    EXPECT_EQ(outlined.pixelColor(11, 11), QColor(Qt::blue)) << "the copy has sharp corners";

    double tl = 0;
    // Callers may pass null for radii they do not want.
    shape.getCornerRadiuses(&tl, nullptr, nullptr, nullptr);
    EXPECT_EQ(tl, 10.0);
    EXPECT_EQ(shape.borderWidth(), 0.0);
}

TEST_F(RoundedRectRender, ARectangleWithoutAreaDrawsNothing)
{
    RoundedRect shape;
    shape.setBackgroundColor(Qt::red);
    shape.setBorderColor(Qt::blue);
    shape.setBorderWidth(3);
    // No width, then a negative height. The border must be skipped too, since stroking an empty
    // rectangle could still leave a line.
    for (QRectF const& rect : {QRectF(10, 10, 0, 20), QRectF(10, 10, 20, -5)}) {
        QImage const image = draw(shape, rect);
        QImage empty(image.size(), image.format());
        empty.fill(Qt::transparent);
        EXPECT_EQ(image, empty) << rect.width() << "x" << rect.height();
    }
}

} // namespace
