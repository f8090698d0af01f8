#pragma once

// Pictures of the streaming error box in both built-in themes, for a person to look at: with and without its link,
// with a long message, and shown over the main window. A program runs at one DPI: the 100 % and 200 % sheets are
// two entries, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/dialogs/rtmp_connect/error.h"

namespace error_pictures {

using namespace dialog_kit;
using ui::dialogs::rtmp_connect::Error;

class ErrorPictures : public BothThemesSheet<DialogKitTest>
{
protected:
    void keepBox(QString const& message, QString const& url, QString const& name)
    {
        Error box(message, url);
        box.resize(box.sizeHint());
        box.show();
        QApplication::processEvents();
        advance(1000);
        QApplication::processEvents();
        keep(box, name);
        box.hide();
    }

    void drawAll(char const* scaleName)
    {
        QString longMessage;
        for (int i = 0; i < 6; ++i)
            longMessage += QStringLiteral("The streaming service refused the request for your broadcast. ");
        QString const message = QStringLiteral("Your Twitch channel cannot stream right now.");
        QString const help = QStringLiteral("https://help.example.org/streaming");
        inBothThemes(scaleName, [&] {
            keepBox(message, help, QStringLiteral("error_box_link"));
            keepBox(message, QString(), QStringLiteral("error_box_plain"));
            keepBox(longMessage, help, QStringLiteral("error_box_long"));
            keepBox(message, QStringLiteral("file:///etc/passwd"), QStringLiteral("error_box_other_scheme"));
            Error box(message, help);
            runModal<Error>(box, [this](Error& shown) {
                advance(1000);
                QApplication::processEvents();
                keep(*shown.window(), QStringLiteral("error_box_over_window"));
                shown.close();
            });
        });
    }
};

} // namespace error_pictures
