/*
 * Plays pointer, button and wheel events into a Pip and judges the outcome by layer geometry, the
 * active layer and the pixels of the editing overlay. Pointer positions are fractions of the
 * frame, while the overlay is painted into a 640 x 360 image, so helpers convert a layer's
 * geometry to view pixels and look there for frame lines and corner handles. Hover, press and drag
 * state carries over from one call to the next, which makes the order of events part of each test.
 * The Pip's active layer and the object controller's selection are separate, and the active frame
 * needs both to name the same layer.
 */
#include "libcore/video/pip/pip.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/box/box.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/object_controller.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using collection_test::LoadedCollection;
using core::video::IObjectItem;
using core::video::ObjectController;
using core::video::layer::ILayer;
using core::video::layer::Layer;
using core::video::pip::Pip;
using LayerPtr = QSharedPointer<ILayer>;

QRectF const kView(0, 0, 640, 360);
// The hover frame and the active frame share the box's colour, so the tests tell them apart by the
// white of the handles.
QColor const kSceneColour(QStringLiteral("#4094F7"));
QColor const kGlobalColour(QStringLiteral("#FF4D00"));
QRgb const kWhite = qRgb(255, 255, 255);
// The free layout's first default place for a second layer: the lower left quarter.
QRectF const kLowerLeft(0.0354, 0.5, 0.4389, 0.443766);

// The overlay as the preview shows it, over a black picture; left in pip_overlay for a person to look at.
QImage overlay(Pip const& pip, QString const& name)
{
    QImage image(kView.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter must be finished before the image is saved and returned, hence the inner
        // scope.
        QPainter painter(&image);
        pip.drawForUser(&painter, kView);
    }
    QString const folder = qEnvironmentVariable("VZ_PIP_OVERLAY_FOLDER");
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. A repeated name overwrites the earlier picture, as happens while a test polls.
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    return image;
}

// The frame rectangle of a layer in the view, as the overlay draws it.
QRectF frameOf(LayerPtr const& layer)
{
    // One is taken off because the last pixel of a width w lies at x + w - 1. The lower left
    // default gives x 22.66, y 180, and a size of about 279.9 x 158.8.
    QRectF const g = layer.dynamicCast<Layer>()->geometry();
    return QRectF(kView.x() + g.x() * kView.width(), kView.y() + g.y() * kView.height(), g.width() * kView.width() - 1,
                  g.height() * kView.height() - 1);
}

// Looks for the exact colour in the 5 x 5 pixels around the point, which absorbs rounding and the
// width of the line. Pixels outside the image are skipped, as for a layer that touches the view's
// border.
bool near(QImage const& image, QPointF const& at, QRgb colour)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            QPoint const p(int(std::floor(at.x())) + dx, int(std::floor(at.y())) + dy);
            if (image.rect().contains(p) && image.pixel(p) == colour)
                return true;
        }
    return false;
}

// A 2-pixel line of that colour at the middle of each of the four edges.
bool framed(QImage const& image, QRectF const& frame, QColor const& colour)
{
    // The middles of the edges lie away from the corner handles, which would cover the line.
    QPointF const centre = frame.center();
    QRgb const c = colour.rgb();
    return near(image, QPointF(frame.left(), centre.y()), c) && near(image, QPointF(frame.right(), centre.y()), c) &&
           near(image, QPointF(centre.x(), frame.top()), c) && near(image, QPointF(centre.x(), frame.bottom()), c);
}

// Counts the corners that show a handle. Only one pixel each way is checked, which leaves one for
// rounding, and pixels outside the view are skipped: at the view's own corner (0, 0), four of the
// nine are tested.
int handlesAt(QImage const& image, QRectF const& frame)
{
    int found = 0;
    for (QPointF const& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        QPoint const p(int(std::floor(corner.x())), int(std::floor(corner.y())));
        // The handle's white inside reaches two pixels each way from the corner.
        bool white = true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                QPoint const q = p + QPoint(dx, dy);
                if (image.rect().contains(q) && image.pixel(q) != kWhite)
                    white = false;
            }
        found += white;
    }
    return found;
}

// Tests use a count of zero to prove that a colour is nowhere in the overlay, which is stricter
// than a missing frame at one place.
int countOf(QImage const& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

QTimer* settleTimerOf(Pip& pip)
{
    // Found by its object name; null when there is no such child, so callers assert on it first.
    return pip.findChild<QTimer*>(QStringLiteral("settleTimer"));
}

// An ordinary box's Pip with its locked full-frame layer and a second layer in the lower left quarter, on an engine
// whose scenes (and so the object controller) exist.
class PipMouse : public ::testing::Test
{
protected:
    PipMouse()
    {
        // Read before the second layer is made, while the starting layer is the only one. Creating
        // the second does not change which one is active.
        bottom = pip.activeLayer();
        top = pip.createLayer();
    }

    ObjectController& controller() { return *scenes.collection.objectController(); }
    // Only the layer the controller has selected gets the active frame.
    void select(LayerPtr const& layer) { controller().selectLayer(layer); }

    // Declared before the Pip, which takes a pointer to its core: it is built first and destroyed
    // last.
    LoadedCollection scenes;
    Pip pip{&scenes.core, true, core::video::pip::FreePip};
    LayerPtr bottom;
    LayerPtr top;
};

TEST_F(PipMouse, HoverFollowsThePointerOnlyWhereTheLayoutTakesIt)
{
    // The pointer positions below rest on this place: (0.25, 0.7) is inside it, since it spans
    // 0.035 to 0.474 across and 0.5 to 0.944 down, while (0.8, 0.2) meets the bottom layer only.
    ASSERT_EQ(top.dynamicCast<Layer>()->geometry(), kLowerLeft);

    EXPECT_TRUE(pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier));
    QImage const onTop = overlay(pip, QStringLiteral("hover-top"));
    EXPECT_TRUE(framed(onTop, frameOf(top), kSceneColour));
    EXPECT_FALSE(framed(onTop, frameOf(bottom), kSceneColour));
    EXPECT_EQ(countOf(onTop, kWhite), 0) << "no active frame: the controller has not selected the layer";

    EXPECT_TRUE(pip.mouseMoveEvent(QPointF(0.8, 0.2), Qt::NoModifier));
    QImage const onBottom = overlay(pip, QStringLiteral("hover-bottom"));
    EXPECT_TRUE(framed(onBottom, frameOf(bottom), kSceneColour));
    EXPECT_FALSE(framed(onBottom, frameOf(top), kSceneColour));

    // Outside every layer the free layout declines the move; the hover stays where it was.
    EXPECT_FALSE(pip.mouseMoveEvent(QPointF(1.5, 1.5), Qt::NoModifier));
    EXPECT_TRUE(framed(overlay(pip, QStringLiteral("hover-declined")), frameOf(bottom), kSceneColour));

    pip.mouseLeaveEvent();
    EXPECT_EQ(countOf(overlay(pip, QStringLiteral("hover-left")), kSceneColour.rgb()), 0);
}

TEST_F(PipMouse, RemovingTheHoveredLayerClearsTheHover)
{
    // The hover is set first, so that the removal has something to clear; no further mouse event
    // comes before the overlay is drawn.
    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    pip.removeLayer(top);
    EXPECT_EQ(countOf(overlay(pip, QStringLiteral("hover-removed")), kSceneColour.rgb()), 0);
}

TEST_F(PipMouse, PressDragAndReleaseOfAFreeModeLayer)
{
    // Attached after the fixture has made its layers, so it counts only what the press causes.
    QSignalSpy activeChanges(&pip, &Pip::activeLayerChanged);
    ASSERT_EQ(pip.activeLayer(), bottom);

    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    // The layer's own handling declines a plain press; the layout then takes it to move the layer.
    EXPECT_TRUE(pip.mouseLeftButtonPressEvent(QPointF(0.25, 0.7)));
    EXPECT_EQ(pip.activeLayer(), top);
    ASSERT_EQ(activeChanges.count(), 1);
    EXPECT_EQ(activeChanges.at(0).at(0).value<LayerPtr>(), top);

    // Over the bottom layer only, while the top one is carried along.
    EXPECT_TRUE(pip.mouseMoveEvent(QPointF(0.65, 0.45), Qt::NoModifier));
    // The pointer went by +0.4 and -0.25, so the layer should be near (0.435, 0.25). The tolerance
    // allows about two hundredths of the frame either way, but the width must not change at all.
    QRectF const moved = top.dynamicCast<Layer>()->geometry();
    EXPECT_NEAR(moved.x(), kLowerLeft.x() + 0.4, 0.021);
    EXPECT_NEAR(moved.y(), kLowerLeft.y() - 0.25, 0.021);
    EXPECT_DOUBLE_EQ(moved.width(), kLowerLeft.width());

    // After the release the hover goes to what lies under the pointer: the top layer, now moved there.
    pip.mouseLeftButtonReleaseEvent(QPointF(0.65, 0.45));
    EXPECT_EQ(top.dynamicCast<Layer>()->geometry(), moved);
    EXPECT_TRUE(framed(overlay(pip, QStringLiteral("released")), frameOf(top), kSceneColour));
    // Clear of the moved layer, whose right edge is now near 0.874 and whose top is near 0.25.
    pip.mouseMoveEvent(QPointF(0.95, 0.1), Qt::NoModifier);
    EXPECT_TRUE(framed(overlay(pip, QStringLiteral("after-drag")), frameOf(bottom), kSceneColour));
    EXPECT_EQ(top.dynamicCast<Layer>()->geometry(), moved) << "a move after the release carries nothing";
}

TEST_F(PipMouse, ControlDragGoesToTheLayerNotTheLayout)
{
    // The press takes no modifiers, so Control reaches the Pip only through the moves, and one
    // must come before the press.
    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::ControlModifier);
    pip.mouseLeftButtonPressEvent(QPointF(0.25, 0.7));
    pip.mouseMoveEvent(QPointF(0.35, 0.6), Qt::ControlModifier);
    pip.mouseLeftButtonReleaseEvent(QPointF(0.35, 0.6));
    // A plain drag would have shifted the layer by (0.1, -0.1).
    EXPECT_EQ(top.dynamicCast<Layer>()->geometry(), kLowerLeft);
}

// A hidden layer is not there for the mouse: the press and the hover reach the visible layer under it.
TEST_F(PipMouse, HiddenLayersAreNotHit)
{
    QPointF const overBoth(0.25, 0.7);
    // The hidden layer starts as the active one, so that the press has to change the active layer
    // to show that it reached the one below.
    pip.setActiveLayer(top);
    top->setHidden(true);
    ASSERT_EQ(pip.activeLayer(), top);

    EXPECT_TRUE(pip.mouseMoveEvent(overBoth, Qt::NoModifier));
    QImage const hovered = overlay(pip, QStringLiteral("hover-hidden"));
    EXPECT_TRUE(framed(hovered, frameOf(bottom), kSceneColour));
    EXPECT_FALSE(framed(hovered, frameOf(top), kSceneColour));

    pip.mouseLeftButtonPressEvent(overBoth);
    EXPECT_EQ(pip.activeLayer(), bottom);
    pip.mouseLeftButtonReleaseEvent(overBoth);
    EXPECT_EQ(top.dynamicCast<Layer>()->geometry(), kLowerLeft) << "the hidden layer was not moved";

    // Shown again, it is hit again.
    top->setHidden(false);
    // No move comes between showing the layer and this press, so the press itself must find the
    // layer under the pointer.
    pip.mouseLeftButtonPressEvent(overBoth);
    EXPECT_EQ(pip.activeLayer(), top);
    pip.mouseLeftButtonReleaseEvent(overBoth);
}

TEST_F(PipMouse, PressWhereNoLayerLiesGoesStraightToTheLayout)
{
    Pip global(&scenes.core, true, core::video::pip::Global);
    LayerPtr const only = global.createLayer();
    QRectF const g = only.dynamicCast<Layer>()->geometry();
    // A point 0.05 beside the layer at half its height: to the right, or to the left when the
    // right would leave the frame.
    QPointF const outside(g.right() + 0.05 > 1.0 ? g.left() - 0.05 : g.right() + 0.05, g.center().y());
    ASSERT_FALSE(g.contains(outside));
    QSignalSpy activeChanges(&global, &Pip::activeLayerChanged);
    global.setActiveLayer({});
    // Clearing the active layer may itself be signalled, so the spy is emptied before the press.
    activeChanges.clear();

    EXPECT_FALSE(global.mouseLeftButtonPressEvent(outside));
    EXPECT_TRUE(activeChanges.isEmpty());
    EXPECT_FALSE(global.activeLayer());
    // Nothing is pressed: a later move over the layer hovers it, as without a press.
    global.mouseMoveEvent(g.center(), Qt::NoModifier);
    EXPECT_TRUE(framed(overlay(global, QStringLiteral("global-hover")), frameOf(only), kGlobalColour));
}

TEST_F(PipMouse, HeldLayerStaysHoveredUntilTheReleaseInASplitMode)
{
    ASSERT_TRUE(pip.setPipMode(core::video::pip::VerticallySplitted));
    // Read after the switch of mode, so that the two entries are the cells of the split: the first
    // on the left, the second on the right.
    auto const layers = pip.layers();
    LayerPtr const left = layers[0];
    LayerPtr const right = layers[1];

    pip.mouseMoveEvent(QPointF(0.25, 0.5), Qt::NoModifier);
    EXPECT_TRUE(pip.mouseLeftButtonPressEvent(QPointF(0.25, 0.5)));
    EXPECT_EQ(pip.activeLayer(), left);
    // A cell is pressed, not a splitter: the grid does not hold the mouse, and the pressed cell stays the target.
    EXPECT_TRUE(pip.mouseMoveEvent(QPointF(0.75, 0.5), Qt::NoModifier));
    QImage const held = overlay(pip, QStringLiteral("split-held"));
    EXPECT_TRUE(framed(held, frameOf(left), kSceneColour));
    // The cells meet at x 320, so the left cell's line at 319 can also be found at the right
    // cell's near edge. The other three edges tell the two frames apart.
    EXPECT_FALSE(framed(held, frameOf(right), kSceneColour));

    // The release ends the hold, and the hover passes to the cell under the release point without
    // another move.
    pip.mouseLeftButtonReleaseEvent(QPointF(0.75, 0.5));
    QImage const released = overlay(pip, QStringLiteral("split-released"));
    EXPECT_TRUE(framed(released, frameOf(right), kSceneColour));
    EXPECT_FALSE(framed(released, frameOf(left), kSceneColour));
}

TEST_F(PipMouse, SplitterDragResizesBothCells)
{
    ASSERT_TRUE(pip.setPipMode(core::video::pip::VerticallySplitted));
    auto const layers = pip.layers();

    // Exactly on the border between the two cells, where the splitter is taken instead of a cell.
    pip.mouseMoveEvent(QPointF(0.5, 0.5), Qt::NoModifier);
    EXPECT_TRUE(pip.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    EXPECT_TRUE(pip.mouseMoveEvent(QPointF(0.6, 0.4), Qt::NoModifier));
    pip.mouseLeftButtonReleaseEvent(QPointF(0.6, 0.4));

    // The border went from 0.5 to 0.6, so the left cell is 0.6 wide and the right one keeps the
    // remaining 0.4. The pointer also rose by 0.1, which must leave the height alone.
    QRectF const left = layers[0].dynamicCast<Layer>()->geometry();
    QRectF const right = layers[1].dynamicCast<Layer>()->geometry();
    EXPECT_NEAR(left.width(), 0.6, 1e-9);
    EXPECT_NEAR(right.left(), 0.6, 1e-9);
    EXPECT_NEAR(right.width(), 0.4, 1e-9);
    EXPECT_NEAR(left.height(), 1.0, 1e-9) << "a vertical splitter moves sideways only";

    // Released: further moves change nothing.
    pip.mouseMoveEvent(QPointF(0.3, 0.4), Qt::NoModifier);
    EXPECT_NEAR(layers[0].dynamicCast<Layer>()->geometry().width(), 0.6, 1e-9);
}

TEST_F(PipMouse, ActiveFrameAndHandlesFollowTheSelectionLockAndVisibility)
{
    auto const topLayer = top.dynamicCast<Layer>();
    // Held here for the whole test, as it is selected in one of the cases and again after them.
    QSharedPointer<IObjectItem> const object(
        scenes.collection.globalBox()->createObjectItem(IObjectItem::Type::Time, true));
    // Four conditions, then what the overlay must show. The frame needs the layer selected,
    // visible and no object selected; the four handles need the layer unlocked as well.
    struct Case
    {
        char const* name;
        bool selected;
        bool locked;
        bool hidden;
        bool objectSelected;
        bool frame;
        int handles;
    } const cases[] = {
        {"active-unlocked", true, false, false, false, true, 4},
        {"active-locked", true, true, false, false, true, 0},
        {"active-hidden", true, false, true, false, false, 0},
        {"active-object-selected", true, false, false, true, false, 0},
        {"active-not-selected", false, false, false, false, false, 0},
    };
    pip.setActiveLayer(top);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Selection, lock and visibility are set anew for every case, because the Pip and the
        // controller keep those of the case before.
        select(c.selected ? top : bottom);
        // The object is selected after the layer, so that it is the controller's latest selection.
        if (c.objectSelected)
            controller().selectObject(object);
        topLayer->setLock(c.locked);
        topLayer->setHidden(c.hidden);
        QImage const image = overlay(pip, QString::fromLatin1(c.name));
        EXPECT_EQ(framed(image, frameOf(top), kSceneColour), c.frame);
        EXPECT_EQ(handlesAt(image, frameOf(top)), c.handles);
        // No mouse move has happened yet, so there is no hover frame either and the colour must be
        // missing altogether.
        if (!c.frame) {
            EXPECT_EQ(countOf(image, kSceneColour.rgb()), 0);
        }
        if (c.handles == 0) {
            EXPECT_EQ(countOf(image, kWhite), 0);
        }
    }

    // An object selected hides the active frame, never the hover frame.
    topLayer->setHidden(false);
    select(top);
    controller().selectObject(object);
    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    QImage const hovered = overlay(pip, QStringLiteral("hover-object-selected"));
    EXPECT_TRUE(framed(hovered, frameOf(top), kSceneColour));
    // The layer is visible and unlocked here, so only the selected object keeps the handles away.
    EXPECT_EQ(countOf(hovered, kWhite), 0);
}

TEST_F(PipMouse, TheGlobalBoxDrawsInItsOwnColour)
{
    Pip global(&scenes.core, true, core::video::pip::Global);
    LayerPtr const only = global.createLayer();
    global.setActiveLayer(only);
    // The layer of this second Pip is selected through the same controller, which both Pips reach
    // by the shared core.
    select(only);
    QImage const image = overlay(global, QStringLiteral("global-active"));
    EXPECT_TRUE(framed(image, frameOf(only), kGlobalColour));
    // Handles show only on an unlocked layer, and nothing here unlocks it: a new layer of the
    // global box starts that way.
    EXPECT_EQ(handlesAt(image, frameOf(only)), 4);
    EXPECT_EQ(countOf(image, kSceneColour.rgb()), 0);
}

TEST_F(PipMouse, TheActiveFrameGoesWhileTheLayerIsMovedAndReturnsOnRelease)
{
    // Unlocked, selected and active, so that the handles are there to begin with; otherwise
    // finding none during the drag would prove nothing.
    top.dynamicCast<Layer>()->setLock(false);
    select(top);
    pip.setActiveLayer(top);
    EXPECT_TRUE(framed(overlay(pip, QStringLiteral("settle-before")), frameOf(top), kSceneColour));

    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    pip.mouseLeftButtonPressEvent(QPointF(0.25, 0.7));
    pip.mouseMoveEvent(QPointF(0.3, 0.6), Qt::NoModifier);
    QImage const moving = overlay(pip, QStringLiteral("settle-moving"));
    // The frame rectangle is worked out from the geometry after the move, so the search follows
    // the layer to its new place.
    EXPECT_EQ(handlesAt(moving, frameOf(top)), 0);
    EXPECT_EQ(countOf(moving, kWhite), 0);
    EXPECT_TRUE(framed(moving, frameOf(top), kSceneColour)) << "the hover frame stays";

    pip.mouseLeftButtonReleaseEvent(QPointF(0.3, 0.6));
    // They are back at once on release, with no wait for the settle timer.
    EXPECT_EQ(handlesAt(overlay(pip, QStringLiteral("settle-released")), frameOf(top)), 4);
}

TEST_F(PipMouse, AHeldLayerSettlesAfterTwoSecondsWithoutMovement)
{
    QTimer* const timer = settleTimerOf(pip);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_FALSE(timer->isActive()) << "runs only while a layer is held";

    top.dynamicCast<Layer>()->setLock(false);
    // Selection only: the press below makes the layer the Pip's active one.
    select(top);
    QElapsedTimer clock;
    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    pip.mouseLeftButtonPressEvent(QPointF(0.25, 0.7));
    clock.start();
    // The press alone takes the handles away, before any movement.
    EXPECT_EQ(handlesAt(overlay(pip, QStringLiteral("held-pressed")), frameOf(top)), 0);

    // The wait handles events, without which the timer could not fire. Each poll paints the
    // overlay anew, and the limit is one second beyond the interval.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return handlesAt(overlay(pip, QStringLiteral("held-settled")), frameOf(top)) == 4; }, 3000));
    // The clock starts just after the press and timers are not exact, so 100 ms of the two seconds
    // are given as slack.
    EXPECT_GE(clock.elapsed(), 1900);
    pip.mouseLeftButtonReleaseEvent(QPointF(0.25, 0.7));
    EXPECT_FALSE(timer->isActive());
}

TEST_F(PipMouse, EveryMoveOfTheHeldLayerRestartsTheSettleTimer)
{
    QTimer* const timer = settleTimerOf(pip);
    ASSERT_NE(timer, nullptr);
    // Shortened before the press starts it. Without a restart it would fire 300 ms after the
    // press, but the move at 200 ms puts that off to about 500 ms, so the check at 400 ms must
    // still find no handles.
    timer->setInterval(300);
    top.dynamicCast<Layer>()->setLock(false);
    select(top);

    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    pip.mouseLeftButtonPressEvent(QPointF(0.25, 0.7));
    QTest::qWait(200);
    pip.mouseMoveEvent(QPointF(0.26, 0.7), Qt::NoModifier);
    QTest::qWait(200);
    EXPECT_EQ(handlesAt(overlay(pip, QStringLiteral("restart-moved")), frameOf(top)), 0)
        << "400 ms after the press, 200 ms after the last move";
    // No further move is made, so the restarted timer can now run out while the button is still
    // held.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return handlesAt(overlay(pip, QStringLiteral("restart-settled")), frameOf(top)) == 4; }, 1000));
    pip.mouseLeftButtonReleaseEvent(QPointF(0.26, 0.7));
}

TEST_F(PipMouse, WheelGoesToThePressedOrHoveredLayer)
{
    auto const scaleOf = [](LayerPtr const& layer) { return layer->layerTransform().scale; };
    // The wheel call carries no position, so the target must come from earlier mouse events, and
    // there are none yet.
    EXPECT_FALSE(pip.mouseWheel(120, Qt::ControlModifier)) << "nothing hovered";

    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    EXPECT_TRUE(pip.mouseWheel(120, Qt::ControlModifier));
    EXPECT_GT(scaleOf(top), 1.0f);
    // The bottom layer also lies under the pointer, but only the hovered one on top is scaled.
    EXPECT_EQ(scaleOf(bottom), 1.0f);
    EXPECT_FALSE(pip.mouseWheel(120, Qt::NoModifier)) << "the layer's own answer";

    pip.mouseLeaveEvent();
    // Leaving drops the hover, so the same call that worked above has no target again.
    EXPECT_FALSE(pip.mouseWheel(120, Qt::ControlModifier));
}

TEST_F(PipMouse, CursorIsTheLayoutsWhileTheLayerWantsNone)
{
    // On the left edge of the top layer the free layout offers a horizontal resize.
    pip.mouseMoveEvent(QPointF(kLowerLeft.left(), 0.7), Qt::NoModifier);
    // The pointer is on the edge at x 0.0354, and its height of 0.7 is well away from the corners
    // at 0.5 and 0.944.
    EXPECT_EQ(pip.cursorShape(), core::misc::CursorShape::SizeHor);
    pip.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier);
    // Inside the layer, away from its edges, the ordinary arrow returns.
    EXPECT_EQ(pip.cursorShape(), core::misc::CursorShape::Arrow);
}

} // namespace
