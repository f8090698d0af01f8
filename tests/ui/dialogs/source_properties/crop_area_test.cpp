// The crop rectangle's model alone: what a press grabs, how drags resize, flip, move, stop at the borders, snap,
// and square with Shift.

#include "ui/dialogs/crop_area.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace crop_area_test {

using ui::dialogs::CropArea;

// Slack for coordinates given as fractions of the frame. It is far below the snapping distance of
// 0.00001, so a border missed by 0.000005 still fails.
constexpr double kNear = 1e-9;

void expectRect(QRectF const& actual, QRectF const& expected, char const* name)
{
    EXPECT_NEAR(actual.x(), expected.x(), kNear) << name;
    EXPECT_NEAR(actual.y(), expected.y(), kNear) << name;
    EXPECT_NEAR(actual.width(), expected.width(), kNear) << name;
    EXPECT_NEAR(actual.height(), expected.height(), kNear) << name;
}

TEST(CropAreaGrab, APressGrabsTheEdgesWithinTheBandAndTheInsideBeyondIt)
{
    struct Case
    {
        char const* name;
        QPointF press;
        int handle;
    } const cases[] = {
        {"centre", {0.5, 0.5}, CropArea::Inside},
        {"0.04 inside the left edge", {0.24, 0.5}, CropArea::Left},
        {"0.04 outside the left edge", {0.16, 0.5}, CropArea::Left},
        {"0.05 outside the left edge", {0.15, 0.5}, CropArea::None},
        {"0.05 inside the left edge", {0.25, 0.5}, CropArea::Inside},
        {"0.04 inside the right edge", {0.76, 0.5}, CropArea::Right},
        {"0.04 inside the top edge", {0.5, 0.24}, CropArea::Top},
        {"on the bottom edge", {0.5, 0.8}, CropArea::Bottom},
        {"top-left corner", {0.21, 0.21}, CropArea::TopLeft},
        {"top-right corner", {0.79, 0.21}, CropArea::TopRight},
        {"bottom-left corner", {0.21, 0.79}, CropArea::BottomLeft},
        {"bottom-right corner", {0.79, 0.79}, CropArea::BottomRight},
        {"far outside", {3.0, -2.0}, CropArea::None},
    };
    for (Case const& c : cases) {
        // A new area for each case, so that no grab carries over from the case before.
        CropArea area;
        area.setArea(QRectF(0.2, 0.2, 0.6, 0.6));
        area.mousePressEvent(c.press);
        EXPECT_EQ(area.draggedHandle(), c.handle) << c.name;
    }
}

// A drag: a press, the moves, and where the rectangle ends.
struct Drag
{
    char const* name;
    QRectF start;
    QPointF press;
    // Every stop counts, not just the last: after a flip, the result depends on where the edge
    // stood before it crossed.
    std::vector<QPointF> moves;
    Qt::KeyboardModifiers modifiers;
    QRectF expected;
};

// Plays one drag on a new area and returns the final rectangle. Neither the expected rectangle nor
// the name is read here, so callers may leave the former empty.
QRectF dragged(Drag const& drag, QSizeF const& frame, int* handle = nullptr)
{
    CropArea area;
    area.setArea(drag.start);
    area.mousePressEvent(drag.press);
    for (QPointF const& move : drag.moves)
        area.mouseMoveEvent(move, drag.modifiers, frame);
    // Read before the release, so it is the handle held after the last move, which a flip may have
    // made different from the pressed one.
    if (handle)
        *handle = area.draggedHandle();
    // Released where the pointer already is, so the release brings in no new position.
    area.mouseReleaseEvent(drag.moves.empty() ? drag.press : drag.moves.back());
    return area.area();
}

TEST(CropAreaDrag, EdgesFollowThePointerInsideTheFrameAndFlipPastTheOtherEdge)
{
    QSizeF const frame(640, 360);
    // Spans 0.2 to 0.6 both ways. When its left edge goes to 0.5, 0.59 and then 0.7, the result
    // runs from 0.59 to 0.7: the side left behind is the last place before the crossing, not the
    // old right edge at 0.6.
    QRectF const box(0.2, 0.2, 0.4, 0.4);
    // Snapping stretches the rectangle: moved to x 0.000005, it starts at 0 and is 0.400005 wide.
    // With Shift on a corner the shorter side in pixels wins: 0.6 x 640 = 384 against 0.5 x 360 =
    // 180 gives a width of 180 / 640. On the right edge the width rules: 256 pixels make a height
    // of 256 / 360, which around the centre 0.35 would start at about -0.006, so it is moved to 0.
    // Rows 1, 8 and 9 are used again by index after the loop, so a row added above them shifts
    // those numbers.
    Drag const cases[] = {
        {"left edge to a quarter", QRectF(0, 0, 1, 1), {0.01, 0.5}, {{0.25, 0.5}}, Qt::NoModifier, {0.25, 0, 0.75, 1}},
        // Past the right edge the drag goes on as the right edge's: the width never turns negative.
        {"left edge past the right one",
         box,
         {0.2, 0.4},
         {{0.5, 0.4}, {0.59, 0.4}, {0.7, 0.4}},
         Qt::NoModifier,
         {0.59, 0.2, 0.11, 0.4}},
        {"top edge past the bottom one",
         box,
         {0.4, 0.2},
         {{0.4, 0.55}, {0.4, 0.65}},
         Qt::NoModifier,
         {0.2, 0.55, 0.4, 0.1}},
        {"right edge far outside", box, {0.6, 0.4}, {{5.0, 0.4}}, Qt::NoModifier, {0.2, 0.2, 0.8, 0.4}},
        {"top-left corner far outside", box, {0.2, 0.2}, {{-4.0, -9.0}}, Qt::NoModifier, {0, 0, 0.6, 0.6}},
        {"right edge onto the left: zero width", box, {0.6, 0.4}, {{0.2, 0.4}}, Qt::NoModifier, {0.2, 0.2, 0, 0.4}},
        // Moving the whole rectangle stops at the borders.
        {"move far left", box, {0.4, 0.4}, {{-1.0, 0.4}}, Qt::NoModifier, {0, 0.2, 0.4, 0.4}},
        {"move far down right", box, {0.4, 0.4}, {{3.0, 3.0}}, Qt::NoModifier, {0.6, 0.6, 0.4, 0.4}},
        // A move that ends within 0.00001 of a border lands on it.
        {"move to just right of the left border",
         box,
         {0.4, 0.4},
         {{0.200005, 0.4}},
         Qt::NoModifier,
         {0, 0.2, 0.400005, 0.4}},
        {"move to just short of the bottom border",
         box,
         {0.4, 0.4},
         {{0.4, 0.799996}},
         Qt::NoModifier,
         {0.2, 0.599996, 0.4, 0.400004}},
        // Shift: squares in the frame's pixels (640 x 360).
        {"Shift on the bottom-right corner keeps the top-left one",
         {0.1, 0.1, 0.5, 0.5},
         {0.6, 0.6},
         {{0.7, 0.6}},
         Qt::ShiftModifier,
         {0.1, 0.1, 180.0 / 640, 0.5}},
        {"Shift on the top-left corner keeps the bottom-right one",
         {0.1, 0.1, 0.5, 0.5},
         {0.1, 0.1},
         {{0.05, 0.2}},
         Qt::ShiftModifier,
         {0.6 - 144.0 / 640, 0.2, 144.0 / 640, 0.4}},
        {"Shift on the right edge keeps the centre and stays inside",
         {0.1, 0.1, 0.5, 0.5},
         {0.6, 0.35},
         {{0.5, 0.35}},
         Qt::ShiftModifier,
         {0.1, 0, 0.4, 256.0 / 360}},
        {"Shift with another key held does not square",
         {0.1, 0.1, 0.5, 0.5},
         {0.6, 0.6},
         {{0.7, 0.6}},
         Qt::ShiftModifier | Qt::ControlModifier,
         {0.1, 0.1, 0.6, 0.5}},
    };
    for (Drag const& c : cases) {
        QRectF const result = dragged(c, frame);
        expectRect(result, c.expected, c.name);
        EXPECT_GE(result.width(), 0.0) << c.name;
        EXPECT_GE(result.height(), 0.0) << c.name;
        EXPECT_GE(result.x(), 0.0) << c.name;
        // Only this bound has slack, since adding x and width can round to just above 1.
        EXPECT_LE(result.x() + result.width(), 1.0 + kNear) << c.name;
    }

    // The snapped borders are exact, not merely near.
    EXPECT_EQ(dragged(cases[8], frame).x(), 0.0);
    QRectF const bottom = dragged(cases[9], frame);
    EXPECT_EQ(bottom.y() + bottom.height(), 1.0);

    // Row 1 is pressed on the left edge and crosses the right one, so the handle itself must have
    // changed.
    int handle = 0;
    dragged(cases[1], frame, &handle);
    EXPECT_EQ(handle, CropArea::Right);
}

// Squareness is measured in pixels, so on a 640 x 360 frame the fractions differ: dragging the
// bottom-right corner to 0.9, 0.7 offers 512 by 216 pixels.
TEST(CropAreaDrag, ShiftSquaresInScreenPixelsAtTheOppositeCorner)
{
    QSizeF const frame(640, 360);
    struct Case
    {
        char const* name;
        QPointF press;
        QPointF move;
        // The corner that must not move.
        QPointF anchor;
    } const cases[] = {
        {"bottom-right", {0.6, 0.6}, {0.9, 0.7}, {0.1, 0.1}},
        {"bottom-left", {0.1, 0.6}, {0.0, 0.9}, {0.6, 0.1}},
        {"top-right", {0.6, 0.1}, {0.8, 0.05}, {0.1, 0.6}},
        {"top-left", {0.1, 0.1}, {0.02, 0.02}, {0.6, 0.6}},
    };
    for (Case const& c : cases) {
        // The expected rectangle stays empty, because this test checks properties of the result
        // instead of exact numbers.
        QRectF const result =
            dragged(Drag{c.name, {0.1, 0.1, 0.5, 0.5}, c.press, {c.move}, Qt::ShiftModifier, {}}, frame);
        // Wider than kNear because the fractions are multiplied by up to 640, and their rounding
        // errors with them.
        EXPECT_NEAR(result.width() * frame.width(), result.height() * frame.height(), 1e-6) << c.name;
        // One vertical and one horizontal side must still pass through the anchor. Either side is
        // accepted, so the same check serves all four corners.
        bool const anchorIsCorner =
            (std::abs(result.left() - c.anchor.x()) < 1e-9 || std::abs(result.right() - c.anchor.x()) < 1e-9) &&
            (std::abs(result.top() - c.anchor.y()) < 1e-9 || std::abs(result.bottom() - c.anchor.y()) < 1e-9);
        EXPECT_TRUE(anchorIsCorner) << c.name << ": " << result.x() << " " << result.y() << " " << result.width() << " "
                                    << result.height();
    }
}

// The same point inside gives an open hand while hovering and a closed one once pressed; the edges
// and corners get the resize shape along their direction.
TEST(CropAreaDrag, TheCursorSaysWhatAPressWouldGrab)
{
    using core::misc::CursorShape;
    struct Case
    {
        char const* name;
        QPointF at;
        bool pressed;
        CursorShape shape;
    } const cases[] = {
        {"over the inside", {0.5, 0.5}, false, CursorShape::OpenHand},
        {"moving the inside", {0.5, 0.5}, true, CursorShape::ClosedHand},
        {"left edge", {0.2, 0.5}, false, CursorShape::SizeHor},
        {"bottom edge", {0.5, 0.8}, true, CursorShape::SizeVer},
        {"top-left corner", {0.2, 0.2}, false, CursorShape::SizeFDiag},
        {"bottom-left corner", {0.2, 0.8}, false, CursorShape::SizeBDiag},
        {"outside", {0.95, 0.05}, false, CursorShape::Arrow},
    };
    for (Case const& c : cases) {
        CropArea area;
        area.setArea(QRectF(0.2, 0.2, 0.6, 0.6));
        // A pressed case asks for the cursor straight after the press, with no move between. The
        // others only move, with no press before, which is plain hovering.
        if (c.pressed)
            area.mousePressEvent(c.at);
        else
            area.mouseMoveEvent(c.at, Qt::NoModifier, QSizeF(640, 360));
        EXPECT_EQ(area.cursorShape(), c.shape) << c.name;
    }
}

} // namespace crop_area_test
