// The Audio, Recordings and Snapshots tabs reached as a person reaches them: the main window's Settings tab, then
// the tab's entry in the settings selector, clicked and typed into through the X server (xdotool).

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "core/facade/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/main/content_widget.h"
#include "ui/main/left_panel.h"
#include "ui/main/settings_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/tab_bar/tab_bar_button.h"

#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::main::ContentLayout;
using ui::main::ContentWidget;
using ui::main::TabId;
using ui::settings::ViewId;
using Files = core::facade::Settings::OutputFiles;

class SettingsTabsWindow : public layouts_fixture::LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        content = std::make_unique<ContentWidget>(ContentLayout::regular, core(), services(), nullptr);
        content->move(0, 0);
        content->resize(1200, 800);
        content->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(content.get()));
        settle();
    }

    void TearDown() override
    {
        content.reset();
        LayoutsTest::TearDown();
    }

    // A click where the widget's centre is on the screen, given by the X server; the pointer arrives first, so that
    // the control has taken its hovered look, as under a person's hand.
    static void xClick(QWidget* widget)
    {
        QPoint const at = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(test_support::runXdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
        settle(150);
        ASSERT_TRUE(test_support::runXdotool({"click", "1"}));
        settle(50);
    }

    // The settings selector's entry clicked, and the view it opens once it has slid in.
    QWidget* openView(ViewId id)
    {
        ui::settings::TabBar* const bar = content->leftPanel()->settingsWidget()->page()->tabBar();
        if (bar->currentActiveTab() != ViewId::none) {
            bar->activateTab(ViewId::none);
            EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return bar->selector()->isVisible(); }));
            settle(400);
        }
        QWidget* const entry = bar->tabButton(id);
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        xClick(entry);
        QWidget* const page = bar->pageOf(id);
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return bar->currentActiveTab() == id && page->isVisible() && !bar->selector()->isVisible(); }));
        settle(400);
        return page;
    }

    std::unique_ptr<ContentWidget> content;
};

TEST_F(SettingsTabsWindow, EachTabIsReachedAndActsOnTheStoredSettings)
{
    content->tabSelector()->selectTab(TabId::Settings);
    ui::settings::TabBar* const bar = content->leftPanel()->settingsWidget()->page()->tabBar();
    // The left column slides the Settings page in; its entries are where they stay once it has.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        return content->leftPanel()->selectedTabId() == TabId::Settings && bar->selector()->isVisible() &&
               bar->selector()->mapTo(content.get(), QPoint()).x() == 0;
    }));
    settle(500);
    for (ViewId const id : {ViewId::snapshots, ViewId::recordings, ViewId::audio})
        EXPECT_NE(bar->tabButton(id), nullptr) << int(id);

    core::facade::Audio& audio = core()->audio();
    audio.setMonitoringMicrophones(false);
    QWidget* const audioPage = openView(ViewId::audio);
    ASSERT_NE(audioPage, nullptr);
    auto* const microphones = audioPage->findChild<ui::controls::CheckBox*>(QStringLiteral("monitorMicrophones"));
    ASSERT_NE(microphones, nullptr);
    xClick(microphones);
    EXPECT_TRUE(audio.isMonitoringMicrophones());
    EXPECT_TRUE(microphones->isChecked());

    core::facade::Settings& settings = core()->settings();
    settings.setCopyEnabled(Files::Recordings, false);
    QWidget* const recordingsPage = openView(ViewId::recordings);
    ASSERT_NE(recordingsPage, nullptr);
    auto* const saveCopy = recordingsPage->findChild<ui::controls::CheckBox*>(QStringLiteral("saveCopy"));
    ASSERT_NE(saveCopy, nullptr);
    xClick(saveCopy);
    EXPECT_TRUE(settings.isCopyEnabled(Files::Recordings));

    QWidget* const snapshotsPage = openView(ViewId::snapshots);
    ASSERT_NE(snapshotsPage, nullptr);
    auto* const naming = snapshotsPage->findChild<ui::controls::LineEdit*>(QStringLiteral("fileNaming"));
    ASSERT_NE(naming, nullptr);
    xClick(naming);
    ASSERT_TRUE(test_support::runXdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(test_support::runXdotool({"type", "--delay", "5", "Shot"}));
    settle(50);
    EXPECT_EQ(naming->text(), QStringLiteral("Shot"));
    EXPECT_EQ(settings.fileNamePattern(Files::Snapshots), QStringLiteral("Shot"));
}

} // namespace
