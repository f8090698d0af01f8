#pragma once

// Pictures of the streaming dialog's pages in both built-in themes, for a person to look at: the list of
// destinations, the custom server form in add mode (empty and refused) and in edit mode, the encoder's page, the
// stream-description pages and the compatible-applications tab. A program runs at one DPI: the 100 % and 200 %
// sheets are two entries, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"

namespace connect_dialog_test {

class ConnectDialogPictures : public dialog_kit::BothThemesSheet<ConnectDialogTest>
{
protected:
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
            clickOn(dialog.tabBar()->tabButtons().at(dialog.appsTabId()));
            keep(dialog, QStringLiteral("connect_compatible_apps"));
            shownDialog.reset();
            settle();
        });
    }
};

} // namespace connect_dialog_test
