#include "libcore/video/transition/drawing.h"

#include "tests/libcore/video/transition/transition_test_helpers.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using core::video::transition::drawBackgroundWithTransition;
using core::video::transition::drawForegroundWithTransition;
using core::video::transition::Type;
using transition_test::blue;
using transition_test::canvasColor;
using transition_test::red;
using transition_test::solid;

namespace {

// The target rectangle sits inside a larger canvas so that drawing outside it, and a wrong origin, show.
QRectF const target(30, 20, 100, 50);
QSize const canvasSize(160, 90);

QImage blankCanvas()
{
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(canvasColor);
    return canvas;
}

// Red outgoing, blue incoming, drawn as a caller does: background first.
QImage drawTransition(Type type, float progress)
{
    QImage canvas = blankCanvas();
    QPainter painter(&canvas);
    drawBackgroundWithTransition(&painter, target, solid(red), progress, type);
    EXPECT_EQ(painter.opacity(), 1.0) << "background left the opacity changed";
    EXPECT_FALSE(painter.hasClipping()) << "background left a clip";
    drawForegroundWithTransition(&painter, target, solid(blue), progress, type);
    EXPECT_EQ(painter.opacity(), 1.0) << "foreground left the opacity changed";
    EXPECT_FALSE(painter.hasClipping()) << "foreground left a clip";
    painter.end();
    return canvas;
}

// A pixel of the target rectangle (x and y from its top-left corner; outside it when negative or past its size).
struct Probe
{
    int x;
    int y;
    QColor expected;
    int tolerance = 0;
};

Probe mixed(int x, int y, int r, int g, int b, int tolerance = 3)
{
    return {x, y, QColor(r, g, b), tolerance};
}

struct Case
{
    Type type;
    float progress;
    std::vector<Probe> probes;
};

std::string describe(QColor const& c)
{
    std::ostringstream text;
    text << "(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
    return text.str();
}

bool near(QColor const& actual, QColor const& expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == 255;
}

// The expectations follow the drawing rules with R = 100 x 50, e(p) = 0.5 - 0.5 cos(3.14 p) (0.1463, 0.4996,
// 0.8531 at 0.25, 0.5, 0.75) and the flow scale s(p) = 0.4 (2p - 1)^2 + 0.6 (0.7, 0.6, 0.7). Probes keep clear of
// fractional edges; the wipes and splits move by whole pixels, so their edges are probed on both sides.
Probe R(int x, int y)
{
    return {x, y, red};
}
Probe B(int x, int y)
{
    return {x, y, blue};
}
Probe C(int x, int y)
{
    return {x, y, canvasColor};
}

std::vector<Case> const cases = {
    // Crossfade: the incoming picture over the outgoing one at opacity x.
    {Type::Crossfade, 0.0f, {R(50, 25), R(0, 0), R(99, 49), C(-5, 25), C(105, 25)}},
    {Type::Crossfade, 0.25f, {mixed(50, 25, 191, 0, 64)}},
    {Type::Crossfade, 0.5f, {mixed(50, 25, 128, 0, 128)}},
    {Type::Crossfade, 0.75f, {mixed(50, 25, 64, 0, 191)}},
    {Type::Crossfade, 1.0f, {B(50, 25), B(0, 0), B(99, 49), C(-5, 25)}},

    // Through a colour: alpha trunc(x * 500) over the outgoing picture, then trunc((1 - x) * 500) over the
    // incoming one; at 0.5 neither side draws. 125 of black over 255 leaves 130.
    {Type::ThroughBlack, 0.0f, {R(50, 25)}},
    {Type::ThroughBlack, 0.25f, {mixed(50, 25, 130, 0, 0, 1), mixed(2, 2, 130, 0, 0, 1)}},
    {Type::ThroughBlack, 0.5f, {C(50, 25), C(2, 2)}},
    {Type::ThroughBlack, 0.75f, {mixed(50, 25, 0, 0, 130, 1)}},
    {Type::ThroughBlack, 1.0f, {B(50, 25)}},
    {Type::ThroughWhite, 0.25f, {mixed(50, 25, 255, 125, 125, 1)}},
    {Type::ThroughWhite, 0.5f, {C(50, 25)}},
    {Type::ThroughWhite, 0.75f, {mixed(50, 25, 125, 125, 255, 1)}},

    // Flow: the outgoing picture shrinks and slides one width left, the incoming follows one width behind.
    // 0.25: outgoing x 0.4..70.4, y 7.5..42.5; incoming x 100.4..170.4.
    // 0.5: outgoing x -30..30, y 10..40; incoming x 70..130. 0.75: outgoing x -70.3..-0.3; incoming x 29.7..99.7.
    {Type::FlowHorizontal, 0.0f, {R(50, 25), R(95, 25), B(105, 25), C(-5, 25)}},
    {Type::FlowHorizontal, 0.25f, {R(35, 25), C(35, 3), C(35, 46), C(85, 25), B(110, 25), C(-5, 25)}},
    {Type::FlowHorizontal,
     0.5f,
     {R(15, 25), R(-20, 25), R(28, 25), R(15, 11), C(50, 25), B(85, 25), B(72, 38), C(50, 5), C(85, 45), C(15, 5)}},
    {Type::FlowHorizontal, 0.75f, {R(-10, 25), C(10, 25), B(60, 25), C(60, 4), C(60, 45)}},
    {Type::FlowHorizontal, 1.0f, {B(50, 25), B(5, 5), B(95, 45), R(-10, 25)}},
    // Vertical: 0.25: outgoing y 0.2..35.2, x 15..85; incoming y 50.2..85.2. 0.5: outgoing y -15..15, x 20..80;
    // incoming y 35..65. 0.75: outgoing y -35.2..-0.2; incoming y 14.8..49.8, x 15..85.
    {Type::FlowVertical, 0.0f, {R(50, 25), B(50, 55), C(50, -5)}},
    {Type::FlowVertical, 0.25f, {R(50, 20), C(10, 20), C(50, 40), B(50, 60), C(50, 45)}},
    {Type::FlowVertical, 0.5f, {R(50, 5), R(50, -10), C(10, 5), C(50, 25), B(50, 45), B(50, 60), C(90, 45)}},
    {Type::FlowVertical, 0.75f, {R(50, -10), C(50, 5), B(50, 30), C(10, 30)}},
    {Type::FlowVertical, 1.0f, {B(50, 25), R(50, -10)}},

    // Wipe: the incoming picture takes over from the left (top) edge, whole pixels at a time.
    {Type::WipeHorizontal, 0.0f, {R(0, 25), R(99, 25), C(-5, 25), C(105, 25)}},
    {Type::WipeHorizontal, 0.25f, {B(0, 25), B(24, 25), R(25, 25), R(99, 25)}},
    {Type::WipeHorizontal, 0.5f, {B(0, 25), B(49, 0), B(49, 49), R(50, 0), R(50, 49), R(99, 25), C(105, 25)}},
    {Type::WipeHorizontal, 0.75f, {B(74, 25), R(75, 25)}},
    {Type::WipeHorizontal, 1.0f, {B(0, 25), B(99, 25), C(105, 25)}},
    {Type::WipeVertical, 0.25f, {B(50, 0), B(50, 12), R(50, 13), R(50, 49)}},
    {Type::WipeVertical, 0.5f, {B(50, 0), B(0, 24), R(99, 25), R(50, 49), C(50, 55)}},
    {Type::WipeVertical, 0.75f, {B(50, 37), R(50, 38)}},
    {Type::WipeVertical, 1.0f, {B(50, 0), B(50, 49)}},

    // Popups: the incoming picture grows from a 1 x 1 rectangle at its corner, the outgoing one collapses into
    // the opposite corner. At 0.5 each covers about a quarter.
    {Type::PopupTopLeft, 0.0f, {B(0, 0), R(1, 0), R(0, 1), R(50, 25)}},
    {Type::PopupTopLeft, 0.25f, {B(7, 4), R(50, 30), C(5, 30), C(50, 3)}},
    {Type::PopupTopLeft, 0.5f, {B(25, 12), R(75, 37), C(75, 12), C(25, 37)}},
    {Type::PopupTopLeft, 0.75f, {B(40, 20), R(92, 46), C(92, 20), C(40, 46)}},
    {Type::PopupTopLeft, 1.0f, {B(50, 25), B(2, 2), B(97, 47)}},
    // The 1 x 1 start rectangle lies at the corner point, just outside the target for the right and bottom.
    {Type::PopupTopRight, 0.0f, {B(100, 0), R(99, 0), R(50, 25)}},
    {Type::PopupTopRight, 0.5f, {B(75, 12), R(25, 37), C(25, 12), C(75, 37)}},
    {Type::PopupTopRight, 1.0f, {B(50, 25), B(2, 2)}},
    {Type::PopupBottomLeft, 0.0f, {B(0, 50), R(0, 49), R(50, 25)}},
    {Type::PopupBottomLeft, 0.5f, {B(25, 37), R(75, 12), C(25, 12), C(75, 37)}},
    {Type::PopupBottomRight, 0.0f, {B(100, 50), R(99, 49), R(50, 25)}},
    {Type::PopupBottomRight, 0.5f, {B(75, 37), R(25, 12), C(75, 12), C(25, 37)}},
    {Type::PopupBottomRight, 1.0f, {B(50, 25), B(97, 47)}},
    // Centre: 0.25: outgoing x 7.3..92.7, y 3.7..46.3; incoming x 42.7..58.2, y 21.3..29.5.
    // 0.75: incoming x 7.3..92.8, y 3.7..46.5 over what is left of the outgoing one.
    {Type::PopupCenter, 0.0f, {B(50, 25), R(49, 25), R(51, 25), R(50, 24), R(50, 26), R(0, 0)}},
    {Type::PopupCenter, 0.25f, {B(50, 25), R(20, 25), C(3, 25), C(50, 1)}},
    {Type::PopupCenter, 0.5f, {B(50, 25), C(10, 25), C(50, 5)}},
    {Type::PopupCenter, 0.75f, {B(50, 25), B(10, 25), C(3, 25), C(50, 1)}},
    {Type::PopupCenter, 1.0f, {B(50, 25), B(2, 2)}},

    // Split out: the outgoing picture parts in the middle, the incoming one fills the gap.
    // 0.25: outgoing columns 0..37 and 62..99 (moves of trunc(62.5)); 0.5: 0..24 and 75..99, incoming 25..74.
    {Type::SplitOutHorizontal, 0.0f, {R(0, 25), R(50, 25), R(99, 25)}},
    {Type::SplitOutHorizontal, 0.25f, {R(20, 25), B(50, 25), R(80, 25)}},
    {Type::SplitOutHorizontal, 0.5f, {R(10, 25), R(24, 25), B(25, 25), B(74, 25), R(75, 25), R(90, 25)}},
    {Type::SplitOutHorizontal, 1.0f, {B(0, 25), B(50, 25), B(99, 25)}},
    // Rows 0..12 and 37..49 after moves of trunc(37.5); the incoming band 12.5..37.5 covers the rows on its
    // fractional edges.
    {Type::SplitOutVertical, 0.5f, {R(50, 5), R(50, 10), B(50, 14), B(50, 25), B(50, 35), R(50, 39), R(50, 45)}},
    // Split in: the outgoing picture is the closing band, the incoming one comes in from both edges.
    {Type::SplitInHorizontal, 0.0f, {R(0, 25), R(50, 25), R(99, 25)}},
    {Type::SplitInHorizontal, 0.25f, {B(5, 25), R(50, 25), B(95, 25)}},
    {Type::SplitInHorizontal, 0.5f, {B(10, 25), B(24, 25), R(25, 25), R(74, 25), B(75, 25), B(90, 25)}},
    {Type::SplitInHorizontal, 0.75f, {B(20, 25), R(50, 25), B(80, 25)}},
    {Type::SplitInHorizontal, 1.0f, {B(0, 25), B(50, 25), B(99, 25)}},
    {Type::SplitInVertical, 0.5f, {B(50, 5), R(50, 25), B(50, 45)}},

    // Random is replaced before drawing; drawn as it is, it shows nothing. Cut shows the incoming picture only.
    {Type::Random, 0.0f, {C(50, 25), C(2, 2)}},
    {Type::Random, 0.5f, {C(50, 25)}},
    {Type::Random, 1.0f, {C(50, 25)}},
    {Type::Cut, 0.0f, {B(50, 25), B(0, 0), B(99, 49), C(-5, 25), C(50, 55)}},
    {Type::Cut, 0.5f, {B(50, 25)}},
    {Type::Cut, 1.0f, {B(50, 25)}},
    // Values that are not transition types draw nothing on either side.
    {static_cast<Type>(18), 0.5f, {C(50, 25)}},
    {static_cast<Type>(-1), 0.5f, {C(50, 25)}},
};

} // namespace

TEST(TransitionDrawing, EachTypeShowsThePicturesWhereTheRulesPutThem)
{
    for (Case const& c : cases) {
        SCOPED_TRACE("type " + std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.progress));
        QImage const canvas = drawTransition(c.type, c.progress);
        for (Probe const& probe : c.probes) {
            QPoint const pixel(int(target.x()) + probe.x, int(target.y()) + probe.y);
            ASSERT_TRUE(canvas.rect().contains(pixel));
            QColor const actual = canvas.pixelColor(pixel);
            EXPECT_TRUE(near(actual, probe.expected, probe.tolerance))
                << "at (" << probe.x << ", " << probe.y << "): " << describe(actual) << ", expected "
                << describe(probe.expected);
        }
    }
}

TEST(TransitionDrawing, TheCallersClipStillLimitsTheDrawing)
{
    // The clipping types narrow the painter's clip; they must not replace a clip the caller set.
    QImage canvas = blankCanvas();
    QPainter painter(&canvas);
    painter.setClipRect(QRectF(target.x(), target.y(), 60, target.height()));
    drawBackgroundWithTransition(&painter, target, solid(red), 0.5f, Type::WipeHorizontal);
    drawForegroundWithTransition(&painter, target, solid(blue), 0.5f, Type::SplitOutHorizontal);
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(target.x(), target.y(), 60, target.height()));
    painter.end();
    auto at = [&](int x) { return canvas.pixelColor(int(target.x()) + x, int(target.y()) + 25); };
    EXPECT_EQ(at(55), blue) << "the split band 25..74, inside the caller's clip";
    EXPECT_EQ(at(20), canvasColor) << "the wipe leaves the left half";
    EXPECT_EQ(at(70), canvasColor) << "outside the caller's clip";
    EXPECT_EQ(at(80), canvasColor) << "outside the caller's clip";
}

TEST(TransitionDrawing, WholeImageIsScaledIntoTheDestination)
{
    // A picture with a distinct left and right half must appear in the target with its halves at the target's
    // halves, not cropped or drawn at its own size.
    QImage halves(20, 10, QImage::Format_ARGB32_Premultiplied);
    halves.fill(red);
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x) {
            halves.setPixelColor(x, y, blue);
        }
    }
    QImage canvas = blankCanvas();
    QPainter painter(&canvas);
    drawForegroundWithTransition(&painter, target, halves, 0.0f, Type::Cut);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(int(target.x()) + 10, int(target.y()) + 40), red);
    EXPECT_EQ(canvas.pixelColor(int(target.x()) + 90, int(target.y()) + 40), blue);
}

TEST(TransitionDrawing, ANullPainterIsRefused)
{
    QImage const image = solid(red);
    EXPECT_THROW(drawBackgroundWithTransition(nullptr, target, image, 0.5f, Type::Crossfade), std::invalid_argument);
    EXPECT_THROW(drawForegroundWithTransition(nullptr, target, image, 0.5f, Type::Cut), std::invalid_argument);
    EXPECT_THROW(drawSourceWithWipe(nullptr, image, target, 0.5f, true), std::invalid_argument);
}
