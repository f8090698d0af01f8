/*
 * Drives DrawShapeCommand and the Shape it shares with the test over a 1280 by 720 picture, and
 * checks the result by pixel bytes and by the shape's rectangle. A typical test takes a
 * background, drags a shape onto a copy of it, changes the shape's flag, points or style, and
 * calls redoCommand to bring the picture up to date. Flag changes and new points reach the picture
 * only through that redo, so their order matters. Undo is held to a strict standard: the buffer
 * must equal the background byte for byte.
 */
#include "libcore/video/paint/shape.h"
#include "tests/support/pictures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace core::video;
using namespace core::video::paint;

namespace shape_test {

// The pen in pixels is the width times the weight over 230, so here one unit of weight is about
// 5.6 pixels and the default weight of 4 gives about 22.
QSize const bufferSize(1280, 720);

// Something under the shapes, so that undo has more than transparency to put back.
QImage background()
{
    QImage image(bufferSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill two backgrounds could differ and
    // the byte comparisons would mean nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 60, 200));
    painter.drawEllipse(QRect(200, 100, 500, 400));
    // Half transparent, so undo also has to restore partly covered pixels exactly.
    painter.setBrush(QColor(0, 160, 0, 128));
    painter.drawRect(QRect(0, 550, 1280, 60));
    return image;
}

bool sameBytes(QImage const& a, QImage const& b)
{
    // Size and format are tested first, so memcmp runs only on buffers of the same length.
    return a.size() == b.size() && a.format() == b.format() &&
           std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0;
}

// The smallest rectangle holding every pixel that differs; null when none does.
QRect changedRect(QImage const& a, QImage const& b)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the first
    // differing pixel sets the position.
    QRect rect;
    for (int y = 0; y < a.height(); ++y) {
        // Reading pixels as QRgb needs a 32-bit format, and the loops follow the size of a, so b
        // must be at least as large.
        auto const* la = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* lb = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (la[x] != lb[x])
                rect = rect.united(QRect(x, y, 1, 1));
    }
    return rect;
}

QPointF at(int x, int y)
{
    return localPointToFloat(QPoint(x, y), bufferSize);
}

QPoint pixel(QPointF const& point)
{
    return floatPointToLocalPoint(point, bufferSize);
}

// Both point at the same shape: a flag, colour or weight set through shape is what command uses at
// its next redo.
struct Drawn
{
    std::shared_ptr<Shape> shape;
    std::unique_ptr<DrawShapeCommand> command;
};

// A shape dragged out from `from` to `to` in pixels and released, as the overlay does it.
Drawn drag(QImage& image, ShapeType type, QPoint from, QPoint to, double weight = 4,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool place = true)
{
    Drawn drawn{std::make_shared<Shape>(type, weight, QColor(230, 40, 40)), nullptr};
    drawn.command = std::make_unique<DrawShapeCommand>(drawn.shape);
    drawn.command->addPoint(at(from.x(), from.y()));
    // Set before the second point, so that the modifiers are in force when the end of the drag
    // arrives.
    drawn.command->setModifiers(modifiers);
    drawn.command->addPoint(at(to.x(), to.y()));
    drawn.command->redoCommand(image);
    // Without placing, the shape stays as the drag left it, which is enough for tests that only
    // read its rectangle.
    if (place) {
        drawn.shape->setFlag(ShapeItemFlags::Placed);
        drawn.command->redoCommand(image);
    }
    return drawn;
}

TEST(ShapeTest, ShiftMakesASquareKeepingTheStartAndGrowingTowardTheDrag)
{
    struct Case
    {
        QPoint from, to, start, end;
    };
    // The shorter of the two distances gives the side. From (100, 100) to (40, 200) is 60 across
    // and 100 down, so the end lands 60 away both ways, at (40, 160).
    Case const cases[] = {
        {{100, 100}, {40, 200}, {100, 100}, {40, 160}},   // left and down: 61 px
        {{100, 200}, {400, 120}, {100, 200}, {180, 120}}, // right and up
        {{400, 300}, {200, 260}, {400, 300}, {360, 260}}, // left and up
        {{400, 300}, {440, 500}, {400, 300}, {440, 340}}, // right and down
    };
    for (Case const& c : cases) {
        QImage image = background();
        Drawn const drawn = drag(image, ShapeType::Rectangle, c.from, c.to, 4, Qt::ShiftModifier, false);
        QRectF const rect = drawn.shape->rectShape();
        EXPECT_EQ(pixel(rect.topLeft()), c.start) << c.from.x() << "," << c.from.y();
        // The rectangle is signed: topLeft is where the drag began, and a drag to the left gives a
        // negative width, so this sum is the dragged end and not always the lower right.
        EXPECT_EQ(pixel(rect.topLeft() + QPointF(rect.width(), rect.height())), c.end) << c.to.x() << "," << c.to.y();
    }

    // Shift together with another modifier is no square.
    QImage image = background();
    Drawn const drawn =
        drag(image, ShapeType::Rectangle, {100, 100}, {40, 200}, 4, Qt::ShiftModifier | Qt::ControlModifier, false);
    QRectF const rect = drawn.shape->rectShape();
    EXPECT_EQ(pixel(rect.topLeft() + QPointF(rect.width(), rect.height())), QPoint(40, 200));
}

TEST(ShapeTest, EachTypeDrawsMovesResizesAndUndoesByteForByte)
{
    for (ShapeType type : {ShapeType::Rectangle, ShapeType::Ellipse, ShapeType::Arrow}) {
        QString const name = QStringLiteral("shape_%1").arg(int(type));
        // QImage shares its pixels until one copy is written to, so drawing on image leaves this
        // one as it was.
        QImage const before = background();
        QImage image = before;
        Drawn drawn = drag(image, type, {300, 200}, {600, 420}, 6);
        EXPECT_FALSE(sameBytes(image, before)) << name.toStdString();
        test_support::keepPicture(image, name + QStringLiteral("_drawn"));

        // Redoing again replaces the previous drawing instead of adding to it.
        QImage const once = image;
        drawn.command->redoCommand(image);
        EXPECT_TRUE(sameBytes(image, once)) << name.toStdString();

        // Press inside, away from the corners: the shape moves, its centre jumping to the pointer.
        QPointF const press = at(450, 300);
        // This is more than a question: a hit also sets the shape's flag, which decides what the
        // next point does.
        ASSERT_TRUE(drawn.shape->contains(press, bufferSize));
        EXPECT_EQ(drawn.shape->flag(), ShapeItemFlags::Moving);
        drawn.command->addPoint(at(800, 400));
        drawn.command->redoCommand(image);
        QRectF moved = drawn.shape->rectShape();
        EXPECT_NEAR(moved.center().x() * bufferSize.width(), 800, 1.0) << name.toStdString();
        EXPECT_NEAR(moved.center().y() * bufferSize.height(), 400, 1.0) << name.toStdString();
        EXPECT_NEAR(moved.width() * bufferSize.width(), 300, 1.0);
        test_support::keepPicture(image, name + QStringLiteral("_moved"));
        // Ends the move, so that the next press is judged afresh and can turn into a resize.
        drawn.shape->setFlag(ShapeItemFlags::Placed);
        drawn.command->redoCommand(image);

        // Press on the bottom-right handle and drag it: the top-left corner stays.
        QPointF const corner = moved.topLeft() + QPointF(moved.width(), moved.height());
        ASSERT_TRUE(drawn.shape->contains(corner, bufferSize));
        EXPECT_EQ(drawn.shape->flag(), ShapeItemFlags::Resizing);
        // The first point after the press only picks the corner; the one after it drags that
        // corner.
        drawn.command->addPoint(corner);
        drawn.command->redoCommand(image);
        drawn.command->addPoint(at(1100, 650));
        drawn.command->redoCommand(image);
        QRectF const resized = drawn.shape->rectShape();
        EXPECT_EQ(pixel(resized.topLeft()), pixel(moved.topLeft())) << name.toStdString();
        EXPECT_EQ(pixel(resized.topLeft() + QPointF(resized.width(), resized.height())), QPoint(1100, 650));
        test_support::keepPicture(image, name + QStringLiteral("_resized"));

        // Completed, then undone: the buffer is as before, byte for byte.
        drawn.shape->setFlag(ShapeItemFlags::Creating);
        drawn.command->redoCommand(image);
        QImage const done = image;
        drawn.command->undoCommand(image);
        EXPECT_TRUE(sameBytes(image, before)) << name.toStdString();
        drawn.command->redoCommand(image);
        EXPECT_TRUE(sameBytes(image, done)) << name.toStdString();
    }
}

TEST(ShapeTest, NoPixelOutsideTheShapeAndItsPenIsTouched)
{
    QImage const before = background();
    for (ShapeType type : {ShapeType::Rectangle, ShapeType::Ellipse, ShapeType::Arrow}) {
        QImage image = before;
        Drawn const drawn = drag(image, type, {900, 600}, {500, 150}, 12);
        double const pen = 1280 * 12 / 230.0;
        // Weight 12 is a pen of 66.8 pixels, so the margin is 69 on each side, although only half
        // the pen lies outside the outline.
        double margin = std::ceil(pen) + 2;
        // An arrow may reach a further tenth of its length: 400 by 450 pixels is 602 long, which
        // adds about 60.
        if (type == ShapeType::Arrow)
            margin += 0.1 * QLineF(QPointF(900, 600), QPointF(500, 150)).length();
        QRect const allowed = QRect(QPoint(500, 150), QPoint(900, 600)).adjusted(-margin, -margin, margin, margin);
        QRect const changed = changedRect(before, image);
        EXPECT_FALSE(changed.isNull());
        EXPECT_TRUE(allowed.contains(changed)) << int(type);
    }
}

TEST(ShapeTest, PenOfARectangleNeverExceedsItsSideButAnArrowsDoes)
{
    // Weight 20 on 1280 pixels is a pen of 111.3 pixels; a 30-pixel-wide rectangle is outlined with 30.
    QImage const before = background();
    QImage image = before;
    drag(image, ShapeType::Rectangle, {400, 200}, {429, 500}, 20);
    test_support::keepPicture(image, QStringLiteral("narrow_rectangle"));
    QRect const changed = changedRect(before, image);
    // Half of a 30-pixel pen is 15 to each side. The uncapped pen would reach about 55, and the
    // last check rules out one that is much too thin.
    EXPECT_GE(changed.left(), 400 - 16);
    EXPECT_LE(changed.right(), 429 + 16);
    EXPECT_LT(changed.left(), 400 - 10);

    image = before;
    drag(image, ShapeType::Arrow, {400, 200}, {400, 500}, 20);
    // This arrow is vertical and has no width at all, yet its pen keeps the full 111 pixels.
    EXPECT_LT(changedRect(before, image).left(), 400 - 50);
}

TEST(ShapeTest, AShapeStartingAtTheFramesCornerIsNeverDrawn)
{
    QImage const before = background();
    QImage image = before;
    Drawn const drawn = drag(image, ShapeType::Rectangle, {0, 0}, {300, 300});
    EXPECT_TRUE(sameBytes(image, before));
    // Undo must also cope with a command that has drawn nothing.
    drawn.command->undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}

TEST(ShapeTest, PressesPickAHandleTheInsideOrNothing)
{
    struct Case
    {
        QPoint press;
        bool hit;
        ShapeItemFlags flag;
    };
    // The placed shape spans (300, 200) to (600, 420).
    Case const cases[] = {
        {{308, 208}, true, ShapeItemFlags::Resizing}, // inside the top-left handle
        {{592, 208}, true, ShapeItemFlags::Resizing}, // top-right
        {{308, 412}, true, ShapeItemFlags::Resizing}, // bottom-left
        {{608, 428}, true, ShapeItemFlags::Resizing}, // bottom-right, outside the shape
        {{312, 212}, true, ShapeItemFlags::Moving},   // 12 px from the corner: inside only
        {{450, 300}, true, ShapeItemFlags::Moving},   {{650, 300}, false, ShapeItemFlags::Placed},
        {{289, 189}, false, ShapeItemFlags::Placed},
    };
    for (Case const& c : cases) {
        QImage image = background();
        // A fresh shape for each press, since a hit changes the flag. A miss leaves it Placed.
        Drawn const drawn = drag(image, ShapeType::Ellipse, {300, 200}, {600, 420});
        EXPECT_EQ(drawn.shape->contains(at(c.press.x(), c.press.y()), bufferSize), c.hit)
            << c.press.x() << "," << c.press.y();
        EXPECT_EQ(drawn.shape->flag(), c.flag) << c.press.x() << "," << c.press.y();
    }
}

TEST(ShapeTest, ResizeKeepsTheCornerChosenFirstAndDrawsAnInvertedRectangleNormalized)
{
    QImage const before = background();
    QImage image = before;
    Drawn drawn = drag(image, ShapeType::Rectangle, {300, 200}, {600, 420});
    // Set by hand instead of through contains, so the first point alone chooses the corner.
    drawn.shape->setFlag(ShapeItemFlags::Resizing);
    drawn.command->addPoint(at(310, 210)); // near the top-left corner
    drawn.command->redoCommand(image);
    // Past the opposite corner: the top-left corner still follows, the bottom-right stays.
    drawn.command->addPoint(at(700, 500));
    drawn.command->redoCommand(image);
    QRectF const rect = drawn.shape->rectShape();
    EXPECT_EQ(pixel(rect.topLeft()), QPoint(700, 500));
    // The left edge is now at 700 and the right one still at 600, so the width is -100 and the
    // height -80.
    EXPECT_LT(rect.width(), 0);
    EXPECT_LT(rect.height(), 0);
    EXPECT_EQ(pixel(rect.topLeft() + QPointF(rect.width(), rect.height())), QPoint(600, 420));
    QRect const changed = changedRect(before, image);
    EXPECT_TRUE(changed.contains(QRect(QPoint(600, 420), QPoint(700, 500))));
    drawn.command->undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}

TEST(ShapeTest, OnASmallShapeTheLastCornerHitDecides)
{
    // 40 x 40 pixels, less than a tenth of the frame: the first point is in every corner's square; the top-left hit
    // moves that corner onto the point, then the bottom-right test (on the changed rectangle) wins.
    QImage image = background();
    Drawn drawn = drag(image, ShapeType::Rectangle, {300, 200}, {340, 240});
    drawn.shape->setFlag(ShapeItemFlags::Resizing);
    // 5 pixels from the top-left corner and 35 from the bottom-right one, both within reach.
    drawn.command->addPoint(at(305, 205));
    drawn.command->redoCommand(image);
    drawn.command->addPoint(at(500, 400));
    drawn.command->redoCommand(image);
    QRectF const rect = drawn.shape->rectShape();
    // The last hit was the bottom-right corner, so it follows the drag.
    EXPECT_EQ(pixel(rect.topLeft() + QPointF(rect.width(), rect.height())), QPoint(500, 400));
}

TEST(ShapeTest, RestylingAPlacedShapeRedrawsIt)
{
    QImage const before = background();
    QImage image = before;
    Drawn drawn = drag(image, ShapeType::Rectangle, {300, 200}, {600, 420}, 4);
    // x = 300 is the left edge of the outline, well away from its corners, so this pixel shows the
    // pen's colour.
    EXPECT_EQ(image.pixelColor(300, 300).rgb(), QColor(230, 40, 40).rgb());

    drawn.shape->setColor(QColor(20, 200, 90));
    drawn.command->redoCommand(image);
    EXPECT_EQ(image.pixelColor(300, 300).rgb(), QColor(20, 200, 90).rgb());
    QRect const thin = changedRect(before, image);

    drawn.shape->setWeight(16);
    drawn.command->redoCommand(image);
    QRect const thick = changedRect(before, image);
    // Half the pen grows from about 11 to about 45 pixels, so the left side moves out by some 33.
    EXPECT_LT(thick.left(), thin.left() - 20);
    test_support::keepPicture(image, QStringLiteral("restyled"));
    // One undo removes the shape whatever number of restyled redraws came before.
    drawn.command->undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}

} // namespace shape_test
