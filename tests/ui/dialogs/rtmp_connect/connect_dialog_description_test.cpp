#include "core/facade/streaming.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"
#include "ui/dialogs/rtmp_connect/i_description_widget.h"
#include "ui/dialogs/rtmp_connect/service_description.h"

namespace connect_dialog_test {

using ui::dialogs::rtmp_connect::ServiceDescription;

class ConnectDialogDescription : public ConnectDialogTest
{
public:
    ServiceDescription* page() const { return part<ServiceDescription>(servers(), "serviceDescriptionPage"); }
    ui::dialogs::rtmp_connect::IDescriptionWidget* editor() const { return page()->editor(); }

    // The index of the service among the rows, as the live view gives it.
    int indexOf(core::facade::StreamingService service) const
    {
        return RTMPConnectDialog::indexOfService(accounts(), service);
    }
};

// A service row's request opens the service's description page, with its icon on the title bar and its editor in
// the mode that stores only on Save; the way back is as on the other pages.
TEST_F(ConnectDialogDescription, ARowsRequestOpensItsServicesDescriptionPage)
{
    struct Row
    {
        core::facade::StreamingService service;
        int editorType;
        char const* icon;
    };
    Row const rows[] = {
        {core::facade::StreamingService::YouTube, 0, "RTMP/YouTube"},
        {core::facade::StreamingService::Facebook, 1, "RTMP/small/Facebook"},
        {core::facade::StreamingService::Twitch, 2, "RTMP/small/Twitch"},
    };
    RTMPConnectDialog& dialog = open();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.icon);
        dialog.openServiceToEdit(indexOf(row.service));
        settle();
        EXPECT_EQ(servers()->currentPage(), RTMPServers::DescriptionPage);
        EXPECT_EQ(header()->text(), QStringLiteral("Edit Description"));
        EXPECT_EQ(action()->text(), QStringLiteral("Save"));
        EXPECT_TRUE(cancel()->isVisible());
        EXPECT_FALSE(settingsLink()->isVisible());
        EXPECT_EQ(helpLink(), nullptr);
        EXPECT_EQ(page()->serviceIcon(), QString::fromLatin1(row.icon));
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->serviceType(), row.editorType);
        EXPECT_TRUE(editor()->deferredApply());
        clickOn(backButton());
        EXPECT_EQ(servers()->currentPage(), RTMPServers::ListPage);
        EXPECT_NE(helpLink(), nullptr);
    }
}

// What is typed is stored on Save only: a cancel leaves the stored title, and the editor, reset on the next
// opening, shows it again; a Save stores the title, which the settings file then holds.
TEST_F(ConnectDialogDescription, SaveStoresTheDescriptionAndCancelDoesNot)
{
    core::facade::TwitchDescription& twitch = facades().streaming().twitch();
    twitch.setTitle(QStringLiteral("Stored title"));
    RTMPConnectDialog& dialog = open();
    int const index = indexOf(core::facade::StreamingService::Twitch);
    dialog.openServiceToEdit(index);
    settle();
    auto* const title = part<ui::controls::LineEdit>(editor(), "twitchTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Stored title"));
    retype(title, QStringLiteral("Cancelled title"));
    clickOn(cancel());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::ListPage);
    EXPECT_EQ(twitch.title(), QStringLiteral("Stored title"));

    dialog.openServiceToEdit(index);
    settle();
    EXPECT_EQ(part<ui::controls::LineEdit>(editor(), "twitchTitle"), title);
    EXPECT_EQ(title->text(), QStringLiteral("Stored title"));
    retype(title, QStringLiteral("Evening stream"));
    clickOn(action());
    EXPECT_EQ(servers()->currentPage(), RTMPServers::ListPage);
    EXPECT_EQ(twitch.title(), QStringLiteral("Evening stream"));
    EXPECT_TRUE(dumpHolds(settingsDump(), QStringLiteral("Evening stream")));
}

// Facebook's page opened twice, with another service's page between, builds its destinations loader once.
TEST_F(ConnectDialogDescription, FacebooksDestinationsLoaderIsBuiltOnce)
{
    RTMPConnectDialog& dialog = open();
    int const facebook = indexOf(core::facade::StreamingService::Facebook);
    dialog.openServiceToEdit(facebook);
    settle();
    QObject* const loader = page()->facebookDestinations();
    ASSERT_NE(loader, nullptr);
    clickOn(cancel());
    dialog.openServiceToEdit(indexOf(core::facade::StreamingService::Twitch));
    settle();
    EXPECT_EQ(editor()->serviceType(), 2);
    clickOn(cancel());
    dialog.openServiceToEdit(facebook);
    settle();
    EXPECT_EQ(editor()->serviceType(), 1);
    EXPECT_EQ(page()->facebookDestinations(), loader);
    EXPECT_EQ(loader->parent()->findChildren<ui::dialogs::rtmp_connect::FacebookDestinationsWrapper*>().size(), 1);
}

// A request for a description while another page shows changes nothing, as does a page without an editor that
// is saved.
TEST_F(ConnectDialogDescription, ARequestOffTheListPageIsIgnored)
{
    RTMPConnectDialog& dialog = open();
    clickOn(settingsLink());
    dialog.openServiceToEdit(indexOf(core::facade::StreamingService::Facebook));
    settle();
    EXPECT_EQ(servers()->currentPage(), RTMPServers::EncoderPage);
    EXPECT_EQ(header()->text(), QStringLiteral("Streaming Settings"));
    EXPECT_EQ(page()->editor(), nullptr);
    EXPECT_FALSE(page()->applyChanges());
}

} // namespace connect_dialog_test
