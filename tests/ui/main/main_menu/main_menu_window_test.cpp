/*
 * Runs the main menu inside the whole program and checks the entries that need its real window,
 * Settings and About. The fixture builds the program, borrows the application's own menu
 * controller and searches the window for its left panel. Effects are awaited with events running,
 * because they may come after choose() has returned.
 */
#include "tests/support/eventually.h"
#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/main/main_menu/menu_fixture.h"

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "ui/main/left_panel.h"
#include "ui/main/main_menu_controller.h"
#include "ui/main/main_window.h"
#include "ui/main/settings_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/settings/view_id.h"


VZ_TEST_MAIN(whole_program_with_menu)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace {

using ui::main::LeftPanel;
using ui::main::TabId;
using ui::settings::ViewId;

// The menu of the whole program, reached as the window header reaches it, on the program's own window.
class MainMenuInTheWindow : public assembly_test::AssemblyTest
{
protected:
    // The update host is cleared before build(), so the program is assembled with no host set. A
    // failed assertion here keeps the test body from running with null pointers.
    void SetUp() override
    {
        // The about dialog's check for a newer version asks no server.
        core::settings::globalSettings()->general()->setUpdateHost(QString());
        build(true);
        ASSERT_NE(application->window(), nullptr);
        controller = application->mainMenu();
        ASSERT_NE(controller, nullptr);
        // Goes through every descendant widget and keeps the last LeftPanel found; without one the
        // pointer stays null and the assertion below stops the test.
        for (QWidget* const widget : application->window()->windowWidget()->findChildren<QWidget*>())
            if (auto* const found = qobject_cast<LeftPanel*>(widget))
                panel = found;
        ASSERT_NE(panel, nullptr) << "the regular layout has a left panel";
    }

    // Both halves are needed: the tab may be in front with another view, and a view requested
    // earlier stays requested behind another tab.
    bool showsSettingsAt(ViewId view) const
    {
        return panel->selectedTabId() == TabId::Settings && panel->settingsWidget()->requestedView() == view;
    }

    // Both pointers are borrowed from the built program and must not be deleted here.
    ui::main::MainMenuController* controller = nullptr;
    LeftPanel* panel = nullptr;
};

TEST_F(MainMenuInTheWindow, SettingsRaisesTheWindowAndOpensTheGeneralViewOfTheSettingsTab)
{
    EXPECT_EQ(application->mainMenu(), controller) << "one controller for the application's life";
    ui::main::MainWindow* const window = application->window();

    // From another view of the settings page, with the window minimised.
    panel->openSettingsView(ViewId::account);
    // The page now remembers the account view behind another tab, so the Settings entry has to
    // change both the tab and the view.
    panel->selectTab(TabId::Scenes);
    window->windowWidget()->showMinimized();
    QApplication::processEvents();
    main_menu_fixture::choose(*controller, {"Settings"});
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return showsSettingsAt(ViewId::general); }));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return window->isVisible() && !window->isMinimized(); }));

    // The account view, as the header's account button asks for it.
    panel->selectTab(TabId::Scenes);
    // With the Scenes tab in front again, showsSettingsAt() cannot be true from the step before.
    controller->showSettings(static_cast<int>(ViewId::account));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return showsSettingsAt(ViewId::account); }));
}

TEST_F(MainMenuInTheWindow, AboutOpensTheAboutDialogOverTheWindow)
{
    main_menu_fixture::choose(*controller, {"Help", "About Vezmora"});
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !answerer.seen.empty(); }));
    // Stops the test unless exactly one dialog was recorded, which also guards the indexing below.
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_TRUE(answerer.seen[0].kind.contains(QStringLiteral("about"), Qt::CaseInsensitive))
        << answerer.seen[0].kind.toStdString();
    EXPECT_TRUE(answerer.seen[0].windowExisted);
}

} // namespace
