/*
 * Checks the box of drawing items the way a menu uses it: a test makes a box, adds items and,
 * where clicks, painting or scrolling matter, puts the box's widget on a host window. The order is
 * make, add, show, because the widget gets its size from its content when it is shown. The layout
 * cases read the grid directly and need no window, while the click tests watch the action's
 * signals. Removed items are deleted through the event loop, so settle has to run before the
 * remaining ones are counted.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/tools_item_fixture.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/tools/draw/action_box.h"

#include <QGridLayout>
#include <QPointer>

#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::tools::draw::ActionBox;
using ui::tools::draw::IconType;
using ui::tools::draw::ToolsItem;

QSize const kItem(32, 32);
int const kSpacing = 4;

// The box's widget on a window of the test's own, taken as a menu takes it, and given back before the window goes.
class ActionBoxTest : public tools_item_fixture::ToolsItemTest
{
protected:
    // The widget is a child of the host while it is shown, so it is given back before the box and
    // then the window go; otherwise the window would delete a widget the box still owns. Tests
    // that never call show, or that release the widget themselves, leave the pointer null and skip
    // this.
    void TearDown() override
    {
        if (box && widget)
            box->releaseWidget(widget);
        box.reset();
        tools_item_fixture::ToolsItemTest::TearDown();
    }

    // Replaces any earlier box, so it may be called again only before show: afterwards the widget
    // pointer would still refer to the replaced box.
    ActionBox* make(int columns, QString const& addText, bool removable)
    {
        box = std::make_unique<ActionBox>(columns, QSize(60, 30), kItem, kSpacing, addText, removable);
        return box.get();
    }

    // Needs a box from make. A failed assertion in here leaves only this method, not the test that
    // called it.
    void show()
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 200);
        widget = box->requestWidget(host.get());
        ASSERT_NE(widget, nullptr);
        widget->move(0, 0);
        // The host has no layout to size the widget, so it gets its hint, raised to its minimum
        // where that is larger.
        widget->resize(widget->sizeHint().expandedTo(widget->minimumSize()));
        // A menu shows the widget it takes, as the action hid it.
        widget->show();
        // Outside the window, so that no item starts out hovered.
        moveTo(QPoint(-1, -1));
        showTopLevel(host.get());
        settle();
    }

    // Tests index the result in the order of adding: items()[1] is the second item added.
    std::vector<ToolsItem*> items() const
    {
        std::vector<ToolsItem*> found;
        for (ToolsItem* const item : box->defaultWidget()->findChildren<ToolsItem*>())
            if (!item->isHidden())
                found.push_back(item);
        return found;
    }

    // The identifiers in grid order, row by row; -1 where a cell is empty.
    std::vector<std::pair<int, QPoint>> cells() const
    {
        auto* const grid = box->defaultWidget()->findChild<QGridLayout*>();
        // Cells without an item add no entry. The point is (column, row), so the seventh item in
        // six columns gives {7, (0, 1)}.
        std::vector<std::pair<int, QPoint>> found;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (QLayoutItem* const cell = grid->itemAtPosition(row, column))
                    if (auto* const item = qobject_cast<ToolsItem*>(cell->widget()))
                        found.push_back({item->itemId(), QPoint(column, row)});
        return found;
    }

    // Works only after show, since the centre is mapped into the host's coordinates.
    void clickItem(ToolsItem* item) { clickAt(item->mapTo(host.get(), item->rect().center())); }

    std::unique_ptr<ActionBox> box;
    QWidget* widget = nullptr;
};

using Cells = std::vector<std::pair<int, QPoint>>;

// Items fill rows left to right; removals close the gaps in the old order, and a later item takes the next cell.
TEST_F(ActionBoxTest, ItemsFillTheGridAndCloseUpAfterRemovals)
{
    // The three lists are applied in turn: ids are added, removed are taken out, then addedAfter
    // are added.
    struct Case
    {
        char const* name;
        int columns;
        std::vector<int> ids;
        std::vector<int> removed;
        std::vector<int> addedAfter;
        Cells expected;
    };
    // In the second case 1 to 5 stand in three columns; once 2 goes, 3 and 4 move up to fill the
    // first row, 5 starts the second, and the new 6 lands beside it at (1, 1).
    std::vector<Case> const cases = {
        {"six columns, the seventh opens a row",
         6,
         {1, 2, 3, 4, 5, 6, 7},
         {},
         {},
         {{1, {0, 0}}, {2, {1, 0}}, {3, {2, 0}}, {4, {3, 0}}, {5, {4, 0}}, {6, {5, 0}}, {7, {0, 1}}}},
        {"the second of five goes, one comes",
         3,
         {1, 2, 3, 4, 5},
         {2},
         {6},
         {{1, {0, 0}}, {3, {1, 0}}, {4, {2, 0}}, {5, {0, 1}}, {6, {1, 1}}}},
        {"an unknown identifier removes nothing",
         3,
         {1, 2, 3, 4},
         {9},
         {},
         {{1, {0, 0}}, {2, {1, 0}}, {3, {2, 0}}, {4, {0, 1}}}},
        {"both items of one identifier go", 2, {1, 5, 2, 5}, {5}, {}, {{1, {0, 0}}, {2, {1, 0}}}},
        {"everything goes, the next starts over", 3, {1, 2}, {1, 2}, {3}, {{3, {0, 0}}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.columns, QString(), false);
        for (int const id : c.ids)
            box->addItem(id, QStringLiteral("draw_tools/pen"), IconType::Svg);
        for (int const id : c.removed)
            box->removeItem(id);
        for (int const id : c.addedAfter)
            box->addItem(id, QImage(4, 4, QImage::Format_ARGB32));
        // Read before the event loop runs, so the gaps must already be closed when removeItem
        // returns.
        EXPECT_EQ(cells(), c.expected);
        for (auto const& [id, cell] : cells())
            EXPECT_EQ(
                box->defaultWidget()->findChild<QGridLayout*>()->itemAtPosition(cell.y(), cell.x())->widget()->size(),
                kItem);
        // What was removed is deleted through the event loop.
        QPointer<QWidget> const content = box->defaultWidget();
        settle();
        // Counts all item children, hidden ones too, so an item that had only left the grid would
        // show up here.
        EXPECT_EQ(int(content->findChildren<ToolsItem*>().size()), int(c.expected.size()));
        box.reset();
    }
}

TEST_F(ActionBoxTest, ClickTriggersTheActionWithTheItemsIdentifier)
{
    make(3, QString(), false);
    // One item from each overload: a named icon, SVG bytes and an image. The last two share the
    // identifier 8, so clicking either must report 8.
    box->addItem(4, QStringLiteral("draw_tools/pen"), IconType::Svg);
    box->addItem(8, QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'/>"));
    box->addItem(8, QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_EQ(box->data().toInt(), -1) << "no choice before a click";
    show();
    QSignalSpy triggered(box.get(), &QAction::triggered);
    QSignalSpy removes(box.get(), &ActionBox::needRemoveItem);
    std::vector<ToolsItem*> const shown = items();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->findChild<ui::controls::IconedButton*>(), nullptr) << "not removable";

    struct Click
    {
        int item;
        int id;
    };
    // The first item is clicked again after another, to show that the data follows the latest
    // click and does not stay at an earlier one.
    Click const clicks[] = {{0, 4}, {1, 8}, {0, 4}, {2, 8}};
    int count = 0;
    for (Click const& click : clicks) {
        clickItem(shown[size_t(click.item)]);
        // The count rises by exactly one per click, which also rules out a second trigger from the
        // same click.
        ASSERT_EQ(triggered.count(), ++count);
        EXPECT_EQ(box->data().toInt(), click.id);
    }
    EXPECT_EQ(removes.count(), 0);
}

TEST_F(ActionBoxTest, AddButtonOnlyWithAText)
{
    make(3, QString(), false);
    // findChild would find a hidden button as well, so null means that none was built.
    EXPECT_EQ(box->defaultWidget()->findChild<ui::controls::FlatButton*>(), nullptr);

    make(3, QStringLiteral("Add a stamp"), false);
    show();
    auto* const add = box->defaultWidget()->findChild<ui::controls::FlatButton*>(QStringLiteral("addItemButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add a stamp"));
    QSignalSpy needAdd(box.get(), &ActionBox::needAddItem);
    QSignalSpy triggered(box.get(), &QAction::triggered);
    clickAt(add->mapTo(host.get(), add->rect().center()));
    EXPECT_EQ(needAdd.count(), 1);
    EXPECT_EQ(triggered.count(), 0);
}

TEST_F(ActionBoxTest, RemoveButtonAsksAndLeavesTheItem)
{
    // Two columns put item 6 in the last one, next to the scroll bar's side.
    make(2, QString(), true);
    box->addItem(1, QStringLiteral("draw_tools/pen"), IconType::Svg);
    box->addItem(6, QStringLiteral("draw_tools/stamp"), IconType::Svg);
    show();
    QSignalSpy removes(box.get(), &ActionBox::needRemoveItem);
    QSignalSpy triggered(box.get(), &QAction::triggered);
    ToolsItem* const second = items()[1];
    // The mouse goes over the item first; the cross must be visible there before it can be
    // clicked.
    moveTo(second->mapTo(host.get(), second->rect().center()));
    auto* const cross = second->findChild<ui::controls::IconedButton*>();
    ASSERT_NE(cross, nullptr);
    ASSERT_TRUE(cross->isVisible());
    // The last column's cross lies clear of the scroll bar.
    QPoint const at = cross->mapTo(host.get(), cross->rect().center());
    // childAt gives the topmost child at a point, so anything lying over the cross would be
    // returned instead and would take the click.
    EXPECT_EQ(host->childAt(at), cross);
    clickAt(at);
    ASSERT_EQ(removes.count(), 1);
    // The signal carries the identifier, 6, and not the item's position, 1.
    EXPECT_EQ(removes.at(0).at(0).toInt(), 6);
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_EQ(cells().size(), 2u) << "the box removes nothing by itself";
}

TEST_F(ActionBoxTest, ColoursApplyToLaterItemsOnly)
{
    make(3, QString(), false);
    // A null image leaves the middle of the item to the background, which is what gets compared.
    box->addItem(1, QImage());
    box->setBackgroundColorItem(ui::common::ColorTable(QColor(200, 30, 30)));
    box->setBorderColorItem(ui::common::ColorTable(QColor(200, 30, 30)));
    box->addItem(2, QImage());
    show();
    std::vector<ToolsItem*> const shown = items();
    ASSERT_EQ(shown.size(), 2u);
    // The centre, (16, 16), is well away from the border, which has the same colour and could
    // otherwise pass for the background.
    QPoint const inside(kItem.width() / 2, kItem.height() / 2);
    EXPECT_EQ(test_support::paintedAlone(*shown[0]).pixelColor(inside).alpha(), 0);
    EXPECT_EQ(test_support::paintedAlone(*shown[1]).pixelColor(inside), QColor(200, 30, 30));
}

TEST_F(ActionBoxTest, ThreeRowsShowAndMoreScroll)
{
    make(2, QString(), false);
    // Ten items in two columns make five rows.
    for (int id = 0; id < 10; ++id)
        box->addItem(id, QStringLiteral("draw_tools/pen"), IconType::Svg);
    show();
    auto* const area = box->defaultWidget()->findChild<ui::containers::scrolling::ScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Each row counts with one spacing: 3 * (32 + 4) = 108 at most, while the five rows of items
    // alone need 5 * 32 = 160.
    EXPECT_EQ(area->maximumHeight(), 3 * (kItem.height() + kSpacing));
    EXPECT_LE(area->height(), 3 * (kItem.height() + kSpacing));
    EXPECT_GT(area->insideWidgetLength(), area->height()) << "five rows scroll";
}

TEST_F(ActionBoxTest, DeletedWhileAnItemIsStillToBeDeleted)
{
    make(3, QString(), true);
    box->addItem(1, QStringLiteral("draw_tools/pen"), IconType::Svg);
    show();
    QPointer<ToolsItem> const item = items()[0];
    // Only queues the deletion; the item still exists while the widget is given back and the box
    // is destroyed.
    box->removeItem(1);
    box->releaseWidget(widget);
    // Keeps TearDown from giving the widget back a second time.
    widget = nullptr;
    box.reset();
    // Runs the event loop after the box is gone, when a deletion still waiting for the item would
    // be carried out. Qt drops such events for an object already destroyed, so the item may go
    // either way, but only once.
    settle();
    EXPECT_TRUE(item.isNull());
}

} // namespace
