/*
 * Checks how two layouts place tiles by comparing the rectangles they give with ones worked out by
 * hand. The usual path is a host widget with a layout set on it, tiles of known size hints added
 * through a shared helper, spacings and margins fixed, the host shown and its layout requests
 * delivered, and then the tiles' geometry read back. Parameterised suites cover wrapping and grid
 * order, while the single tests cover margins, size limits, hidden items, item ownership and index
 * checks. The last test lays out both kinds again and hands each host over to be kept as a
 * picture.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/layouts/layout_tiles.h"
#include "ui/layouts/flow_layout.h"
#include "ui/layouts/preview_layout.h"

#include <QApplication>
#include <QWidgetItem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using test_support::Tile;
using ui::controls::layouts::FlowLayout;
using ui::controls::layouts::PreviewLayout;

// Serves both layouts. The host is the parent of the tiles and so owns them; the returned pointers
// are only for looking at them and must not outlive the host. Every caller sets the layout on the
// host before coming here.
std::vector<Tile*> addFlowTiles(QWidget& host, QLayout& layout, std::vector<QSize> const& hints)
{
    std::vector<Tile*> tiles;
    for (QSize const& hint : hints) {
        // The number is the count of tiles made so far, so it equals the tile's index in the
        // returned list: 0, 1, 2 and so on.
        tiles.push_back(new Tile(int(tiles.size()), hint, &host));
        layout.addWidget(tiles.back());
    }
    return tiles;
}

// Read in the order the tiles were added, whatever place the layout gave them, so a wrong fill
// order shows up as a mismatch. The rectangles are in the host's coordinates, margins included.
std::vector<QRect> geometries(std::vector<Tile*> const& tiles)
{
    std::vector<QRect> result;
    for (Tile* const tile : tiles)
        result.push_back(tile->geometry());
    return result;
}

// Lets expected rectangles be written from (0, 0) and then moved by the margins and the layout
// rectangle's corner. The list is taken by value, so the case's own rectangles stay unchanged.
std::vector<QRect> translated(std::vector<QRect> rects, QPoint offset)
{
    for (QRect& rect : rects)
        rect.translate(offset);
    return rects;
}

// Shown, so that the tiles are not hidden widgets, and laid out as the event loop would.
void showAndSettle(QWidget& host)
{
    host.show();
    // A null receiver means every object, but only layout requests are delivered; other posted
    // events stay queued. Without this, geometry could be read while a request is still waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// ---------------------------------------------------------------------------------------------------------------
// Flow layout

struct FlowCase
{
    char const* name;
    // The width a line may fill; 0 means no limit, so nothing wraps.
    int width;
    std::vector<QSize> sizes;
    std::vector<QRect> rects;
};

// Each case needs only a width, the hints and the expected rectangles. The host is not shown: the
// rectangles come straight from calculateGeometries, and the tiles' own geometry is not read.
class FlowLayoutWrapping : public ::testing::TestWithParam<FlowCase>
{
};

// Spacings of 5 both ways.
TEST_P(FlowLayoutWrapping, ItemsWrapLikeWords)
{
    FlowCase const& c = GetParam();
    QWidget host;
    auto* const layout = new FlowLayout;
    host.setLayout(layout);
    addFlowTiles(host, *layout, c.sizes);
    layout->setHorizontalSpacing(5);
    layout->setVerticalSpacing(5);
    QVector<QRect> const rects = layout->calculateGeometries(c.width);
    EXPECT_EQ(std::vector<QRect>(rects.begin(), rects.end()), c.rects);
}

// With a gap of 5, two of these take 40 + 5 + 40 = 85 and three take 130, so a width of 100 holds
// two and a width of 85 holds exactly two.
QSize const word(40, 20);

// An item goes to the next line when its right edge would pass the width: at 100 the third word
// would end at 130, so it starts again at x = 0, y = 20 + 5. An item too wide for any line keeps
// its full 150 and is not shrunk, and the word after it does not join its line. The lambda makes
// each case's name part of the test's name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, FlowLayoutWrapping,
    ::testing::Values(
        FlowCase{"the_third_starts_line_two",
                 100,
                 {word, word, word},
                 {QRect(0, 0, 40, 20), QRect(45, 0, 40, 20), QRect(0, 25, 40, 20)}},
        FlowCase{"an_exact_fit_stays_on_the_line", 85, {word, word}, {QRect(0, 0, 40, 20), QRect(45, 0, 40, 20)}},
        // The second line is as high as its tallest item: the third line starts at 20 + 30 + 2 x 5.
        FlowCase{"the_tallest_item_sets_the_line_height",
                 100,
                 {word, word, QSize(40, 30), word, word},
                 {QRect(0, 0, 40, 20), QRect(45, 0, 40, 20), QRect(0, 25, 40, 30), QRect(45, 25, 40, 20),
                  QRect(0, 60, 40, 20)}},
        FlowCase{"an_item_wider_than_the_line_stays_alone",
                 100,
                 {QSize(150, 20), word, QSize(150, 20), word},
                 {QRect(0, 0, 150, 20), QRect(0, 25, 40, 20), QRect(0, 50, 150, 20), QRect(0, 75, 40, 20)}},
        FlowCase{"no_width_keeps_one_line",
                 0,
                 {word, word, word},
                 {QRect(0, 0, 40, 20), QRect(45, 0, 40, 20), QRect(90, 0, 40, 20)}},
        FlowCase{"no_items", 100, {}, {}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(FlowLayout, PlacesWithinItsMarginsAndAnswersHeightForWidth)
{
    QWidget host;
    test_support::prepareHost(host, QSize(120, 100));
    auto* const layout = new FlowLayout;
    host.setLayout(layout);
    layout->setContentsMargins(3, 4, 5, 6);
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(int(layout->expandingDirections()), int(Qt::Horizontal | Qt::Vertical));
    // Without items: the margins alone, and -1 for the missing items' size.
    EXPECT_EQ(layout->heightForWidth(110), 10);
    EXPECT_EQ(layout->minimumSize(), QSize(-1 + 8, -1 + 10));

    std::vector<Tile*> const tiles = addFlowTiles(host, *layout, {word, word, word, word});
    // These minimums are below the 40 by 20 hint, so placement still follows the hint while
    // minimumSize() has to use them. Two different tiles hold the largest width and the largest
    // height, which shows that each is sought on its own.
    tiles[0]->setMinimumSize(30, 10);
    tiles[1]->setMinimumSize(20, 15);
    layout->setHorizontalSpacing(5);
    layout->setVerticalSpacing(5);
    showAndSettle(host);

    // 120 less the margins leaves 112: two words a line.
    EXPECT_EQ(geometries(tiles),
              translated({QRect(0, 0, 40, 20), QRect(45, 0, 40, 20), QRect(0, 25, 40, 20), QRect(45, 25, 40, 20)},
                         QPoint(3, 4)));
    // A rectangle away from the origin, with 200 - 8 = 192 to fill: four words need 4 x 40 + 3 x 5
    // = 175 and fit on one line. The fourth is 3 x 45 = 135 right of the left margin.
    layout->setGeometry(QRect(50, 60, 200, 100));
    EXPECT_EQ(tiles[3]->geometry(), QRect(53 + 135, 64, 40, 20));

    // The width passed includes the margins. 120 leaves 112, two words a line, so two lines of 20
    // and a gap make 45. 90 leaves 82, less than the 85 two words need, so four lines make 4 x 25
    // - 5 = 95.
    EXPECT_EQ(layout->heightForWidth(120), 4 + 6 + 45);
    EXPECT_EQ(layout->heightForWidth(90), 4 + 6 + 4 * 25 - 5);
    EXPECT_EQ(layout->minimumSize(), QSize(30 + 8, 15 + 10));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
}

// Indexes outside the range give null and change nothing. An item taken out passes to the caller,
// so the layout's end deletes only the two it still holds, and the third is deleted by hand.
TEST(FlowLayout, OwnsTheItemsItHolds)
{
    int deleted = 0;
    QLayoutItem* taken = nullptr;
    {
        FlowLayout layout;
        for (int i = 0; i < 3; ++i)
            layout.addItem(new test_support::CountedSpacer(&deleted));
        EXPECT_EQ(layout.count(), 3);
        EXPECT_EQ(layout.itemAt(3), nullptr);
        EXPECT_EQ(layout.itemAt(-1), nullptr);
        EXPECT_EQ(layout.takeAt(3), nullptr);
        taken = layout.takeAt(0);
        EXPECT_EQ(layout.count(), 2);
    }
    EXPECT_EQ(deleted, 2);
    delete taken;
}

// ---------------------------------------------------------------------------------------------------------------
// Preview layout

struct PreviewCase
{
    char const* name;
    Qt::Orientation orientation;
    PreviewLayout::DeployDirection direction;
    // The number of columns when the orientation is vertical and of rows when it is horizontal,
    // whichever direction the tiles are filled in. 0 counts as 1.
    int perLine;
    std::vector<QRect> rects;
};

class PreviewLayoutPlacement : public ::testing::TestWithParam<PreviewCase>
{
};

// Five tiles of 40 by 30 with the default spacings (4 points, pixels at 72 DPI), margins 1, 2, 3, 4, placed in a
// rectangle at (10, 20): local (0, 0) is (11, 22).
TEST_P(PreviewLayoutPlacement, FillsRowsOrColumns)
{
    PreviewCase const& c = GetParam();
    QWidget host;
    test_support::prepareHost(host, QSize(300, 250));
    auto* const layout = new PreviewLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles = addFlowTiles(host, *layout, std::vector<QSize>(5, QSize(40, 30)));
    layout->setContentsMargins(1, 2, 3, 4);
    layout->setOrientation(c.orientation);
    layout->setDeployDirection(c.direction);
    layout->setItemsPerLine(c.perLine);
    showAndSettle(host);

    // Set after the host has settled, because a layout request delivered later would lay the tiles
    // out in the host's own rectangle again.
    layout->setGeometry(QRect(10, 20, 280, 220));
    EXPECT_EQ(geometries(tiles), translated(c.rects, QPoint(11, 22)));
    EXPECT_EQ(layout->geometry(), QRect(10, 20, 280, 220));
    EXPECT_EQ(int(layout->expandingDirections()), int(c.orientation));
}

// Neighbours are 40 + 4 = 44 apart across and 30 + 4 = 34 down. Five tiles at 2 per line need 5 /
// 2 rounded up, 3, the other way: vertical gives two columns and three rows, horizontal two rows
// and three columns. The direction then decides which is filled first, so vertical with columns
// first puts three tiles in the first column and two in the second.
INSTANTIATE_TEST_SUITE_P(Grids, PreviewLayoutPlacement,
                         ::testing::Values(PreviewCase{"vertical_rows_first_rows_of_two",
                                                       Qt::Vertical,
                                                       PreviewLayout::RowsFirst,
                                                       2,
                                                       {QRect(0, 0, 40, 30), QRect(44, 0, 40, 30), QRect(0, 34, 40, 30),
                                                        QRect(44, 34, 40, 30), QRect(0, 68, 40, 30)}},
                                           PreviewCase{"vertical_columns_first_columns_of_three_and_two",
                                                       Qt::Vertical,
                                                       PreviewLayout::ColumnsFirst,
                                                       2,
                                                       {QRect(0, 0, 40, 30), QRect(0, 34, 40, 30), QRect(0, 68, 40, 30),
                                                        QRect(44, 0, 40, 30), QRect(44, 34, 40, 30)}},
                                           PreviewCase{"horizontal_rows_first_two_rows_of_three",
                                                       Qt::Horizontal,
                                                       PreviewLayout::RowsFirst,
                                                       2,
                                                       {QRect(0, 0, 40, 30), QRect(44, 0, 40, 30), QRect(88, 0, 40, 30),
                                                        QRect(0, 34, 40, 30), QRect(44, 34, 40, 30)}},
                                           PreviewCase{"horizontal_columns_first_columns_of_two",
                                                       Qt::Horizontal,
                                                       PreviewLayout::ColumnsFirst,
                                                       2,
                                                       {QRect(0, 0, 40, 30), QRect(0, 34, 40, 30), QRect(44, 0, 40, 30),
                                                        QRect(44, 34, 40, 30), QRect(88, 0, 40, 30)}},
                                           PreviewCase{"horizontal_one_per_line_columns_first_is_one_row",
                                                       Qt::Horizontal,
                                                       PreviewLayout::ColumnsFirst,
                                                       1,
                                                       {QRect(0, 0, 40, 30), QRect(44, 0, 40, 30), QRect(88, 0, 40, 30),
                                                        QRect(132, 0, 40, 30), QRect(176, 0, 40, 30)}},
                                           PreviewCase{"zero_per_line_is_one",
                                                       Qt::Vertical,
                                                       PreviewLayout::RowsFirst,
                                                       0,
                                                       {QRect(0, 0, 40, 30), QRect(0, 34, 40, 30), QRect(0, 68, 40, 30),
                                                        QRect(0, 102, 40, 30), QRect(0, 136, 40, 30)}}),
                         [](auto const& info) { return std::string(info.param.name); });

// Items of different sizes keep them; a row is as high as its tallest item, a column as wide as its widest.
TEST(PreviewLayout, ItemsKeepTheirSizesWithinTheirLimits)
{
    QWidget host;
    test_support::prepareHost(host, QSize(300, 250));
    auto* const layout = new PreviewLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles =
        addFlowTiles(host, *layout, {QSize(40, 30), QSize(60, 20), QSize(30, 50), QSize(40, 30)});
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(6);
    showAndSettle(host);
    // Each row is packed by its own items' widths, not lined up in columns: the fourth tile starts
    // at 30 + 4 = 34, though the one above it starts at 44. Two per line is the default here, as
    // no count is set.
    EXPECT_EQ(geometries(tiles), (std::vector<QRect>{QRect(0, 0, 40, 30), QRect(44, 0, 60, 20), QRect(0, 36, 30, 50),
                                                     QRect(34, 36, 40, 30)}));
    // Two groups of two in item order: widths 100 and 70, heights 30 and 50.
    EXPECT_EQ(layout->sizeHint(), QSize(100 + 4, 30 + 50 + 6));

    layout->setDeployDirection(PreviewLayout::ColumnsFirst);
    layout->setGeometry(host.rect());
    // Now the columns are packed: the second starts after the widest item of the first, 60 + 4 =
    // 64, and its lower tile after the 50 high one, 50 + 6 = 56.
    EXPECT_EQ(geometries(tiles), (std::vector<QRect>{QRect(0, 0, 40, 30), QRect(0, 36, 60, 20), QRect(64, 0, 30, 50),
                                                     QRect(64, 56, 40, 30)}));

    // The hint is bounded by the item's own minimum and maximum.
    tiles[0]->setMaximumSize(20, 20);
    tiles[1]->setMinimumSize(70, 10);
    layout->setDeployDirection(PreviewLayout::RowsFirst);
    layout->setGeometry(host.rect());
    // The 40 by 30 hint is cut to 20 by 20, and the next tile moves up to 20 + 4 = 24. That tile's
    // width is raised from 60 to 70, while its height of 20 already meets the minimum of 10.
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 20, 20));
    EXPECT_EQ(tiles[1]->geometry(), QRect(24, 0, 70, 20));
}

TEST(PreviewLayout, HiddenItemsGiveUpTheirPlace)
{
    QWidget host;
    test_support::prepareHost(host, QSize(300, 250));
    auto* const layout = new PreviewLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles = addFlowTiles(host, *layout, std::vector<QSize>(4, QSize(40, 30)));
    // An item without a widget takes its place like the others.
    layout->addItem(new QSpacerItem(40, 30));
    layout->setContentsMargins(0, 0, 0, 0);
    showAndSettle(host);
    EXPECT_EQ(tiles[2]->geometry(), QRect(0, 34, 40, 30));
    EXPECT_EQ(layout->itemAt(4)->geometry(), QRect(0, 68, 40, 30));
    // Three rows of two places: 40 + 4 + 40 across and 3 x 30 + 2 x 4 down.
    EXPECT_EQ(layout->sizeHint(), QSize(84, 98));

    tiles[1]->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A hidden tile stays in the layout and keeps its index; only placement and size pass over it.
    // The later items each move up one place, which leaves two rows, 30 + 4 + 30 = 64 high.
    EXPECT_EQ(layout->count(), 5);
    EXPECT_EQ(tiles[2]->geometry(), QRect(44, 0, 40, 30));
    EXPECT_EQ(tiles[3]->geometry(), QRect(0, 34, 40, 30));
    EXPECT_EQ(layout->itemAt(4)->geometry(), QRect(44, 34, 40, 30));
    EXPECT_EQ(layout->sizeHint(), QSize(84, 64));

    for (Tile* const tile : tiles)
        tile->hide();
    // A removed item is the caller's.
    QLayoutItem* const spacer = layout->itemAt(4);
    // Taken out before it is deleted, since the layout deletes whatever items it still holds.
    layout->removeItem(spacer);
    delete spacer;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The four hidden tiles still count as items, so the layout is not empty, yet with nothing
    // shown its sizes are the invalid QSize of -1 by -1.
    EXPECT_FALSE(layout->isEmpty());
    EXPECT_EQ(layout->sizeHint(), QSize(-1, -1));
    EXPECT_EQ(layout->minimumSize(), QSize(-1, -1));
}

TEST(PreviewLayout, SizesFromTheItemsLimits)
{
    QWidget host;
    auto* const layout = new PreviewLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles = addFlowTiles(host, *layout, std::vector<QSize>(3, QSize(40, 30)));
    layout->setContentsMargins(1, 2, 3, 4);
    layout->setHorizontalSpacing(5);
    layout->setVerticalSpacing(7);
    for (Tile* const tile : tiles)
        tile->setMinimumSize(10, 20);
    tiles[2]->setMaximumSize(50, 60);
    showAndSettle(host);

    // Rows of two: (10 + 10) wide, 20 + 20 high, plus the margins, one gap across and one down.
    EXPECT_EQ(layout->minimumSize(), QSize(20 + 4 + 5, 40 + 6 + 7));
    // The items' largest size is the largest widget size: their sums stay within it.
    EXPECT_EQ(layout->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Once every tile has a limit, the sums apply: 50 + 50 across and 60 + 60 down, plus margins
    // and gaps, 109 by 133.
    tiles[0]->setMaximumSize(50, 60);
    tiles[1]->setMaximumSize(50, 60);
    EXPECT_EQ(layout->maximumSize(), QSize(100 + 4 + 5, 120 + 6 + 7));
}

TEST(PreviewLayout, ItemsAreInsertedSwappedTakenAndDeleted)
{
    QWidget host;
    auto* const layout = new PreviewLayout;
    host.setLayout(layout);
    std::vector<Tile*> const tiles = addFlowTiles(host, *layout, std::vector<QSize>(3, QSize(40, 30)));
    // Spells the layout's order as the tiles' numbers. It expects a Tile behind every item, so it
    // must not be called while spacers, which have no widget, are in the layout.
    auto numbers = [layout] {
        std::string result;
        for (int i = 0; i < layout->count(); ++i)
            result += std::to_string(static_cast<Tile*>(layout->itemAt(i)->widget())->number);
        return result;
    };

    layout->insertItem(new QWidgetItem(new Tile(3, QSize(40, 30), &host)), 1);
    // An index equal to the count, 4 here, is allowed and appends.
    layout->insertItem(new QWidgetItem(new Tile(4, QSize(40, 30), &host)), 4);
    EXPECT_EQ(numbers(), "03124");
    // Lives on the stack, so the layout must not take it over: it would later delete it. With five
    // items, 6 and -1 are out of range, and a null item is ignored even at a good index.
    QWidgetItem refused(new Tile(9, QSize(40, 30), &host));
    layout->insertItem(&refused, 6);
    layout->insertItem(&refused, -1);
    layout->insertItem(nullptr, 0);
    EXPECT_EQ(numbers(), "03124");

    // Swaps the two items and leaves those between alone. An index paired with itself, one past
    // the end or a negative one changes nothing.
    layout->replaceItems(0, 4);
    EXPECT_EQ(numbers(), "43120");
    layout->replaceItems(1, 1);
    layout->replaceItems(1, 5);
    layout->replaceItems(-1, 2);
    EXPECT_EQ(numbers(), "43120");

    EXPECT_EQ(layout->takeAt(5), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    QLayoutItem* const taken = layout->takeAt(1);
    EXPECT_EQ(taken->widget()->objectName(), QString());
    EXPECT_EQ(static_cast<Tile*>(taken->widget())->number, 3);
    // Deletes only the item; the tile itself remains the host's child.
    delete taken;
    EXPECT_EQ(numbers(), "4120");

    int deleted = 0;
    layout->addItem(new test_support::CountedSpacer(&deleted));
    layout->addItem(new test_support::CountedSpacer(&deleted));
    // Deletes the items as well as removing them, the two spacers and the four tiles' items alike.
    layout->clear();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(layout->isEmpty());
    EXPECT_EQ(layout->count(), 0);
    // The widgets stay; only their items went.
    EXPECT_EQ(tiles[1]->parentWidget(), &host);

    {
        PreviewLayout owner;
        owner.addItem(new test_support::CountedSpacer(&deleted));
    }
    EXPECT_EQ(deleted, 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

TEST(FlowPreviewPictures, LaidOutTiles)
{
    {
        QWidget host;
        test_support::prepareHost(host, QSize(160, 90));
        auto* const layout = new FlowLayout;
        host.setLayout(layout);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setHorizontalSpacing(5);
        layout->setVerticalSpacing(5);
        std::vector<Tile*> const tiles = addFlowTiles(
            host, *layout, {QSize(40, 20), QSize(60, 20), QSize(30, 30), QSize(70, 20), QSize(40, 20), QSize(20, 20)});
        showAndSettle(host);
        // The first three take 40 + 5 + 60 + 5 + 30 = 140 of 160, so the 70 wide fourth wraps to y
        // = 30 + 5.
        EXPECT_EQ(tiles[3]->geometry(), QRect(0, 35, 70, 20)); // below the 30 high third
        test_support::keepWidgetPicture(host, QStringLiteral("flow_layout_160_wide"));
    }
    for (auto const direction : {PreviewLayout::RowsFirst, PreviewLayout::ColumnsFirst}) {
        QWidget host;
        test_support::prepareHost(host, QSize(150, 120));
        auto* const layout = new PreviewLayout;
        host.setLayout(layout);
        layout->setContentsMargins(7, 7, 7, 7);
        layout->setItemsPerLine(3);
        layout->setDeployDirection(direction);
        std::vector<Tile*> const tiles = addFlowTiles(host, *layout, std::vector<QSize>(7, QSize(40, 30)));
        tiles[2]->hide();
        showAndSettle(host);
        bool const rows = direction == PreviewLayout::RowsFirst;
        // Six shown of seven: two rows of three, or three columns of two.
        EXPECT_EQ(tiles[3]->geometry(), rows ? QRect(95, 7, 40, 30) : QRect(51, 7, 40, 30));
        EXPECT_EQ(tiles[6]->geometry(), QRect(95, 41, 40, 30));
        test_support::keepWidgetPicture(host, rows ? QStringLiteral("preview_layout_rows_first")
                                                   : QStringLiteral("preview_layout_columns_first"));
    }
}

} // namespace
