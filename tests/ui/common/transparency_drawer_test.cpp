#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/common/colors.h"
#include "ui/common/registered_sign.h"
#include "ui/common/transparency_drawer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::common::createTransparencyImage;
using ui::common::TransparencyDrawer;

QRgb const firstCell = qRgba(255, 255, 255, 255);
QRgb const secondCell = qRgba(0xDE, 0xDE, 0xE0, 255);

// Which cell colour the checkerboard of cells w by h has at (x, y), counted from the pattern's origin.
QRgb expectedAt(int x, int y, int w, int h)
{
    return ((x / w) + (y / h)) % 2 == 0 ? firstCell : secondCell;
}

void expectCheckerboard(QImage const& image, QRect const& area, QPoint origin, int w, int h)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ASSERT_EQ(image.pixel(x, y), expectedAt(x - origin.x(), y - origin.y(), w, h)) << "at " << x << "," << y;
        }
    }
}

TEST(TransparencyImage, CellsAlternateFromAWhiteTopLeft)
{
    QImage const image = createTransparencyImage(QSize(21, 13), QSize(5, 3));
    ASSERT_EQ(image.size(), QSize(21, 13));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    expectCheckerboard(image, image.rect(), QPoint(0, 0), 5, 3);
    test_support::keepPicture(image, "checkerboard_5x3");
    EXPECT_TRUE(createTransparencyImage(QSize(0, 0), QSize(2, 2)).isNull());
}

// The tests run at 96 DPI: the default cell of 3 points is 4 pixels.
TEST(TransparencyImage, DefaultCellUnlessBothSidesAreGiven)
{
    for (QSize const cell : {QSize(-1, 5), QSize(5, -1), QSize(-3, -3)}) {
        QImage const image = createTransparencyImage(QSize(16, 16), cell);
        expectCheckerboard(image, image.rect(), QPoint(0, 0), 4, 4);
    }
    test_support::keepPicture(createTransparencyImage(QSize(32, 32), QSize(-1, 5)), "checkerboard_default");
}

TEST(TransparencyDrawing, PatternFollowsThePaintersBrushOrigin)
{
    QImage canvas(40, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::red);
    TransparencyDrawer drawer;
    drawer.setRectSize(QSize(4, 2));
    {
        QPainter painter(&canvas);
        painter.setPen(QPen(Qt::blue));
        painter.setBrushOrigin(1, 1);
        // Two neighbouring areas line up into one pattern.
        drawer.draw(&painter, QRectF(0, 0, 20, 20));
        drawer.draw(&painter, QRectF(20, 0, 20, 10));
        EXPECT_EQ(painter.pen().style(), Qt::NoPen);
        EXPECT_EQ(painter.brush().style(), Qt::TexturePattern);
    }
    // Cell (0, 0) of the pattern starts at the brush origin; what lies before it is the pattern's wrap-around.
    expectCheckerboard(canvas, QRect(1, 1, 39, 9), QPoint(1, 1), 4, 2);
    expectCheckerboard(canvas, QRect(1, 10, 19, 10), QPoint(1, 1), 4, 2);
    EXPECT_EQ(canvas.pixel(0, 0), expectedAt(7, 3, 4, 2));
    // Outside both areas nothing was drawn, not even a pen outline.
    EXPECT_EQ(canvas.pixel(30, 15), qRgba(255, 0, 0, 255));
    test_support::keepPicture(canvas, "checkerboard_two_areas");

    drawer.draw(nullptr, QRectF(0, 0, 10, 10));
}

TEST(WidgetTitleColourAndRegisteredSign, FixedValues)
{
    EXPECT_EQ(ui::common::colors::widgetTitleColor(), QColor(0x66, 0x7A, 0x83));
    EXPECT_EQ(ui::common::registeredSign().unicode(), 0x00AE);
    EXPECT_EQ(QStringLiteral("NDI%1 Input").arg(ui::common::registeredSign()), QString::fromUtf8("NDI\u00AE Input"));
}

} // namespace
