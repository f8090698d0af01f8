#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/layouts/layout_tiles.h"
#include "ui/layouts/auto_fill_item_grid_layout.h"
#include "ui/layouts/fixed_size_item_grid_layout.h"
#include "ui/layouts/fixed_size_item_placer.h"

#include <QApplication>
#include <QStringList>
#include <QWidgetItem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using test_support::Tile;
using ui::layouts::AutoFillItemGridLayout;
using ui::layouts::FixedSizeItemGridLayout;
using ui::layouts::FixedSizeItemPlacer;
using ui::layouts::ItemGridLayoutBase;

std::vector<Tile*> addGridTiles(QWidget& host, QLayout& layout, int count, QSize hint = QSize(40, 30))
{
    std::vector<Tile*> tiles;
    for (int i = 0; i < count; ++i) {
        tiles.push_back(new Tile(i, hint, &host));
        layout.addWidget(tiles.back());
    }
    return tiles;
}

// The tiles' numbers in the layout's order, "1 2 0 3 4".
std::string order(QLayout const& layout)
{
    QStringList numbers;
    for (int i = 0; i < layout.count(); ++i)
        numbers << QString::number(static_cast<Tile*>(layout.itemAt(i)->widget())->number);
    return numbers.join(QLatin1Char(' ')).toStdString();
}

QLayoutItem* itemOf(QLayout& layout, QWidget* widget)
{
    return layout.itemAt(layout.indexOf(widget));
}

// ---------------------------------------------------------------------------------------------------------------
// Auto-fill item size

struct AutoFillCase
{
    char const* name;
    Qt::Orientation orientation;
    QSize minSize;
    QSize maxSize;
    QMargins margins;
    QSize area;
    int perLine;
    double itemWidth;
    double itemHeight;
    // Cells 1 and 3 in layout coordinates: a neighbour in the first line and the start of the next.
    QRect cell1;
    QRect cell3;
};

class AutoFillItemSize : public ::testing::TestWithParam<AutoFillCase>
{
};

TEST_P(AutoFillItemSize, ItemsShareOutTheLine)
{
    AutoFillCase const& c = GetParam();
    QWidget host;
    auto* const layout = new AutoFillItemGridLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles = addGridTiles(host, *layout, 5);
    layout->setOrientation(c.orientation);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    layout->setContentsMargins(c.margins);
    layout->setItemMinSize(c.minSize);
    layout->setItemMaxSize(c.maxSize);

    QRect const area(QPoint(20, 30), c.area);
    layout->setGeometry(area);

    EXPECT_EQ(layout->currentItemsPerLine(), c.perLine);
    if (c.perLine > 0) {
        EXPECT_NEAR(layout->currentItemSize().width(), c.itemWidth, 0.01);
        EXPECT_NEAR(layout->currentItemSize().height(), c.itemHeight, 0.01);
        EXPECT_EQ(layout->currentLineHeight(), int(c.itemHeight));
    }
    EXPECT_EQ(layout->getCellGeometry(1), c.cell1);
    EXPECT_EQ(layout->getCellGeometry(3), c.cell3);
    // The widgets get their cells moved to the layout's place.
    EXPECT_EQ(tiles[1]->geometry(), c.cell1.translated(area.topLeft()));
    EXPECT_EQ(tiles[3]->geometry(), c.cell3.translated(area.topLeft()));
}

QSize const minSize(160, 90);
QSize const maxSize(320, 180);

INSTANTIATE_TEST_SUITE_P(
    Widths, AutoFillItemSize,
    ::testing::Values(AutoFillCase{"width_500_fits_three_at_minimum", Qt::Vertical, minSize, maxSize, QMargins(),
                                   QSize(500, 400), 3, 160.0, 90.0, QRect(170, 0, 160, 90), QRect(0, 100, 160, 90)},
                      // 166.67 wide cells: their edges round halves up, so that neighbours meet without a gap.
                      AutoFillCase{"width_520_grows_the_three", Qt::Vertical, minSize, maxSize, QMargins(),
                                   QSize(520, 400), 3, 166.667, 93.75, QRect(177, 0, 166, 94), QRect(0, 104, 167, 94)},
                      AutoFillCase{"width_10_fits_none", Qt::Vertical, minSize, maxSize, QMargins(), QSize(10, 400), 0,
                                   0, 0, QRect(), QRect()},
                      AutoFillCase{"margins_are_not_shared_out", Qt::Vertical, minSize, maxSize, QMargins(5, 7, 5, 0),
                                   QSize(510, 400), 3, 160.0, 90.0, QRect(175, 7, 160, 90), QRect(5, 107, 160, 90)},
                      AutoFillCase{"growth_stops_at_the_maximum", Qt::Vertical, minSize, QSize(164, 92), QMargins(),
                                   QSize(520, 400), 3, 164.0, 92.25, QRect(174, 0, 164, 92), QRect(0, 102, 164, 93)},
                      AutoFillCase{"maximum_alone_is_the_base", Qt::Vertical, QSize(-1, -1), maxSize, QMargins(),
                                   QSize(500, 900), 1, 320.0, 180.0, QRect(0, 190, 320, 180), QRect(0, 570, 320, 180)},
                      // Without a maximum the size is limited to -1: no cells, although the line has places.
                      AutoFillCase{"minimum_alone_gives_no_cells", Qt::Vertical, minSize, QSize(-1, -1), QMargins(),
                                   QSize(500, 400), 3, -1.0, -0.5625, QRect(), QRect()},
                      AutoFillCase{"horizontal_shares_the_height", Qt::Horizontal, minSize, maxSize, QMargins(),
                                   QSize(900, 300), 3, 165.926, 93.333, QRect(0, 103, 166, 94),
                                   QRect(176, 0, 166, 93)}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(AutoFillItemGrid, TheItemSizeFollowsTheLimitsSetAfterTheGeometry)
{
    QWidget host;
    auto* const layout = new AutoFillItemGridLayout;
    host.setLayout(layout);
    addGridTiles(host, *layout, 3);
    layout->setHorizontalSpacing(10);
    layout->setOrientation(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setGeometry(QRect(0, 0, 520, 300));
    // Nothing to size the items by yet.
    EXPECT_EQ(layout->currentItemsPerLine(), 0);
    EXPECT_EQ(layout->getCellGeometry(0), QRect());

    // The limits recompute the size from the geometry the layout was last given.
    layout->setItemMinSize(minSize);
    layout->setItemMaxSize(maxSize);
    EXPECT_EQ(layout->currentItemsPerLine(), 3);
    EXPECT_NEAR(layout->currentItemSize().width(), 166.667, 0.01);
    layout->setItemMinSize(QSize(100, 50));
    EXPECT_EQ(layout->currentItemsPerLine(), 4); // (520 + 10) / 110
    EXPECT_NEAR(layout->currentItemSize().width(), 122.5, 0.01);
    EXPECT_NEAR(layout->currentItemSize().height(), 61.25, 0.01);
}

// ---------------------------------------------------------------------------------------------------------------
// Cells, size hint and the index under a point

TEST(ItemGridCells, FixedSizeGridPlacesItemsByOrientation)
{
    QWidget host;
    auto* const layout = new FixedSizeItemGridLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles = addGridTiles(host, *layout, 5);
    layout->setItemSize(QSize(40, 30));
    layout->setItemsPerLine(2);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(5);
    layout->setContentsMargins(1, 2, 3, 4);

    // A new layout runs its lines as columns.
    EXPECT_EQ(layout->orientation(), Qt::Horizontal);
    EXPECT_EQ(int(layout->expandingDirections()), int(Qt::Horizontal));
    layout->setGeometry(QRect(100, 200, 300, 300));
    EXPECT_EQ(tiles[1]->geometry(), QRect(101, 237, 40, 30));
    EXPECT_EQ(tiles[4]->geometry(), QRect(201, 202, 40, 30));
    EXPECT_EQ(layout->sizeHint(), QSize(1 + 3 + 3 * 40 + 2 * 10, 2 + 4 + 2 * 30 + 5));

    layout->setOrientation(Qt::Vertical);
    EXPECT_EQ(int(layout->expandingDirections()), int(Qt::Vertical));
    layout->setGeometry(QRect(100, 200, 300, 300));
    EXPECT_EQ(tiles[1]->geometry(), QRect(151, 202, 40, 30));
    EXPECT_EQ(tiles[4]->geometry(), QRect(101, 272, 40, 30));
    EXPECT_EQ(layout->sizeHint(), QSize(1 + 3 + 2 * 40 + 10, 2 + 4 + 3 * 30 + 2 * 5));

    // No line can hold an item: every item gets an empty rectangle, and there is no hint.
    layout->setItemsPerLine(0);
    layout->setGeometry(QRect(100, 200, 300, 300));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layout->getCellGeometry(i), QRect()) << i;
        EXPECT_TRUE(tiles[i]->geometry().isEmpty()) << i;
    }
    EXPECT_EQ(layout->sizeHint(), QSize(-1, -1));
}

TEST(ItemGridCells, SizeHintOfFewItemsAndFractionalSizes)
{
    QWidget host;
    auto* const layout = new AutoFillItemGridLayout;
    host.setLayout(layout);
    layout->setOrientation(Qt::Vertical);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setItemMinSize(minSize);
    layout->setItemMaxSize(maxSize);
    layout->setGeometry(QRect(0, 0, 520, 400));
    EXPECT_EQ(layout->sizeHint(), QSize(-1, -1)); // no items

    addGridTiles(host, *layout, 2);
    layout->setGeometry(QRect(0, 0, 520, 400));
    // Two items of three places: one line of two, the fractions dropped once at the end.
    EXPECT_EQ(layout->sizeHint(), QSize(int(10 + 2 * 166.6667), 93));
    addGridTiles(host, *layout, 2);
    layout->setGeometry(QRect(0, 0, 520, 400));
    EXPECT_EQ(layout->sizeHint(), QSize(520, int(10 + 2 * 93.75)));
}

struct IndexCase
{
    char const* name;
    Qt::Orientation orientation;
    int items;
    QPoint point;
    int index;
};

class ItemGridIndexAt : public ::testing::TestWithParam<IndexCase>
{
};

// Cells of 40 by 30 with spacings of 10, three per line, margins of 5: cells start at 5, 55, 105 along a line.
TEST_P(ItemGridIndexAt, PointsMapToCells)
{
    IndexCase const& c = GetParam();
    QWidget host;
    auto* const layout = new FixedSizeItemGridLayout;
    host.setLayout(layout);
    addGridTiles(host, *layout, c.items);
    layout->setOrientation(c.orientation);
    layout->setItemSize(QSize(40, 30));
    layout->setItemsPerLine(3);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    layout->setContentsMargins(5, 5, 5, 5);
    EXPECT_EQ(layout->indexAt(c.point), c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ItemGridIndexAt,
    ::testing::Values(IndexCase{"inside_a_cell", Qt::Vertical, 5, QPoint(70, 50), 4},
                      IndexCase{"left_of_the_grid_is_the_first_place", Qt::Vertical, 5, QPoint(-20, 50), 3},
                      IndexCase{"above_the_grid_is_the_first_line", Qt::Vertical, 5, QPoint(60, -10), 1},
                      IndexCase{"below_the_last_line_is_past_the_end", Qt::Vertical, 5, QPoint(60, 200), 16},
                      IndexCase{"right_of_the_line_is_its_last_place", Qt::Vertical, 5, QPoint(1000, 10), 2},
                      IndexCase{"a_short_line_ends_at_its_last_item", Qt::Vertical, 2, QPoint(1000, 10), 1},
                      // Measured from the layout's origin, not from the margins: the gap before cell 1 is cell 1.
                      IndexCase{"the_margins_are_not_subtracted", Qt::Vertical, 5, QPoint(52, 5), 1},
                      IndexCase{"horizontal_lines_are_columns", Qt::Horizontal, 5, QPoint(60, 45), 4}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ItemGridCells, NoCellsGiveNoIndex)
{
    QWidget host;
    auto* const layout = new FixedSizeItemGridLayout;
    host.setLayout(layout);
    addGridTiles(host, *layout, 3);
    EXPECT_EQ(layout->indexAt(QPoint(10, 10)), -1); // no item size yet
    layout->setItemSize(QSize(40, 30));
    layout->setItemsPerLine(0);
    EXPECT_EQ(layout->indexAt(QPoint(10, 10)), -1);
    // Cells without extent cannot be told apart; no division by their size.
    layout->setItemsPerLine(2);
    layout->setItemSize(QSize(0, 0));
    EXPECT_EQ(layout->indexAt(QPoint(10, 10)), -1);
}

// ---------------------------------------------------------------------------------------------------------------
// Item order

struct MoveCase
{
    char const* name;
    bool animated;
    int from;
    int to;
    char const* order;
};

class ItemGridMove : public ::testing::TestWithParam<MoveCase>
{
};

// Without an animation timer (none is made here) an animated move lands at once.
TEST_P(ItemGridMove, MovesReorderTheItems)
{
    MoveCase const& c = GetParam();
    QWidget host;
    auto* const layout = new FixedSizeItemGridLayout;
    host.setLayout(layout);
    addGridTiles(host, *layout, 5);
    QLayoutItem* const item = layout->itemAt(c.from);
    if (c.animated)
        layout->transMove(item, c.to);
    else
        layout->move(item, c.to);
    EXPECT_EQ(order(*layout), c.order);
}

INSTANTIATE_TEST_SUITE_P(Moves, ItemGridMove,
                         ::testing::Values(MoveCase{"forward", false, 0, 2, "1 2 0 3 4"},
                                           MoveCase{"backward", false, 4, 0, "4 0 1 2 3"},
                                           MoveCase{"to_the_count_appends", false, 1, 5, "0 2 3 4 1"},
                                           MoveCase{"past_the_count_is_ignored", false, 1, 6, "0 1 2 3 4"},
                                           MoveCase{"negative_is_ignored", false, 1, -1, "0 1 2 3 4"},
                                           MoveCase{"to_its_own_index", false, 2, 2, "0 1 2 3 4"},
                                           MoveCase{"animated_forward", true, 0, 4, "1 2 3 4 0"},
                                           MoveCase{"animated_to_the_count_appends", true, 1, 5, "0 2 3 4 1"},
                                           MoveCase{"animated_past_the_count_is_ignored", true, 1, 6, "0 1 2 3 4"},
                                           MoveCase{"animated_negative_is_ignored", true, 1, -1, "0 1 2 3 4"}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(ItemGridOrder, InsertTakeAndForeignItems)
{
    QWidget host;
    auto* const layout = new FixedSizeItemGridLayout;
    host.setLayout(layout);
    addGridTiles(host, *layout, 3);

    // An item of no layout is not moved in.
    QWidgetItem foreign(new Tile(9, QSize(10, 10), &host));
    layout->move(&foreign, 0);
    layout->transMove(&foreign, 0);
    EXPECT_EQ(order(*layout), "0 1 2");

    layout->insertItem(1, new QWidgetItem(new Tile(3, QSize(10, 10), &host)));
    EXPECT_EQ(order(*layout), "0 3 1 2");
    layout->insertItem(4, new QWidgetItem(new Tile(4, QSize(10, 10), &host)));
    EXPECT_EQ(order(*layout), "0 3 1 2 4");
    layout->insertItem(1, nullptr);
    QWidgetItem* const refused = new QWidgetItem(new Tile(7, QSize(10, 10), &host));
    layout->insertItem(6, refused);
    layout->insertItem(-1, refused);
    EXPECT_EQ(layout->count(), 5);
    delete refused;

    auto* const inserted = new Tile(5, QSize(10, 10), &host);
    layout->insertWidget(2, inserted);
    EXPECT_EQ(order(*layout), "0 3 5 1 2 4");
    EXPECT_EQ(inserted->parentWidget(), &host);
    // No widget, no item: as with a null item.
    layout->insertWidget(0, nullptr);
    EXPECT_EQ(order(*layout), "0 3 5 1 2 4");

    EXPECT_EQ(layout->itemAt(6), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(6), nullptr);
    QLayoutItem* const taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(static_cast<Tile*>(taken->widget())->number, 0);
    EXPECT_EQ(order(*layout), "3 5 1 2 4");
    delete taken;
}

TEST(ItemGridOrder, TheLayoutDeletesTheItemsItHolds)
{
    int deleted = 0;
    QLayoutItem* taken = nullptr;
    {
        FixedSizeItemGridLayout layout;
        for (int i = 0; i < 3; ++i)
            layout.addItem(new test_support::CountedSpacer(&deleted));
        layout.addItem(nullptr);
        EXPECT_EQ(layout.count(), 3);
        taken = layout.takeAt(1);
    }
    EXPECT_EQ(deleted, 2);
    delete taken;
    EXPECT_EQ(deleted, 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Animated moves, on the test's clock. Five cells of 45 by 30 in one row, 10 apart: x = 0, 55, 110, 165, 220.

class ItemGridTransition : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        test_support::prepareHost(host, QSize(300, 120));
        layout = new FixedSizeItemGridLayout;
        host.setLayout(layout);
        tiles = addGridTiles(host, *layout, 5, QSize(45, 30));
        layout->setOrientation(Qt::Vertical);
        layout->setItemSize(QSize(45, 30));
        layout->setItemsPerLine(5);
        layout->setHorizontalSpacing(10);
        layout->setVerticalSpacing(10);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setTransitionDuration(260);
        host.show();
        settle();
    }

    // The layout asks to be laid out again at every step; the request is handled here as the event loop would.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

    void stepTo(qint64 now)
    {
        stepAt(now);
        settle();
    }

    std::vector<int> xs() const
    {
        std::vector<int> result;
        for (Tile* const tile : tiles)
            result.push_back(tile->x());
        return result;
    }

    QLayoutItem* item(int tile) { return itemOf(*layout, tiles[tile]); }

    QWidget host;
    FixedSizeItemGridLayout* layout = nullptr;
    std::vector<Tile*> tiles;
};

TEST_F(ItemGridTransition, ItemsSlideToTheirNewCells)
{
    layout->transMove(item(0), 4);
    // The order changes at once; the items follow over the transition.
    EXPECT_EQ(order(*layout), "1 2 3 4 0");
    settle();
    EXPECT_EQ(xs(), (std::vector<int>{0, 55, 110, 165, 220}));

    // Halfway the blended positions round halves away from zero (27.5 is 28).
    stepTo(1130);
    EXPECT_EQ(xs(), (std::vector<int>{110, 28, 83, 138, 193}));
    test_support::keepWidgetPicture(host, QStringLiteral("item_grid_halfway_through_a_move"));

    stepTo(1260);
    EXPECT_EQ(xs(), (std::vector<int>{220, 0, 55, 110, 165}));
    // Over: the layout places the items at their cells without the animation.
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
    layout->setGeometry(host.rect());
    EXPECT_EQ(xs(), (std::vector<int>{220, 0, 55, 110, 165}));
    for (Tile* const tile : tiles)
        EXPECT_EQ(tile->y(), 0);
}

TEST_F(ItemGridTransition, AMoveDuringTheTransitionFollowsIt)
{
    layout->transMove(item(0), 4);
    stepTo(1130);
    // Back to the front while it is halfway to the end: the order changes now, the items go on to the end first.
    layout->transMove(item(0), 0);
    EXPECT_EQ(order(*layout), "0 1 2 3 4");
    settle();
    EXPECT_EQ(xs()[0], 110);
    stepTo(1200);
    EXPECT_EQ(xs()[0], 169); // 220 * 200 / 260
    stepTo(1260);
    EXPECT_EQ(xs(), (std::vector<int>{220, 0, 55, 110, 165}));
    // The second transition takes the whole duration from where the first ended.
    stepTo(1390);
    EXPECT_EQ(xs(), (std::vector<int>{110, 28, 83, 138, 193}));
    stepTo(1520);
    EXPECT_EQ(xs(), (std::vector<int>{0, 55, 110, 165, 220}));
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
}

struct FinishCase
{
    char const* name;
    qint64 hurriedAt;
    bool waitingMove;
    int finishWithin;
    // Item 0's x at chosen times: it goes from 0 to 220, and with the waiting move back to 0.
    std::vector<std::pair<qint64, int>> positions;
};

class ItemGridFinishTransition : public ItemGridTransition, public ::testing::WithParamInterface<FinishCase>
{
};

TEST_P(ItemGridFinishTransition, TransitionsEndWithinTheTimeGiven)
{
    FinishCase const& c = GetParam();
    layout->transMove(item(0), 4);
    stepTo(c.hurriedAt);
    if (c.waitingMove)
        layout->transMove(item(0), 0);
    layout->finishTransitionFor(c.finishWithin);
    for (auto const& [time, x] : c.positions) {
        stepTo(time);
        EXPECT_EQ(tiles[0]->x(), x) << "at " << time;
    }
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
}

INSTANTIATE_TEST_SUITE_P(
    Hurries, ItemGridFinishTransition,
    ::testing::Values(
        // 130 of 260 ms left: within 180, so it runs on as it was.
        FinishCase{"time_enough_changes_nothing", 1130, false, 180, {{1259, 219}, {1260, 220}}},
        // 208 ms left: it goes on from 0.2 and ends 180 ms later.
        FinishCase{"too_little_time_hurries_it", 1052, false, 180, {{1142, 132}, {1231, 219}, {1232, 220}}},
        // 130 ms left and a whole second transition: 390 ms.
        FinishCase{"time_enough_for_both", 1130, true, 390, {{1259, 219}, {1260, 220}, {1390, 110}, {1520, 0}}},
        // 200 ms for both: the second gets 200 / 1.5 = 133, the first the other 67, both over at 1330.
        FinishCase{"both_share_the_time_left", 1130, true, 200, {{1196, 218}, {1197, 220}, {1329, 2}, {1330, 0}}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ItemGridTransition, FinishingWithoutATransitionChangesNothing)
{
    layout->finishTransitionFor(10);
    EXPECT_FALSE(ui::helpers::animation::AnimationManager::instance()->isTimerActive());
    EXPECT_EQ(xs(), (std::vector<int>{0, 55, 110, 165, 220}));
}

TEST_F(ItemGridTransition, AnItemTakenOutLeavesTheTransition)
{
    layout->transMove(item(0), 4);
    stepTo(1130);
    // The widget goes, and its item with it; the others close the gap as they go on.
    delete tiles[2];
    tiles.erase(tiles.begin() + 2);
    EXPECT_EQ(order(*layout), "1 3 4 0");
    stepTo(1195); // three quarters
    // Item 0 now heads for cell 3; items 3 and 4 leave cells 2 and 3 of the order without item 2.
    EXPECT_EQ(xs(), (std::vector<int>{124, 14, 69, 124}));
    stepTo(1260);
    EXPECT_EQ(xs(), (std::vector<int>{165, 0, 55, 110}));
}

TEST_F(ItemGridTransition, ItemsChangingLinesSlideOverTheOthers)
{
    layout->setItemsPerLine(2);
    settle();
    // Lines of two: 0 1 | 2 3 | 4 becomes 1 2 | 3 4 | 0; items 0, 2 and 4 change lines.
    layout->transMove(item(0), 4);
    QList<Tile*> const stacking = host.findChildren<Tile*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(stacking.size(), 5);
    EXPECT_EQ(stacking.mid(0, 2), (QList<Tile*>{tiles[1], tiles[3]}));
    EXPECT_EQ(stacking.mid(2), (QList<Tile*>{tiles[0], tiles[2], tiles[4]}));

    // With one item per line every item changes line: nothing needs raising.
    stepTo(1260);
    layout->setItemsPerLine(1);
    tiles[3]->raise();
    layout->transMove(item(1), 3);
    EXPECT_EQ(host.findChildren<Tile*>(QString(), Qt::FindDirectChildrenOnly).last(), tiles[3]);
}

// ---------------------------------------------------------------------------------------------------------------
// The placer: the same arithmetic for widgets that place their children themselves

TEST(FixedSizeItemPlacer, PlacesAndFindsCells)
{
    FixedSizeItemPlacer placer;
    EXPECT_EQ(placer.orientation(), Qt::Vertical);
    EXPECT_EQ(placer.itemsPerLine(), 1);
    EXPECT_EQ(placer.sizeHint(3), QSize(-1, -1));
    EXPECT_EQ(placer.itemGeometry(0), QRect());
    EXPECT_EQ(placer.closestIndex(QPoint(0, 0), 3), -1);

    placer.setItemSize(QSize(40, 30));
    placer.setItemsPerLine(3);
    placer.setHorizontalSpacing(10);
    placer.setVerticalSpacing(5);
    placer.setContentMargins(QMargins(2, 3, 4, 5));

    EXPECT_EQ(placer.sizeHint(5), QSize(2 + 4 + 3 * 40 + 2 * 10, 3 + 5 + 2 * 30 + 5));
    EXPECT_EQ(placer.sizeHint(2), QSize(2 + 4 + 2 * 40 + 10, 3 + 5 + 30));
    EXPECT_EQ(placer.itemGeometry(5), QRect(102, 38, 40, 30));
    // Unlike the layout's indexAt, the margins are taken off the point.
    EXPECT_EQ(placer.closestIndex(QPoint(45, 3), 5), 0);
    EXPECT_EQ(placer.closestIndex(QPoint(52, 3), 5), 1);
    EXPECT_EQ(placer.closestIndex(QPoint(-50, 40), 5), 3);
    // Far below: the line is held at count / per line unless the count is negative.
    EXPECT_EQ(placer.closestIndex(QPoint(200, 200), 5), 5);
    EXPECT_EQ(placer.closestIndex(QPoint(200, 200), -1), 17);
    EXPECT_EQ(placer.closestIndex(QPoint(200, 3), 2), 1);

    placer.setOrientation(Qt::Horizontal);
    EXPECT_EQ(placer.sizeHint(5), QSize(2 + 4 + 2 * 40 + 10, 3 + 5 + 3 * 30 + 2 * 5));
    EXPECT_EQ(placer.itemGeometry(5), QRect(52, 73, 40, 30));
    EXPECT_EQ(placer.closestIndex(QPoint(60, 40), -1), 4);

    placer.setItemsPerLine(0);
    EXPECT_EQ(placer.itemsPerLine(), 1);
    placer.setItemsPerLine(-3);
    EXPECT_EQ(placer.itemsPerLine(), 1);
    EXPECT_EQ(placer.itemGeometry(2), QRect(102, 3, 40, 30));

    // Cells without extent give no index rather than a division by zero.
    placer.setItemSize(QSize(0, 0));
    placer.setHorizontalSpacing(0);
    placer.setVerticalSpacing(0);
    EXPECT_EQ(placer.closestIndex(QPoint(10, 10), 5), -1);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

TEST(ItemGridPictures, GridsOfTiles)
{
    {
        QWidget host;
        test_support::prepareHost(host, QSize(520, 300));
        auto* const layout = new AutoFillItemGridLayout;
        host.setLayout(layout);
        addGridTiles(host, *layout, 7);
        layout->setOrientation(Qt::Vertical);
        layout->setHorizontalSpacing(10);
        layout->setVerticalSpacing(10);
        layout->setItemMinSize(minSize);
        layout->setItemMaxSize(maxSize);
        layout->setContentsMargins(0, 0, 0, 0);
        host.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(host.findChildren<Tile*>().at(6)->geometry(), QRect(0, 208, 167, 93));
        test_support::keepWidgetPicture(host, QStringLiteral("auto_fill_item_grid_520_wide"));
    }
    {
        QWidget host;
        test_support::prepareHost(host, QSize(200, 140));
        auto* const layout = new FixedSizeItemGridLayout;
        host.setLayout(layout);
        addGridTiles(host, *layout, 5);
        layout->setItemSize(QSize(40, 30));
        layout->setItemsPerLine(3);
        layout->setHorizontalSpacing(6);
        layout->setVerticalSpacing(6);
        layout->setContentsMargins(8, 8, 8, 8);
        host.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(host.findChildren<Tile*>().at(4)->geometry(), QRect(54, 44, 40, 30));
        test_support::keepWidgetPicture(host, QStringLiteral("fixed_size_item_grid_columns_of_three"));
    }
}

} // namespace
