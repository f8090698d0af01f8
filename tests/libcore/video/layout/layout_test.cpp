#include "libcore/video/layout/layout.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/layout/free_layout.h"
#include "libcore/video/layout/grid_layout.h"
#include "tests/libcore/video/layout/layout_test_item.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using core::misc::CursorShape;
using core::video::layout::ILayoutItem;
using core::video::layout::Layout;
using core::video::layout::LayoutItems;
using layout_test::makeItem;

using LayoutItemPtr = QSharedPointer<ILayoutItem>;

// The least layout there is: a list that it neither places nor edits, keeping the list contract of every layout.
class ListLayout final : public Layout
{
public:
    void addItem(LayoutItemPtr const& item) override
    {
        m_items.push_back(item);
        emit itemsChanged();
    }
    void removeItem(LayoutItemPtr const& item) override
    {
        auto const found = std::find(m_items.begin(), m_items.end(), item);
        if (found == m_items.end())
            return;
        m_items.erase(found);
        emit itemsChanged();
    }
    std::size_t itemCount() const override { return m_items.size(); }
    LayoutItems items() const override { return m_items; }
    void setItems(LayoutItems items) override
    {
        m_items = std::move(items);
        emit itemsChanged();
    }
    void restoreItems(LayoutItems items) override { setItems(std::move(items)); }
    bool hasMouseFocus() const override { return false; }
    bool mouseMoveEvent(QPointF const&, Qt::KeyboardModifiers, bool) override { return false; }
    bool mouseLeftButtonPressEvent(QPointF const&) override { return false; }
    void mouseLeftButtonReleaseEvent(QPointF const&) override {}
    void drawForUser(QPainter*, QRectF const&) const override {}
    CursorShape cursorShape() const override { return CursorShape::Arrow; }
    void resetItemPositions() override {}
    std::size_t requiredItemCount() const override { return 0; }
    void setResolution(QSize const&) override {}

private:
    LayoutItems m_items;
};

// A grid of four cells, as the cross-split mode has it.
class CrossGridLayout final : public core::video::layout::GridLayout
{
public:
    CrossGridLayout() : GridLayout(2, 2) {}
};

// The list contract, run over each layout; the concrete layouts join the type list as they come.
template <typename T> class LayoutListContract : public ::testing::Test
{
protected:
    T layout;
};
using ContractLayouts = ::testing::Types<ListLayout, CrossGridLayout, core::video::layout::CustomableLayout,
                                         core::video::layout::GlobalLayout>;
TYPED_TEST_SUITE(LayoutListContract, ContractLayouts);

TYPED_TEST(LayoutListContract, RemoveItemTakesTheFirstEntryOfThatPointerAndIgnoresOthers)
{
    Layout& layout = this->layout;
    LayoutItemPtr const a = makeItem(QRectF(0.1, 0.1, 0.3, 0.3));
    LayoutItemPtr const b = makeItem(QRectF(0.5, 0.5, 0.3, 0.3));
    layout.setItems({a, b, a});
    QSignalSpy changes(&layout, &Layout::itemsChanged);

    // Not in the list: another object with the same geometry, and the null pointer.
    layout.removeItem(makeItem(a->geometry()));
    layout.removeItem(LayoutItemPtr());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(layout.items(), (LayoutItems{a, b, a}));

    // Any shared pointer to the same object is the same item.
    LayoutItemPtr const sameAsA = a;
    layout.removeItem(sameAsA);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(layout.items(), (LayoutItems{b, a}));

    layout.removeItem(b);
    layout.removeItem(b);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(layout.items(), (LayoutItems{a}));
    EXPECT_EQ(layout.itemCount(), 1u);
}

TYPED_TEST(LayoutListContract, EveryListChangeSignalsOnce)
{
    Layout& layout = this->layout;
    QSignalSpy changes(&layout, &Layout::itemsChanged);
    LayoutItemPtr const a = makeItem(QRectF(0, 0, 1, 1));
    LayoutItemPtr const b = makeItem(QRectF(0.5, 0.5, 0.25, 0.25));

    layout.addItem(a);
    EXPECT_EQ(changes.count(), 1);
    layout.addItem(b);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(layout.items(), (LayoutItems{a, b})) << "added items go on top, the list is bottom first";
    layout.setItems({});
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(layout.itemCount(), 0u);
}

TYPED_TEST(LayoutListContract, ItemsGivesACopy)
{
    Layout& layout = this->layout;
    LayoutItemPtr const a = makeItem(QRectF(0, 0, 1, 1));
    LayoutItemPtr const b = makeItem(QRectF(0.5, 0.5, 0.25, 0.25));
    layout.setItems({a, b});

    LayoutItems copy = layout.items();
    copy.reverse();
    copy.push_back(makeItem(QRectF()));
    copy.front().clear();
    EXPECT_EQ(layout.items(), (LayoutItems{a, b}));
    EXPECT_EQ(layout.itemCount(), 2u);
}

QString settingsQuery(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

TEST(LayoutBaseSettings, SaveWritesNothingAndLoadChangesNothing)
{
    auto const a = QSharedPointer<layout_test::Item>::create(QRectF(0.25, 0.25, 0.5, 0.5), true);
    ListLayout layout;
    layout.setItems({a, makeItem(QRectF(0, 0, 1, 1))});

    ASSERT_TRUE(layout.save(true));
    int const id = layout.ID();
    ASSERT_GE(id, 0) << "saving binds the layout to an object of its own";
    EXPECT_TRUE(layout.save(false));
    EXPECT_EQ(settingsQuery(QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(id)),
              QStringLiteral("0"));
    EXPECT_EQ(settingsQuery(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1;").arg(id)),
              QStringLiteral("0"));

    // Whatever else the object holds is neither read nor removed by a load.
    ASSERT_TRUE(layout.setValue(QStringLiteral("unrelated"), 7));
    layout.load(id);
    EXPECT_EQ(layout.ID(), id);
    EXPECT_EQ(layout.itemCount(), 2u);
    EXPECT_EQ(layout.items().front(), a);
    EXPECT_EQ(a->geometry(), QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(a->setGeometryCalls, 0);
    EXPECT_EQ(layout.getValue(QStringLiteral("unrelated")).toInt(), 7);

    ListLayout reloaded;
    reloaded.load(id);
    EXPECT_EQ(reloaded.itemCount(), 0u);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
