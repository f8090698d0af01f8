/*
 * Drives GridLayout with normalized coordinates, where the frame runs from 0 to 1 both ways, and
 * checks the rectangles it gives its items, its splitters, its drawing and what it keeps in the
 * store. Most cases build a Grid, act on its layout through mouse events or list calls, and read
 * the outcome back through the items' geometry. The store cases also read the settings database,
 * through StoreNode objects or with SQL on the file, so a value is not merely confirmed by the
 * layout that wrote it. A drag needs its press, moves and release in that order, and the release
 * is what stores the positions.
 */
#include "libcore/video/layout/grid_layout.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/mouse/portion.h"
#include "tests/libcore/video/layout/layout_test_item.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace grid_test {

using core::AppSettingsObject;
using core::misc::CursorShape;
using core::video::layout::GridLayout;
using core::video::layout::LayoutItems;
using layout_test::Item;

using ItemPtr = QSharedPointer<Item>;

// Cells are compared with a tolerance: positions such as 1/3 come out of sums and differences.
::testing::AssertionResult sameRect(QRectF const& actual, QRectF const& expected)
{
    // The tolerance is absolute because many expected coordinates are 0, where a relative one
    // would allow no error. It is far above the rounding error of values around 1 and far below
    // the 1e-7 deviation used with restoreItems.
    auto const near = [](double a, double b) { return std::abs(a - b) < 1e-12; };
    if (near(actual.x(), expected.x()) && near(actual.y(), expected.y()) && near(actual.width(), expected.width()) &&
        near(actual.height(), expected.height()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ", " << actual.width() << ", "
                                         << actual.height() << ") instead of (" << expected.x() << ", " << expected.y()
                                         << ", " << expected.width() << ", " << expected.height() << ")";
}

// A grid with `count` items in it, handed out in list order.
struct Grid
{
    // Creates the items and hands them to the layout in a single setItems call. With a count of 0
    // the list is empty, and a test adds its own items through the layout; cell() does not know
    // those.
    Grid(unsigned long rows, unsigned long columns, std::size_t count) : layout(rows, columns)
    {
        LayoutItems list;
        for (std::size_t i = 0; i < count; ++i) {
            // The starting rectangle is 0.1 wide, while the narrowest even cell of a five-column
            // grid is 0.2, so an item that was never laid out cannot pass for one on its cell.
            items.push_back(ItemPtr::create(QRectF(0.3, 0.3, 0.1, 0.1)));
            list.push_back(items.back());
        }
        layout.setItems(list);
    }

    // Reads the item itself, not the layout, so it shows what the layout last set. An index beyond
    // the items throws through at().
    QRectF cell(std::size_t index) const { return items.at(index)->geometry(); }

    // Runs one whole drag. The point `from` has to be within reach of a splitter, since a press on
    // a plain cell is handled without giving the layout the mouse focus that is expected here. The
    // splitter goes to the pointer's coordinate, limited by its bounds, and any small offset of
    // the press is not kept.
    void drag(QPointF const& from, QPointF const& to)
    {
        EXPECT_TRUE(layout.mouseLeftButtonPressEvent(from));
        EXPECT_TRUE(layout.hasMouseFocus());
        EXPECT_TRUE(layout.mouseMoveEvent(to, Qt::NoModifier, true));
        layout.mouseLeftButtonReleaseEvent(to);
        EXPECT_FALSE(layout.hasMouseFocus());
    }

    GridLayout layout;
    std::vector<ItemPtr> items;
};

TEST(GridLayoutCells, EveryGridOfOneToFiveRowsAndColumnsStartsEvenlyDivided)
{
    for (unsigned long rows = 1; rows <= 5; ++rows) {
        for (unsigned long columns = 1; columns <= 5; ++columns) {
            SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
            Grid grid(rows, columns, rows * columns);
            EXPECT_EQ(grid.layout.requiredItemCount(), rows * columns);
            // Filled row by row.
            for (std::size_t i = 0; i < rows * columns; ++i) {
                // Integer division gives the row and the remainder the column. In a 3 x 3 grid,
                // item 5 has row 1 and column 2, which gives the rectangle (2/3, 1/3, 1/3, 1/3).
                double const row = static_cast<double>(i / columns);
                double const column = static_cast<double>(i % columns);
                EXPECT_TRUE(sameRect(grid.cell(i), QRectF(column / columns, row / rows, 1.0 / columns, 1.0 / rows)))
                    << "item " << i;
            }
        }
    }
}

TEST(GridLayoutCells, ItemsBeyondTheGridLieFlatOnTheBottomEdge)
{
    // The grid has two cells, so items 2, 3 and 4 are surplus. They go on through the columns in
    // turn, 0, 1 and 0 again, at y = 1 with no height.
    Grid grid(1, 2, 5);
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.5, 1)));
    EXPECT_TRUE(sameRect(grid.cell(1), QRectF(0.5, 0, 0.5, 1)));
    EXPECT_TRUE(sameRect(grid.cell(2), QRectF(0, 1, 0.5, 0)));
    EXPECT_TRUE(sameRect(grid.cell(3), QRectF(0.5, 1, 0.5, 0)));
    EXPECT_TRUE(sameRect(grid.cell(4), QRectF(0, 1, 0.5, 0)));

    // Flat as they are, they keep the grip band along the bottom edge, within 0.015 of it.
    using core::video::mouse::Portion;
    using core::video::mouse::portionAtPoint;
    // With no height, the top and bottom edges coincide at y = 1, and the side of the line on
    // which the point lies decides the portion. A distance of 0.01 is within the band, 0.02 is
    // not.
    EXPECT_EQ(portionAtPoint(grid.cell(2), QPointF(0.25, 0.99)), Portion::Top);
    EXPECT_EQ(portionAtPoint(grid.cell(2), QPointF(0.25, 1.01)), Portion::Bottom);
    EXPECT_EQ(portionAtPoint(grid.cell(2), QPointF(0.25, 0.98)), Portion::Outside);
    EXPECT_EQ(portionAtPoint(QRectF(0.5, 0.5, 0, 0), QPointF(0.49, 0.49)), Portion::TopLeft);
    EXPECT_EQ(portionAtPoint(QRectF(0.5, 0.5, 0, 0), QPointF(0.51, 0.51)), Portion::BottomRight);

    // The same below a grid of two rows, with the column splitter moved.
    Grid cross(2, 2, 5);
    // At y = 0.2 the row splitter at 0.5 is out of reach, so the column splitter moves alone. Item
    // 4 is in column 0 of the surplus row and takes the new width of 0.7.
    cross.drag(QPointF(0.5, 0.2), QPointF(0.7, 0.2));
    EXPECT_TRUE(sameRect(cross.cell(4), QRectF(0, 1, 0.7, 0)));
}

TEST(GridLayoutCells, ListChangesLayTheItemsOutAgainInListOrder)
{
    Grid grid(2, 2, 0);
    // The spy is made after the Grid constructor has called setItems, so the counts below start
    // from zero.
    QSignalSpy changes(&grid.layout, &GridLayout::itemsChanged);
    auto const a = ItemPtr::create();
    auto const b = ItemPtr::create();
    auto const c = ItemPtr::create();
    grid.layout.addItem(a);
    EXPECT_TRUE(sameRect(a->geometry(), QRectF(0, 0, 0.5, 0.5)));
    grid.layout.addItem(b);
    grid.layout.addItem(c);
    EXPECT_TRUE(sameRect(c->geometry(), QRectF(0, 0.5, 0.5, 0.5)));
    EXPECT_EQ(changes.count(), 3);

    // Removing the first moves the others up one cell each.
    grid.layout.removeItem(a);
    EXPECT_TRUE(sameRect(b->geometry(), QRectF(0, 0, 0.5, 0.5)));
    EXPECT_TRUE(sameRect(c->geometry(), QRectF(0.5, 0, 0.5, 0.5)));
    EXPECT_EQ(changes.count(), 4);
    // Replacing the whole list counts as one change, however many items move.
    grid.layout.setItems({c, b, a});
    EXPECT_TRUE(sameRect(c->geometry(), QRectF(0, 0, 0.5, 0.5)));
    EXPECT_TRUE(sameRect(a->geometry(), QRectF(0, 0.5, 0.5, 0.5)));
    EXPECT_EQ(changes.count(), 5);

    // A null entry keeps its cell and is otherwise left alone.
    grid.layout.setItems({a, QSharedPointer<Item>(), b});
    // The null entry has index 1, the upper right cell, so b at index 2 begins the second row. The
    // press below lands in that upper right cell and finds no item to take it.
    EXPECT_TRUE(sameRect(b->geometry(), QRectF(0, 0.5, 0.5, 0.5)));
    EXPECT_FALSE(grid.layout.mouseLeftButtonPressEvent(QPointF(0.75, 0.25)));
}

// Items read back from the store: one saved on its cell is not touched (not even set to the same rectangle, which
// would write it again), one that does not lie on its cell is put there.
TEST(GridLayoutCells, RestoredItemsOnTheirCellsAreLeftAlone)
{
    Grid grid(2, 2, 0);
    QSignalSpy changes(&grid.layout, &GridLayout::itemsChanged);
    auto const onCell = ItemPtr::create(QRectF(0, 0, 0.5, 0.5));
    auto const offCell = ItemPtr::create(QRectF(0.1, 0.1, 0.2, 0.2));
    // The height is off by 1e-7. That is enough to count as off the cell, so the layout may not
    // compare more loosely than this when it decides whether to leave an item alone.
    auto const nearlyOnCell = ItemPtr::create(QRectF(0, 0.5, 0.5, 0.5000001));
    grid.layout.restoreItems({onCell, offCell, nearlyOnCell});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(onCell->setGeometryCalls, 0);
    EXPECT_EQ(offCell->setGeometryCalls, 1);
    EXPECT_TRUE(sameRect(offCell->geometry(), QRectF(0.5, 0, 0.5, 0.5)));
    EXPECT_EQ(nearlyOnCell->setGeometryCalls, 1);
    EXPECT_TRUE(sameRect(nearlyOnCell->geometry(), QRectF(0, 0.5, 0.5, 0.5)));
    EXPECT_EQ(grid.layout.itemCount(), 3u);
}

TEST(GridLayoutCells, RowOrColumnCountsOutsideOneToFiveAreRefused)
{
    // The values are the nearest ones outside the range, 0 and 6, for each direction. Where both
    // counts are wrong the message names the rows, so the row count has to be checked first.
    struct Case
    {
        unsigned long rows;
        unsigned long columns;
        char const* message;
    };
    Case const cases[] = {
        {0, 2, "Unsupported row count."},    {6, 2, "Unsupported row count."}, {2, 0, "Unsupported column count."},
        {2, 6, "Unsupported column count."}, {0, 0, "Unsupported row count."}, {9, 9, "Unsupported row count."},
    };
    for (auto const& c : cases) {
        try {
            GridLayout grid(c.rows, c.columns);
            // Reached when the constructor did not throw.
            ADD_FAILURE() << c.rows << " x " << c.columns << " was made";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), c.message) << c.rows << " x " << c.columns;
        }
    }
}

// The bounds of the splitters of a grid with n of them in one direction, so that each cell keeps at least 0.2 of
// the frame.
struct SplitterBounds
{
    double position;
    double minimum;
    double maximum;
};

// Gives the table entry for a number of splitters; the empty first entry makes the index equal to
// that number. More than 4 throws through at(). The table is static, so the returned reference
// stays valid.
std::vector<SplitterBounds> const& expectedBounds(std::size_t splitters)
{
    // An inner bound lies 0.1 to either side of the midpoint between two evenly spread splitters.
    // With three splitters, 0.25 and 0.5 have the midpoint 0.375, so the first stops at 0.275 and
    // the second at 0.475, which leaves 0.2 between them. The outer bounds are 0.2 and 0.8. With
    // four splitters the minimum and maximum coincide and nothing can move.
    static std::vector<std::vector<SplitterBounds>> const bounds = {
        {},
        {{0.5, 0.2, 0.8}},
        {{1.0 / 3, 0.2, 0.4}, {2.0 / 3, 0.6, 0.8}},
        {{0.25, 0.2, 0.275}, {0.5, 0.475, 0.525}, {0.75, 0.725, 0.8}},
        {{0.2, 0.2, 0.2}, {0.4, 0.4, 0.4}, {0.6, 0.6, 0.6}, {0.8, 0.8, 0.8}},
    };
    return bounds.at(splitters);
}

// Each splitter gets a fresh grid, so its neighbours stand at their even positions. The bounds do
// not depend on where the neighbours are.
TEST(GridLayoutSplitters, DraggingStopsAtTheBoundsOfEachSplitter)
{
    for (std::size_t n = 1; n <= 4; ++n) {
        auto const& bounds = expectedBounds(n);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(std::to_string(n) + " splitters, splitter " + std::to_string(i));
            auto const cells = static_cast<unsigned long>(n + 1);

            // Columns: the splitter is the right edge of cell i.
            Grid columns(1, cells, n + 1);
            double const p = bounds[i].position;
            // The target lies far outside the frame, so the result is the bound itself. The
            // neighbouring cell has to begin exactly where this one ends.
            columns.drag(QPointF(p, 0.5), QPointF(-3, 0.5));
            EXPECT_NEAR(columns.cell(i).right(), bounds[i].minimum, 1e-12);
            EXPECT_NEAR(columns.cell(i + 1).left(), bounds[i].minimum, 1e-12);
            // The splitter is now at its minimum, so the second drag has to pick it up from there
            // and not from p.
            columns.drag(QPointF(columns.cell(i).right(), 0.5), QPointF(3, 0.5));
            EXPECT_NEAR(columns.cell(i).right(), bounds[i].maximum, 1e-12);

            // Rows: the bottom edge of cell i; a drag along the line moves nothing.
            Grid rows(cells, 1, n + 1);
            rows.drag(QPointF(0.5, p), QPointF(0.9, 3));
            EXPECT_NEAR(rows.cell(i).bottom(), bounds[i].maximum, 1e-12);
            EXPECT_NEAR(rows.cell(i).width(), 1.0, 1e-12);
            rows.drag(QPointF(0.1, rows.cell(i).bottom()), QPointF(0.1, -3));
            EXPECT_NEAR(rows.cell(i).bottom(), bounds[i].minimum, 1e-12);

            // No cell ever gets less than the minimum extent, whatever the neighbours do.
            for (std::size_t k = 0; k <= n; ++k)
                EXPECT_GE(rows.cell(k).height(), 0.2 - 1e-12) << "cell " << k;
        }
    }
}

TEST(GridLayoutSplitters, TwoColumnsFollowTheDragWithinTheirBounds)
{
    Grid grid(1, 2, 2);
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.5, 1)));
    EXPECT_TRUE(sameRect(grid.cell(1), QRectF(0.5, 0, 0.5, 1)));

    // The press is 0.01 beside the splitter, within reach. The first move then puts the splitter
    // at 0.6, not at 0.59, so the offset is dropped.
    ASSERT_TRUE(grid.layout.mouseLeftButtonPressEvent(QPointF(0.51, 0.3)));
    struct Step
    {
        double x;
        double splitter;
    };
    // Every move lays the items out again; the y of the point plays no part.
    for (Step const step : {Step{0.6, 0.6}, Step{0.9, 0.8}, Step{0.1, 0.2}, Step{0.35, 0.35}}) {
        // 0.9 stops at 0.8 and 0.1 at 0.2, and the step to 0.35 then follows the pointer again: a
        // bound reached earlier does not hold the splitter. Neither the Shift key nor the y of 5,
        // well outside the frame, changes the result.
        EXPECT_TRUE(grid.layout.mouseMoveEvent(QPointF(step.x, 5), Qt::ShiftModifier, false));
        EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, step.splitter, 1))) << step.x;
        EXPECT_TRUE(sameRect(grid.cell(1), QRectF(step.splitter, 0, 1 - step.splitter, 1))) << step.x;
    }
    grid.layout.mouseLeftButtonReleaseEvent(QPointF(0.35, 5));

    // After the release moves only hover.
    EXPECT_TRUE(grid.layout.mouseMoveEvent(QPointF(0.7, 0.5), Qt::NoModifier, true));
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.35, 1)));
}

TEST(GridLayoutSplitters, PressingAtTheCrossingMovesBothSplitters)
{
    Grid grid(2, 2, 4);
    // Both coordinates are 0.019 from the crossing, just inside a reach of about 0.02, so the
    // press grabs the column and the row splitter together.
    grid.drag(QPointF(0.519, 0.481), QPointF(0.3, 0.7));
    double const v = 0.3;
    double const h = 0.7;
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, v, h)));
    EXPECT_TRUE(sameRect(grid.cell(1), QRectF(v, 0, 1 - v, h)));
    EXPECT_TRUE(sameRect(grid.cell(2), QRectF(0, h, v, 1 - h)));
    EXPECT_TRUE(sameRect(grid.cell(3), QRectF(v, h, 1 - v, 1 - h)));

    // Beside the crossing only one of them is grabbed.
    grid.drag(QPointF(0.3, 0.2), QPointF(0.6, 0.4));
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.6, h)));
    // Here the row splitter at 0.7 is in reach and the column splitter at 0.6 is not, so the 0.1
    // in the target's x is ignored.
    grid.drag(QPointF(0.9, 0.7), QPointF(0.1, 0.5));
    EXPECT_TRUE(sameRect(grid.cell(3), QRectF(0.6, 0.5, 0.4, 0.5)));
}

// Being handled and taking the focus are separate results. A visible item makes a press handled,
// also in a band of 0.015 around it, but only a splitter gives the focus. Splitters work with no
// items or with hidden ones.
TEST(GridLayoutSplitters, PressIsHandledOverAVisibleItemOrASplitter)
{
    struct Case
    {
        char const* what;
        bool withItems;
        bool hidden;
        QPointF point;
        bool handled;
        bool focus;
    };
    Case const cases[] = {
        {"on a splitter, no items", false, false, QPointF(0.5, 0.9), true, true},
        {"in a cell, no items", false, false, QPointF(0.25, 0.25), false, false},
        {"in a cell", true, false, QPointF(0.25, 0.25), true, false},
        {"in the band outside the frame", true, false, QPointF(1.01, 0.25), true, false},
        {"beyond the band", true, false, QPointF(1.02, 0.25), false, false},
        {"in a cell of hidden items", true, true, QPointF(0.25, 0.25), false, false},
        {"on a splitter between hidden items", true, true, QPointF(0.5, 0.25), true, true},
    };
    for (auto const& c : cases) {
        Grid grid(2, 2, c.withItems ? 4 : 0);
        for (auto const& item : grid.items)
            item->setHidden(c.hidden);
        // The grid is new for each case, so the focus from a press on a splitter does not carry
        // over to the next one.
        EXPECT_EQ(grid.layout.mouseLeftButtonPressEvent(c.point), c.handled) << c.what;
        EXPECT_EQ(grid.layout.hasMouseFocus(), c.focus) << c.what;
    }
}

TEST(GridLayoutSplitters, HoverShowsTheResizeCursorOfTheSplittersInReach)
{
    struct Case
    {
        QPointF point;
        CursorShape cursor;
    };
    // A column splitter gives SizeHor, a row splitter SizeVer and both together SizeFDiag. At 0.52
    // and 0.48 the distance is just out of reach, which leaves the other splitter's cursor. The
    // crossing comes up again after the arrow to show that each move works out the cursor anew.
    Case const cases[] = {
        {QPointF(0.5, 0.5), CursorShape::SizeFDiag}, {QPointF(0.519, 0.481), CursorShape::SizeFDiag},
        {QPointF(0.5, 0.2), CursorShape::SizeHor},   {QPointF(0.2, 0.5), CursorShape::SizeVer},
        {QPointF(0.52, 0.5), CursorShape::SizeVer},  {QPointF(0.5, 0.48), CursorShape::SizeHor},
        {QPointF(0.2, 0.2), CursorShape::Arrow},     {QPointF(0.5, 0.5), CursorShape::SizeFDiag},
    };
    Grid grid(2, 2, 4);
    EXPECT_EQ(grid.layout.cursorShape(), CursorShape::Arrow);
    for (auto const& c : cases) {
        EXPECT_TRUE(grid.layout.mouseMoveEvent(c.point, Qt::NoModifier, true));
        EXPECT_EQ(grid.layout.cursorShape(), c.cursor) << c.point.x() << ", " << c.point.y();
    }

    // The reach follows the splitters; during a drag the cursor stays as the last hover left it.
    grid.drag(QPointF(0.5, 0.2), QPointF(0.7, 0.9));
    grid.layout.mouseMoveEvent(QPointF(0.5, 0.2), Qt::NoModifier, true);
    EXPECT_EQ(grid.layout.cursorShape(), CursorShape::Arrow);
    grid.layout.mouseMoveEvent(QPointF(0.71, 0.2), Qt::NoModifier, true);
    EXPECT_EQ(grid.layout.cursorShape(), CursorShape::SizeHor);
    ASSERT_TRUE(grid.layout.mouseLeftButtonPressEvent(QPointF(0.7, 0.2)));
    grid.layout.mouseMoveEvent(QPointF(0.2, 0.2), Qt::NoModifier, true);
    EXPECT_EQ(grid.layout.cursorShape(), CursorShape::SizeHor);

    // A single cell has nothing to resize.
    Grid single(1, 1, 1);
    single.layout.mouseMoveEvent(QPointF(0.5, 0.5), Qt::NoModifier, true);
    EXPECT_EQ(single.layout.cursorShape(), CursorShape::Arrow);
    // The point is well below the frame because the one visible item would handle a press inside
    // it.
    EXPECT_FALSE(single.layout.mouseLeftButtonPressEvent(QPointF(0.5, 1.5)));
}

TEST(GridLayoutSplitters, FiveRowsCannotBeResized)
{
    Grid grid(5, 2, 10);
    // The splitters still take the press and the focus, which drag() expects; it is their equal
    // minimum and maximum that hold them in place. The x of 0.25 keeps the column splitter out of
    // reach.
    grid.drag(QPointF(0.25, 0.4), QPointF(0.25, 0.5));
    grid.drag(QPointF(0.25, 0.8), QPointF(0.25, 0.1));
    for (std::size_t row = 0; row < 5; ++row)
        EXPECT_TRUE(sameRect(grid.cell(row * 2), QRectF(0, row * 0.2, 0.5, 0.2))) << "row " << row;
    // The columns still move.
    grid.drag(QPointF(0.5, 0.3), QPointF(0.25, 0.3));
    // Item 9 is row 4, column 1, so it shows the moved column splitter and the unmoved last row at
    // once.
    EXPECT_TRUE(sameRect(grid.cell(9), QRectF(0.25, 0.8, 0.75, 0.2)));
}

TEST(GridLayoutSplitters, DrawsEachSplitterAndNoItemOutlines)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    Grid grid(2, 3, 6);
    // The pen has a colour and width of its own, so the comparison after drawing shows that
    // drawForUser puts the painter's pen back. Being pure green, it would also leave no red in the
    // image.
    QPen const callerPen(Qt::green, 5);
    {
        QPainter painter(&image);
        painter.setPen(callerPen);
        grid.layout.drawForUser(&painter, QRectF(0, 0, 200, 100));
        EXPECT_EQ(painter.pen(), callerPen);
    }
    // Columns at x = trunc(200/3) = 66 and trunc(400/3) = 133, the row at y = 50.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The background has no red, so red marks what was drawn. An item outline would light
            // pixels off the three lines and fail the check below.
            if (qRed(image.pixel(x, y)) == 0)
                continue;
            ++lit;
            EXPECT_TRUE(x == 66 || x == 133 || y == 50) << x << ", " << y;
        }
    }
    // Three complete lines cover 2 * 100 + 200 - 2 = 398 pixels, as the two crossings are shared.
    // The limit of 360 leaves room for lines that stop a little short of the edges.
    EXPECT_GT(lit, 2 * 90 + 180);
    EXPECT_EQ(qRed(image.pixel(66, 10)), 64);
    EXPECT_EQ(qRed(image.pixel(133, 90)), 64);
    EXPECT_EQ(qRed(image.pixel(20, 50)), 64);
}

// A store object read and written as it is.
class StoreNode final : public AppSettingsObject
{
public:
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// The splitter positions that the store holds for a layout object, by direction; nullopt for a missing value.
std::optional<double> storedPosition(int layoutId, char const* direction, int index)
{
    StoreNode layoutNode;
    layoutNode.load(layoutId);
    StoreNode splitters;
    splitters.load(layoutNode.getObjectID(QString::fromLatin1(direction)));
    bool found = false;
    QVariant const value = splitters.getValue(QStringLiteral("position_%1").arg(index), QVariant(), &found);
    if (!found)
        return std::nullopt;
    EXPECT_EQ(value.userType(), QMetaType::Double) << direction << " " << index;
    return value.toDouble();
}

// Queries the settings file directly, so the counts below do not depend on what any object in
// memory believes it has stored.
QString storeQuery(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

int storedValueCount(int objectId)
{
    return storeQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(objectId)).toInt();
}

// For a layout object this counts its splitter objects, at most one per direction.
int childCount(int objectId)
{
    return storeQuery(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1;").arg(objectId)).toInt();
}

TEST(GridLayoutStore, ReleaseStoresThePositionsAndALoadBringsThemBack)
{
    Grid grid(2, 3, 6);
    // The first save gives the layout its identifier, so ID() is read after it. The positions are
    // compared exactly from here on, so 2.0 / 3 has to survive the store without rounding.
    ASSERT_TRUE(grid.layout.save(true));
    int const id = grid.layout.ID();
    ASSERT_GT(id, 0);
    EXPECT_EQ(storedPosition(id, "horizontal", 0), 0.5);
    EXPECT_EQ(storedPosition(id, "vertical", 1), 2.0 / 3);

    // A drag changes nothing in the store until the release.
    ASSERT_TRUE(grid.layout.mouseLeftButtonPressEvent(QPointF(1.0 / 3, 0.5)));
    grid.layout.mouseMoveEvent(QPointF(0.25, 0.7), Qt::NoModifier, true);
    EXPECT_EQ(storedPosition(id, "vertical", 0), 1.0 / 3);
    EXPECT_EQ(storedPosition(id, "horizontal", 0), 0.5);
    grid.layout.mouseLeftButtonReleaseEvent(QPointF(0.25, 0.7));
    EXPECT_EQ(storedPosition(id, "vertical", 0), 0.25);
    EXPECT_EQ(storedPosition(id, "vertical", 1), 2.0 / 3);
    EXPECT_EQ(storedPosition(id, "horizontal", 0), 0.7);
    EXPECT_EQ(storedPosition(id, "horizontal", 1), std::nullopt);
    EXPECT_EQ(storedPosition(id, "vertical", 2), std::nullopt);
    EXPECT_EQ(childCount(id), 2) << "one object per direction, reused by every save";
    grid.drag(QPointF(2.0 / 3, 0.2), QPointF(0.75, 0.2));
    EXPECT_EQ(childCount(id), 2);

    // The new grid starts evenly divided, and load() alone has to move its items. The stored
    // columns 0.25 and 0.75 give item 1 a width of 0.5.
    Grid loaded(2, 3, 6);
    loaded.layout.load(id);
    EXPECT_TRUE(sameRect(loaded.cell(0), QRectF(0, 0, 0.25, 0.7)));
    EXPECT_TRUE(sameRect(loaded.cell(1), QRectF(0.25, 0, 0.5, 0.7)));
    EXPECT_TRUE(sameRect(loaded.cell(5), QRectF(0.75, 0.7, 0.25, 0.3)));
}

TEST(GridLayoutStore, SavingWithoutFullWritesNothing)
{
    Grid grid(2, 2, 4);
    // Gives the layout an identifier without storing positions, so a child or value found later
    // could only come from one of the saves.
    grid.layout.initIntoSettings();
    int const id = grid.layout.ID();
    ASSERT_TRUE(grid.layout.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    grid.layout.mouseMoveEvent(QPointF(0.3, 0.3), Qt::NoModifier, true);
    // A save that is not full reports success although it leaves the moved splitters unwritten.
    EXPECT_TRUE(grid.layout.saveToSettings(false));
    EXPECT_TRUE(grid.layout.save(false));
    EXPECT_EQ(childCount(id), 0);
    EXPECT_EQ(storedValueCount(id), 0);

    // The drag is still open, and the full save writes the position the splitter has at this
    // moment.
    EXPECT_TRUE(grid.layout.saveToSettings(true));
    EXPECT_EQ(storedPosition(id, "vertical", 0), 0.3);
}

TEST(GridLayoutStore, StoredPositionsAreBoundedAndMissingOnesLeaveTheSplitter)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<int, QVariant>> stored; // vertical positions by index
        std::vector<double> expected;                 // the three column splitters after the load
    };
    double const quarter = 1.0 / 4;
    // Each position is limited on its own. With three splitters, 0.95, 0.1 and 0.1 become 0.275,
    // 0.475 and 0.725, which are in order again although the stored values were not. A missing
    // index keeps the even position of the new grid, and indexes from 3 on have no splitter to go
    // to.
    Case const cases[] = {
        {"inside the bounds", {{0, 0.22}, {1, 0.51}, {2, 0.78}}, {0.22, 0.51, 0.78}},
        {"outside the bounds", {{0, 0.95}, {1, 0.1}, {2, 0.1}}, {0.275, 0.475, 0.725}},
        {"one missing", {{1, 0.52}}, {quarter, 0.52, 0.75}},
        {"beyond the splitters", {{3, 0.9}, {7, 0.1}}, {quarter, 0.5, 0.75}},
        {"text of a number", {{0, QStringLiteral("0.21")}}, {0.21, 0.5, 0.75}},
    };
    for (auto const& c : cases) {
        StoreNode layoutNode;
        StoreNode vertical;
        for (auto const& [index, value] : c.stored)
            ASSERT_TRUE(vertical.setValue(QStringLiteral("position_%1").arg(index), value));
        // The link needs the identifier of the child, so the values are set first, which puts that
        // node into the store.
        ASSERT_TRUE(layoutNode.setObjectID(QStringLiteral("vertical"), vertical.ID(), false));

        Grid grid(1, 4, 4);
        grid.layout.load(layoutNode.ID());
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(grid.cell(i).right(), c.expected[i], 1e-12) << c.what << ", splitter " << i;
    }

    // The single splitter of a two-cell grid: 0.95 loads as 0.8.
    StoreNode layoutNode;
    StoreNode vertical;
    ASSERT_TRUE(vertical.setValue(QStringLiteral("position_0"), 0.95));
    ASSERT_TRUE(layoutNode.setObjectID(QStringLiteral("vertical"), vertical.ID(), false));
    Grid two(1, 2, 2);
    two.layout.load(layoutNode.ID());
    EXPECT_TRUE(sameRect(two.cell(1), QRectF(0.8, 0, 0.2, 1)));
}

TEST(GridLayoutStore, AnObjectWithoutSplitterChildrenLeavesThePositionsInMemory)
{
    Grid grid(2, 2, 4);
    // The release stores the positions, so the grid is already bound to one object when it is
    // loaded with another.
    grid.drag(QPointF(0.5, 0.5), QPointF(0.4, 0.6));
    StoreNode empty;
    // This object has an identifier but no children, so the load finds no positions to apply.
    empty.initIntoSettings();
    grid.layout.load(empty.ID());
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.4, 0.6)));
    EXPECT_EQ(grid.layout.ID(), empty.ID());

    // Saving now goes into new objects below this one, not into those of the earlier binding.
    EXPECT_TRUE(grid.layout.save(true));
    EXPECT_EQ(childCount(empty.ID()), 2);
    EXPECT_EQ(storedPosition(empty.ID(), "vertical", 0), 0.4);
}

TEST(GridLayoutStore, ResetSpreadsTheSplittersEvenlyAndStoresThemAtOnce)
{
    Grid grid(3, 2, 6);
    ASSERT_TRUE(grid.layout.save(true));
    int const id = grid.layout.ID();
    grid.drag(QPointF(0.5, 0.1), QPointF(0.75, 0.1));
    grid.drag(QPointF(0.1, 2.0 / 3), QPointF(0.1, 0.75));
    ASSERT_TRUE(sameRect(grid.cell(5), QRectF(0.75, 0.75, 0.25, 0.25)));

    // No save follows this call, so the values read below show that the reset itself writes them,
    // in both directions.
    grid.layout.resetItemPositions();
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.5, 1.0 / 3)));
    EXPECT_TRUE(sameRect(grid.cell(5), QRectF(0.5, 2.0 / 3, 0.5, 1.0 / 3)));
    EXPECT_EQ(storedPosition(id, "vertical", 0), 0.5);
    EXPECT_EQ(storedPosition(id, "horizontal", 0), 1.0 / 3);
    EXPECT_EQ(storedPosition(id, "horizontal", 1), 2.0 / 3);
}

TEST(GridLayoutStore, ASaveInsideAnotherThreadsTransactionFailsAndKeepsThePositions)
{
    Grid grid(1, 2, 2);
    // The layout gets its identifier before the other transaction opens, so what fails below is
    // the storing of the positions.
    grid.layout.initIntoSettings();
    int const id = grid.layout.ID();
    {
        test_support::TransactionElsewhere elsewhere;
        ASSERT_TRUE(elsewhere.isOpen());
        EXPECT_FALSE(grid.layout.saveToSettings(true));
        ASSERT_TRUE(grid.layout.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
        grid.layout.mouseMoveEvent(QPointF(0.6, 0.5), Qt::NoModifier, true);
        // The save on release fails as well, but the drag still ends normally and the splitter
        // stays at 0.6. Once the other transaction is gone, the next full save stores that
        // position.
        grid.layout.mouseLeftButtonReleaseEvent(QPointF(0.6, 0.5));
    }
    EXPECT_TRUE(sameRect(grid.cell(0), QRectF(0, 0, 0.6, 1)));
    EXPECT_EQ(childCount(id), 0);
    EXPECT_TRUE(grid.layout.saveToSettings(true));
    EXPECT_EQ(storedPosition(id, "vertical", 0), 0.6);
}

TEST(GridLayoutStore, AFailedSaveLeavesNoBindingToRowsThatWereRolledBack)
{
    // The store refuses to link the row splitters, after the grid has made an object for them and bound itself.
    std::string const path = core::misc::settingsPath().toStdString();
    Grid grid(2, 1, 2);
    StoreNode opened; // opens the store, so that the trigger goes into a file with its schema
    opened.initIntoSettings();
    // The trigger aborts an update that gives an object the name "horizontal". Creating the
    // objects still works, so the save gets part of the way before it fails and has to be undone.
    test_support::sqlite3Cli(path, "CREATE TRIGGER refuse_rows BEFORE UPDATE ON object "
                                   "WHEN NEW.field_name = 'horizontal' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(grid.layout.saveToSettings(true));
    test_support::sqlite3Cli(path, "DROP TRIGGER refuse_rows;");

    // The identifiers of the rolled-back rows are handed out again.
    StoreNode first;
    ASSERT_TRUE(first.setValue(QStringLiteral("name"), QStringLiteral("first")));
    StoreNode second;
    ASSERT_TRUE(second.setValue(QStringLiteral("name"), QStringLiteral("second")));

    // If the grid had kept the identifiers of the undone rows, this save would write into `first`
    // or `second`, which may now own them. It has to make new objects instead.
    ASSERT_TRUE(grid.layout.saveToSettings(true));
    int const id = grid.layout.ID();
    EXPECT_NE(id, first.ID());
    EXPECT_NE(id, second.ID());
    EXPECT_EQ(storedPosition(id, "horizontal", 0), 0.5);
    // One value each, the name set above, and no children show that neither object received
    // anything from the grid.
    EXPECT_EQ(storedValueCount(first.ID()), 1) << "another object got the positions";
    EXPECT_EQ(storedValueCount(second.ID()), 1);
    EXPECT_EQ(childCount(first.ID()) + childCount(second.ID()), 0);
}

} // namespace grid_test

VZ_USE_TEST_MAIN(core_application);
