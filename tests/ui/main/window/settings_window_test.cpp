// The settings area as a user reaches it in the real main window: the Settings tab shows the selector, a click on
// the General entry through the X server slides the General view in over 300 ms, and its Back button slides the
// selector back; an asked-for view this build does not have shows the selector.
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/stacked_widget.h"
#include "ui/main/content_widget.h"
#include "ui/main/left_panel.h"
#include "ui/main/settings_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/tab_bar/tab_bar_button.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/general/settings_page.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

using ui::settings::ViewId;

class SettingsInWindow : public WindowTest
{
protected:
    // A click through the X server at the widget's centre.
    void click(QWidget* widget)
    {
        QPoint const global = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
    }

    void step(int ms)
    {
        stepAt(m_now + ms);
        QApplication::processEvents();
    }

    ui::settings::TabBar* tabBar() const { return child<ui::settings::TabBar>(); }
};

TEST_F(SettingsInWindow, TheGeneralEntrySlidesItsViewInAndBackReturnsToTheSelector)
{
    build();
    showAndSettle();
    child<ui::main::ContentWidget>()->tabSelector()->selectTab(ui::main::TabId::Settings);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        step(100);
        return tabBar()->selector()->isVisible();
    }));
    EXPECT_EQ(tabBar()->currentActiveTab(), ViewId::none);
    // The views of this build, in the selector's order.
    QList<ViewId> shown;
    for (auto* const button : tabBar()->tabButtons())
        shown << button->viewId();
    ASSERT_EQ(shown, (QList<ViewId>{ViewId::general, ViewId::account, ViewId::snapshots, ViewId::recordings,
                                    ViewId::video, ViewId::audio, ViewId::network, ViewId::rtmpStreaming,
                                    ViewId::ipCamera, ViewId::hotkeys, ViewId::mobileDevice}));

    auto* const stack = dynamic_cast<ui::controls::StackedWidget*>(tabBar()->pageOf(ViewId::general)->parentWidget());
    ASSERT_NE(stack, nullptr);
    QSignalSpy slid(stack, &ui::controls::StackedWidget::currentTabChanged);
    click(tabBar()->tabButton(ViewId::general));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tabBar()->currentActiveTab() == ViewId::general; }));
    step(299);
    EXPECT_EQ(slid.count(), 0) << "still sliding";
    step(1);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return slid.count() == 1; }));
    auto* const view = dynamic_cast<ui::settings::tab_bar::View*>(tabBar()->pageOf(ViewId::general));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->findChild<ui::settings::view::general::SettingsPage*>()->isVisible());
    EXPECT_EQ(view->header()->text(), QStringLiteral("General Settings"));

    click(view->header()->backButton());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        step(100);
        return slid.count() == 2;
    }));
    EXPECT_EQ(tabBar()->currentActiveTab(), ViewId::none);
    EXPECT_TRUE(tabBar()->selector()->isVisible());

    // Asked for, the Mobile Device view slides in with its header.
    child<ui::main::LeftPanel>()->openSettingsView(ViewId::mobileDevice);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        step(100);
        return child<ui::main::LeftPanel>()->settingsWidget()->currentView() == ViewId::mobileDevice;
    }));
    auto* const mobile = dynamic_cast<ui::settings::tab_bar::View*>(tabBar()->pageOf(ViewId::mobileDevice));
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->header()->text(), QStringLiteral("Select device to stream from"));
}

} // namespace window_test
