#pragma once

// The top bar on a real engine root in the lite layout (the program links the lite copy of the layout value), with a
// real interface application object for the theme and the icons. The tab bar is found among the bar's children;
// its tabs are counted in the order they were added, which is the order on the screen.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "tests/support/pointer.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/video/top_bar.h"
#include "tests/support/ui_services.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace top_bar_fixture {

using core::video::IObjectItem;
using ui::controls::tabs::TabBar;
using ui::controls::tabs::TabButton;
using ui::video::ToolBarButtonId;

// The tools left to right when no hidden feature takes one away.
inline std::vector<int> const& fullOrder()
{
    static std::vector<int> const order{1, 2, 3, 5, 4, 7, 8, 9};
    return order;
}

// The box's overlay objects of one kind, in the box's order.
inline std::vector<QSharedPointer<IObjectItem>> objectsOfType(core::video::box::IBox* box, IObjectItem::Type type)
{
    std::vector<QSharedPointer<IObjectItem>> found;
    if (!box)
        return found;
    for (auto const& object : box->objects()) {
        if (object && object->type() == type)
            found.push_back(object);
    }
    return found;
}

using test_support::pressKeys;

// Clicks the button that opens a menu, which returns only once the menu has closed, and runs the step inside the
// menu's own loop once the menu's window is on the screen. A menu the step left open is closed, so that the click
// always returns. Returns whether the menu showed.
inline bool whileMenuOpen(std::function<void(QWidget* menu)> const& step, QWidget* opener)
{
    // The pointer goes there first: moving it lets the event loop run, which must not start the step yet.
    test_support::moveCursorTo(opener);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 100 && !QApplication::activePopupWidget(); ++i)
            QTest::qWait(20);
        QWidget* const menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        shown = QTest::qWaitForWindowExposed(menu);
        step(menu);
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
    });
    QTest::mouseClick(opener, Qt::LeftButton, Qt::NoModifier, opener->rect().center());
    return shown;
}

class TopBarTest : public layouts_fixture::LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        // The tests of a suite share one home folder, so the scene keeps the objects an earlier test left in it.
        for (auto const& object : previewBox()->objects())
            controller()->deleteObject(object);
        controller()->selectObject(nullptr);
        settle();
        bar = std::make_unique<ui::video::TopBar>(core(), test_support::uiServices());
        bar->resize(static_cast<int>(ui::common::types::DPIX(900)), static_cast<int>(ui::common::types::DPIY(46)));
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        settle();
        tabs = bar->findChild<TabBar*>();
        ASSERT_NE(tabs, nullptr);
    }

    void TearDown() override
    {
        bar.reset();
        LayoutsTest::TearDown();
    }

    core::video::ObjectController* controller() const { return collection()->objectController(); }
    core::video::layer::IToolSelection* toolSelection() const { return root->video()->layerToolSelection(); }
    core::video::paint::PaintToolSettings* paintTools() const { return collection()->paintTools(); }
    core::video::box::IBox* previewBox() const { return collection()->boxByID(collection()->previewBoxID()); }

    // The tab bar's index of a tool in the full order; the tests that use it run without hidden features.
    static int indexOf(int tool)
    {
        auto const found = std::find(fullOrder().begin(), fullOrder().end(), tool);
        return found == fullOrder().end() ? -1 : static_cast<int>(found - fullOrder().begin());
    }
    TabButton* tab(int tool) const { return tabs->tabButtons().value(indexOf(tool)); }
    bool checked(int tool) const { return tabs->isTabChecked(indexOf(tool)); }

    // Clicks the tab like a user: on its left half, away from a drop-down arrow.
    void click(int tool)
    {
        TabButton* const button = tab(tool);
        ASSERT_NE(button, nullptr) << tool;
        test_support::pointerClick(button, Qt::LeftButton, Qt::NoModifier,
                                   QPoint(button->width() / 4, button->height() / 2));
        settle();
    }

    static std::vector<QSharedPointer<IObjectItem>> objectsOf(core::video::box::IBox* box, IObjectItem::Type type)
    {
        return objectsOfType(box, type);
    }

    std::unique_ptr<ui::video::TopBar> bar;
    TabBar* tabs = nullptr;
};

} // namespace top_bar_fixture
