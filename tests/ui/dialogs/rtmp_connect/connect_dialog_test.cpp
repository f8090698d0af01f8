#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"
#include "tests/ui/language_change.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/tabs/tab_button.h"

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_test {

using ConnectDialog = ConnectDialogTest;

// What the title bar and the bar under the tab show on one page.
struct Chrome
{
    int page;
    char const* title;
    char const* action;
    bool back;
    bool cancel;
    bool settings;
    bool help;
};

void expectChrome(ConnectDialog& test, Chrome const& row)
{
    SCOPED_TRACE(row.title);
    EXPECT_EQ(test.shownDialog->servers()->currentPage(), row.page);
    EXPECT_EQ(test.shownDialog->streamingTab()->header()->text(), QString::fromUtf8(row.title));
    BottomPanel* const panel = static_cast<BottomPanel*>(test.shownDialog->streamingTab()->bottomWidget());
    EXPECT_EQ(panel->actionButton()->text(), QString::fromUtf8(row.action));
    EXPECT_EQ(panel->cancelButton()->isVisible(), row.cancel);
    EXPECT_EQ(panel->settingsButton()->isVisible(), row.settings);
    auto* const back =
        test_support::descendantOfType<ui::controls::IconedButton>(test.shownDialog->streamingTab()->header());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->isVisible(), row.back);
    ui::controls::FlatButton* const help =
        dialog_kit::buttonWithText(*test.shownDialog->streamingTab()->header(), QStringLiteral("How to use RTMP"));
    EXPECT_EQ(help != nullptr && help->isVisible(), row.help);
}

Chrome const kListChrome{
    RTMPServers::ListPage, "Configure & Start Stream", "Add Custom Server", false, false, true, true};

// The stream button's opening: the streaming tab on its list page, in a dialog of the fixed size, the tab with a
// line under its title and one over its bar, the other tab without a bar.
TEST_F(ConnectDialog, OpensOnTheListPageOfTheStreamingTab)
{
    RTMPConnectDialog& dialog = open();
    expectChrome(*this, kListChrome);
    EXPECT_EQ(dialog.height(), 480);
    EXPECT_EQ(dialog.width(), 46 + 1 + 460);
    EXPECT_EQ(dialog.tabBar()->selectedTab(), dialog.streamingTabId());
    EXPECT_EQ(dialog.pages()->currentId(), dialog.streamingTabId());
    EXPECT_TRUE(dialog.streamingTab()->isTopLineShown());
    EXPECT_TRUE(dialog.streamingTab()->isBottomLineShown());
    EXPECT_EQ(dialog.appsTab()->bottomWidget(), nullptr);
    EXPECT_FALSE(dialog.appsTab()->isBottomLineShown());
}

// Every page the bar's buttons lead to, with what the title bar and the bar show there, and the way back.
TEST_F(ConnectDialog, EachPageSetsTheTitleBarAndTheBar)
{
    struct Way
    {
        char const* name;
        std::function<void(ConnectDialog&)> go;
        Chrome chrome;
    };
    Way const ways[] = {
        {"add",
         [](ConnectDialog& t) { t.clickOn(t.action()); },
         {RTMPServers::ServerFormPage, "Add Custom Server", "Add Server", true, true, false, false}},
        {"encoder",
         [](ConnectDialog& t) { t.clickOn(t.settingsLink()); },
         {RTMPServers::EncoderPage, "Streaming Settings", "Save", true, true, false, false}},
    };
    open();
    for (Way const& way : ways) {
        SCOPED_TRACE(way.name);
        way.go(*this);
        expectChrome(*this, way.chrome);
        clickOn(cancel());
        expectChrome(*this, kListChrome);
        way.go(*this);
        clickOn(backButton());
        expectChrome(*this, kListChrome);
    }
}

// A server typed into the add form is stored when added, and the list page comes back; the settings file holds it.
TEST_F(ConnectDialog, AServerAddedInTheFormIsStored)
{
    rtmp().setServers({stored("u-first", "First")});
    open();
    clickOn(action());
    fillForm(QStringLiteral("Studio"), QStringLiteral("rtmp://127.0.0.1:1935/live"), QStringLiteral("studio-key"));
    clickOn(action());
    expectChrome(*this, kListChrome);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Studio")}));
    EXPECT_TRUE(dumpHolds(settingsDump(), QStringLiteral("Studio")));
}

// A page that refuses what was typed keeps showing, with nothing stored: the form with empty fields, the encoder's
// page with a video bit rate out of bounds. A valid bit rate is stored and the list page comes back.
TEST_F(ConnectDialog, APageThatRefusesKeepsShowing)
{
    open();
    clickOn(action());
    clickOn(action());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::ServerFormPage);
    EXPECT_TRUE(rtmp().servers().isEmpty());
    clickOn(cancel());

    unsigned int const before = encoder().videoBitrate();
    clickOn(settingsLink());
    auto* const video = part<ui::controls::LineEdit>(servers(), "videoBitrate");
    ASSERT_NE(video, nullptr);
    retype(video, QStringLiteral("1"));
    clickOn(action());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::EncoderPage);
    EXPECT_EQ(encoder().videoBitrate(), before);
    retype(video, QStringLiteral("3100"));
    clickOn(action());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::ListPage);
    EXPECT_EQ(encoder().videoBitrate(), 3100u);
}

// Leaving the encoder's page by the back button stores nothing and resets nothing: the typed value is there again on
// the next visit.
TEST_F(ConnectDialog, TheEncoderPageKeepsAnUnsavedEditAcrossVisits)
{
    open();
    unsigned int const before = encoder().videoBitrate();
    clickOn(settingsLink());
    auto* const video = part<ui::controls::LineEdit>(servers(), "videoBitrate");
    ASSERT_NE(video, nullptr);
    retype(video, QStringLiteral("4321"));
    clickOn(backButton());
    EXPECT_EQ(encoder().videoBitrate(), before);
    clickOn(settingsLink());
    EXPECT_EQ(part<ui::controls::LineEdit>(servers(), "videoBitrate"), video);
    EXPECT_EQ(video->text(), QStringLiteral("4321"));
}

// A language change puts the bar's own texts back, the action's too, while a sub-page shows; the title stays.
TEST_F(ConnectDialog, ALanguageChangeResetsTheActionText)
{
    open();
    clickOn(settingsLink());
    ASSERT_EQ(action()->text(), QStringLiteral("Save"));
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(action()->text(), QStringLiteral("Add Custom Server"));
    EXPECT_EQ(header()->text(), QStringLiteral("Streaming Settings"));
    EXPECT_EQ(servers()->currentPage(), RTMPServers::EncoderPage);
}

// Indices outside the service rows open nothing, on whatever page shows.
TEST_F(ConnectDialog, OpeningAServiceOutsideTheRowsDoesNothing)
{
    RTMPConnectDialog& dialog = open();
    for (int const index : {-1, int(accounts().size()), 99}) {
        dialog.openServiceToEdit(index);
        settle();
        expectChrome(*this, kListChrome);
    }
}

// The second tab slides in over the first and back; the streaming tab keeps its page meanwhile.
TEST_F(ConnectDialog, TheTabBarSwitchesThePages)
{
    RTMPConnectDialog& dialog = open();
    clickOn(settingsLink());
    ui::controls::tabs::TabButton* const apps = dialog.tabBar()->tabButtons().at(dialog.appsTabId());
    clickOn(apps);
    EXPECT_EQ(dialog.pages()->currentId(), dialog.appsTabId());
    clickOn(dialog.tabBar()->tabButtons().at(dialog.streamingTabId()));
    EXPECT_EQ(dialog.pages()->currentId(), dialog.streamingTabId());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::EncoderPage);
}

// Both themes' colours reach the tab bar's buttons (the selected one in the accent colour) without reopening.
TEST_F(ConnectDialog, TheTabsFollowTheTheme)
{
    RTMPConnectDialog& dialog = open();
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        loadTheme(theme);
        settle();
        auto const current = application->themeManager()->currentTheme();
        for (ui::controls::tabs::TabButton* const button : dialog.tabBar()->tabButtons()) {
            EXPECT_EQ(button->backgroundColors().normal(0), current->backgroundLight());
            EXPECT_EQ(button->backgroundColors().hover(0), current->backgroundMiddle());
            EXPECT_EQ(button->backgroundColors().normal(1), current->accent().normal(0));
        }
    }
}

// Shown modally over the main window, as the live view shows it: either tab's close button closes it, and it
// stops nothing it did not start.
TEST_F(ConnectDialog, EitherTabsCloseButtonClosesTheModalDialog)
{
    for (bool const appsTab : {false, true}) {
        SCOPED_TRACE(appsTab);
        RTMPConnectDialog dialog(facades(), accounts());
        bool closed = false;
        runModal<RTMPConnectDialog>(
            dialog,
            [&](RTMPConnectDialog& shown) {
                ui::dialogs::rtmp_connect::TabViewWidget* const tab = appsTab ? shown.appsTab() : shown.streamingTab();
                if (appsTab) {
                    shown.tabBar()->selectTab(shown.appsTabId());
                    // The slide runs on the test's clock.
                    ASSERT_TRUE(dialog_kit::waitFor([&] {
                        advance(50);
                        return tab->isVisible();
                    }));
                }
                dialog_kit::click(dialog_kit::textlessButton(*tab->header()));
            },
            &closed);
        EXPECT_TRUE(closed);
    }
}

} // namespace connect_dialog_test
