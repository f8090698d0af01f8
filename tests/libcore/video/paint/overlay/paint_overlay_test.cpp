/*
 * Drives a whole Paint through its public calls: mouse gestures go in as fractions of the frame,
 * and the results are read from the buffer copy, the painted frames, the step history and the
 * settings store. The Drawing fixture wires Paint to its tool settings and to a clock that the
 * tests advance by hand, so delayed saves need no waiting. Unless a test sets a picture or paints
 * a frame of another size, the drawing is 1280x720, and the pixel positions checked follow from
 * that: (0.5, 0.5) is (640, 360).
 */
#include "libcore/metrics/action_storage.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"

#include "libcore/misc/storage_location.h"

#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QDataStream>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <QSignalSpy>
#include <zlib.h>

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace paint_overlay_test {

using core::video::ShapeType;
using core::video::mouse::MouseManager;
using core::video::paint::Paint;
using core::video::paint::PaintToolSettings;
using core::video::paint::PaintToolType;
using core::video::paint::StampSettings;

// As QImage::pixel() returns it. Comparing for equality needs a pixel the stroke covers fully, so
// the checks look at the middle of a line and not at its soft edge.
QRgb const opaqueRed = qRgba(255, 0, 0, 255);

// One box's drawing with the collection's tool settings, on a stepped clock, bound to the settings store.
struct Drawing
{
    // Paint is created in the body, after the tools have been set up. The tests rely on the state
    // left here: a red pen of weight 3 and a visible drawing, since a hidden one refuses the
    // mouse.
    Drawing() : mouse(nullptr), tools(&mouse)
    {
        tools.initIntoSettings();
        tools.setColor(Qt::red);
        tools.setWeight(3);
        tools.setTool(PaintToolType::PenTool);
        paint = std::make_unique<Paint>(&tools, clock);
        paint->initIntoSettings();
        paint->setVisible(true);
    }

    // A failed assertion in these helpers is reported as fatal but returns only from the helper;
    // the test itself goes on.
    void press(QPointF const& p) { ASSERT_TRUE(paint->mouseLeftButtonPressEvent(p)); }
    void moveTo(QPointF const& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(paint->mouseMoveEvent(p, modifiers));
    }
    void release(QPointF const& p) { paint->mouseLeftButtonReleaseEvent(p); }
    // A press, moves through the points in steps of a few pixels, and the release at the last.
    void drag(std::vector<QPointF> const& points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The list must not be empty. A single point gives a press and a release without a move,
        // which is how the fill is used. The press takes no modifiers, so Shift takes effect only
        // with the first move.
        press(points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            QPointF const from = points[i - 1];
            QPointF const to = points[i];
            for (int s = 1; s <= 8; ++s)
                moveTo(from + (to - from) * s / 8.0, modifiers);
        }
        release(points.back());
    }
    // Undoes everything to count it: afterwards the drawing is at its oldest kept state, which
    // callers then compare or redo from.
    int stepsBack()
    {
        int n = 0;
        while (paint->hasPrevStep()) {
            paint->gotoPrevStep();
            ++n;
        }
        return n;
    }

    // Members are destroyed in reverse order, so paint goes before the tools it points to, and the
    // tools before the mouse manager they were given. Keep this order when adding members.
    std::shared_ptr<test_support::SteppedOverlayClock> clock = std::make_shared<test_support::SteppedOverlayClock>();
    MouseManager mouse;
    PaintToolSettings tools;
    std::unique_ptr<Paint> paint;
};

// The default size is that of a blank drawing, so a picture set with it keeps the fractions of the
// gestures on the expected pixels.
QImage filled(QColor const& color, QSize const& size = QSize(1280, 720))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

int alphaAt(QImage const& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Counts pixels of any colour that are not wholly transparent, so 0 means a blank picture.
int paintedPixels(QImage const& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

// A quarter of the frame from `from` at the angle, in frame-relative units.
QPointF towards(QPointF const& from, double degrees)
{
    // The y axis points down, so positive angles turn downwards. From (0.2, 0.5) at 20 degrees the
    // result is about (0.435, 0.586), pixel (556, 421).
    double const radians = degrees * M_PI / 180.0;
    return from + 0.25 * QPointF(std::cos(radians), std::sin(radians));
}

QByteArray const redSquareSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
                                "<rect width='10' height='10' fill='#ff0000'/></svg>";

// One gesture of one tool on a prepared drawing, and what it must have changed.
struct Gesture
{
    char const* name;
    PaintToolType tool;
    // The drawing before the gesture: null for a blank one.
    std::function<QImage()> before;
    std::vector<QPointF> points;
    // Held during the moves only, not at the press.
    Qt::KeyboardModifiers modifiers;
    // Steps the gesture leaves in the history.
    int steps;
    // Gets the buffer right after the gesture, before anything is undone.
    std::function<void(QImage const&)> check;
};

} // namespace paint_overlay_test

using namespace paint_overlay_test;

// Every row runs on a fresh Drawing: the gesture is made and checked, then undone completely and
// compared with the picture before it, then redone and compared with the picture after it.
// Comparing whole images catches a stray pixel that the few sampled points would miss.
TEST(PaintGestures, EachToolDrawsAndUndoesByteForByte)
{
    // Gives a function that paints a blue 20x20 square at (x, y). The position is captured by
    // value, because the function runs only later, in the loop over the gestures.
    auto const markAt = [](int x, int y) {
        return [x, y] {
            QImage image = filled(Qt::transparent);
            QPainter(&image).fillRect(x, y, 20, 20, Qt::blue);
            return image;
        };
    };
    std::vector<Gesture> const gestures = {
        {"pen",
         PaintToolType::PenTool,
         nullptr,
         {{0.2, 0.5}, {0.8, 0.5}},
         Qt::NoModifier,
         1,
         [](QImage const& image) {
             EXPECT_EQ(image.pixel(640, 360), opaqueRed);
             // Sixty rows above the line, far outside a stroke of weight 3.
             EXPECT_EQ(alphaAt(image, 640, 300), 0);
         }},
        {"eraser",
         PaintToolType::EraserTool,
         [] { return filled(Qt::red); },
         {{0.2, 0.5}, {0.8, 0.5}},
         Qt::NoModifier,
         1,
         [](QImage const& image) {
             EXPECT_EQ(alphaAt(image, 640, 360), 0);
             EXPECT_EQ(image.pixel(640, 300), opaqueRed);
         }},
        // With Shift the freehand start is one step and the straight piece, snapped, another. The angles are of
        // the frame-relative drag, which is what snaps.
        {"line at 20 degrees",
         PaintToolType::PenTool,
         nullptr,
         {{0.2, 0.5}, towards({0.2, 0.5}, 20)},
         Qt::ShiftModifier,
         2,
         [](QImage const& image) {
             // The drag starts at x = 0.2 * 1280 = 256. Its unsnapped end would be at (556, 421),
             // which the next check expects to be empty.
             EXPECT_EQ(image.pixel(256 + 280, 360), opaqueRed) << "snapped to horizontal";
             EXPECT_EQ(alphaAt(image, 556, 421), 0);
         }},
        {"line at 45 degrees",
         PaintToolType::PenTool,
         nullptr,
         {{0.2, 0.2}, towards({0.2, 0.2}, 45)},
         Qt::ShiftModifier,
         2,
         [](QImage const& image) {
             // The drag covers about 226 pixels across and 127 down, as 45 degrees is measured in
             // fractions of a wide frame. The snapped line goes equally far both ways, through 102
             // across and 102 down.
             EXPECT_EQ(image.pixel(256 + 102, 144 + 102), opaqueRed) << "on the pixels' diagonal";
             EXPECT_EQ(alphaAt(image, 256 + 102, 144 + 40), 0);
         }},
        {"line at 80 degrees",
         PaintToolType::PenTool,
         nullptr,
         {{0.2, 0.2}, towards({0.2, 0.2}, 80)},
         Qt::ShiftModifier,
         2,
         [](QImage const& image) {
             EXPECT_EQ(image.pixel(256, 300), opaqueRed) << "snapped to vertical";
             // The unsnapped end of the drag, which stays empty when the line is drawn straight
             // down from x = 256.
             EXPECT_EQ(alphaAt(image, 311, 321), 0);
         }},
        {"fill",
         PaintToolType::FillTool,
         [] {
             QImage image = filled(Qt::transparent);
             // A wall across the full height, columns 640 to 643; the seed at (128, 72) lies to
             // its left.
             QPainter(&image).fillRect(640, 0, 4, 720, Qt::blue);
             return image;
         },
         {{0.1, 0.1}},
         Qt::NoModifier,
         1,
         [](QImage const& image) {
             EXPECT_EQ(image.pixel(10, 700), opaqueRed);
             // The last column before the wall, so the fill reaches right up to it.
             EXPECT_EQ(image.pixel(639, 10), opaqueRed);
             EXPECT_EQ(alphaAt(image, 700, 10), 0) << "the fill crossed the wall";
         }},
        {"move",
         PaintToolType::MoveOverlayTool,
         markAt(100, 100),
         {{0.5, 0.5}, {0.6, 0.6}},
         Qt::NoModifier,
         1,
         [](QImage const& image) {
             EXPECT_EQ(alphaAt(image, 110, 110), 0);
             // The move of 0.1 each way is 128 by 72 pixels, so this is the centre of the shifted
             // square.
             EXPECT_EQ(qBlue(image.pixel(100 + 128 + 10, 100 + 72 + 10)), 255);
         }},
        {"stamp",
         PaintToolType::StampTool,
         nullptr,
         {{0.2, 0.5}, {0.8, 0.5}},
         Qt::NoModifier,
         1,
         [](QImage const& image) {
             // Samples a band around the path instead of exact places, so the check does not
             // depend on where single copies land.
             int near = 0;
             for (int x = 200; x < 1080; x += 4)
                 for (int y = 300; y < 420; y += 2)
                     near += alphaAt(image, x, y) != 0;
             EXPECT_GT(near, 100) << "copies along the path";
             EXPECT_EQ(paintedPixels(image.copy(0, 0, 1280, 200)), 0) << "no copy far off the path";
         }},
    };
    // Given to every row's drawing for simplicity; the stamp row needs it.
    StampSettings stamp;
    stamp.addIcon(redSquareSvg);

    for (Gesture const& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        Drawing drawing;
        drawing.tools.setStampSettings(stamp);
        drawing.tools.setTool(gesture.tool);
        // A row without a prepared picture starts from the blank drawing.
        if (gesture.before)
            drawing.paint->setOverlayBuffer(gesture.before());
        // Read back from the drawing after any picture was set, so undo is compared with what the
        // drawing really held.
        QImage const before = drawing.paint->copyBuffer();
        drawing.drag(gesture.points, gesture.modifiers);
        QImage const after = drawing.paint->copyBuffer();
        test_support::keepPicture(after, QStringLiteral("gesture %1").arg(QLatin1String(gesture.name)));
        gesture.check(after);

        // This call does the undoing, so it must come before the comparison below.
        EXPECT_EQ(drawing.stepsBack(), gesture.steps);
        EXPECT_TRUE(drawing.paint->copyBuffer() == before) << "undo did not restore the drawing";
        while (drawing.paint->hasNextStep())
            drawing.paint->gotoNextStep();
        // One redo too many: at the newest step it must change nothing.
        drawing.paint->gotoNextStep();
        EXPECT_TRUE(drawing.paint->copyBuffer() == after) << "redo, twice at the end, differs from the gesture";
    }
}

TEST(PaintGestures, AMoveShowsLiveAtItsOffsetAndShiftsOnRelease)
{
    Drawing drawing;
    drawing.tools.setTool(PaintToolType::MoveOverlayTool);
    QImage mark = filled(Qt::transparent);
    QPainter(&mark).fillRect(100, 100, 20, 20, Qt::blue);
    drawing.paint->setOverlayBuffer(mark);

    drawing.press({0.5, 0.5});
    drawing.moveTo({0.6, 0.5});
    QImage frame = filled(Qt::transparent);
    // Painted between press and release, onto a transparent frame, so that only the drawing itself
    // can add blue.
    drawing.paint->overlay(&frame, frame.size());
    // The move of 0.1 is 128 pixels at this width, which puts the square at x = 228 to 247.
    EXPECT_EQ(qBlue(frame.pixel(100 + 128 + 5, 105)), 255) << "the frame shows the move in progress";
    EXPECT_EQ(qBlue(drawing.paint->copyBuffer().pixel(105, 105)), 255) << "the buffer is shifted only on release";
    drawing.release({0.6, 0.5});
    EXPECT_EQ(alphaAt(drawing.paint->copyBuffer(), 105, 105), 0);
    EXPECT_EQ(qBlue(drawing.paint->copyBuffer().pixel(100 + 128 + 5, 105)), 255);
}

TEST(PaintGestures, ShiftDuringAStrokeGivesFreehandStraightFreehand)
{
    Drawing drawing;
    drawing.press({0.1, 0.1});
    drawing.moveTo({0.15, 0.12});
    drawing.moveTo({0.2, 0.14});
    drawing.moveTo({0.5, 0.18}, Qt::ShiftModifier);
    drawing.moveTo({0.6, 0.5});
    drawing.moveTo({0.6, 0.6});
    drawing.release({0.6, 0.6});
    // The first moves make a freehand step, the Shift move a straight one, and the moves after
    // Shift is let go a second freehand one.
    EXPECT_EQ(drawing.stepsBack(), 3);
    EXPECT_EQ(paintedPixels(drawing.paint->copyBuffer()), 0);
}

TEST(PaintGestures, ShapesStayEditableUntilAPressOutsideCompletesThem)
{
    Drawing drawing;
    QSignalSpy steps(drawing.paint.get(), &Paint::currentStepChanged);
    drawing.tools.setShape(ShapeType::Rectangle);
    drawing.tools.setTool(PaintToolType::ShapeTool);
    drawing.drag({{0.2, 0.2}, {0.5, 0.5}});
    EXPECT_FALSE(drawing.paint->hasPrevStep()) << "a placed shape is no step yet";
    QImage const placed = drawing.paint->copyBuffer();
    // The left side runs down x = 0.2 * 1280 = 256 from y = 144 to 360.
    EXPECT_NE(alphaAt(placed, 256, 250), 0) << "the rectangle's left side";

    // The selection frame on the preview follows the shape's rectangle.
    QImage preview = filled(Qt::white, QSize(640, 360));
    {
        QPainter painter(&preview);
        drawing.paint->drawForUser(&painter, QRectF(0, 0, 640, 360));
    }
    test_support::keepPicture(preview, QStringLiteral("shape selection frame"));
    // The preview is half the drawing's size, so the corner (0.2, 0.2) is at (128, 72). The handle
    // is drawn on the preview only and does not belong to the picture.
    EXPECT_EQ(preview.pixel(128 + 5, 72), qRgb(0, 0, 0)) << "the top-left handle";

    // A restyle redraws the placed shape.
    drawing.tools.setColor(Qt::green);
    EXPECT_EQ(qGreen(drawing.paint->copyBuffer().pixel(256, 250)), 255);

    // Dragging its inside moves it.
    drawing.drag({{0.35, 0.35}, {0.45, 0.35}});
    // The press at (0.35, 0.35) was inside the rectangle, so it took hold of the shape instead of
    // completing it.
    EXPECT_FALSE(drawing.paint->hasPrevStep());
    EXPECT_EQ(alphaAt(drawing.paint->copyBuffer(), 256, 250), 0) << "the left side moved away";

    // A press outside completes the shape, and releasing it without a move adds nothing: one
    // signal in all, for one step.
    drawing.press({0.9, 0.9});
    drawing.release({0.9, 0.9});
    EXPECT_EQ(steps.count(), 1);
    EXPECT_TRUE(drawing.paint->hasPrevStep());
    // The shape was moved by 0.1, or 128 pixels, and is completed at its new place.
    EXPECT_NE(alphaAt(drawing.paint->copyBuffer(), 256 + 128, 250), 0);
    QImage nothingElse = drawing.paint->copyBuffer();

    // The next press starts a new shape; undo completes it first and takes it back.
    drawing.drag({{0.7, 0.1}, {0.9, 0.3}});
    // The second shape is still editable here and so no step of its own. It has to become one
    // first, or there would be nothing to redo afterwards.
    drawing.paint->gotoPrevStep();
    EXPECT_TRUE(drawing.paint->copyBuffer() == nothingElse);
    ASSERT_TRUE(drawing.paint->hasNextStep());
    drawing.paint->gotoNextStep();
    QImage const twoShapes = drawing.paint->copyBuffer();
    // The left side of the second shape: 0.7 * 1280 = 896, halfway down it at 0.2 * 720 = 144.
    EXPECT_NE(alphaAt(twoShapes, 896, 144), 0);

    // Redo with a shape placed discards the shape.
    drawing.paint->gotoPrevStep();
    // Placing a shape is no step yet, so the undone step is still there to redo.
    drawing.drag({{0.1, 0.6}, {0.3, 0.8}});
    drawing.paint->gotoNextStep();
    EXPECT_TRUE(drawing.paint->copyBuffer() == twoShapes);
    EXPECT_FALSE(drawing.paint->hasNextStep());
}

TEST(PaintHistory, OneHundredAndOneStrokesKeepOneHundredSteps)
{
    Drawing drawing;
    QSignalSpy steps(drawing.paint.get(), &Paint::currentStepChanged);
    for (int i = 0; i < 101; ++i) {
        // The rows are 0.009 * 720 = 6.48 pixels apart, wide enough for strokes of weight 3 not to
        // touch, and the last one is at 0.95.
        double const y = 0.05 + i * 0.009;
        drawing.drag({{0.1, y}, {0.9, y}});
    }
    EXPECT_EQ(steps.count(), 100) << "the 101st stroke leaves the step count at 100, unsignalled";
    EXPECT_EQ(drawing.stepsBack(), 100);
    QImage const oldest = drawing.paint->copyBuffer();
    // The first stroke, at 0.05 * 720 = 36, has lost its step to the limit and can no longer be
    // undone, but it must not vanish from the picture.
    EXPECT_EQ(oldest.pixel(640, 36), opaqueRed) << "the first stroke stays";
    // The third stroke ran at about y = 49 and covered this row; it has been undone.
    EXPECT_EQ(alphaAt(oldest, 640, 50), 0);

    // Undo, then a new stroke: the undone steps are gone.
    drawing.paint->gotoNextStep();
    drawing.paint->gotoNextStep();
    drawing.paint->gotoPrevStep();
    drawing.drag({{0.5, 0.1}, {0.5, 0.9}});
    EXPECT_FALSE(drawing.paint->hasNextStep());
    // Two redos and an undo left one step, and the new stroke is the second.
    EXPECT_EQ(drawing.stepsBack(), 2);
}

TEST(PaintHistory, UndoingAMoveRedrawsTheStrokesBeforeIt)
{
    Drawing drawing;
    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    drawing.drag({{0.1, 0.5}, {0.9, 0.5}});
    drawing.drag({{0.5, 0.1}, {0.5, 0.9}});
    QImage const threeStrokes = drawing.paint->copyBuffer();
    drawing.tools.setTool(PaintToolType::MoveOverlayTool);
    drawing.drag({{0.5, 0.5}, {0.9, 0.9}});
    // The move goes 512 pixels right and 288 down, which takes this stroke from row 144 to 432 and
    // the vertical one from column 640 to 1152.
    EXPECT_EQ(alphaAt(drawing.paint->copyBuffer(), 640, 144), 0) << "the first stroke is pushed off";

    drawing.paint->gotoPrevStep();
    // Shifting the buffer back would not be enough: the right ends of the horizontal strokes, from
    // x = 768 on, were moved past the edge and are gone from it.
    EXPECT_TRUE(drawing.paint->copyBuffer() == threeStrokes) << "what the move pushed out is back";
    drawing.paint->gotoNextStep();
    EXPECT_EQ(alphaAt(drawing.paint->copyBuffer(), 640, 144), 0);
}

// Each case puts something at (50, 50) that no step in the history can redraw. Undoing a move has
// to bring that back as well as the strokes.
TEST(PaintHistory, UndoingAMoveKeepsWhatLiesBeforeTheOldestStep)
{
    struct Case
    {
        char const* name;
        std::function<void(Drawing&)> prepare;
    };
    QImage const loaded = [] {
        QImage image = filled(Qt::transparent);
        QPainter(&image).fillRect(0, 0, 200, 200, Qt::blue);
        return image;
    }();
    std::vector<Case> const cases = {
        {"set", [&](Drawing& d) { d.paint->setOverlayBuffer(loaded); }},
        {"loaded from the store",
         [&](Drawing& d) {
             // Written straight into the store under the drawing's own ID, then read back by load,
             // so the picture enters without a step.
             test_support::StoredValues(d.paint->ID()).setValue(QStringLiteral("paint_buffer"), loaded);
             d.paint->load(d.paint->ID());
         }},
        // A stroke whose step was dropped once the history was full.
        {"older than the history",
         [&](Drawing& d) {
             // A short line along row 50. The hundred strokes that follow, all in one place far
             // away, use up the history and push its step out.
             d.drag({{0.0, 50 / 720.0}, {0.1, 50 / 720.0}});
             for (int i = 0; i < 100; ++i)
                 d.drag({{0.8, 0.9}, {0.9, 0.9}});
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing;
        c.prepare(drawing);
        drawing.tools.setTool(PaintToolType::PenTool);
        drawing.drag({{0.5, 0.5}, {0.7, 0.5}});
        QImage const before = drawing.paint->copyBuffer();
        // Makes sure the case did put something there; without it the comparison below could pass
        // on an empty corner.
        ASSERT_NE(alphaAt(before, 50, 50), 0);
        drawing.tools.setTool(PaintToolType::MoveOverlayTool);
        // Moves by 1024 by 576 pixels, so the pen stroke, from x = 640 on, leaves the picture
        // entirely.
        drawing.drag({{0.1, 0.1}, {0.9, 0.9}});
        drawing.paint->gotoPrevStep();
        EXPECT_TRUE(drawing.paint->copyBuffer() == before) << "undoing the move lost the drawing";
    }
}

TEST(PaintHistory, ClearIsAStepAndWaitsForTheGesture)
{
    Drawing drawing;
    drawing.paint->clear();
    EXPECT_TRUE(drawing.paint->hasPrevStep()) << "clearing an empty drawing is still a step";
    drawing.press({0.2, 0.2});
    drawing.moveTo({0.4, 0.4});
    drawing.paint->clear();
    drawing.release({0.4, 0.4});
    // The release still ends the stroke normally, so the gesture survives the ignored call.
    EXPECT_GT(paintedPixels(drawing.paint->copyBuffer()), 0) << "clear during a gesture does nothing";
    QImage const stroke = drawing.paint->copyBuffer();
    drawing.paint->clear();
    EXPECT_EQ(paintedPixels(drawing.paint->copyBuffer()), 0);
    drawing.paint->gotoPrevStep();
    EXPECT_TRUE(drawing.paint->copyBuffer() == stroke);
    // The last clear is already undone, which leaves the stroke and the very first clear.
    EXPECT_EQ(drawing.stepsBack(), 2);
}

TEST(PaintFrames, ADrawingShowsScaledToTheOutputAndNotWhileHidden)
{
    Drawing drawing;
    drawing.drag({{0.1, 0.5}, {0.9, 0.5}});
    ASSERT_TRUE(drawing.paint->hasPrevStep());
    // Created after the stroke, so it counts only the signal for the emptied history.
    QSignalSpy steps(drawing.paint.get(), &Paint::currentStepChanged);

    // Painting into a frame of another size changes the drawing itself: its buffer takes that
    // size, and steps made at the old size are dropped.
    QImage frame = filled(Qt::black, QSize(1920, 1080));
    drawing.paint->overlay(&frame, frame.size());
    test_support::keepPicture(frame, QStringLiteral("1280x720 drawing at 1920x1080"));
    EXPECT_EQ(frame.pixel(960, 540), opaqueRed);
    EXPECT_EQ(frame.pixel(960, 500), qRgb(0, 0, 0));
    EXPECT_EQ(drawing.paint->copyBuffer().size(), QSize(1920, 1080));
    EXPECT_FALSE(drawing.paint->hasPrevStep()) << "the history is emptied with the new size";
    EXPECT_EQ(steps.count(), 1);

    // A 4:3 drawing is centred with transparent bars.
    Drawing square;
    square.paint->setOverlayBuffer(filled(Qt::red, QSize(640, 480)));
    QImage wide = filled(Qt::black, QSize(1920, 1080));
    square.paint->overlay(&wide, wide.size());
    test_support::keepPicture(wide, QStringLiteral("4 by 3 drawing at 1920x1080"));
    // Scaled to the height of 1080 the drawing is 1440 wide, leaving bars of (1920 - 1440) / 2 =
    // 240 pixels. It covers x = 240 to 1679, and the checks lie close to both edges.
    EXPECT_EQ(wide.pixel(200, 540), qRgb(0, 0, 0)) << "the bar";
    EXPECT_EQ(wide.pixel(250, 540), opaqueRed);
    EXPECT_EQ(wide.pixel(1680, 540), qRgb(0, 0, 0));
    EXPECT_EQ(wide.pixel(1660, 540), opaqueRed);

    // Another frame size than the one asked for paints scaled.
    QImage small = filled(Qt::black, QSize(480, 270));
    square.paint->overlay(&small, QSize(1920, 1080));
    EXPECT_EQ(small.pixel(240, 135), opaqueRed);
    // The frame is a quarter of the size asked for, so the bar is 60 pixels wide here.
    EXPECT_EQ(small.pixel(20, 135), qRgb(0, 0, 0));

    square.paint->setVisible(false);
    QImage hidden = filled(Qt::black, QSize(1920, 1080));
    square.paint->overlay(&hidden, hidden.size());
    EXPECT_EQ(hidden.pixel(960, 540), qRgb(0, 0, 0));
    // A hidden drawing also refuses presses and moves, which tells the caller that the events were
    // not used.
    EXPECT_FALSE(square.paint->mouseLeftButtonPressEvent({0.5, 0.5}));
    EXPECT_FALSE(square.paint->mouseMoveEvent({0.6, 0.5}, Qt::NoModifier));
}

TEST(PaintFrames, AReleaseEndsAGestureAlsoWhenHiddenMeanwhile)
{
    Drawing drawing;
    drawing.press({0.2, 0.2});
    drawing.paint->setVisible(false);
    // The release is taken even though the drawing no longer accepts presses; otherwise the stroke
    // would stay open and never become a step.
    drawing.release({0.2, 0.2});
    EXPECT_TRUE(drawing.paint->hasPrevStep());
}

TEST(PaintFrames, NoToolDrawsNothingAndTheCursorFollowsTheTool)
{
    Drawing drawing;
    drawing.tools.setTool(PaintToolType::ReservedTool);
    // The drag helper asserts that the press and the moves are accepted, so with this tool the
    // mouse is still taken though nothing is drawn.
    drawing.drag({{0.2, 0.2}, {0.6, 0.6}});
    EXPECT_FALSE(drawing.paint->hasPrevStep());
    EXPECT_EQ(drawing.paint->cursorShape(), core::misc::CursorShape::Arrow);
    drawing.tools.setTool(PaintToolType::EraserTool);
    EXPECT_EQ(drawing.paint->cursorShape(), core::misc::CursorShape::Eraser);
    drawing.tools.disable();
    EXPECT_EQ(drawing.paint->cursorShape(), core::misc::CursorShape::Arrow);
    // Disabling goes further than the tool without effect: now the press itself is refused.
    EXPECT_FALSE(drawing.paint->mouseLeftButtonPressEvent({0.5, 0.5}));
}

TEST(PaintBuffer, ASetBufferKeepsItsFormatAndAnUnreadablePictureChangesNothing)
{
    Drawing drawing;
    drawing.drag({{0.1, 0.5}, {0.9, 0.5}});
    QSignalSpy steps(drawing.paint.get(), &Paint::currentStepChanged);
    QImage rgb(320, 180, QImage::Format_RGB32);
    rgb.fill(Qt::blue);
    // Neither the size nor the format is converted to that of a blank drawing, and the old steps
    // go, as they belong to the replaced picture.
    drawing.paint->setOverlayBuffer(rgb);
    EXPECT_EQ(drawing.paint->copyBuffer().format(), QImage::Format_RGB32);
    EXPECT_FALSE(drawing.paint->hasPrevStep());
    EXPECT_EQ(steps.count(), 1);

    // This device never ends, so the loader must not try to read it to its end.
    drawing.paint->loadOverlayBuffer(QStringLiteral("/dev/zero"));
    drawing.paint->loadOverlayBuffer(QStringLiteral("/nonexistent/picture.png"));
    // A null image counts as unreadable too and leaves the buffer as it was.
    drawing.paint->setOverlayBuffer(QImage());
    EXPECT_TRUE(drawing.paint->copyBuffer() == rgb);
}

TEST(PaintBuffer, SavedDrawingsAreNumberedPngsWithAlphaThatLoadBack)
{
    Drawing drawing;
    drawing.drag({{0.1, 0.5}, {0.9, 0.5}});
    QString const first = drawing.paint->saveOverlayBuffer();
    QString const second = drawing.paint->saveOverlayBuffer();
    EXPECT_TRUE(first.endsWith(QStringLiteral("/Draw.png"))) << first.toStdString();
    // The second save must not overwrite the first, so the name gets a number.
    EXPECT_TRUE(second.endsWith(QStringLiteral("/Draw_1.png"))) << second.toStdString();
    for (QString const& path : {first, second}) {
        QImage const saved(path);
        test_support::keepPicture(saved, QStringLiteral("saved ") + QFileInfo(path).baseName());
        EXPECT_TRUE(saved.hasAlphaChannel()) << path.toStdString();
        EXPECT_EQ(qAlpha(saved.pixel(640, 100)), 0);
        EXPECT_EQ(saved.pixel(640, 360), opaqueRed);
        // The outside tool's reading, where it is installed.
        test_support::CommandResult const identify =
            test_support::runCommand({"identify", "-format", "%[channels]", path.toStdString()});
        // A failing or absent tool is no test failure; the reading through QImage above has
        // already checked the alpha.
        if (identify.status == 0)
            EXPECT_NE(identify.output.find('a'), std::string::npos) << identify.output;
    }

    Drawing other;
    other.paint->loadOverlayBuffer(first);
    EXPECT_EQ(other.paint->copyBuffer().pixel(640, 360), opaqueRed);
    EXPECT_EQ(qAlpha(other.paint->copyBuffer().pixel(640, 100)), 0);
}

TEST(PaintStore, ABurstOfChangesIsStoredAtItsStartAndFourSecondsLater)
{
    Drawing drawing;
    test_support::StoredVariants stored(drawing.paint->ID());
    QString const key = QStringLiteral("paint_buffer");
    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    ASSERT_EQ(stored.stored(key).userType(), QMetaType::QImage);
    // The first change of a burst is stored at once, with no time passing on the clock.
    EXPECT_EQ(stored.stored(key).value<QImage>().pixel(640, 144), opaqueRed);

    drawing.drag({{0.1, 0.6}, {0.9, 0.6}});
    EXPECT_EQ(qAlpha(stored.stored(key).value<QImage>().pixel(640, 432)), 0) << "stored again within the burst";
    // One millisecond short of the four seconds; the step after it reaches 4000 exactly, and the
    // save is due then, not later.
    drawing.clock->advance(3999);
    EXPECT_EQ(qAlpha(stored.stored(key).value<QImage>().pixel(640, 432)), 0);
    drawing.clock->advance(1);
    EXPECT_EQ(stored.stored(key).value<QImage>().pixel(640, 432), opaqueRed);

    // A cleared drawing is removed from the store.
    drawing.clock->advance(4000);
    drawing.paint->clear();
    EXPECT_FALSE(stored.stored(key).isValid());
}

// The burst's trailing save writes only a drawing that changed since its start: one set whole (as a project import
// sets it) is stored once.
TEST(PaintStore, ABurstThatChangedNothingAfterItsStartIsNotStoredAgain)
{
    Drawing drawing;
    test_support::StoredVariants stored(drawing.paint->ID());
    QString const key = QStringLiteral("paint_buffer");
    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    ASSERT_EQ(stored.stored(key).userType(), QMetaType::QImage);
    // Marked in the store behind the drawing's back: a second write would replace the mark.
    test_support::StoredValues(drawing.paint->ID()).setValue(key, QStringLiteral("mark"));
    drawing.clock->advance(4000);
    EXPECT_EQ(stored.stored(key).toString().toStdString(), "mark") << "the unchanged drawing was written again";

    // A change within the next burst is stored at its end as before.
    drawing.drag({{0.1, 0.6}, {0.9, 0.6}});
    // The first of these strokes is stored at once and replaces the mark; only this second one
    // depends on the save at the end of the burst.
    drawing.drag({{0.1, 0.8}, {0.9, 0.8}});
    drawing.clock->advance(4000);
    ASSERT_EQ(stored.stored(key).userType(), QMetaType::QImage);
    EXPECT_EQ(stored.stored(key).value<QImage>().pixel(640, 576), opaqueRed);
}

// A full save of what holds the drawing writes the picture only when it is not what this drawing last stored or
// read: a set picture saved again, or one just loaded, is left as the store has it; a change and a clear are
// written.
TEST(PaintStore, AFullSaveWritesOnlyAChangedDrawing)
{
    QString const key = QStringLiteral("paint_buffer");
    QString const mark = QStringLiteral("mark");
    QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);

    Drawing drawing;
    test_support::StoredVariants stored(drawing.paint->ID());
    drawing.paint->setOverlayBuffer(picture);
    ASSERT_EQ(stored.stored(key).userType(), QMetaType::QImage);
    // Marked in the store behind the drawing's back: a second write would replace the mark.
    test_support::StoredValues(drawing.paint->ID()).setValue(key, mark);
    // Finding nothing to write counts as success.
    EXPECT_TRUE(drawing.paint->save(true));
    EXPECT_EQ(stored.stored(key).toString(), mark) << "the unchanged picture was encoded and written again";

    // The first stroke of a burst is stored at once, the second waits for the burst's end.
    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    drawing.drag({{0.1, 0.6}, {0.9, 0.6}});
    // Placed after both strokes: the first is already stored, the second still waits. The full
    // save must not wait for the clock and has to replace the mark.
    test_support::StoredValues(drawing.paint->ID()).setValue(key, mark);
    EXPECT_TRUE(drawing.paint->save(true));
    ASSERT_EQ(stored.stored(key).userType(), QMetaType::QImage) << "a changed drawing was not written";
    EXPECT_EQ(stored.stored(key).value<QImage>().pixel(640, 432), opaqueRed);

    // Read back whole, the picture is what the store holds.
    Drawing loaded;
    // From here on this drawing works on the other one's ID, so its saves and its clear act on the
    // same stored value.
    loaded.paint->load(drawing.paint->ID());
    EXPECT_EQ(loaded.paint->copyBuffer().pixel(640, 144), opaqueRed);
    test_support::StoredValues(drawing.paint->ID()).setValue(key, mark);
    EXPECT_TRUE(loaded.paint->save(true));
    EXPECT_EQ(stored.stored(key).toString(), mark) << "a drawing just loaded was written again";

    loaded.paint->clear();
    EXPECT_FALSE(stored.stored(key).isValid()) << "a cleared drawing stayed in the store";
}

// The video thread scales a drawing to the frame's size as it first draws it: to the store that is the same drawing,
// neither the burst's trailing save nor a full save writes it again (a project import's drawings were each encoded
// again at the frame's size); a stroke on the scaled drawing is stored at that size.
TEST(PaintStore, ADrawingOnlyScaledToTheFrameIsNotStoredAgain)
{
    QString const key = QStringLiteral("paint_buffer");
    QString const mark = QStringLiteral("mark");
    Drawing drawing;
    test_support::StoredVariants stored(drawing.paint->ID());
    // Stored at once at its own small size; the mark then replaces it, so that any later write
    // shows.
    drawing.paint->setOverlayBuffer(filled(Qt::blue, QSize(320, 180)));
    ASSERT_EQ(stored.stored(key).value<QImage>().size(), QSize(320, 180));
    test_support::StoredValues(drawing.paint->ID()).setValue(key, mark);

    for (QSize const size : {QSize(1280, 720), QSize(1920, 1080)}) {
        QImage frame = filled(Qt::black, size);
        drawing.paint->overlay(&frame, frame.size());
        ASSERT_EQ(drawing.paint->copyBuffer().size(), size);
        // Runs past the end of the burst, so both ways of saving, delayed and full, get their
        // chance at each size.
        drawing.clock->advance(4000);
        EXPECT_TRUE(drawing.paint->save(true));
        EXPECT_EQ(stored.stored(key).toString(), mark) << "scaled to " << size.width() << "x" << size.height();
    }

    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    ASSERT_EQ(stored.stored(key).userType(), QMetaType::QImage) << "the stroke was not stored";
    QImage const changed = stored.stored(key).value<QImage>();
    EXPECT_EQ(changed.size(), QSize(1920, 1080));
    // The stroke at 0.2 of the new height: 0.2 * 1080 = 216.
    EXPECT_EQ(changed.pixel(960, 216), opaqueRed);
}

TEST(PaintStore, BadStoredDrawingsGiveABlankOne)
{
    struct Case
    {
        char const* name;
        QVariant value;
    };
    // Only two rows high, so the picture is far too wide yet takes just 800,000 bytes to create.
    QImage huge(100000, 2, QImage::Format_ARGB32_Premultiplied);
    huge.fill(Qt::red);
    std::vector<Case> const cases = {
        {"text", QStringLiteral("not a picture")},
        {"bytes", QByteArray("\x89PNG garbage", 12)},
        {"a number", 7},
        {"100,000 pixels wide", huge},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing;
        test_support::StoredValues(drawing.paint->ID()).setValue(QStringLiteral("paint_buffer"), c.value);
        test_support::StoredValues(drawing.paint->ID()).setValue(QStringLiteral("draw_visible"), true);
        drawing.paint->load(drawing.paint->ID());
        QImage const buffer = drawing.paint->copyBuffer();
        // Whatever was stored, the result has the size of a blank drawing and not that of the bad
        // value.
        EXPECT_EQ(buffer.size(), QSize(1280, 720));
        EXPECT_EQ(paintedPixels(buffer), 0);
        QImage frame = filled(Qt::black, QSize(1280, 720));
        drawing.paint->overlay(&frame, frame.size());
        EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0)) << "a blank drawing paints nothing";
    }
}

TEST(PaintStore, StoredPicturesTheStoreCannotDecodeGiveABlankDrawing)
{
    Drawing drawing;
    test_support::StoredValues values(drawing.paint->ID());
    // A good picture first: it proves that the store and load work here, and it leaves red in the
    // drawing, which the bad values must then replace.
    values.setValue(QStringLiteral("paint_buffer"), filled(Qt::red, QSize(64, 64)));
    drawing.paint->load(drawing.paint->ID());
    ASSERT_EQ(drawing.paint->copyBuffer().pixel(10, 10), opaqueRed) << "a good stored picture loads";
    ASSERT_EQ(drawing.paint->copyBuffer().format(), QImage::Format_ARGB32_Premultiplied);

    // The stored value as the store writes it, its PNG then spoilt: cut short, or claiming 100,000 pixels a side.
    QByteArray stored;
    {
        QDataStream out(&stored, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << QVariant(filled(Qt::red, QSize(64, 64)));
    }
    // The picture's bytes follow a header that belongs to the stream, so the PNG signature has to
    // be searched for.
    int const png = stored.indexOf("\x89PNG");
    ASSERT_GT(png, 0);
    QByteArray huge = stored;
    // IHDR: width and height right after the chunk's type, its CRC after the 13 data bytes.
    int const ihdr = png + 16;
    for (int i = 0; i < 2; ++i) {
        // PNG numbers are big-endian. The loop overwrites width and height, four bytes each.
        quint32 const side = qToBigEndian<quint32>(100000);
        memcpy(huge.data() + ihdr + 4 * i, &side, 4);
    }
    // The checksum covers the four type bytes and 13 data bytes, 17 from offset 12, and is stored
    // at 12 + 17 = 29. With it made right again, the picture is turned down for its size and not
    // for a damaged header.
    quint32 const crc =
        qToBigEndian<quint32>(crc32(0, reinterpret_cast<Bytef const*>(huge.constData() + png + 12), 17));
    memcpy(huge.data() + png + 29, &crc, 4);

    struct Case
    {
        char const* name;
        QByteArray bytes;
    };
    // Signature and header chunk take 33 bytes, so cutting at 40 keeps a valid header and loses
    // the pixels.
    for (Case const& c : {Case{"cut short", stored.left(png + 40)}, Case{"100,000 pixels a side", huge}}) {
        SCOPED_TRACE(c.name);
        // Written with SQL because the bytes have to reach the table as they are; setting them as
        // a value would store a byte array instead of a broken picture. Hex digits need no
        // quoting.
        std::string const sql = "UPDATE value SET data = X'" + c.bytes.toHex().toStdString() +
                                "' WHERE object_id = " + std::to_string(drawing.paint->ID()) +
                                " AND name = 'paint_buffer';";
        test_support::sqlite3Cli(core::misc::settingsPath().toStdString(), sql);
        drawing.paint->load(drawing.paint->ID());
        EXPECT_EQ(drawing.paint->copyBuffer().size(), QSize(1280, 720));
        EXPECT_EQ(paintedPixels(drawing.paint->copyBuffer()), 0);
    }
}

TEST(PaintUsage, DrawingToolsRecordTheirActions)
{
    // The storage is shared by the process, and other tests here draw as well, so it is emptied
    // first and again at the end.
    core::metrics::ActionStorage::deleteMetricsData();
    Drawing drawing;
    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    drawing.tools.setTool(PaintToolType::EraserTool);
    drawing.drag({{0.1, 0.2}, {0.9, 0.2}});
    drawing.tools.setTool(PaintToolType::FillTool);
    // One point is enough: the fill is done by a press and a release without moves.
    drawing.drag({{0.5, 0.5}});
    drawing.paint->clear();
    Json::Value const actions = core::metrics::ActionStorage::generateJson();
    Json::Value const& invokes = actions["invokes"]["video_paint"];
    EXPECT_EQ(invokes["DrawLineCommand"].size(), 1u) << actions.toStyledString();
    EXPECT_EQ(invokes["EraseCommand"].size(), 1u);
    EXPECT_EQ(invokes["FillCommand"].size(), 1u);
    EXPECT_EQ(invokes["ClearCommand"].size(), 1u);
    core::metrics::ActionStorage::deleteMetricsData();
}
