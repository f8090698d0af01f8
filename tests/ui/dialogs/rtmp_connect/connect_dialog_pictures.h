#pragma once

// Pictures of the streaming dialog's pages in both built-in themes, for a person to look at: the list of
// destinations, the custom server form in add mode (empty and refused) and in edit mode, the encoder's page, the
// stream-description pages and the compatible-applications tab. A program runs at one DPI: the 100 % and 200 %
// sheets are two entries, each with its QT_FONT_DPI.

#include "core/facade/outputs.h"
#include "tests/ui/connect_tab/connect_site.h"
#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"

namespace connect_dialog_test {

class ConnectDialogPictures : public dialog_kit::BothThemesSheet<ConnectDialogTest>
{
protected:
    // The service's description page, opened as its row's edit button does.
    void keepDescription(RTMPConnectDialog& dialog, core::facade::StreamingService service, char const* name)
    {
        dialog.openServiceToEdit(RTMPConnectDialog::indexOfService(accounts(), service));
        settle();
        EXPECT_EQ(servers()->currentPage(), RTMPServers::DescriptionPage);
        keep(dialog, QString::fromLatin1(name));
        clickOn(cancel());
    }

    void drawAll(char const* scaleName)
    {
        rtmp().setServers({stored("u1", "Studio server"), stored("u2", "Backup ingest")});
        inBothThemes(scaleName, [this] {
            RTMPConnectDialog& dialog = open();
            keep(dialog, QStringLiteral("connect_list"));
            clickOn(action());
            keep(dialog, QStringLiteral("connect_add_server"));
            clickOn(action());
            keep(dialog, QStringLiteral("connect_add_server_refused"));
            clickOn(cancel());
            clickRowButton(0, "editButton");
            keep(dialog, QStringLiteral("connect_edit_server"));
            clickOn(cancel());
            clickOn(settingsLink());
            keep(dialog, QStringLiteral("connect_encoder"));
            clickOn(cancel());
            keepDescription(dialog, core::facade::StreamingService::Facebook, "connect_description_facebook");
            keepDescription(dialog, core::facade::StreamingService::YouTube, "connect_description_youtube");
            keepDescription(dialog, core::facade::StreamingService::Twitch, "connect_description_twitch");
            clickOn(dialog.tabBar()->tabButtons().at(dialog.appsTabId()));
            auto* const browser = dialog.appsTab()->findChild<ui::connect_tab::WebkitBrowser*>();
            ASSERT_NE(browser, nullptr);
            // The site was asked for the page once more; then the page loads and shows.
            EXPECT_TRUE(connect_site::waitUntil([&] { return site.connectPageRequests() > pageRequests; }));
            pageRequests = site.connectPageRequests();
            for (int turn = 0; turn < 5; ++turn)
                settle();
            keep(dialog, QStringLiteral("connect_compatible_apps"));
            shownDialog.reset();
            settle();
        });
    }

    connect_site::ConnectSite site;
    int pageRequests = 0;
};

} // namespace connect_dialog_test
