#include "tests/support/pointer.h"
#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "ui/main/main_menu_controller.h"
#include "tests/support/ui_services.h"

#include <QApplication>

VZ_TEST_MAIN(whole_program_top_bar)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace {

using core::video::IObjectItem;

// The main-menu tab in the whole program, whose application object has the main menu the tab opens.
class TopBarMainMenu : public assembly_test::AssemblyTest
{
protected:
    void SetUp() override
    {
        // The about dialog's check for a newer version asks no server.
        core::settings::globalSettings()->general()->setUpdateHost(QString());
        build(true);
        ASSERT_NE(application->mainMenu(), nullptr);
        bar = std::make_unique<ui::video::TopBar>(application->core(), test_support::uiServices());
        bar->resize(900, 46);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        QApplication::processEvents();
        tabs = bar->findChild<ui::controls::tabs::TabBar*>();
        ASSERT_NE(tabs, nullptr);
    }

    void TearDown() override
    {
        bar.reset();
        AssemblyTest::TearDown();
    }

    core::video::box::IBox* previewBox() const
    {
        auto* const boxes = application->core()->engine()->videoCore()->boxCollection();
        return boxes->boxByID(boxes->previewBoxID());
    }

    std::unique_ptr<ui::video::TopBar> bar;
    ui::controls::tabs::TabBar* tabs = nullptr;
};

// The menu opens under the tab; once it has closed, the tool chosen before is selected again and is not run a
// second time (another text would be added).
TEST_F(TopBarMainMenu, OpensUnderTheTabAndHandsTheSelectionBack)
{
    bar->activateToolButton(ui::video::ToolBarButtonText);
    QApplication::processEvents();
    size_t const texts = top_bar_fixture::objectsOfType(previewBox(), IObjectItem::Type::Text).size();
    ASSERT_GE(texts, 1u);

    ui::controls::tabs::TabButton* const menuTab = tabs->tabButtons().value(0);
    ASSERT_NE(menuTab, nullptr);
    QRect opened;
    bool selectedWhileOpen = false;
    EXPECT_TRUE(top_bar_fixture::whileMenuOpen(
        [&](QWidget* menu) {
            opened = menu->geometry();
            selectedWhileOpen = bar->activatedToolButton() == ui::video::ToolBarButtonMainMenu;
            EXPECT_TRUE(top_bar_fixture::pressKeys({QStringLiteral("Escape")}));
        },
        menuTab));
    QApplication::processEvents();

    QRect const tab(menuTab->mapToGlobal(QPoint(0, 0)), menuTab->size());
    EXPECT_TRUE(selectedWhileOpen);
    // Below the tab, its shadow reaching up over the tab's bottom edge, and beginning near the tab's left edge.
    EXPECT_GE(opened.top(), tab.top()) << opened.top() << " " << tab.bottom();
    EXPECT_LE(opened.top(), tab.bottom() + 1);
    EXPECT_LE(std::abs(opened.left() - tab.left()), tab.width());
    EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonText);
    EXPECT_EQ(top_bar_fixture::objectsOfType(previewBox(), IObjectItem::Type::Text).size(), texts);
}

} // namespace
