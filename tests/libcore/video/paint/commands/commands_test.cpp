/*
 * Runs the paint commands on a small picture and compares the results byte by byte or as
 * rectangles of changed pixels. A table of gestures, each with a factory for its command, its
 * points and the area it may touch, feeds two tests: one for redo and undo in every order the
 * overlay needs, one for what undo must leave alone. The remaining tests pin down geometry, pen
 * smoothing, line snapping, the move offset and clearing with exact numbers. Commands carry state
 * from one redo to the next, so the order of addPoint, redoCommand and undoCommand is part of what
 * is tested.
 */
#include "libcore/video/paint/commands.h"
#include "libcore/video/paint/stroke_smoothing.h"
#include "tests/support/pictures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace core::video::paint;

namespace commands_test {

// Relative points are multiplied by this size, so (0.1, 0.1) is pixel (32, 18). Width and height
// differ on purpose for the geometry: an angle in relative coordinates is not the angle on screen.
QSize const bufferSize(320, 180);

// Something to draw over, erase and fill: an opaque disc, a half-transparent band and transparent ground.
QImage background(QSize const& size = bufferSize)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 60, 200));
    // At the default size the disc fills the rectangle from (32, 18), 112 by 108 px, and the band
    // covers rows 135 to 152. The gestures' fill and eraser points rely on these places.
    painter.drawEllipse(QRectF(0.1 * size.width(), 0.1 * size.height(), 0.35 * size.width(), 0.6 * size.height()));
    painter.setBrush(QColor(0, 160, 0, 128));
    painter.drawRect(QRectF(0, 0.75 * size.height(), size.width(), 0.1 * size.height()));
    return image;
}

// Stricter than comparing colours: size and format must match as well. The byte counts are
// compared before memcmp, which would otherwise read past the shorter buffer.
bool sameBytes(QImage const& a, QImage const& b)
{
    return a.size() == b.size() && a.format() == b.format() && a.sizeInBytes() == b.sizeInBytes() &&
           std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0;
}

// Starts from a null rectangle, which a union ignores, so identical pictures give a null result.
// Both pictures must have the same size, since b is read at a's positions.
QRect changedRect(QImage const& a, QImage const& b)
{
    QRect rect;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                rect |= QRect(x, y, 1, 1);
    return rect;
}

// Pen weights are meant for a buffer 230 px wide and grow with it: weight 10 is 10 px at 230 and
// about 13.9 px at 320.
double width(double weight, QSize const& size = bufferSize)
{
    return weight * size.width() / 230.0;
}

// A straight run with a sine of height 0.05 added to y, so that strokes bend. A single point would
// divide by zero and takes t = 0, which gives `from`. As 6.28 is just under a full turn, the last
// point misses `to` by less than 0.0002.
QVector<QPointF> wave(int count, QPointF const& from, QPointF const& to)
{
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        double const t = count > 1 ? double(i) / (count - 1) : 0.0;
        points.append(QPointF(from.x() + t * (to.x() - from.x()),
                              from.y() + t * (to.y() - from.y()) + 0.05 * std::sin(t * 6.28)));
    }
    return points;
}

// The sine is subtracted because y grows downwards: 90 degrees and length 0.3 from (0.5, 0.5) give
// (0.5, 0.2). Angle and length are in relative coordinates.
QPointF atAngle(QPointF const& start, double degrees, double length)
{
    double const radians = degrees * M_PI / 180.0;
    return QPointF(start.x() + length * std::cos(radians), start.y() - length * std::sin(radians));
}

// `make` returns a new command at each call, because a command keeps its points and what it needs
// for undo; two runs of one gesture must not share them.
struct Gesture
{
    char const* name;
    std::function<std::shared_ptr<Command>()> make;
    QVector<QPointF> points;
    // Where the command may change pixels; null when anywhere.
    std::function<QRect(QImage const&)> allowed;
    // False for gestures that must leave the picture identical to the last byte.
    bool changes = true;
};

QRect strokeArea(QVector<QPointF> const& points, double weight)
{
    return boundingRect(points, width(weight), bufferSize);
}

// The end may lie left of or above the start, hence normalized. The margin is the pixel width cut
// to a whole number but at least 1: weight 5 gives 6, weight 0.3 would give 0 and gets 1.
QRect lineArea(QPointF const& start, QPointF const& end, double weight)
{
    QPoint const a = floatPointToLocalPoint(start, bufferSize);
    QPoint const b = floatPointToLocalPoint(end, bufferSize);
    int const margin = qMax(int(width(weight)), 1);
    return QRect(a, b).normalized().adjusted(-margin, -margin, margin, margin);
}

// The returned functions outlive this call, so the lambdas capture their points, weights and
// colours by value.
std::vector<Gesture> gestures()
{
    QVector<QPointF> const stroke = wave(12, QPointF(0.05, 0.3), QPointF(0.9, 0.5));
    // Smoothing leaves strokes of up to 20 points alone, so 22 and 20 points cover both sides of
    // that limit.
    QVector<QPointF> const long22 = wave(22, QPointF(0.1, 0.6), QPointF(0.8, 0.2));
    QVector<QPointF> const short20 = wave(20, QPointF(0.1, 0.6), QPointF(0.8, 0.2));
    QVector<QPointF> const dot{QPointF(0.6, 0.4)};
    // Runs from corner to corner, so the pen's width reaches over the frame's border at both ends
    // and the drawing has to be clipped.
    QVector<QPointF> const edge = wave(8, QPointF(0.0001, 0.01), QPointF(0.999, 0.99));
    // Stays right of the disc and above the band, where there is nothing to erase.
    QVector<QPointF> const transparentOnly = wave(6, QPointF(0.6, 0.1), QPointF(0.95, 0.15));
    QPointF const lineStart(0.5, 0.5);
    // The middle point makes the live run draw a shorter line first, which the redo after the last
    // point has to replace.
    auto line = [lineStart](double degrees) {
        return QVector<QPointF>{lineStart, atAngle(lineStart, degrees, 0.15), atAngle(lineStart, degrees, 0.3)};
    };
    auto pen = [](double weight, bool smooth) {
        return [weight, smooth] {
            auto command = std::make_shared<DrawLineCommand>(weight, QColor(230, 30, 30));
            command->setSmoothLine(smooth);
            return std::shared_ptr<Command>(command);
        };
    };
    auto eraser = [](double weight) { return [weight] { return std::shared_ptr<Command>(new EraseCommand(weight)); }; };
    auto straight = [](double weight) {
        return [weight] { return std::shared_ptr<Command>(new DrawStraightLineCommand(weight, QColor(250, 200, 0))); };
    };
    auto fillWith = [](QColor const& color) {
        return [color] { return std::shared_ptr<Command>(new FillCommand(color)); };
    };
    // Redo moves the line's end to the snapped position, so the allowed area can't be taken from
    // the pointer. At 20 degrees the pointer stops near (0.782, 0.397), but the line ends where a
    // probe command reports it.
    auto snappedLine = [lineStart](double degrees, double weight) {
        return [lineStart, degrees, weight](QImage const&) {
            DrawStraightLineCommand probe(weight, Qt::black);
            probe.addPoint(lineStart);
            probe.addPoint(atAngle(lineStart, degrees, 0.3));
            // Left unfilled, since only the probe's last point is read and never its pixels.
            QImage scratch(bufferSize, QImage::Format_ARGB32_Premultiplied);
            probe.redoCommand(scratch);
            return lineArea(lineStart, probe.lastPoint(), weight);
        };
    };

    // A null area skips the rectangle check. (0.25, 0.4) is pixel (80, 72) inside the disc, (0.9,
    // 0.1) is transparent ground, and x = 1.2 lies right of the frame, where a fill must do
    // nothing.
    return {
        {"pen_dot", pen(10, false), dot, [dot](QImage const&) { return strokeArea(dot, 10); }},
        {"pen_stroke", pen(4, false), stroke, [stroke](QImage const&) { return strokeArea(stroke, 4); }},
        {"pen_edges", pen(6, false), edge, [edge](QImage const&) { return strokeArea(edge, 6); }},
        {"pen_20_smooth", pen(3, true), short20, [short20](QImage const&) { return strokeArea(short20, 3); }},
        {"pen_22_smooth", pen(3, true), long22, [long22](QImage const&) { return strokeArea(long22, 3); }},
        {"eraser_stroke", eraser(8), stroke, [stroke](QImage const&) { return strokeArea(stroke, 8); }},
        {"eraser_on_transparent", eraser(5), transparentOnly, nullptr, false},
        {"line_20", straight(5), line(20), snappedLine(20, 5)},
        {"line_45", straight(5), line(45), snappedLine(45, 5)},
        {"line_80", straight(5), line(80), snappedLine(80, 5)},
        {"line_160", straight(5), line(160), snappedLine(160, 5)},
        {"line_thin", straight(0.3), line(10), snappedLine(10, 0.3)},
        {"fill_disc", fillWith(QColor(255, 120, 0)), {QPointF(0.25, 0.4)}, nullptr},
        {"fill_ground", fillWith(QColor(90, 0, 90)), {QPointF(0.9, 0.1)}, nullptr},
        {"fill_same_colour", fillWith(QColor(20, 60, 200)), {QPointF(0.25, 0.4)}, nullptr, false},
        {"fill_outside", fillWith(Qt::red), {QPointF(1.2, 0.4)}, nullptr, false},
        {"clear", [] { return std::shared_ptr<Command>(new ClearCommand); }, {}, nullptr},
    };
}

} // namespace commands_test

using namespace commands_test;

// Redo has to give the same bytes whether the picture is fresh, already holds this command's
// drawing or has just been undone. Otherwise half-transparent edges would grow darker with each
// pointer move.
TEST(DrawingCommands, GesturesRedoUndoAndRedoAgain)
{
    for (Gesture const& gesture : gestures()) {
        SCOPED_TRACE(gesture.name);
        QImage const before = background();

        // Live: a redo after every point, as the overlay draws while the pointer moves.
        QImage live = before;
        auto const command = gesture.make();
        for (QPointF const& point : gesture.points) {
            command->addPoint(point);
            command->redoCommand(live);
        }
        // The clear gesture has no points, so the loop above never ran it.
        if (gesture.points.isEmpty())
            command->redoCommand(live);
        QImage const once = live;
        test_support::keepPicture(once, QStringLiteral("gesture_") + QLatin1String(gesture.name));

        // The same gesture drawn in one go gives the same picture.
        QImage single = before;
        auto const fresh = gesture.make();
        for (QPointF const& point : gesture.points)
            fresh->addPoint(point);
        fresh->redoCommand(single);
        EXPECT_TRUE(sameBytes(single, once));

        EXPECT_EQ(sameBytes(once, before), !gesture.changes);
        // Only gestures that change something carry an area: QRect::contains returns false for a
        // null rectangle, so an unchanged picture would fail here.
        if (gesture.allowed) {
            QRect const allowed = gesture.allowed(before);
            QRect const changed = changedRect(before, once);
            EXPECT_TRUE(allowed.contains(changed))
                << "changed " << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
        }

        QImage twice = once;
        command->redoCommand(twice);
        EXPECT_TRUE(sameBytes(twice, once));

        command->undoCommand(twice);
        EXPECT_TRUE(sameBytes(twice, before));
        // Undoing again has nothing left to put back.
        command->undoCommand(twice);
        EXPECT_TRUE(sameBytes(twice, before));

        command->redoCommand(twice);
        EXPECT_TRUE(sameBytes(twice, once));
    }
}

// Gestures without a known area, such as the fills and the clear, are skipped, as they leave no
// outside to mark.
TEST(DrawingCommands, UndoLeavesPixelsOutsideItsRectangleAlone)
{
    // A change made elsewhere after the stroke (as a later command would) survives the stroke's undo.
    for (Gesture const& gesture : gestures()) {
        if (!gesture.allowed)
            continue;
        SCOPED_TRACE(gesture.name);
        QImage const before = background();
        QImage image = before;
        auto const command = gesture.make();
        for (QPointF const& point : gesture.points)
            command->addPoint(point);
        command->redoCommand(image);
        QRect const allowed = gesture.allowed(before).intersected(image.rect());
        // The expected result: the untouched background within the area and the marker everywhere
        // else. An undo that put back the whole picture would wipe out the markers.
        QImage marked = before;
        QRgb const marker = qRgb(1, 2, 3);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!allowed.contains(x, y)) {
                    image.setPixel(x, y, marker);
                    marked.setPixel(x, y, marker);
                }
            }
        }
        command->undoCommand(image);
        EXPECT_TRUE(sameBytes(image, marked));
    }
}

TEST(DrawingCommands, TypesAndGeometry)
{
    EXPECT_EQ(DrawLineCommand(1, Qt::red).type(), CommandType::DrawLine);
    EXPECT_EQ(FillCommand(Qt::red).type(), CommandType::Fill);
    EXPECT_EQ(EraseCommand(1).type(), CommandType::Erase);
    EXPECT_EQ(ClearCommand().type(), CommandType::Clear);
    EXPECT_EQ(MoveOverlayCommand().type(), CommandType::MoveOverlay);
    EXPECT_EQ(DrawStraightLineCommand(1, Qt::red).type(), CommandType::DrawStraightLine);
    // No command of these two types is built here, so just their numbers are held fixed.
    EXPECT_EQ(int(CommandType::DrawShape), 4);
    EXPECT_EQ(int(CommandType::DrawStamp), 6);

    // Coordinates are cut towards zero: 99.99 becomes 99 and 1.5 becomes 1. In the next check -0.1
    // becomes 0, while y = 1.0 gives row 3, one past the last, because nothing is clamped to the
    // frame.
    EXPECT_EQ(floatPointToLocalPoint(QPointF(0.9999, 0.5), QSize(100, 3)), QPoint(99, 1));
    EXPECT_EQ(floatPointToLocalPoint(QPointF(-0.001, 1.0), QSize(100, 3)), QPoint(0, 3));
    EXPECT_EQ(localPointToFloat(QPoint(25, 3), QSize(100, 4)), QPointF(0.25, 0.75));

    // c = ceil(width), h = (c + 1) / 2, c + 2 pixels on a side.
    EXPECT_EQ(pointRect(QPoint(50, 50), 10.0), QRect(45, 45, 12, 12));
    EXPECT_EQ(pointRect(QPoint(50, 50), 5.2), QRect(47, 47, 8, 8));
    EXPECT_EQ(pointRect(QPoint(0, 0), 0.3), QRect(-1, -1, 3, 3));

    // Points far outside the frame or not numbers at all stay well-defined pixels.
    EXPECT_EQ(floatPointToLocalPoint(QPointF(1e300, -1e300), QSize(100, 100)), QPoint(1000000000, -1000000000));
    EXPECT_EQ(floatPointToLocalPoint(QPointF(qQNaN(), 0.5), QSize(100, 100)), QPoint(0, 50));
    // A width that is not a number counts as 0: c and h are 0, which leaves 2 by 2 pixels.
    EXPECT_EQ(pointRect(QPoint(5, 5), qQNaN()), QRect(5, 5, 2, 2));

    EXPECT_TRUE(boundingRect({}, 5, QSize(100, 100)).isNull());
    // The points are pixels (10, 10) and (50, 30), and width 4 gives squares of 6 px starting 2 px
    // before them: x runs from 8 to 53, y from 8 to 33. The check after it shows the result cut to
    // the frame.
    EXPECT_EQ(boundingRect({QPointF(0.1, 0.1), QPointF(0.5, 0.3)}, 4, QSize(100, 100)), QRect(8, 8, 46, 26));
    EXPECT_EQ(boundingRect({QPointF(0, 0), QPointF(1, 1)}, 4, QSize(100, 50)), QRect(0, 0, 100, 50));
}

// Points that fall on one pixel form a line without length, which must still leave a full dot.
TEST(DrawingCommands, PenDotAndPointsOnOnePixel)
{
    QSize const size(230, 100);
    for (int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QImage const blank = image;
        DrawLineCommand pen(10, Qt::black); // 10 px wide on a 230 px buffer
        // Several points inside pixel (50, 50) make the same dot as one.
        for (int i = 0; i < count; ++i)
            pen.addPoint(QPointF((50.1 + 0.3 * i) / 230.0, (50.2 + 0.2 * i) / 100.0));
        pen.redoCommand(image);
        QRect const changed = changedRect(blank, image);
        // The square that pointRect gives for pixel (50, 50) and width 10.
        EXPECT_TRUE(QRect(45, 45, 12, 12).contains(changed));
        EXPECT_GE(changed.width(), 10);
        EXPECT_GE(changed.height(), 10);
        EXPECT_EQ(qAlpha(image.pixel(51, 51)), 255);
    }
}

TEST(DrawingCommands, PenSmoothsOnlyLongStrokes)
{
    for (int count : {20, 21, 22, 40}) {
        SCOPED_TRACE(count);
        QVector<QPointF> const points = wave(count, QPointF(0.1, 0.2), QPointF(0.9, 0.7));
        QImage plain(bufferSize, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        QImage smooth = plain;
        DrawLineCommand raw(3, Qt::red);
        DrawLineCommand smoothed(3, Qt::red);
        smoothed.setSmoothLine(true);
        for (QPointF const& p : points) {
            raw.addPoint(p);
            smoothed.addPoint(p);
        }
        raw.redoCommand(plain);
        smoothed.redoCommand(smooth);
        EXPECT_EQ(raw.lastPoint(), points.last());
        if (count <= 20) {
            EXPECT_TRUE(sameBytes(plain, smooth));
            EXPECT_EQ(smoothed.lastPoint(), points.last());
            continue;
        }
        EXPECT_FALSE(sameBytes(plain, smooth));
        // Repeats the smoothing outside the command to find where it should end: a spline through
        // the points, thinned with a tolerance in relative coordinates.
        QVector<QPointF> const spline = splinePoints(points);
        std::vector<QPointF> kept;
        ramerDouglasPeucker(std::vector<QPointF>(spline.cbegin(), spline.cend()), 0.00001, kept);
        EXPECT_EQ(smoothed.lastPoint(), kept.back());
        // The smoothed stroke may stop short of the last point drawn. 21 leaves a remainder of 1
        // and is not checked; 22 and 40 must end elsewhere.
        if (count % 5 != 1) {
            EXPECT_NE(smoothed.lastPoint(), points.last());
        }
        if (count == 40)
            test_support::keepPicture(smooth, QStringLiteral("pen_smoothed_40"));

        // A new point ends the smoothed rendering until the next redo.
        smoothed.addPoint(QPointF(0.95, 0.95));
        EXPECT_EQ(smoothed.lastPoint(), QPointF(0.95, 0.95));
    }
}

// The angle is judged in relative coordinates: 20 degrees turns horizontal, 31 and 45 diagonal,
// 60.6 and 80 vertical. Horizontal and vertical lines keep the drag's own x or y and drop the
// other.
TEST(DrawingCommands, StraightLineSnapping)
{
    struct Case
    {
        char const* name;
        QSize size;
        QPoint start;
        QPoint drag; // in pixels of the buffer
        QPoint expectedEnd;
    };
    auto diagonal = [](QPoint const& start, QPoint const& drag) {
        // For the drag (71, -71) the length is about 100.4, times pi/4 about 78.9, cut to 78 px
        // along both axes. The sign of each axis follows the drag.
        int const side = int(0.7853981633974483 * std::hypot(drag.x(), drag.y()));
        return start + QPoint(drag.x() > 0 ? side : -side, drag.y() > 0 ? side : -side);
    };
    QSize const square(400, 400);
    QSize const wide(320, 180);
    QPoint const s(200, 200);
    // Drags of 100 px at 20, 45 and 80 degrees (y grows downwards), and mirrored ones.
    QPoint const d20(94, -34);
    QPoint const d45(71, -71);
    QPoint const d80(17, -98);
    std::vector<Case> const cases{
        {"20", square, s, d20, QPoint(294, 200)},
        {"45", square, s, d45, diagonal(s, d45)},
        {"80", square, s, d80, QPoint(200, 102)},
        {"160", square, s, QPoint(-94, -34), QPoint(106, 200)},
        {"-45", square, s, QPoint(-71, 71), diagonal(s, QPoint(-71, 71))},
        {"-100", square, s, QPoint(-17, 98), QPoint(200, 298)},
        // 45 degrees on screen is about 60.6 on the relative coordinates of a 16:9 buffer: vertical.
        {"45 on 16:9", wide, QPoint(100, 150), QPoint(100, -100), QPoint(100, 50)},
        // 30 degrees relative is already diagonal.
        {"relative 31", wide, QPoint(100, 150), QPoint(160, -54), diagonal(QPoint(100, 150), QPoint(160, -54))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        DrawStraightLineCommand line(2, Qt::black);
        line.addPoint(localPointToFloat(c.start, c.size));
        line.addPoint(localPointToFloat(c.start + c.drag, c.size));
        line.redoCommand(image);
        // After a redo lastPoint gives the snapped end, not the point that was added.
        EXPECT_EQ(floatPointToLocalPoint(line.lastPoint(), c.size), c.expectedEnd);
        // Snapping again changes nothing.
        line.redoCommand(image);
        EXPECT_EQ(floatPointToLocalPoint(line.lastPoint(), c.size), c.expectedEnd);
    }
    // The diagonal uses pi/4 of the length, not cos 45.
    EXPECT_EQ(diagonal(s, d45), QPoint(278, 122));
}

// A point at exactly (0, 0) can't be told from an empty one, so the next point takes its place as
// the start.
TEST(DrawingCommands, TopLeftCornerMeansNotSet)
{
    QImage image = background();
    QImage const before = image;

    DrawStraightLineCommand line(5, Qt::black);
    line.addPoint(QPointF(0, 0));
    line.addPoint(QPointF(0.5, 0.5));
    line.redoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
    // The second point became the start; a third one makes a line.
    line.addPoint(QPointF(0.9, 0.5));
    line.redoCommand(image);
    EXPECT_FALSE(sameBytes(image, before));

    MoveOverlayCommand move;
    // Not zero, so that a redo or undo that wrongly reset the offset would show.
    QPoint offset(3, 4);
    move.addPoint(QPointF(0, 0));
    move.addPoint(QPointF(0.5, 0.5));
    move.redoCommand(offset, bufferSize);
    EXPECT_EQ(offset, QPoint(3, 4));
    move.undoCommand(offset);
    EXPECT_EQ(offset, QPoint(3, 4));
}

// During the drag a redo adds just the step since the previous one: pixels (10, 20), (20, 20) and
// (35, 40) add (10, 0) and then (15, 20).
TEST(DrawingCommands, MoveLiveStepsAndReplayedWholeDrag)
{
    QSize const size(100, 200);
    MoveOverlayCommand move;
    QPoint offset;
    move.addPoint(QPointF(0.1, 0.1));
    move.redoCommand(offset, size); // no second point yet
    EXPECT_EQ(offset, QPoint());
    move.addPoint(QPointF(0.2, 0.1));
    move.redoCommand(offset, size);
    EXPECT_EQ(offset, QPoint(10, 0));
    move.addPoint(QPointF(0.35, 0.2));
    move.redoCommand(offset, size);
    EXPECT_EQ(offset, QPoint(25, 20));

    // Redone from the history: the whole drag, from a zero offset.
    QPoint replay;
    move.redoCommand(replay, size);
    EXPECT_EQ(replay, QPoint(25, 20));
    // On a buffer twice as large the whole drag is (50, 40), added to the (25, 20) already there.
    // The undo takes off just what this last redo added.
    move.redoCommand(replay, QSize(200, 400));
    EXPECT_EQ(replay, QPoint(75, 60));
    move.undoCommand(replay);
    EXPECT_EQ(replay, QPoint(25, 20));

    QImage image = background();
    QImage const before = image;
    move.redoCommand(image);
    move.undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}

// The second redo finds a picture that is already blank. If it saved that one in place of the
// first copy, undo would bring back nothing.
TEST(DrawingCommands, ClearKeepsOneCopy)
{
    QImage image = background();
    QImage const before = image;
    QImage blank(bufferSize, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);

    ClearCommand clear;
    clear.redoCommand(image);
    EXPECT_TRUE(sameBytes(image, blank));
    clear.redoCommand(image);
    EXPECT_TRUE(sameBytes(image, blank));
    clear.undoCommand(image);
    EXPECT_TRUE(sameBytes(image, before));
}
