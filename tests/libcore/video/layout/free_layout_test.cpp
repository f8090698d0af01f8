#include "libcore/video/layout/free_layout.h"

#include "libcore/misc/cursor.h"
#include "tests/libcore/video/layout/layout_test_item.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Not an anonymous namespace: the files of this program share unity batches.
namespace free_layout_test {

using core::misc::CursorShape;
using core::video::layout::CustomableLayout;
using core::video::layout::GlobalLayout;
using core::video::layout::ILayoutItem;
using core::video::layout::Layout;
using core::video::layout::LayoutItems;
using core::video::mouse::Portion;
using layout_test::Item;

using FreeItem = QSharedPointer<Item>;

enum class Kind
{
    Customable,
    Global,
};

char const* nameOf(Kind kind)
{
    return kind == Kind::Customable ? "CustomableLayout" : "GlobalLayout";
}

std::unique_ptr<Layout> makeLayout(Kind kind)
{
    if (kind == Kind::Customable)
        return std::make_unique<CustomableLayout>();
    return std::make_unique<GlobalLayout>();
}

FreeItem item(QRectF const& geometry = QRectF(0, 0, 0, 0), bool hidden = false)
{
    return FreeItem::create(geometry, hidden);
}

QRectF const whole(0, 0, 1, 1);
QRectF const slot0(0.0354, 0.5, 0.4389, 0.443766);
QRectF const slot1(0.5118, 0.5, 0.4389, 0.443766);
QRectF const slot2(0.0354, 0.028117, 0.4389, 0.443766);
QRectF const slot3(0.5118, 0.028117, 0.4389, 0.443766);
double const third = 0.3133333333333333;
QRectF const slot4(0.015, 0.6716666666666666, third, third);
QRectF const slot5(0.3433333333333333, 0.3433333333333333, third, third);
QRectF const slot6(0.6716666666666666, 0.015, third, third);

// The slots are sums of decimal fractions: compare to well below any difference that matters.
::testing::AssertionResult sameRect(QRectF const& actual, QRectF const& expected)
{
    double const tolerance = 1e-12;
    if (qAbs(actual.x() - expected.x()) <= tolerance && qAbs(actual.y() - expected.y()) <= tolerance &&
        qAbs(actual.width() - expected.width()) <= tolerance && qAbs(actual.height() - expected.height()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.x() << ", " << actual.y() << ", " << actual.width()
                                         << ", " << actual.height() << "), expected (" << expected.x() << ", "
                                         << expected.y() << ", " << expected.width() << ", " << expected.height()
                                         << ")";
}

// An item whose own aspect rule is a fixed, recognisable answer, so that its use shows.
class RatioItem final : public ILayoutItem
{
public:
    explicit RatioItem(QRectF const& geometry) : m_geometry(geometry) {}
    ~RatioItem() = default;

    QRectF geometry() const override { return m_geometry; }
    void setGeometry(QRectF const& geometry) override { m_geometry = geometry; }
    QRectF correctGeometryWithAspectRatio(QRectF const& geometry, Portion portion) override
    {
        askedWith = geometry;
        askedFor = portion;
        return answer;
    }
    void setHidden(bool) override {}
    bool isHidden() const override { return false; }

    QRectF answer;
    QRectF askedWith;
    Portion askedFor = Portion::Outside;

private:
    QRectF m_geometry;
};

// --- Placement -----------------------------------------------------------------------------------------------------

TEST(FreeLayoutPlacement, ResetPutsTheFirstOnTheFrameAndTheOthersOnTheSlotsInTurn)
{
    for (Kind const kind : {Kind::Customable, Kind::Global}) {
        SCOPED_TRACE(nameOf(kind));
        auto const layout = makeLayout(kind);
        std::vector<FreeItem> items;
        LayoutItems list;
        for (int i = 0; i < 10; ++i) {
            // Every item already in view and on no slot: reset must not look at where they are.
            items.push_back(item(QRectF(0.3, 0.3, 0.1, 0.1)));
            list.push_back(items.back());
        }
        layout->setItems(list);
        layout->resetItemPositions();

        QRectF const expected[] = {whole, slot0, slot1, slot2, slot3, slot4, slot5, slot6, slot4, slot5};
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(sameRect(items[i]->geometry(), expected[i])) << "item " << i;
    }

    CustomableLayout empty;
    empty.resetItemPositions();
    EXPECT_EQ(empty.itemCount(), 0u);
}

TEST(FreeLayoutPlacement, AddedItemsTakeTheFirstSlotLeftFree)
{
    struct Case
    {
        Kind kind;
        bool secondMovedAway;
        QRectF first, second, third;
    } const cases[] = {
        {Kind::Customable, false, whole, slot0, slot1},
        {Kind::Customable, true, whole, QRectF(0.25, 0.25, 0.25, 0.25), slot0},
        {Kind::Global, false, slot0, slot1, slot2},
        {Kind::Global, true, slot0, QRectF(0.25, 0.25, 0.25, 0.25), slot1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.kind) << (c.secondMovedAway ? ", second moved away" : ""));
        auto const layout = makeLayout(c.kind);
        FreeItem const a = item(), b = item(), d = item();
        layout->addItem(a);
        layout->addItem(b);
        if (c.secondMovedAway)
            b->setGeometry(QRectF(0.25, 0.25, 0.25, 0.25));
        layout->addItem(d);
        EXPECT_TRUE(sameRect(a->geometry(), c.first));
        EXPECT_TRUE(sameRect(b->geometry(), c.second));
        EXPECT_TRUE(sameRect(d->geometry(), c.third));

        // Whatever the layout, a reset puts the first item on the whole frame.
        layout->resetItemPositions();
        EXPECT_TRUE(sameRect(a->geometry(), whole));
        EXPECT_TRUE(sameRect(b->geometry(), slot0));
        EXPECT_TRUE(sameRect(d->geometry(), slot1));
    }
}

TEST(FreeLayoutPlacement, ItemsInViewKeepTheirGeometryOthersGoToTheirDefault)
{
    // The visibility bound keeps at least the minimum extent (0.2 or 5/72) in view and positions at most 0.8 or
    // 67/72.
    struct Case
    {
        QRectF geometry;
        bool keptByCustomable;
        bool keptByGlobal;
    } const cases[] = {
        {QRectF(0.3, 0.3, 0, 0), true, true}, // in view with zero size
        {QRectF(0, 0, 0, 0), false, false},
        {QRectF(0.8, 0.8, 0.5, 0.5), true, true}, // right at the upper bound
        {QRectF(0.875, 0.25, 0.25, 0.25), false, true},
        {QRectF(0.25, 0.9375, 0.25, 0.25), false, false},
        {QRectF(-0.5, 0, 0.75, 0.5), true, true},     // 0.25 of it in view
        {QRectF(-1.5, 0, 1.625, 0.5), false, true},   // 0.125 in view
        {QRectF(0, -2, 0.5, 2.0625), false, false},   // 0.0625 in view
        {QRectF(-1, -1, 3, 3), true, true},           // larger than the frame, covering it
        {QRectF(0.5, 0.5, 0.125, 0.125), true, true}, // small but whole
    };
    for (Kind const kind : {Kind::Customable, Kind::Global}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << " with (" << c.geometry.x() << ", " << c.geometry.y()
                                            << ", " << c.geometry.width() << ", " << c.geometry.height() << ")");
            bool const kept = kind == Kind::Customable ? c.keptByCustomable : c.keptByGlobal;
            auto const layout = makeLayout(kind);
            // On no slot, so that the added item's default is slot 0 in both layouts.
            FreeItem const first = item(QRectF(0.25, 0.25, 0.5, 0.5));
            FreeItem const added = item(c.geometry);
            layout->addItem(first);
            layout->addItem(added);
            EXPECT_TRUE(sameRect(added->geometry(), kept ? c.geometry : slot0));
            EXPECT_EQ(added->setGeometryCalls, kept ? 0 : 1);

            // setItems places each item by the same rule.
            FreeItem const again = item(c.geometry);
            layout->setItems({first, again});
            EXPECT_TRUE(sameRect(again->geometry(), kept ? c.geometry : slot0));
        }
    }
}

TEST(FreeLayoutPlacement, SetItemsPlacesInListOrderAndSignalsOnce)
{
    CustomableLayout layout;
    QSignalSpy changes(&layout, &Layout::itemsChanged);
    FreeItem const a = item(), b = item(), c = item(QRectF(0.25, 0.25, 0.5, 0.5)), d = item();
    layout.setItems({a, b, c, d});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(sameRect(a->geometry(), whole));
    EXPECT_TRUE(sameRect(b->geometry(), slot0));
    EXPECT_EQ(c->geometry(), QRectF(0.25, 0.25, 0.5, 0.5));
    // c is in view and stays; it holds no slot, so it does not count against d.
    EXPECT_TRUE(sameRect(d->geometry(), slot1));
}

// What the store gives back is kept as it was saved, also where placing would move it: small items at the edges
// and corners, and items partly or wholly outside the frame. The rules come back with the next edit: an added item
// takes its default place and a dragged one is kept in view.
TEST(FreeLayoutPlacement, RestoredItemsKeepTheirGeometryUntilEdited)
{
    QRectF const stored[] = {
        {0, 0, 0.01, 0.01},
        {0.99, 0, 0.01, 0.01},
        {0, 0.99, 0.01, 0.01},
        {0.99, 0.99, 0.01, 0.01},
        {0.95, 0.6, 0.04, 0.1},
        {0.4, 0.97, 0.1, 0.03},
        {0, 0.5, 0.02, 0.2},
        {-0.005, 0.1, 0.01, 0.01},
        {0, 0, 0, 0},
        {0.875, 0.25, 0.25, 0.25},
        {-1.5, 0, 1.625, 0.5},
        {1.2, 1.2, 0.3, 0.3},
        {0.0354, 0.5, 0.4389, 0.443766},
    };
    for (Kind const kind : {Kind::Customable, Kind::Global}) {
        SCOPED_TRACE(nameOf(kind));
        auto const layout = makeLayout(kind);
        QSignalSpy changes(layout.get(), &Layout::itemsChanged);
        std::vector<FreeItem> restored;
        LayoutItems list;
        for (QRectF const& geometry : stored) {
            restored.push_back(item(geometry));
            list.push_back(restored.back());
        }
        layout->restoreItems(list);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(layout->itemCount(), restored.size());
        for (std::size_t i = 0; i < restored.size(); ++i) {
            EXPECT_EQ(restored[i]->setGeometryCalls, 0) << i;
            EXPECT_EQ(restored[i]->geometry(), stored[i]) << i;
        }

        // The last restored item lies exactly on slot 0 and holds it, so an added item takes slot 1.
        FreeItem const added = item();
        layout->addItem(added);
        EXPECT_TRUE(sameRect(added->geometry(), slot1));

        // A later change of the list (here its order turned round, with one more item) places only the new item.
        LayoutItems turned = layout->items();
        turned.reverse();
        FreeItem const another = item();
        turned.push_back(another);
        layout->setItems(turned);
        for (std::size_t i = 0; i < restored.size(); ++i) {
            EXPECT_EQ(restored[i]->setGeometryCalls, 0) << i;
            EXPECT_EQ(restored[i]->geometry(), stored[i]) << i;
        }
        EXPECT_EQ(added->setGeometryCalls, 1);
        EXPECT_TRUE(sameRect(another->geometry(), slot1));

        // A small item at the right edge, beyond the largest position a drag leaves, moved a little to the right.
        FreeItem const edge = restored[4];
        ASSERT_TRUE(layout->mouseLeftButtonPressEvent(QPointF(0.97, 0.65)));
        EXPECT_TRUE(layout->mouseMoveEvent(QPointF(0.98, 0.65), Qt::NoModifier, true));
        layout->mouseLeftButtonReleaseEvent(QPointF(0.98, 0.65));
        double const upper = kind == Kind::Customable ? 0.8 : 0.9305555555555556;
        EXPECT_TRUE(sameRect(edge->geometry(), QRectF(upper, 0.6, 0.04, 0.1)));
    }
}

TEST(FreeLayoutPlacement, RequiredItemCount)
{
    EXPECT_EQ(CustomableLayout().requiredItemCount(), 1u);
    EXPECT_EQ(GlobalLayout().requiredItemCount(), 0u);
}

// --- Dragging and resizing -----------------------------------------------------------------------------------------

// An item alone in its layout; no drawing has happened, so the snap limits are still 0.02. The box frame's lines
// (0, 0.5 and 1) are then the only snap targets.
struct DragCase
{
    char const* what;
    Kind kind;
    QRectF start;
    QPointF press;
    QPointF move;
    Qt::KeyboardModifiers modifiers;
    QRectF expected;
};

void runDrag(DragCase const& c, QSize const& resolution = QSize(1280, 720))
{
    SCOPED_TRACE(testing::Message() << nameOf(c.kind) << ": " << c.what);
    auto const layout = makeLayout(c.kind);
    layout->setResolution(resolution);
    FreeItem const dragged = item(c.start);
    layout->addItem(dragged);
    ASSERT_EQ(dragged->geometry(), c.start);
    ASSERT_TRUE(layout->mouseLeftButtonPressEvent(c.press));
    ASSERT_TRUE(layout->hasMouseFocus());
    EXPECT_TRUE(layout->mouseMoveEvent(c.move, c.modifiers, true));
    EXPECT_TRUE(sameRect(dragged->geometry(), c.expected));
    layout->mouseLeftButtonReleaseEvent(c.move);
    EXPECT_FALSE(layout->hasMouseFocus());
}

QRectF const start(0.125, 0.25, 0.5, 0.375); // right edge 0.625, bottom edge 0.625
QPointF const rightEdge(0.625, 0.4375), leftEdge(0.125, 0.4375), topEdge(0.375, 0.25), bottomEdge(0.375, 0.625);
QPointF const topLeft(0.125, 0.25), bottomRight(0.625, 0.625), inside(0.375, 0.4375);
Qt::KeyboardModifiers const none = Qt::NoModifier;

TEST(FreeLayoutDrag, EdgesAndCornersResizeWithinTheExtentsAndSnapToTheFrame)
{
    double const g = 0.06944444444444445; // 5/72
    DragCase const cases[] = {
        {"right edge plainly", Kind::Customable, start, rightEdge, {0.75, 0.4}, none, {0.125, 0.25, 0.625, 0.375}},
        {"right edge left of x + 0.2", Kind::Customable, start, rightEdge, {0.2, 0.4}, none, {0.125, 0.25, 0.2, 0.375}},
        {"right edge beyond x + 1", Kind::Customable, start, rightEdge, {1.5, 0.4}, none, {0.125, 0.25, 1.0, 0.375}},
        {"right edge snaps to the frame",
         Kind::Customable,
         start,
         rightEdge,
         {0.985, 0.4},
         none,
         {0.125, 0.25, 0.875, 0.375}},
        {"left edge right of r - 0.2", Kind::Customable, start, leftEdge, {0.9, 0.4}, none, {0.425, 0.25, 0.2, 0.375}},
        {"left edge beyond r - 1", Kind::Customable, start, leftEdge, {-1.0, 0.4}, none, {-0.375, 0.25, 1.0, 0.375}},
        {"left edge snaps to the frame", Kind::Customable, start, leftEdge, {0.01, 0.4}, none, {0, 0.25, 0.625, 0.375}},
        {"top edge snaps to the frame", Kind::Customable, start, topEdge, {0.3, 0.01}, none, {0.125, 0, 0.5, 0.625}},
        {"bottom edge snaps to the centre line",
         Kind::Customable,
         start,
         bottomEdge,
         {0.3, 0.51},
         none,
         {0.125, 0.25, 0.5, 0.25}},
        {"bottom edge below y + 1", Kind::Customable, start, bottomEdge, {0.3, 3.0}, none, {0.125, 0.25, 0.5, 1.0}},
        {"bottom-right corner", Kind::Customable, start, bottomRight, {0.9, 0.9}, none, {0.125, 0.25, 0.775, 0.65}},
        {"top-left corner to the frame's corner",
         Kind::Customable,
         start,
         topLeft,
         {0.0, 0.0},
         none,
         {0, 0, 0.625, 0.625}},
        {"right edge of an item reaching left of the frame stops at 0.2",
         Kind::Customable,
         QRectF(-0.5, 0.25, 1.0, 0.375),
         {0.5, 0.4375},
         {0.0, 0.4},
         none,
         {-0.5, 0.25, 0.7, 0.375}},
        {"left edge stops at 0.8",
         Kind::Customable,
         QRectF(0.5, 0.25, 0.75, 0.375),
         {0.5, 0.4375},
         {1.1, 0.4},
         none,
         {0.8, 0.25, 0.45, 0.375}},
        {"right edge left of x + 5/72", Kind::Global, start, rightEdge, {0.15, 0.4}, none, {0.125, 0.25, g, 0.375}},
        {"right edge beyond x + 3", Kind::Global, start, rightEdge, {5.0, 0.4}, none, {0.125, 0.25, 3.0, 0.375}},
        {"left edge right of r - 5/72", Kind::Global, start, leftEdge, {5.0, 0.4}, none, {0.625 - g, 0.25, g, 0.375}},
        {"top edge above b - 3", Kind::Global, start, topEdge, {0.3, -5.0}, none, {0.125, -2.375, 0.5, 3.0}},
        // The edge stops at 3 - 5/72; the position then goes back to 67/72, the width staying.
        {"left edge stops at 3 - 5/72",
         Kind::Global,
         QRectF(0.5, 0.25, 2.75, 0.5),
         {0.5, 0.5},
         {3.1, 0.5},
         none,
         {0.9305555555555556, 0.25, 3.25 - 2.9305555555555554, 0.5}},
    };
    for (auto const& c : cases)
        runDrag(c);
}

TEST(FreeLayoutDrag, MovingStopsAtTheVisibilityBounds)
{
    double const g = 0.06944444444444445; // 5/72
    // The press is at the item's centre, 0.25 right of and 0.1875 below its top-left corner.
    DragCase const cases[] = {
        {"plain move keeps the press offset",
         Kind::Customable,
         start,
         inside,
         {0.3, 0.36},
         none,
         {0.05, 0.1725, 0.5, 0.375}},
        {"far right: left edge at 0.8", Kind::Customable, start, inside, {5, 0.4375}, none, {0.8, 0.25, 0.5, 0.375}},
        {"far left: right edge at 0.2", Kind::Customable, start, inside, {-5, 0.4375}, none, {-0.3, 0.25, 0.5, 0.375}},
        {"far down: top edge at 0.8", Kind::Customable, start, inside, {0.375, 5}, none, {0.125, 0.8, 0.5, 0.375}},
        {"far up: bottom edge at 0.2",
         Kind::Customable,
         start,
         inside,
         {0.375, -5},
         none,
         {0.125, 0.2 - 0.375, 0.5, 0.375}},
        {"far right: left edge at 67/72",
         Kind::Global,
         start,
         inside,
         {5, 0.4375},
         none,
         {0.9305555555555556, 0.25, 0.5, 0.375}},
        {"far left: right edge at 5/72", Kind::Global, start, inside, {-5, 0.4375}, none, {g - 0.5, 0.25, 0.5, 0.375}},
        {"centre snaps to the frame's centre",
         Kind::Customable,
         QRectF(0.125, 0.25, 0.25, 0.25),
         {0.25, 0.375},
         {0.51, 0.49},
         none,
         {0.375, 0.375, 0.25, 0.25}},
        {"edges snap to the frame's corner",
         Kind::Customable,
         QRectF(0.125, 0.25, 0.25, 0.25),
         {0.25, 0.375},
         {0.135, 0.11},
         none,
         {0, 0, 0.25, 0.25}},
    };
    for (auto const& c : cases)
        runDrag(c);
}

TEST(FreeLayoutDrag, ControlMakesASquareInOutputPixelsShiftKeepsTheItemsRatio)
{
    // At 1280 x 720 the start is (160, 180, 640, 270) pixels.
    Qt::KeyboardModifiers const control = Qt::ControlModifier;
    DragCase const cases[] = {
        // 800 x 450 pixels: a 450-pixel square on the top-left corner.
        {"bottom-right corner keeps the top-left",
         Kind::Customable,
         start,
         bottomRight,
         {0.75, 0.875},
         control,
         {0.125, 0.25, 450.0 / 1280, 0.625}},
        // (80, 90, 720, 360): the 360-pixel square keeps the bottom-right corner at (800, 450).
        {"top-left corner keeps the bottom-right",
         Kind::Customable,
         start,
         topLeft,
         {0.0625, 0.125},
         control,
         {440.0 / 1280, 0.125, 360.0 / 1280, 0.5}},
        // (160, 45, 480, 405) to a 405-pixel square on the bottom-left corner (160, 450).
        {"top-right corner keeps the bottom-left",
         Kind::Customable,
         start,
         QPointF(0.625, 0.25),
         {0.5, 0.0625},
         control,
         {0.125, 0.0625, 405.0 / 1280, 0.5625}},
        // (240, 180, 560, 360) to a 360-pixel square on the top-right corner (800, 180).
        {"bottom-left corner keeps the top-right",
         Kind::Customable,
         start,
         QPointF(0.125, 0.625),
         {0.1875, 0.75},
         control,
         {440.0 / 1280, 0.25, 360.0 / 1280, 0.5}},
        // (160, 180, 800, 270): an 800-pixel square round the vertical centre 315.
        {"right edge keeps the vertical centre",
         Kind::Customable,
         start,
         rightEdge,
         {0.75, 0.4},
         control,
         {0.125, (315.0 - 400.0) / 720, 0.625, 800.0 / 720}},
        // (160, 90, 640, 360): a 360-pixel square round the horizontal centre 480.
        {"top edge keeps the horizontal centre",
         Kind::Customable,
         start,
         topEdge,
         {0.3, 0.125},
         control,
         {300.0 / 1280, 0.125, 360.0 / 1280, 0.5}},
        {"a move is not squared", Kind::Customable, start, inside, {0.3, 0.36}, control, {0.05, 0.1725, 0.5, 0.375}},
        {"Shift with Control corrects nothing",
         Kind::Customable,
         start,
         bottomRight,
         {0.75, 0.875},
         Qt::ShiftModifier | Qt::ControlModifier,
         {0.125, 0.25, 0.625, 0.625}},
        {"Control with Alt corrects nothing",
         Kind::Customable,
         start,
         bottomRight,
         {0.75, 0.875},
         Qt::ControlModifier | Qt::AltModifier,
         {0.125, 0.25, 0.625, 0.625}},
        {"Global squares too",
         Kind::Global,
         start,
         bottomRight,
         {0.75, 0.875},
         control,
         {0.125, 0.25, 450.0 / 1280, 0.625}},
    };
    for (auto const& c : cases)
        runDrag(c);

    // Without a frame size there is nothing to make square in: the plain resize stays.
    DragCase const unsized{"no resolution", Kind::Customable,           start, bottomRight, {0.75, 0.875},
                           control,         {0.125, 0.25, 0.625, 0.625}};
    runDrag(unsized, QSize(-1, -1));
    runDrag(unsized, QSize(0, 720));

    // Shift alone hands the rectangle and the grabbed portion to the item, and places what it answers.
    for (Kind const kind : {Kind::Customable, Kind::Global}) {
        SCOPED_TRACE(nameOf(kind));
        auto const layout = makeLayout(kind);
        auto const ratio = QSharedPointer<RatioItem>::create(start);
        layout->addItem(ratio);
        ratio->answer = QRectF(0.875, 0.25, 0.25, 0.125);
        ASSERT_TRUE(layout->mouseLeftButtonPressEvent(bottomRight));
        EXPECT_TRUE(layout->mouseMoveEvent({0.75, 0.875}, Qt::ShiftModifier, true));
        EXPECT_EQ(ratio->askedFor, Portion::BottomRight);
        EXPECT_TRUE(sameRect(ratio->askedWith, {0.125, 0.25, 0.625, 0.625}));
        // The answer's position still goes through the visibility bound; its size stays.
        EXPECT_TRUE(sameRect(ratio->geometry(), kind == Kind::Customable ? QRectF(0.8, 0.25, 0.25, 0.125)
                                                                         : QRectF(0.875, 0.25, 0.25, 0.125)));
    }
}

TEST(FreeLayoutDrag, WithoutTheMoveFlagTheInsideStaysButEdgesStillResize)
{
    CustomableLayout layout;
    FreeItem const dragged = item(start);
    layout.addItem(dragged);

    ASSERT_TRUE(layout.mouseLeftButtonPressEvent(inside));
    EXPECT_TRUE(layout.mouseMoveEvent({0.9, 0.9}, Qt::ControlModifier, false));
    EXPECT_EQ(dragged->geometry(), start);
    EXPECT_EQ(dragged->setGeometryCalls, 0);
    EXPECT_TRUE(layout.hasMouseFocus());
    layout.mouseLeftButtonReleaseEvent({0.9, 0.9});

    ASSERT_TRUE(layout.mouseLeftButtonPressEvent(rightEdge));
    EXPECT_TRUE(layout.mouseMoveEvent({0.75, 0.4}, Qt::NoModifier, false));
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.125, 0.25, 0.625, 0.375}));
}

TEST(FreeLayoutDrag, OtherItemsAttractButTheDraggedOneDoesNot)
{
    CustomableLayout layout;
    FreeItem const base = item(whole);
    FreeItem const target = item(QRectF(0.25, 0.125, 0.125, 0.125), true); // hidden items attract too
    FreeItem const dragged = item(QRectF(0.625, 0.625, 0.25, 0.25));
    layout.setItems({base, target, dragged});

    // The left edge comes within 0.01 of the target's right edge (0.375): it lands there.
    ASSERT_TRUE(layout.mouseLeftButtonPressEvent({0.625, 0.75}));
    EXPECT_TRUE(layout.mouseMoveEvent({0.385, 0.75}, Qt::NoModifier, true));
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.375, 0.625, 0.5, 0.25}));

    // Its own old edge at 0.375 is no target: with the target gone, 0.385 stays.
    layout.mouseLeftButtonReleaseEvent({});
    target->setGeometry(QRectF(0.0625, 0.0625, 0.0625, 0.0625));
    ASSERT_TRUE(layout.mouseLeftButtonPressEvent({0.375, 0.75}));
    EXPECT_TRUE(layout.mouseMoveEvent({0.385, 0.75}, Qt::NoModifier, true));
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.385, 0.625, 0.49, 0.25}));
}

// --- Press, move and release ---------------------------------------------------------------------------------------

TEST(FreeLayoutMouse, HoverSetsTheCursorOfThePortionUnderThePointer)
{
    CustomableLayout layout;
    layout.setItems({item(QRectF(0.25, 0.25, 0.5, 0.5))});
    struct Case
    {
        QPointF point;
        bool hit;
        CursorShape cursor;
    } const cases[] = {
        {{0.25, 0.5}, true, CursorShape::SizeHor},    {{0.75, 0.5}, true, CursorShape::SizeHor},
        {{0.5, 0.25}, true, CursorShape::SizeVer},    {{0.5, 0.75}, true, CursorShape::SizeVer},
        {{0.25, 0.25}, true, CursorShape::SizeFDiag}, {{0.75, 0.75}, true, CursorShape::SizeFDiag},
        {{0.75, 0.25}, true, CursorShape::SizeBDiag}, {{0.25, 0.75}, true, CursorShape::SizeBDiag},
        {{0.5, 0.5}, true, CursorShape::Arrow},       {{0.1, 0.1}, false, CursorShape::Arrow},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "point (" << c.point.x() << ", " << c.point.y() << ")");
        // From a different cursor each time, so that a stale one shows.
        layout.mouseMoveEvent({0.25, 0.5}, Qt::NoModifier, true);
        if (c.cursor == CursorShape::SizeHor)
            layout.mouseMoveEvent({0.5, 0.25}, Qt::NoModifier, true);
        EXPECT_EQ(layout.mouseMoveEvent(c.point, Qt::NoModifier, true), c.hit);
        EXPECT_EQ(layout.cursorShape(), c.cursor);
        EXPECT_FALSE(layout.hasMouseFocus()) << "hovering grabs nothing";
    }
    EXPECT_EQ(CustomableLayout().cursorShape(), CursorShape::Arrow);
}

TEST(FreeLayoutMouse, PressTakesTheTopmostVisibleItem)
{
    GlobalLayout layout;
    FreeItem const bottom = item(QRectF(0.125, 0.125, 0.5, 0.5));
    FreeItem const middle = item(QRectF(0.25, 0.25, 0.5, 0.5));
    FreeItem const top = item(QRectF(0.375, 0.375, 0.5, 0.5), true);
    layout.setItems({bottom, middle, top});

    // The hidden top item is neither hit nor moved; the middle one is above the bottom one.
    ASSERT_TRUE(layout.mouseLeftButtonPressEvent({0.5, 0.5}));
    layout.mouseMoveEvent({0.5625, 0.5}, Qt::NoModifier, true);
    EXPECT_TRUE(sameRect(middle->geometry(), {0.3125, 0.25, 0.5, 0.5}));
    EXPECT_EQ(bottom->setGeometryCalls, 0);
    EXPECT_EQ(top->setGeometryCalls, 0);
    layout.mouseLeftButtonReleaseEvent({0.5625, 0.5});

    // Hidden items are not hovered either.
    EXPECT_FALSE(layout.mouseMoveEvent({0.875, 0.875}, Qt::NoModifier, true));
    EXPECT_EQ(layout.cursorShape(), CursorShape::Arrow);
}

TEST(FreeLayoutMouse, PressMoveReleaseSequence)
{
    CustomableLayout layout;
    FreeItem const dragged = item(start);
    layout.addItem(dragged);

    // A press on nothing leaves the layout idle; the moves after it are hovers.
    EXPECT_FALSE(layout.mouseLeftButtonPressEvent({0.9, 0.9}));
    EXPECT_FALSE(layout.hasMouseFocus());
    EXPECT_TRUE(layout.mouseMoveEvent(rightEdge, Qt::NoModifier, true));
    EXPECT_EQ(layout.cursorShape(), CursorShape::SizeHor);
    EXPECT_EQ(dragged->setGeometryCalls, 0);

    // A drag leaves the hover's cursor as it was.
    ASSERT_TRUE(layout.mouseLeftButtonPressEvent(inside));
    EXPECT_TRUE(layout.hasMouseFocus());
    EXPECT_TRUE(layout.mouseMoveEvent({0.3, 0.36}, Qt::NoModifier, true));
    EXPECT_TRUE(layout.mouseMoveEvent({0.35, 0.36}, Qt::NoModifier, true));
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.1, 0.1725, 0.5, 0.375}));
    EXPECT_EQ(layout.cursorShape(), CursorShape::SizeHor);
    int const calls = dragged->setGeometryCalls;
    EXPECT_TRUE(layout.mouseMoveEvent({0.35, 0.36}, Qt::NoModifier, true));
    EXPECT_EQ(dragged->setGeometryCalls, calls) << "a step that changes nothing does not set the geometry";

    layout.mouseLeftButtonReleaseEvent({0.35, 0.36});
    EXPECT_FALSE(layout.hasMouseFocus());
    EXPECT_FALSE(layout.mouseMoveEvent({0.95, 0.95}, Qt::NoModifier, true));
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.1, 0.1725, 0.5, 0.375}));
}

TEST(FreeLayoutMouse, LosingTheDraggedItemTurnsTheRestOfTheDragIntoHovers)
{
    for (bool const byRemove : {true, false}) {
        SCOPED_TRACE(byRemove ? "removeItem" : "setItems without it");
        GlobalLayout layout;
        FreeItem const other = item(QRectF(0.5, 0.5, 0.25, 0.25));
        FreeItem const dragged = item(QRectF(0.125, 0.125, 0.25, 0.25));
        layout.setItems({other, dragged});
        ASSERT_TRUE(layout.mouseLeftButtonPressEvent({0.25, 0.25}));
        if (byRemove)
            layout.removeItem(dragged);
        else
            layout.setItems({other});

        // The grab lasts until the release, but nothing moves.
        EXPECT_TRUE(layout.hasMouseFocus());
        EXPECT_TRUE(layout.mouseMoveEvent({0.5, 0.625}, Qt::NoModifier, true));
        EXPECT_EQ(layout.cursorShape(), CursorShape::SizeHor);
        EXPECT_EQ(dragged->setGeometryCalls, 0);
        EXPECT_EQ(other->setGeometryCalls, 0);
        layout.mouseLeftButtonReleaseEvent({0.5, 0.625});
        EXPECT_FALSE(layout.hasMouseFocus());
    }

    // A new list that still holds the dragged item keeps the drag going.
    CustomableLayout layout;
    FreeItem const dragged = item(start);
    layout.setItems({dragged});
    ASSERT_TRUE(layout.mouseLeftButtonPressEvent(inside));
    layout.setItems({item(whole), dragged});
    layout.mouseMoveEvent({0.3, 0.36}, Qt::NoModifier, true);
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.05, 0.1725, 0.5, 0.375}));
}

TEST(FreeLayoutMouse, EmptyEntriesAreSkipped)
{
    CustomableLayout layout;
    FreeItem const real = item(QRectF(0.25, 0.25, 0.25, 0.25));
    layout.setItems({QSharedPointer<ILayoutItem>(), real, QSharedPointer<ILayoutItem>()});
    EXPECT_EQ(layout.itemCount(), 3u);
    EXPECT_TRUE(layout.mouseLeftButtonPressEvent({0.375, 0.375}));
    EXPECT_TRUE(layout.mouseMoveEvent({0.5, 0.375}, Qt::NoModifier, true));
    layout.resetItemPositions();
    EXPECT_TRUE(sameRect(real->geometry(), slot0));
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    layout.drawForUser(&painter, QRectF(0, 0, 20, 20));
}

// --- Drawing -------------------------------------------------------------------------------------------------------

int countPixels(QImage const& image, QRgb colour, QRect const& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

QImage drawn(Layout const& layout, QSize const& size = QSize(200, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    layout.drawForUser(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

TEST(FreeLayoutDrawing, OutlinesEveryVisibleItem)
{
    CustomableLayout layout;
    layout.setItems({item(QRectF(0.25, 0.25, 0.5, 0.5)), item(QRectF(0.0625, 0.0625, 0.25, 0.25), true)});
    QImage const image = drawn(layout, QSize(200, 100));
    QRgb const outline = qRgb(64, 64, 64); // white at alpha 64 over black
    // The visible item covers (50, 25, 100, 50) pixels: its edges are outlined, its inside is not filled.
    EXPECT_GT(countPixels(image, outline, QRect(49, 40, 3, 10)), 5);
    EXPECT_GT(countPixels(image, outline, QRect(149, 40, 3, 10)), 5);
    EXPECT_GT(countPixels(image, outline, QRect(80, 24, 10, 3)), 5);
    EXPECT_EQ(countPixels(image, outline, QRect(60, 35, 80, 30)), 0);
    // The hidden one, at (12.5, 6.25, 50, 25), is not: neither its left edge nor its top edge.
    EXPECT_EQ(countPixels(image, outline, QRect(10, 5, 5, 22)), 0);
    EXPECT_EQ(countPixels(image, outline, QRect(15, 4, 30, 5)), 0);
}

TEST(FreeLayoutDrawing, GuideLinesShowWhileDraggingInTheLayoutsColour)
{
    struct Case
    {
        Kind kind;
        QRgb colour;
        QRgb otherColour;
    } const cases[] = {
        {Kind::Customable, qRgb(0x17, 0xC0, 0xFF), qRgb(0xFF, 0x4D, 0x00)},
        {Kind::Global, qRgb(0xFF, 0x4D, 0x00), qRgb(0x17, 0xC0, 0xFF)},
    };
    QRect const column(99, 0, 3, 200), row(0, 99, 200, 3);
    for (auto const& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        auto const layout = makeLayout(c.kind);
        FreeItem const dragged = item(QRectF(0.125, 0.25, 0.25, 0.25));
        layout->addItem(dragged);
        EXPECT_EQ(countPixels(drawn(*layout), c.colour, QRect(0, 0, 200, 200)), 0) << "no guides before a drag";

        // The centre comes within the 5-pixel limit of the frame's centre (1 pixel right, 2 below) and snaps:
        // guides through the frame's centre lines, dashed over their whole length.
        ASSERT_TRUE(layout->mouseLeftButtonPressEvent({0.25, 0.375}));
        ASSERT_TRUE(layout->mouseMoveEvent({0.505, 0.51}, Qt::NoModifier, true));
        ASSERT_TRUE(sameRect(dragged->geometry(), {0.375, 0.375, 0.25, 0.25}));
        QImage image = drawn(*layout);
        int const vertical = countPixels(image, c.colour, column);
        int const horizontal = countPixels(image, c.colour, row);
        EXPECT_GT(vertical, 100);
        EXPECT_LT(vertical, 200) << "dashed";
        EXPECT_GT(horizontal, 100);
        EXPECT_LT(horizontal, 200) << "dashed";
        EXPECT_GT(countPixels(image, c.colour, QRect(99, 0, 3, 20)), 0) << "from the frame's top";
        EXPECT_GT(countPixels(image, c.colour, QRect(99, 180, 3, 20)), 0) << "to its bottom";
        EXPECT_EQ(countPixels(image, c.colour, QRect(0, 0, 90, 90)), 0) << "nothing else";
        EXPECT_EQ(countPixels(image, c.otherColour, QRect(0, 0, 200, 200)), 0);

        // The next step snaps to nothing: the guides of the previous one are gone.
        ASSERT_TRUE(layout->mouseMoveEvent({0.3125, 0.3125}, Qt::NoModifier, true));
        EXPECT_EQ(countPixels(drawn(*layout), c.colour, QRect(0, 0, 200, 200)), 0);

        // Guides are shown only while the drag lasts.
        ASSERT_TRUE(layout->mouseMoveEvent({0.505, 0.51}, Qt::NoModifier, true));
        EXPECT_GT(countPixels(drawn(*layout), c.colour, column), 100);
        layout->mouseLeftButtonReleaseEvent({0.505, 0.51});
        EXPECT_EQ(countPixels(drawn(*layout), c.colour, QRect(0, 0, 200, 200)), 0);
    }
}

TEST(FreeLayoutDrawing, DrawingSetsTheSnapLimitToFiveViewPixels)
{
    // 0.015 away from the frame's right edge: within the first limit of 0.02, then beyond 5 / 1000 and within
    // 5 / 200.
    struct Case
    {
        QSize view; // 0 x 0: not drawn at all
        bool snaps;
    } const cases[] = {
        {QSize(0, 0), true},
        {QSize(1000, 1000), false},
        {QSize(200, 1000), true},
        {QSize(1000, 200), false}, // the vertical limit does not count for a vertical edge
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view.width() << " x " << c.view.height());
        CustomableLayout layout;
        FreeItem const dragged = item(start);
        layout.addItem(dragged);
        if (!c.view.isEmpty())
            drawn(layout, c.view);
        ASSERT_TRUE(layout.mouseLeftButtonPressEvent(rightEdge));
        layout.mouseMoveEvent({0.985, 0.4}, Qt::NoModifier, true);
        EXPECT_TRUE(sameRect(dragged->geometry(), {0.125, 0.25, c.snaps ? 0.875 : 0.86, 0.375}));
    }

    // An empty view leaves the limits as they were.
    CustomableLayout layout;
    FreeItem const dragged = item(start);
    layout.addItem(dragged);
    drawn(layout, QSize(1000, 1000));
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    layout.drawForUser(&painter, QRectF(0, 0, 0, 0));
    ASSERT_TRUE(layout.mouseLeftButtonPressEvent(rightEdge));
    layout.mouseMoveEvent({0.985, 0.4}, Qt::NoModifier, true);
    EXPECT_TRUE(sameRect(dragged->geometry(), {0.125, 0.25, 0.86, 0.375}));
}

} // namespace free_layout_test

VZ_USE_TEST_MAIN(gui_application);
