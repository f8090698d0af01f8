#include "tests/support/test_main.h"
#include "tests/ui/controls/lists/lists_test_support.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/list.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(lists_widgets);

namespace {

using ui::controls::List;
using ui::controls::ListItem;
using ui::controls::SelectionMode;

// The list's own drag runs QDrag's event loop, which only a real window system gives: six rows 30 pixels high in a
// list that fills its window, on an X display of its own, driven with QTest mouse events from inside that loop.
class ListX11Test : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        list = std::make_unique<List>();
        list->setSelectionMode(SelectionMode::MultiSelection);
        list->setDragAndDropModel(&model);
        for (int i = 0; i < 6; ++i) {
            auto* const row = new ListItem;
            row->setFixedHeight(30);
            list->addItem(row);
        }
        list->resize(200, 240);
        showTopLevel(list.get());
    }

    void TearDown() override
    {
        list.reset();
        ThemedWidgets::TearDown();
    }

    QPoint middleOf(int row) const { return QPoint(60, 30 * row + 15); }

    QWidget* indicator() const
    {
        for (QWidget* const child : list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!dynamic_cast<ListItem*>(child) && !child->inherits("QScrollBar"))
                return child;
        return nullptr;
    }

    // Presses on the row, moves past the start distance and, from inside the drag's own loop, follows the path,
    // runs `during` and releases at the last point. True when the drag's loop ran.
    bool drag(int from, std::vector<QPoint> const& path, std::function<void()> during = {})
    {
        QWindow* const window = list->windowHandle();
        bool running = false;
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, middleOf(from));
        QTimer::singleShot(0, list.get(), [&] {
            running = true;
            for (QPoint const& point : path) {
                QTest::mouseMove(window, point);
                QApplication::processEvents();
            }
            if (during)
                during();
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, path.back());
        });
        // Never hang on a drag that did not end.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QDrag::cancel(); });
        guard.start(10000);
        QTest::mouseMove(window, middleOf(from) + QPoint(QApplication::startDragDistance() + 2, 0));
        QApplication::processEvents();
        return running;
    }

    lists_test::RecordingModel model;
    std::unique_ptr<List> list;
};

// Rows 2 and 3 dragged over themselves and the row after them show no indicator and drop nothing; over row 5 the
// indicator stands above it and the model drops there.
TEST_F(ListX11Test, TheListsOwnDragSkipsItsOwnRows)
{
    list->setSelectedItems({2, 3});
    bool shownOverOwnRows = true;
    ASSERT_TRUE(drag(3, {middleOf(2), middleOf(3), middleOf(4)}, [&] { shownOverOwnRows = indicator()->isVisible(); }));
    EXPECT_FALSE(shownOverOwnRows);
    EXPECT_TRUE(model.drops.empty());
    EXPECT_EQ(list->selectedItemIndeces(), (std::vector<int>{2, 3}));

    bool shownOverRowFive = false;
    int indicatorTop = -1;
    ASSERT_TRUE(drag(2, {middleOf(4), middleOf(5)}, [&] {
        shownOverRowFive = indicator()->isVisible();
        indicatorTop = indicator()->y();
    }));
    EXPECT_TRUE(shownOverRowFive);
    EXPECT_EQ(indicatorTop, 150);
    EXPECT_EQ(model.drops, std::vector<int>{5});
    EXPECT_FALSE(indicator()->isVisible());
}

} // namespace
