/*
 * Exercises the drawing model without a canvas: the history and change reports of Painter, the
 * shapes it draws, stamps read from files, and ToolSettings. A stroke is made by a start call,
 * addPoint() and finishCurve(); rendered() then turns the model into a picture whose pixels are
 * compared. No event loop runs here, so signals are counted right after the call that emits them.
 * The history consists of shapes, bounded by maxShapes, and earlier contents, bounded by
 * maxSnapshots, and tests go past both bounds to see what is dropped.
 */
#include "libcore/video/paint/stamp_manager.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/drawing_fixture.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/shapes.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

VZ_TEST_MAIN(widgets_application)
{
    // Made before the tests and alive until they end, because fonts and text layout need an
    // application object.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace drawing_test {

using core::video::paint::StampSettings;
using ui::desktop::drawing::Painter;
using ui::desktop::drawing::Tool;
using ui::desktop::drawing::ToolSettings;
namespace shape = ui::desktop::drawing::shape;

QColor const blue(0, 0, 255);

// A short horizontal pen stroke at the height.
void penStroke(Painter& model, int y, int x0 = 10, int x1 = 30, QColor const& color = blue, double width = 4)
{
    model.startPenCurve(QPoint(x0, y), color, width);
    model.addPoint(QPoint(x1, y));
    model.finishCurve();
}

// Leaves the model with everything undone, so pictures taken afterwards show just what can no
// longer be undone. The cap ends the loop should hasUndo() stay true.
int undoSteps(Painter& model)
{
    int steps = 0;
    while (model.hasUndo() && steps < 1000) {
        model.undo();
        ++steps;
    }
    return steps;
}

QImage filled(QSize const& size, QColor const& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(DrawingModel, UndoAndRedoFollowTheShapesAndDropTheRedoTailOnANewStroke)
{
    Painter model;
    QSignalSpy undoChanges(&model, &Painter::hasUndoChanged);
    QSignalSpy redoChanges(&model, &Painter::hasRedoChanged);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_FALSE(model.hasUndo());

    penStroke(model, 10);
    penStroke(model, 20);
    penStroke(model, 30);
    // The signal tells that the answer of hasUndo() changed, not that a shape was added: three
    // strokes turn it from false to true a single time.
    EXPECT_EQ(undoChanges.size(), 1) << "undo became available once";
    QSignalSpy changed(&model, &Painter::contentChanged);
    model.undo();
    model.undo();
    ASSERT_EQ(changed.size(), 2);
    // The shape that left is reported: the stroke at y = 20 covers 17..23 with its pen of 4 and margins.
    EXPECT_TRUE(changed.at(1).at(0).toRect().contains(QPoint(20, 20)));
    EXPECT_TRUE(model.hasRedo());
    EXPECT_EQ(redoChanges.size(), 1);

    QImage const afterUndo = rendered(model, QRect(0, 0, 40, 40));
    EXPECT_GT(afterUndo.pixelColor(20, 10).alpha(), 200);
    EXPECT_EQ(afterUndo.pixelColor(20, 20).alpha(), 0);

    // The shapes return in the opposite order to their undoing. The stroke at y = 30 was undone
    // first, so this brings back the one at y = 20.
    model.redo();
    EXPECT_GT(rendered(model, QRect(0, 0, 40, 40)).pixelColor(20, 20).alpha(), 200);
    model.undo();

    // The strokes at 20 and 30 are undone at this point. The new one drops both, which leaves
    // those at 10 and 35 and so two steps to undo.
    penStroke(model, 35);
    EXPECT_FALSE(model.hasRedo()) << "a new stroke drops what was undone";
    EXPECT_EQ(undoSteps(model), 2);
    EXPECT_FALSE(model.isEmpty()) << "undone shapes still count";

    // Nothing to undo or redo changes nothing.
    Painter fresh;
    QSignalSpy freshChanged(&fresh, &Painter::contentChanged);
    fresh.undo();
    fresh.redo();
    EXPECT_TRUE(freshChanged.isEmpty());
}

TEST(DrawingModel, TheHundredAndFirstStrokeFlattensTheFirstIntoTheBackground)
{
    Painter model;
    // Stroke i runs down at x = 10 + 10 i, so each has pixels of its own.
    for (int i = 0; i <= Painter::maxShapes; ++i) {
        model.startPenCurve(QPoint(10 + 10 * i, 10), blue, 4);
        model.addPoint(QPoint(10 + 10 * i, 30));
        model.finishCurve();
    }
    // The first stroke has lost its undo step but not its pixels, so undoing everything still
    // leaves it visible.
    EXPECT_EQ(undoSteps(model), Painter::maxShapes);
    QImage const left = rendered(model, QRect(0, 0, 1100, 40));
    EXPECT_GT(left.pixelColor(10, 20).alpha(), 200) << "the first stroke stays, in the background picture";
    EXPECT_EQ(left.pixelColor(20, 20).alpha(), 0) << "the second was undone";
    EXPECT_FALSE(model.isEmpty());

    // Flattening an eraser stroke clears the background picture under it.
    Painter erased;
    erased.replaceContent(filled(QSize(100, 100), Qt::green), QPoint(0, 0));
    // A pen colour of alpha 0 erases: the stroke clears what lies under it, where ordinary
    // blending would leave the picture unchanged.
    erased.startPenCurve(QPoint(10, 50), QColor(255, 0, 0, 0), 10);
    erased.addPoint(QPoint(90, 50));
    erased.finishCurve();
    EXPECT_EQ(rendered(erased, QRect(0, 0, 100, 100)).pixelColor(50, 50).alpha(), 0) << "while it is a shape";
    // Enough further strokes to push the eraser out of the shapes. They are tiny and lie at y = 5,
    // away from both pixels read below.
    for (int i = 0; i < Painter::maxShapes; ++i)
        penStroke(erased, 5, 5, 6, blue, 1);
    QImage const flattened = rendered(erased, QRect(0, 0, 100, 100));
    EXPECT_EQ(flattened.pixelColor(50, 50).alpha(), 0) << "once flattened";
    // Beside the eraser's path the picture has to be untouched, so flattening clears the stroke's
    // own area and not its surroundings.
    EXPECT_EQ(flattened.pixelColor(50, 80), QColor(Qt::green));
}

TEST(DrawingModel, PicturesKeepTenEarlierContentsAndTheirRedoOutlivesNewStrokes)
{
    Painter model;
    penStroke(model, 10);
    model.replaceContent(filled(QSize(20, 20), Qt::green), QPoint(50, 50));
    penStroke(model, 80);
    // The first undo takes the stroke at y = 80, the second the picture itself, which brings back
    // the content from before it.
    model.undo();
    model.undo();
    EXPECT_TRUE(model.hasRedo());
    QImage const before = rendered(model, QRect(0, 0, 100, 100));
    EXPECT_GT(before.pixelColor(20, 10).alpha(), 200) << "the content before the picture is back";
    EXPECT_EQ(before.pixelColor(60, 60).alpha(), 0);
    penStroke(model, 40);
    // The redo of shapes is dropped by a new stroke, as the first test shows; the redo of a
    // replaced content is kept apart and stays.
    EXPECT_TRUE(model.hasRedo()) << "a new stroke keeps the picture's redo";

    Painter many;
    // One replacement more than the contents kept, so the oldest is lost and the count is the
    // limit and not 11.
    for (int i = 0; i < 11; ++i)
        many.replaceContent(filled(QSize(4, 4), QColor(i, 0, 0)), QPoint(0, 0));
    EXPECT_EQ(undoSteps(many), Painter::maxSnapshots);
}

TEST(DrawingModel, ClearReportsEverythingDrawnAndCannotBeUndone)
{
    Painter model;
    penStroke(model, 10);
    model.replaceContent(filled(QSize(10, 10), Qt::green), QPoint(200, 200));
    // Left unfinished on purpose, so that reset() meets a stroke in progress next to a committed
    // one and a picture.
    model.startPenCurve(QPoint(300, 20), blue, 4);
    model.addPoint(QPoint(320, 20));
    QSignalSpy changed(&model, &Painter::contentChanged);
    model.reset();
    // One report covers everything that vanished, so its rectangle has to unite the picture, the
    // finished stroke and the unfinished one.
    ASSERT_EQ(changed.size(), 1);
    QRect const cleared = changed.at(0).at(0).toRect();
    EXPECT_TRUE(cleared.contains(QRect(200, 200, 10, 10)));
    EXPECT_TRUE(cleared.contains(QPoint(320, 20))) << "the stroke in progress too";
    EXPECT_FALSE(model.hasUndo());
    EXPECT_FALSE(model.hasRedo());
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(opaquePixels(rendered(model, QRect(0, 0, 400, 400))), 0);

    model.reset();
    EXPECT_EQ(changed.size(), 1) << "clearing nothing reports nothing";
}

TEST(DrawingModel, StrokesReportOnlyTheirNewestSegment)
{
    Painter model;
    QSignalSpy changed(&model, &Painter::contentChanged);
    model.startPenCurve(QPoint(0, 0), blue, 8);
    model.addPoint(QPoint(100, 0));
    model.addPoint(QPoint(200, 0));
    ASSERT_EQ(changed.size(), 3);
    // Half the pen's 8 and a margin of 1 make 5 pixels around the point. QRect names its last
    // pixel and not the edge after it, so the far corner is 4 and the side 10.
    EXPECT_EQ(changed.at(0).at(0).toRect(), QRect(QPoint(-5, -5), QPoint(4, 4)));
    // Just the segment from x = 100 to 200, widened by 5. The first segment is not reported again,
    // which keeps the repaint small however long the stroke grows.
    EXPECT_EQ(changed.at(2).at(0).toRect(), QRect(QPoint(95, -5), QPoint(204, 4)));
    model.finishCurve();
    EXPECT_EQ(changed.size(), 3) << "committing reports nothing";

    // Without a stroke in progress points are dropped, and a stamp without pictures starts none.
    model.addPoint(QPoint(5, 5));
    model.startStampCurve(QPoint(5, 5), StampSettings(), 10);
    model.addPoint(QPoint(6, 6));
    EXPECT_EQ(changed.size(), 3);
}

TEST(DrawingShapes, PenMarkerAndEraserDrawAsTheyShould)
{
    Painter model;
    EXPECT_EQ(model.markerColor(), QColor(255, 255, 0, 114));
    EXPECT_EQ(model.maxPenWeight(), 19.0);

    struct Case
    {
        char const* name;
        std::function<void(Painter&)> draw;
        QPoint inside;
        int height; // rows covered at x = 50
        int width;  // columns covered at y = 50, 0 for a line
    };
    // The last two cases never add a second point: a press alone has to leave a mark, a round dot
    // for the pen and an upright bar for the marker.
    Case const cases[] = {
        {"marker line",
         [](Painter& p) {
             p.startMarkerCurve(QPoint(20, 50));
             p.addPoint(QPoint(80, 50));
         },
         {50, 50},
         19,
         0},
        {"pen dot", [](Painter& p) { p.startPenCurve(QPoint(50, 50), blue, 12); }, {50, 50}, 12, 12},
        {"marker bar", [](Painter& p) { p.startMarkerCurve(QPoint(50, 50)); }, {50, 50}, 19, 10},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Painter drawn;
        c.draw(drawn);
        drawn.finishCurve();
        QImage const image = rendered(drawn, QRect(0, 0, 100, 100));
        int rows = 0;
        int columns = 0;
        // Half of the marker's alpha of 114 is 57, so a smoothed marker edge counts once it is
        // about half covered. The tolerance of 1 below takes up the rest.
        for (int y = 0; y < 100; ++y)
            rows += image.pixelColor(50, y).alpha() >= 57 ? 1 : 0;
        for (int x = 0; x < 100; ++x)
            columns += image.pixelColor(x, 50).alpha() >= 57 ? 1 : 0;
        EXPECT_NEAR(rows, c.height, 1);
        if (c.width > 0)
            EXPECT_NEAR(columns, c.width, 1);
        QColor const middle = image.pixelColor(c.inside);
        // The case's name chooses the expected colour, so renaming a marker case changes what is
        // checked.
        if (QString::fromLatin1(c.name).startsWith("marker")) {
            EXPECT_EQ(middle.red(), 255);
            EXPECT_EQ(middle.green(), 255);
            EXPECT_EQ(middle.blue(), 0);
            // The picture was stored premultiplied, where translucent values are rounded; hence
            // the tolerance.
            EXPECT_NEAR(middle.alpha(), 114, 1);
        } else {
            EXPECT_EQ(middle, blue);
        }
    }

    // Over a blue stroke the marker tints and the eraser clears.
    Painter layered;
    penStroke(layered, 50, 10, 90, blue, 30);
    layered.startMarkerCurve(QPoint(20, 45));
    layered.addPoint(QPoint(20, 55));
    layered.finishCurve();
    layered.startPenCurve(QPoint(70, 40), QColor(255, 0, 0, 0), 10);
    layered.addPoint(QPoint(70, 60));
    layered.finishCurve();
    QImage const image = rendered(layered, QRect(0, 0, 100, 100));
    QColor const tinted = image.pixelColor(20, 50);
    EXPECT_EQ(tinted.alpha(), 255);
    // Blending yellow at 114 of 255 over blue gives about 114 red and 141 blue. Without the marker
    // there would be no red, and with the stroke replaced there would be no blue, so asking for
    // more than 60 of each rules out both.
    EXPECT_GT(tinted.red(), 60);
    EXPECT_GT(tinted.blue(), 60);
    EXPECT_EQ(image.pixelColor(70, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(40, 50), blue);
}

// The largest difference of a channel, premultiplied, between two pictures of one size.
int largestDifference(QImage const& a, QImage const& b)
{
    // Walks over the first picture's pixels, so the second must be at least as large.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Colours of nearly transparent pixels are mostly rounding. Premultiplied, they weigh
            // as much as they show, so a faint edge pixel does not count as a large difference.
            QRgb const p = qPremultiply(a.pixel(x, y));
            QRgb const q = qPremultiply(b.pixel(x, y));
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// A repaint draws only the segments of a stroke that reach its rectangle: what it shows there is what the whole
// stroke shows, for the pen, the translucent marker where the stroke crosses itself, and the eraser. The outline of
// a part of a path meets the pixels at its edges a rounding apart from the whole one's, so the edges of a
// translucent stroke may differ by a few steps of alpha (six of the marker's 114 seen).
TEST(DrawingShapes, PartsOfLongStrokesRepaintAsTheWhole)
{
    // A fixed seed, so that a stroke which fails is drawn the same way on the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-9, 9);
    struct Case
    {
        char const* name;
        std::function<void(Painter&, QPoint)> start;
    };
    Case const cases[] = {
        {"pen", [](Painter& p, QPoint at) { p.startPenCurve(at, blue, 7); }},
        {"marker", [](Painter& p, QPoint at) { p.startMarkerCurve(at); }},
        {"eraser over a picture",
         [](Painter& p, QPoint at) {
             p.replaceContent(filled(QSize(300, 300), Qt::green), QPoint(0, 0));
             p.startPenCurve(at, QColor(0, 0, 0, 0), 12);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Painter model;
        QPoint point(150, 150);
        c.start(model, point);
        for (int i = 0; i < 3000; ++i) {
            // Steps of at most 9 within a field of 280 by 280 make 3000 points cross and overlap
            // many times, the hard case for a translucent stroke: drawn segment by segment, it
            // would darken where the segments meet.
            point =
                QPoint(std::clamp(point.x() + step(random), 10, 290), std::clamp(point.y() + step(random), 10, 290));
            model.addPoint(point);
        }
        QRect const all(0, 0, 300, 300);
        // Taken before finishCurve(), so the parts below are compared while the stroke is still in
        // progress.
        QImage const whole = rendered(model, all);
        // A strip at the picture's edge, small and large parts at uneven places, and a single
        // pixel: each cuts the stroke's segments somewhere else.
        for (QRect const part : {QRect(0, 0, 17, 300), QRect(100, 100, 13, 11), QRect(140, 3, 90, 37),
                                 QRect(201, 177, 99, 123), QRect(57, 230, 1, 1)}) {
            SCOPED_TRACE(part.x());
            // The allowance of 8 lies a little above the rounding at the edges and far below 114,
            // the step that a missing piece of the marker would make.
            EXPECT_LE(largestDifference(rendered(model, part), whole.copy(part)), 8);
        }
        model.finishCurve();
        EXPECT_EQ(rendered(model, all), whole) << "committed, it draws the same";
        // A sharp turn's join and a slanted end stay inside the stroke's bound, so a part that meets them draws them.
        Painter turns;
        // Starts afresh through the case's own function, so the eraser gets its picture again.
        c.start(turns, QPoint(20, 200));
        for (QPoint const at : {QPoint(150, 20), QPoint(280, 200), QPoint(200, 120), QPoint(100, 280)})
            turns.addPoint(at);
        turns.finishCurve();
        QImage const turnsWhole = rendered(turns, all);
        int worstTurn = 0;
        // Repaints the whole area in tiles of 6 by 6, 2500 in all. A join that reaches beyond the
        // bound of its segment would be missing in some tile, wherever it lies.
        for (int y = 0; y < 300; y += 6)
            for (int x = 0; x < 300; x += 6)
                worstTurn = std::max(
                    worstTurn, largestDifference(rendered(turns, QRect(x, y, 6, 6)), turnsWhole.copy(x, y, 6, 6)));
        EXPECT_LE(worstTurn, 8) << "a join or end left out would differ by the marker's whole alpha";
    }
}

// A text written over a pen stroke lies on it, whatever shape was drawn before it: a translucent text tints the
// stroke rather than replacing its pixels, here and once flattened.
TEST(DrawingShapes, TextOverAStrokeLeavesTheStrokeWhole)
{
    Painter model;
    // With a width of 40 around y = 50 the stroke covers heights 30 to 70. The area checked below,
    // 35 to 64, lies wholly inside, so each pixel of it is opaque unless the text damaged it.
    penStroke(model, 50, 0, 200, blue, 40);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    model.addPlainText(QStringLiteral("Over the line"), QPointF(20, 38), font, QColor(255, 255, 255, 128));
    auto holes = [](QImage const& image) {
        // A pixel that is not fully opaque means that the text replaced the stroke's colour there
        // with its own translucent one.
        return countPixels(image.copy(10, 35, 180, 30), [](QColor const& c) { return c.alpha() < 255; });
    };
    EXPECT_EQ(holes(rendered(model, QRect(0, 0, 220, 100))), 0);
    // Pushes both the stroke and the text into the background picture. The strokes used for it lie
    // at y = 95, outside the area checked.
    for (int i = 0; i < Painter::maxShapes; ++i)
        penStroke(model, 95, 0, 1, blue, 1);
    EXPECT_EQ(holes(rendered(model, QRect(0, 0, 220, 100))), 0) << "flattened";
}

TEST(DrawingShapes, BoundsOfCurvesAndTexts)
{
    shape::Curve curve(std::make_shared<shape::curve::PenDrawer>(shape::curve::PenDrawer::Mode::Pen, blue, 8));
    curve.addPoint(QPointF(0, 0));
    curve.addPoint(QPointF(100, 0));
    // The same 5 pixels around the path as in the change reports. QRectF keeps true edges, so the
    // far side is 105 here and not 104.
    EXPECT_EQ(curve.boundRect(), QRectF(QPointF(-5, -5), QPointF(105, 5)));

    // A text is laid out at the width of its own advance: a line stays one line, whatever fraction of a pixel the
    // advance ends in; lines typed apart stay apart.
    for (int pixels : {11, 13, 15, 17, 19, 23}) {
        // Each size gives the advance another fraction of a pixel; a width rounded down for just
        // some of them would wrap the last word.
        SCOPED_TRACE(pixels);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        QFontMetricsF const sized(font);
        QString const text = QStringLiteral("Hello drawing world");
        shape::PlainText plain(text, QPointF(7, 9), font, Qt::black);
        EXPECT_EQ(plain.boundRect().topLeft(), QPointF(7, 9));
        EXPECT_NEAR(plain.boundRect().width(), sized.horizontalAdvance(text), 1.0);
        EXPECT_NEAR(plain.boundRect().height(), sized.height(), 1.0) << "one line";
        shape::PlainText twoLines(QStringLiteral("Hello\ndrawing world"), QPointF(0, 0), font, Qt::black);
        // The tolerance is doubled with the lines, as each may round on its own.
        EXPECT_NEAR(twoLines.boundRect().height(), 2 * sized.height(), 2.0);
    }
    EXPECT_EQ(shape::PlainText(QStringLiteral("a"), QPointF(), QFont(), Qt::black).type(), 1);
    EXPECT_EQ(curve.type(), 0);
}

// With the default range and scatter the copies have one size and lie on the path, so tests can
// count exact pixels.
StampSettings stampOf(QByteArray const& svg, double sizeRange = 0, double scatter = 0)
{
    StampSettings stamp;
    stamp.addIcon(svg);
    stamp.setSizeRange(sizeRange);
    // In pixels, as the canvas hands it on.
    stamp.setScatterRange(scatter, 1000);
    return stamp;
}

TEST(DrawingShapes, StampSizesFollowTheWeightAndTheRange)
{
    struct Case
    {
        char const* name;
        double weight;
        double range;
        double scatter;
        double size;
        bool drawsSize;
        double boundSide;
    };
    // The bound's side is twice the scatter, without its sign, plus the largest size. Weight 20
    // with range 2 gives copies of up to 40 and, with scatter 3, a side of 6 + 40 = 46. Weight 12
    // with scatter -2 gives 4 + 12 = 16. A weight that is not a number gets the same 10 as a light
    // one.
    Case const cases[] = {
        {"light weight drawn at 10", 4, 0, 0, 10, false, 10},
        {"range 2 at weight 20", 20, 2.0, 3, 20, true, 2 * 3 + 40},
        // 19 times 0.3 is 5.7, below the 10 the sizes start at: the copies keep the fixed size.
        {"range below 10", 19, 0.3, 0, 19, false, 19},
        {"negative range", 12, -2, 0, 12, false, 12},
        {"negative scatter spreads as positive", 12, 0, -2, 12, false, 4 + 12},
        {"weight not a number", std::nan(""), 0, 0, 10, false, 10},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        shape::curve::StampDrawer drawer(stampOf(squareSvg("red"), c.range, c.scatter), c.weight);
        EXPECT_EQ(drawer.size(), c.size);
        EXPECT_EQ(drawer.drawsSize(), c.drawsSize);
        EXPECT_EQ(drawer.pointBoundSize(), QSizeF(c.boundSide, c.boundSide));
    }

    // Weight 4 draws a 10 pixel square.
    Painter model;
    model.startStampCurve(QPoint(50, 50), stampOf(squareSvg("red")), 4);
    model.finishCurve();
    // Counts pixels with the slightest alpha, so exactly 100 also means that the square sits on
    // whole pixels; half a pixel off, it would touch more.
    EXPECT_EQ(opaquePixels(rendered(model, QRect(0, 0, 100, 100))), 100);

    // With range 2 at weight 20 every copy lies between 10 and 40 pixels a side.
    Painter ranged;
    ranged.startStampCurve(QPoint(100, 100), stampOf(squareSvg("red"), 2.0), 20);
    ranged.finishCurve();
    // The size is drawn at random, so one stroke says little about the range; each of the 20 makes
    // a new choice.
    for (int i = 0; i < 20; ++i) {
        Painter one;
        one.startStampCurve(QPoint(100, 100), stampOf(squareSvg("red"), 2.0), 20);
        one.finishCurve();
        int const pixels = opaquePixels(rendered(one, QRect(0, 0, 200, 200)));
        // The squares have sides from 10 to 40, so the count lies between 100 and 1600.
        EXPECT_GE(pixels, 10 * 10);
        EXPECT_LE(pixels, 40 * 40);
    }
}

TEST(DrawingShapes, StampStrokesRepaintTheSameAndDifferFromEachOther)
{
    // Wide settings on purpose: sizes from 10 to 45 at weight 15, scattered by up to 40, so copies
    // overlap and spread far from the path.
    StampSettings const stamp = stampOf(squareSvg("red"), 3.0, 40);
    auto stroke = [&](Painter& model) {
        model.startStampCurve(QPoint(20, 100), stamp, 15);
        for (int x = 30; x <= 180; x += 10)
            model.addPoint(QPoint(x, 100));
        model.finishCurve();
    };
    // Each stroke scatters at random: several of them, so that stamps at many places meet the parts' edges.
    for (int run = 0; run < 20; ++run) {
        Painter first;
        stroke(first);
        QImage const once = rendered(first, QRect(0, 0, 200, 200));
        // The random choices belong to the stroke and not to the painting. If they were made anew
        // at each repaint, the stamps would jump whenever the canvas is redrawn.
        EXPECT_EQ(rendered(first, QRect(0, 0, 200, 200)), once);
        // A repaint of a part draws that part of the same stamps.
        for (QRect const part : {QRect(60, 40, 70, 120), QRect(13, 77, 41, 45), QRect(101, 0, 99, 200)})
            EXPECT_EQ(rendered(first, part), once.copy(part));
        Painter second;
        stroke(second);
        // The same points and the same stamp, so a difference can only come from the random
        // choices made for each stroke.
        EXPECT_NE(rendered(second, QRect(0, 0, 200, 200)), once);
    }
}

// Stamp files from anywhere: what the stamp library hands on for drawing never reads another file, and pictures
// the guard refuses are no stamp.
TEST(DrawingShapes, HostileStampPicturesDrawNothingOfWhatTheyName)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    // Full green and as large as the stamp that names it: if the file were read, its colour would
    // cover the drawing and could not be missed.
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(base + "/green.png"));

    QByteArray const namesAFile = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                  "width='32' height='32'><rect width='4' height='4' fill='red'/><image width='32' "
                                  "height='32' xlink:href='" +
                                  (base + "/green.png").toUtf8() + "'/></svg>";
    // Ten letters repeated ten times are just 100 characters once expanded, so this case is not
    // one of a large result.
    QByteArray const entities = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b "
                                "'&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>]><svg xmlns='http://www.w3.org/2000/svg' "
                                "width='10' height='10'><text>&b;</text><rect width='10' height='10'/></svg>";
    QByteArray deep = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
    // Plain nested groups around a single square: the depth is the one unusual thing about this
    // picture.
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    deep += "<rect width='10' height='10' fill='green'/>";
    for (int i = 0; i < 300; ++i)
        deep += "</g>";
    deep += "</svg>";
    QByteArray many = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
    // Flat and simple, the opposite of the nested case: the number of elements alone sets it
    // apart.
    for (int i = 0; i < 250000; ++i)
        many += "<rect width='10' height='10' fill='green'/>";
    many += "</svg>";

    // The picture naming a file loads in its guarded form: its own square draws, the file's green does not.
    QString const picturePath = base + "/names.svg";
    writeFile(picturePath, namesAFile);
    StampSettings named;
    ASSERT_TRUE(core::video::StampManager::loadStamp(picturePath, named));
    Painter model;
    // Drawn at weight 32, the picture's own size, so its small red square keeps about 4 pixels a
    // side and stays visible.
    model.startStampCurve(QPoint(50, 50), named, 32);
    model.finishCurve();
    QImage const image = rendered(model, QRect(0, 0, 100, 100));
    auto isGreen = [](QColor const& c) { return c.green() > 128 && c.red() < 100 && c.alpha() > 0; };
    EXPECT_EQ(countPixels(image, isGreen), 0);
    // Without this the count of zero above would also hold for a stamp that draws nothing at all.
    EXPECT_GT(opaquePixels(image), 0) << "the stamp's own square is drawn";

    struct Case
    {
        char const* name;
        QByteArray svg;
    };
    Case const refused[] = {{"entities", entities}, {"300 deep", deep}, {"250000 elements", many}};
    for (Case const& c : refused) {
        SCOPED_TRACE(c.name);
        QString const path = base + "/refused.svg";
        // The same path serves each case: opening for writing cuts the file to nothing first, so
        // no rest of a longer picture stays behind.
        writeFile(path, c.svg);
        StampSettings stamp;
        EXPECT_FALSE(core::video::StampManager::loadStamp(path, stamp));
        // A refused file leaves the settings without a picture. The stroke below depends on that:
        // startStampCurve() starts none for such a stamp, and finishCurve() then has nothing to
        // add.
        EXPECT_FALSE(stamp.isValid());
        Painter nothing;
        nothing.startStampCurve(QPoint(5, 5), stamp, 10);
        nothing.finishCurve();
        EXPECT_TRUE(nothing.isEmpty()) << "no stroke of a refused stamp";
    }
}

TEST(DrawingToolSettings, SettersReportOnlyChanges)
{
    ToolSettings settings;
    EXPECT_EQ(settings.tool(), Tool::Arrow);
    EXPECT_EQ(settings.color(), QColor(Qt::red));
    EXPECT_FALSE(settings.stamp().isValid());
    QSignalSpy tool(&settings, &ToolSettings::toolChanged);
    QSignalSpy weight(&settings, &ToolSettings::weightChanged);
    QSignalSpy color(&settings, &ToolSettings::colorChanged);
    QSignalSpy font(&settings, &ToolSettings::fontChanged);

    // Sets each value to what it already is, red and the arrow being the defaults, so no signal
    // may come.
    settings.setColor(Qt::red);
    settings.setTool(Tool::Arrow);
    settings.setWeight(settings.weight());
    settings.setFont(settings.font());
    settings.setStamp(stampOf(squareSvg("red")));
    EXPECT_TRUE(tool.isEmpty() && weight.isEmpty() && color.isEmpty() && font.isEmpty());
    EXPECT_TRUE(settings.stamp().isValid()) << "stored without a signal";

    settings.setTool(Tool::Pen);
    settings.setColor(Qt::blue);
    // Not-a-number differs even from itself, so a setter that compares with the stored value sees
    // a change each time. Two calls give two signals, where an ordinary weight set twice would
    // give one.
    settings.setWeight(std::nan(""));
    settings.setWeight(std::nan(""));
    EXPECT_EQ(tool.size(), 1);
    EXPECT_EQ(color.size(), 1);
    EXPECT_EQ(weight.size(), 2) << "not-a-number is never the stored value";
}

} // namespace drawing_test
