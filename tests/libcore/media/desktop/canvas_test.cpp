#include "libcore/media/desktop/drawer/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using core::media::desktop::drawer::Canvas;

QRgb const red = qRgb(255, 0, 0);
QRgb const blue = qRgb(0, 0, 255);
QRgb const none = qRgba(0, 0, 0, 0);

// The canvas as a window would show it: rendered over a transparent picture with the whole picture dirty.
QImage rendered(Canvas const& canvas, QSize const& size = QSize(200, 200))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    canvas.render(painter, image.rect());
    return image;
}

// A committed horizontal stroke along row y.
void stroke(Canvas& canvas, int y, QColor const& color = QColor(red), double width = 3)
{
    canvas.startDrawCommand(QPoint(10, y), color, width);
    canvas.addPoint(QPoint(60, y), false);
    canvas.endDrawCommand();
}

TEST(Canvas, PointSquaresAndTheDotOfASingleClick)
{
    struct Case
    {
        double width;
        QRect square; // around (50, 50)
    };
    // Side trunc(w + 2), reaching (side - 1) / 2 to the left and up.
    Case const cases[] = {
        {19.0, QRect(40, 40, 21, 21)}, {19.7, QRect(40, 40, 21, 21)}, {4.0, QRect(48, 48, 6, 6)},
        {1.0, QRect(49, 49, 3, 3)},    {0.0, QRect(50, 50, 2, 2)},
    };
    for (Case const& c : cases) {
        Canvas canvas;
        canvas.reset(QSize(200, 200));
        EXPECT_EQ(canvas.startDrawCommand(QPoint(50, 50), QColor(red), c.width), c.square) << c.width;
    }

    // A dot of diameter trunc(19.7) = 19: from 50 - 9 to 50 + 9.
    Canvas canvas;
    canvas.reset(QSize(200, 200));
    canvas.startDrawCommand(QPoint(50, 50), QColor(red), 19.7);
    canvas.endDrawCommand();
    QImage const image = rendered(canvas);
    EXPECT_EQ(image.pixel(50, 50), red);
    EXPECT_EQ(image.pixel(50, 43), red);
    EXPECT_EQ(image.pixel(43, 50), red);
    EXPECT_EQ(image.pixel(50, 62), none);
    EXPECT_EQ(image.pixel(38, 50), none);
    EXPECT_EQ(image.pixel(42, 42), none) << "a round dot, not a square";
}

TEST(Canvas, AddPointDirtyRectanglesAndTheShiftConstraint)
{
    Canvas canvas;
    canvas.reset(QSize(200, 200));
    EXPECT_TRUE(canvas.addPoint(QPoint(1, 1), false).isNull()) << "no stroke in progress";

    // Width 4: squares of side 6 reaching 2 to the left and up.
    canvas.startDrawCommand(QPoint(20, 20), QColor(blue), 4);
    // The second point: the squares of both points.
    EXPECT_EQ(canvas.addPoint(QPoint(30, 25), true), QRect(QPoint(18, 18), QPoint(33, 28)));
    // Constrained: (e = (20, 20)); |dy| 30 > |dx| 10 gives a vertical segment to (20, 50). The dirty rectangle holds
    // the old last point (30, 25), the new one and e.
    EXPECT_EQ(canvas.addPoint(QPoint(30, 50), true), QRect(QPoint(18, 18), QPoint(33, 53)));
    // A tie counts as horizontal: (40, 20) replaces (20, 50).
    EXPECT_EQ(canvas.addPoint(QPoint(40, 40), true), QRect(QPoint(18, 18), QPoint(43, 53)));
    canvas.endDrawCommand();

    QImage const image = rendered(canvas);
    // Segments (20, 20) -> (30, 25) -> (40, 20); nothing went down to row 50.
    EXPECT_EQ(image.pixel(40, 20), blue);
    EXPECT_EQ(image.pixel(20, 50), none);
    EXPECT_EQ(image.pixel(30, 50), none);

    // Unconstrained moves append: the dirty rectangle is the previous last point's square and the new one's.
    Canvas free;
    free.reset(QSize(200, 200));
    free.startDrawCommand(QPoint(10, 10), QColor(blue), 4);
    free.addPoint(QPoint(50, 10), false);
    EXPECT_EQ(free.addPoint(QPoint(50, 60), false), QRect(QPoint(48, 8), QPoint(53, 63)));
}

TEST(Canvas, UndoRedoAndTheRedoTailDroppedAtCommit)
{
    Canvas canvas;
    canvas.reset(QSize(200, 200));
    EXPECT_TRUE(canvas.isEmpty());
    EXPECT_TRUE(canvas.undo().isNull());
    EXPECT_TRUE(canvas.redo().isNull());

    stroke(canvas, 20);
    stroke(canvas, 40);
    EXPECT_EQ(canvas.undo(), QRect(QPoint(8, 38), QPoint(62, 42)));
    EXPECT_EQ(rendered(canvas).pixel(30, 40), none);
    EXPECT_EQ(rendered(canvas).pixel(30, 20), red);
    EXPECT_EQ(canvas.redo(), QRect(QPoint(8, 38), QPoint(62, 42)));
    EXPECT_EQ(rendered(canvas).pixel(30, 40), red);
    EXPECT_TRUE(canvas.redo().isNull()) << "no redo tail";

    canvas.undo();
    canvas.undo();
    // Everything undone still counts as content.
    EXPECT_FALSE(canvas.isEmpty());
    EXPECT_TRUE(canvas.undo().isNull());

    // A new stroke in progress: the undone ones are not shown, but they can still come back until it is committed.
    canvas.startDrawCommand(QPoint(10, 80), QColor(blue), 3);
    canvas.addPoint(QPoint(60, 80), false);
    QImage const during = rendered(canvas);
    EXPECT_EQ(during.pixel(30, 80), blue);
    EXPECT_EQ(during.pixel(30, 20), none);
    canvas.endDrawCommand();
    EXPECT_TRUE(canvas.redo().isNull()) << "the redo tail goes when the new stroke is committed";
    EXPECT_EQ(canvas.undo(), QRect(QPoint(8, 78), QPoint(62, 82)));
    EXPECT_TRUE(canvas.undo().isNull());
}

TEST(Canvas, OldestStrokeIsFlattenedAfterAHundredAndOne)
{
    Canvas canvas;
    canvas.reset(QSize(200, 200));
    // The first stroke is red along the top; the hundred after it are blue, further down.
    stroke(canvas, 1, QColor(red), 3);
    for (int i = 1; i <= 100; ++i)
        stroke(canvas, 10 + 4 * (i % 45), QColor(blue), 3);

    // 100 steps back, the 101st does nothing: the oldest stroke is part of the base image now.
    int undone = 0;
    while (!canvas.undo().isNull())
        ++undone;
    EXPECT_EQ(undone, 100);
    QImage const image = rendered(canvas);
    EXPECT_EQ(image.pixel(30, 1), red);
    EXPECT_EQ(image.pixel(30, 4), none);
    EXPECT_EQ(image.pixel(30, 10), none) << "every blue stroke is undone";
    EXPECT_FALSE(canvas.isEmpty());

    // The base image shows only where it is dirty.
    QImage part(200, 200, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    {
        QPainter painter(&part);
        canvas.render(painter, QRect(0, 0, 20, 20));
    }
    EXPECT_EQ(part.pixel(15, 1), red);
    EXPECT_EQ(part.pixel(30, 1), none);

    canvas.reset(QSize(200, 200));
    EXPECT_TRUE(canvas.isEmpty());
    EXPECT_EQ(rendered(canvas).pixel(30, 1), none);
}

TEST(Canvas, TransparentColourErasesAndATranslucentOneReplaces)
{
    Canvas canvas;
    canvas.reset(QSize(200, 200));
    canvas.startDrawCommand(QPoint(10, 50), QColor(red), 20);
    canvas.addPoint(QPoint(100, 50), false);
    canvas.endDrawCommand();
    canvas.startDrawCommand(QPoint(40, 50), QColor(0, 0, 0, 0), 8);
    canvas.addPoint(QPoint(60, 50), false);
    canvas.endDrawCommand();
    canvas.startDrawCommand(QPoint(80, 50), QColor(0, 0, 255, 128), 8);
    canvas.endDrawCommand();
    QImage const image = rendered(canvas);
    EXPECT_EQ(image.pixel(20, 50), red);
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0) << "the eraser's stroke replaced the red";
    EXPECT_EQ(qRed(image.pixel(80, 50)), 0) << "no red blended under the translucent blue";
    EXPECT_NEAR(qAlpha(image.pixel(80, 50)), 128, 2);
}

} // namespace
