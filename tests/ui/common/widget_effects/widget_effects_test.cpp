#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/widget_effects/effect_fixture.h"
#include "ui/common/widget_effects/border.h"
#include "ui/common/widget_effects/rounded_corners.h"
#include "ui/common/widget_effects/shadow.h"
#include "ui/helpers/painting/rounded_rect.h"
#include "ui/helpers/painting/shadow_box.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <gtest/gtest.h>

// The effects paint widgets: a widget application.
VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using namespace widget_effects_test;
using ui::common::widget_effects::Border;
using ui::common::widget_effects::RoundedCorners;
using ui::common::widget_effects::Shadow;

QColor const blue(0, 0, 255);

// The swatch stands at (30, 30) in every host: pixel (x, y) of the swatch is (30 + x, 30 + y) of the grab.
QRect const swatchRect(30, 30, 100, 40);

QRgb at(QImage const& image, int swatchX, int swatchY)
{
    return image.pixel(swatchRect.x() + swatchX, swatchRect.y() + swatchY);
}

TEST(RoundedRectPath, FitsTheRadiiAndClosesRoundTheRectangle)
{
    QRectF const rect(10, 20, 40, 20);
    struct Case
    {
        double tl, tr, br, bl;
        QPointF outside; // a point of the rectangle that the corner cuts off
        QPointF inside;  // one that it keeps
    } const cases[] = {
        {0, 0, 0, 0, QPointF(), QPointF(10.1, 20.1)},
        {8, 0, 0, 0, QPointF(11, 21), QPointF(48.9, 20.1)},
        {0, 0, 8, 0, QPointF(49, 39), QPointF(10.1, 39.9)},
        // 30 + 30 along a 40-wide top edge become 20 + 20, then 20 + 20 along the 20-high sides become 10 + 10:
        // a radius 10 corner cuts (11, 21) off and keeps the top edge's middle.
        {30, 30, 0, 0, QPointF(11, 21), QPointF(30, 20.1)},
    };
    for (Case const& c : cases) {
        QPainterPath const path = ui::helpers::roundedRect(rect, c.tl, c.tr, c.br, c.bl);
        EXPECT_EQ(path.fillRule(), Qt::WindingFill);
        EXPECT_EQ(path.boundingRect(), rect) << c.tl << " " << c.tr << " " << c.br << " " << c.bl;
        if (!c.outside.isNull()) {
            EXPECT_FALSE(path.contains(c.outside)) << c.tl << " " << c.tr << " " << c.br << " " << c.bl;
        }
        EXPECT_TRUE(path.contains(c.inside)) << c.tl << " " << c.tr << " " << c.br << " " << c.bl;
    }
    // The last case scaled the bottom-left radius 0 along with the top-left: it stays a sharp corner.
    EXPECT_TRUE(ui::helpers::roundedRect(rect, 30, 30, 0, 0).contains(QPointF(10.1, 39.9)));
}

// The box's shadow filling a transparent square picture.
QImage drawn(ui::helpers::ShadowBox& box, int side, QString const& name)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        box.drawShadow(&painter, image.rect());
    }
    test_support::keepPicture(image, name);
    return image;
}

TEST(ShadowBoxDrawing, GrowsByHalfTheBlurWindowAndFadesOutward)
{
    ui::helpers::ShadowBox box;
    // At sigma 3 the two boxes are 7 and 9 wide, at sigma 0 both 1 wide; a negative strength is 0.
    EXPECT_EQ(box.calcShadowRect(QRect(0, 0, 10, 10)), QRect(-8, -8, 26, 26));
    box.setBlurStrength(-5);
    EXPECT_EQ(box.calcShadowRect(QRect(0, 0, 10, 10)), QRect(-1, -1, 12, 12));

    // Strength 0 is the hard shape in the shadow colour, one pixel in from the shadow rectangle.
    box.setColor(QColor(0, 0, 0, 128));
    QImage const hard = drawn(box, 40, "shadow_box_hard");
    EXPECT_EQ(qAlpha(hard.pixel(0, 20)), 0);
    EXPECT_EQ(qAlpha(hard.pixel(39, 20)), 0);
    EXPECT_EQ(qAlpha(hard.pixel(20, 0)), 0);
    for (QPoint const p : {QPoint(1, 20), QPoint(38, 20), QPoint(20, 1), QPoint(20, 38), QPoint(20, 20)})
        EXPECT_NEAR(qAlpha(hard.pixel(p)), 128, 1) << p.x() << "," << p.y();

    // Blurred, the alpha climbs from the shadow's edge to the full colour in the middle.
    box.setBlurStrength(4);
    box.setColor(Qt::black);
    QImage const soft = drawn(box, 60, "shadow_box_soft");
    EXPECT_EQ(qAlpha(soft.pixel(30, 30)), 255);
    int previous = -1;
    for (int x = 0; x <= 20; ++x) {
        int const alpha = qAlpha(soft.pixel(x, 30));
        EXPECT_GE(alpha, previous) << "at " << x;
        previous = alpha;
    }
    EXPECT_LT(qAlpha(soft.pixel(0, 30)), 40);
    EXPECT_EQ(qAlpha(soft.pixel(59 - 3, 30)), qAlpha(soft.pixel(3, 30)));
    EXPECT_EQ(qAlpha(soft.pixel(30, 3)), qAlpha(soft.pixel(3, 30)));
}

TEST(BorderEffect, BoundingRectangleFollowsTheStrokesPlace)
{
    QRectF const rect(0, 0, 100, 40);
    Border border;
    // Default: a 0.5-wide stroke centred on the edge.
    EXPECT_EQ(border.boundingRectFor(rect), QRectF(-0.25, -0.25, 100.5, 40.5));

    struct Case
    {
        Border::Type type;
        double grow;
    } const cases[] = {{Border::Inner, 0}, {Border::Middle, 1}, {Border::Outer, 2}, {static_cast<Border::Type>(7), 2}};
    border.setThickness(2);
    for (Case const& c : cases) {
        border.setType(c.type);
        EXPECT_EQ(border.boundingRectFor(rect), rect.adjusted(-c.grow, -c.grow, c.grow, c.grow)) << c.type;
    }
}

TEST(BorderEffect, DefaultDrawsAFaintWhiteLineOnTheEdgeAndRoundsTheCorners)
{
    EffectHost fixture(swatchRect);
    auto* border = new Border;
    fixture.setEffect(border);
    EXPECT_EQ(border->boundingRect(), QRectF(-0.25, -0.25, 100.5, 40.5));
    QImage const image = fixture.grab();
    test_support::keepPicture(image, "border_default");

    // Inside the line the swatch is untouched.
    EXPECT_TRUE(near(at(image, 50, 1), content)) << describe(at(image, 50, 1));
    EXPECT_TRUE(near(at(image, 50, 20), content));
    // The outermost row and column of the swatch carry a quarter pixel of 30 % white: a little lighter.
    for (QPoint const p : {QPoint(50, 0), QPoint(0, 20), QPoint(99, 20), QPoint(50, 39)}) {
        QRgb const pixel = at(image, p.x(), p.y());
        EXPECT_GT(qGreen(pixel), 8) << p.x() << "," << p.y() << " " << describe(pixel);
        EXPECT_LT(qGreen(pixel), 30) << p.x() << "," << p.y() << " " << describe(pixel);
        EXPECT_GT(qRed(pixel), content.red()) << p.x() << "," << p.y() << " " << describe(pixel);
    }
    // The host's row next to the edge gets the stroke's outer quarter, the one after it nothing.
    EXPECT_GT(qGreen(at(image, 50, -1)), background.green());
    EXPECT_TRUE(near(at(image, 50, -2), background, 0)) << describe(at(image, 50, -2));
    // The 2-point corners clip the swatch's very corner pixel: far less red than the swatch.
    EXPECT_LT(qRed(at(image, 0, 0)), 150) << describe(at(image, 0, 0));
    EXPECT_LT(qRed(at(image, 99, 39)), 150) << describe(at(image, 99, 39));
}

TEST(BorderEffect, TypePutsTheStrokeInsideOnOrOutsideTheEdge)
{
    // A 2-wide opaque stroke without corners covers whole pixel rows: which rows are blue tells where it lies.
    struct Case
    {
        Border::Type type;
        QString name;
        int firstBlueRow; // in swatch coordinates
    } const cases[] = {
        {Border::Inner, "border_inner", 0}, {Border::Middle, "border_middle", -1}, {Border::Outer, "border_outer", -2}};
    for (Case const& c : cases) {
        EffectHost fixture(swatchRect);
        auto* border = new Border;
        border->setType(c.type);
        border->setThickness(2);
        border->setCornerRadius(0);
        border->setColor(blue);
        fixture.setEffect(border);
        QImage const image = fixture.grab();
        test_support::keepPicture(image, c.name);
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_TRUE(near(at(image, 50, c.firstBlueRow - 1), background)) << describe(at(image, 50, c.firstBlueRow - 1));
        EXPECT_TRUE(near(at(image, 50, c.firstBlueRow), blue)) << describe(at(image, 50, c.firstBlueRow));
        EXPECT_TRUE(near(at(image, 50, c.firstBlueRow + 1), blue)) << describe(at(image, 50, c.firstBlueRow + 1));
        EXPECT_TRUE(near(at(image, 50, c.firstBlueRow + 2), content)) << describe(at(image, 50, c.firstBlueRow + 2));
        // The other three sides alike.
        EXPECT_TRUE(near(at(image, c.firstBlueRow, 20), blue));
        EXPECT_TRUE(near(at(image, 99 - c.firstBlueRow, 20), blue));
        EXPECT_TRUE(near(at(image, 50, 39 - c.firstBlueRow), blue));
        EXPECT_TRUE(near(at(image, 99 - c.firstBlueRow - 2, 20), content));
    }
}

// A thickness of 0 draws no line either, though Qt would stroke a pen of width 0 as a hairline.
TEST(BorderEffect, InvisibleStrokeStillClipsUnlessClippingIsOff)
{
    struct Case
    {
        QColor color;
        double thickness;
        bool clip;
        bool cornerCut;
    } const cases[] = {
        {Qt::transparent, 1, true, true},
        {blue, 0, true, true},
        {Qt::transparent, 1, false, false},
        {blue, 0, false, false},
    };
    for (Case const& c : cases) {
        EffectHost fixture(swatchRect);
        auto* border = new Border;
        border->setCornerRadius(10);
        border->setColor(c.color);
        border->setThickness(c.thickness);
        border->setClipContent(c.clip);
        fixture.setEffect(border);
        QImage const image = fixture.grab();
        if (c.clip && c.thickness == 1)
            test_support::keepPicture(image, "border_transparent_clipped");
        SCOPED_TRACE(testing::Message() << c.color.name(QColor::HexArgb).toStdString() << " " << c.thickness << " "
                                        << c.clip);
        // No line anywhere: the swatch's edge is its own colour.
        EXPECT_TRUE(near(at(image, 50, 0), content, 0)) << describe(at(image, 50, 0));
        EXPECT_TRUE(near(at(image, 50, -1), background, 0)) << describe(at(image, 50, -1));
        QColor const corner = c.cornerCut ? background : content;
        EXPECT_TRUE(near(at(image, 1, 1), corner, 0)) << describe(at(image, 1, 1));
        EXPECT_TRUE(near(at(image, 98, 38), corner, 0)) << describe(at(image, 98, 38));
    }
}

TEST(BorderEffect, ClippedContentWithAVisibleStrokeKeepsTheRoundedShape)
{
    // Radii per corner: only the top-left one is round.
    EffectHost fixture(swatchRect);
    auto* border = new Border;
    border->setCornerRadius(12, 0, 0, 0);
    border->setColor(blue);
    border->setThickness(1);
    fixture.setEffect(border);
    QImage const image = fixture.grab();
    test_support::keepPicture(image, "border_one_round_corner");
    EXPECT_TRUE(near(at(image, 1, 1), background, 0)) << describe(at(image, 1, 1));
    EXPECT_FALSE(near(at(image, 98, 1), background, 20)) << describe(at(image, 98, 1));
    EXPECT_TRUE(near(at(image, 97, 2), content)) << describe(at(image, 97, 2));
    EXPECT_TRUE(near(at(image, 2, 37), content)) << describe(at(image, 2, 37));
}

// A shown host, so that an effect's update reaches the screen as paint events.
struct ShownHost : EffectHost
{
    PaintCounter counter;

    ShownHost() : EffectHost(swatchRect)
    {
        swatch->installEventFilter(&counter);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        settle();
    }

    int paintsAfter(std::function<void()> const& change)
    {
        settle();
        counter.paints = 0;
        change();
        settle();
        return counter.paints;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST(EffectRepaint, RoundedCornersRepaintsOnlyOnChangeWhileBorderAlwaysDoes)
{
    ShownHost shown;
    auto* corners = new RoundedCorners;
    shown.setEffect(corners);
    corners->setRadii(6, 3);
    EXPECT_EQ(shown.paintsAfter([&] { corners->setRadii(6, 3); }), 0);
    EXPECT_GT(shown.paintsAfter([&] { corners->setRadii(6, 4); }), 0);
    EXPECT_GT(shown.paintsAfter([&] { corners->setRadii(7, 4); }), 0);
    EXPECT_EQ(corners->xRadius(), 7);
    EXPECT_EQ(corners->yRadius(), 4);

    auto* border = new Border;
    shown.setEffect(border);
    EXPECT_GT(shown.paintsAfter([&] { border->setThickness(0.5); }), 0);
    EXPECT_GT(shown.paintsAfter([&] { border->setClipContent(true); }), 0);
}

TEST(RoundedCornersEffect, ClipsToTheRadiiAndZeroRadiiDrawTheWidgetAsItIs)
{
    {
        EffectHost fixture(swatchRect);
        auto* corners = new RoundedCorners;
        fixture.setEffect(corners);
        // 4 points at 96 DPI.
        EXPECT_DOUBLE_EQ(corners->xRadius(), 4.0 * 96 / 72);
        EXPECT_DOUBLE_EQ(corners->yRadius(), 4.0 * 96 / 72);
        QImage const image = fixture.grab();
        test_support::keepPicture(image, "rounded_corners_default");
        for (QPoint const p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 39), QPoint(99, 39)})
            EXPECT_TRUE(near(at(image, p.x(), p.y()), background, 0)) << p.x() << "," << p.y();
        for (QPoint const p : {QPoint(50, 0), QPoint(0, 20), QPoint(99, 20), QPoint(50, 39), QPoint(4, 4)})
            EXPECT_TRUE(near(at(image, p.x(), p.y()), content, 0)) << p.x() << "," << p.y();
        EXPECT_TRUE(near(at(image, 50, -1), background, 0));
    }
    {
        EffectHost fixture(swatchRect);
        auto* corners = new RoundedCorners;
        corners->setRadii(20, 10);
        fixture.setEffect(corners);
        QImage const image = fixture.grab();
        test_support::keepPicture(image, "rounded_corners_20x10");
        // An elliptic corner: cut further along the width than along the height.
        EXPECT_TRUE(near(at(image, 3, 1), background, 0));
        EXPECT_TRUE(near(at(image, 1, 3), background, 0));
        EXPECT_TRUE(near(at(image, 20, 1), content, 0));
        EXPECT_TRUE(near(at(image, 1, 10), content, 0));
    }
    {
        EffectHost fixture(swatchRect);
        auto* corners = new RoundedCorners;
        corners->setRadii(0, 0);
        fixture.setEffect(corners);
        QImage const image = fixture.grab();
        for (QPoint const p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 39), QPoint(99, 39)})
            EXPECT_TRUE(near(at(image, p.x(), p.y()), content, 0)) << p.x() << "," << p.y();
    }
}

TEST(ShadowEffect, CastsAFadingShadowRoundTheUntouchedWidget)
{
    Shadow shadow;
    // Blur 3 points is 4 pixels at 96 DPI; its boxes are 9 and 11 wide, so the shadow reaches 10 pixels out.
    EXPECT_EQ(shadow.boundingRectFor(QRectF(0, 0, 100, 40)), QRectF(-10, -10, 120, 60));
    // A floating rectangle is first made an integer one the way Qt does: edges rounded to the nearest pixel.
    EXPECT_EQ(shadow.boundingRectFor(QRectF(0.4, 0.6, 10, 10)), QRectF(-10, -9, 30, 30));
    EXPECT_EQ(shadow.boundingRectFor(QRectF(0.5, 0.5, 10.2, 10.2)), QRectF(-9, -9, 30, 30));

    QColor const light(230, 230, 230);
    EffectHost fixture(swatchRect, light);
    fixture.setEffect(new Shadow);
    QImage const image = fixture.grab();
    test_support::keepPicture(image, "shadow");

    // The widget is drawn unchanged on top, corners included.
    for (QPoint const p : {QPoint(0, 0), QPoint(99, 39), QPoint(50, 20)})
        EXPECT_TRUE(near(at(image, p.x(), p.y()), content, 0)) << p.x() << "," << p.y();
    // Beyond the reach of the blur nothing is drawn.
    EXPECT_TRUE(near(at(image, 50, -11), light, 0));
    EXPECT_TRUE(near(at(image, -11, 20), light, 0));
    EXPECT_TRUE(near(at(image, 110, 20), light, 0));
    // Next to the widget the shadow darkens the host, less and less further out, alike on every side.
    int previous = -1;
    for (int distance = 1; distance <= 10; ++distance) {
        int const darkening = light.red() - qRed(at(image, -distance, 20));
        if (distance == 1) {
            EXPECT_GT(darkening, 20);
        } else {
            EXPECT_LE(darkening, previous) << "at " << distance;
        }
        previous = darkening;
        EXPECT_NEAR(qRed(at(image, 99 + distance, 20)), qRed(at(image, -distance, 20)), 1) << distance;
        EXPECT_NEAR(qRed(at(image, 50, -distance)), qRed(at(image, -distance, 20)), 1) << distance;
        EXPECT_NEAR(qRed(at(image, 50, 39 + distance)), qRed(at(image, -distance, 20)), 1) << distance;
    }
    // The shadow is black: it darkens without tinting.
    QRgb const shaded = at(image, -2, 20);
    EXPECT_EQ(qRed(shaded), qGreen(shaded));
    EXPECT_EQ(qGreen(shaded), qBlue(shaded));
}

} // namespace
