#pragma once

// Pictures of the contact bar in both of its modes, in both themes, at the scale of the test entry, for a person to
// look at.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/types/dpi.h"
#include "ui/im/contact_book/contact_bar.h"

#include <QApplication>
#include <QString>

namespace contact_book_test {

class BarPictures : public test_support::ThemedWidgets
{
protected:
    void drawBar(QString const& scale)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            test_support::useTheme(*application, theme);
            QString const themeName =
                theme == test_support::nightTheme() ? QStringLiteral("night") : QStringLiteral("day");
            for (bool const minimized : {false, true}) {
                ui::im::ContactBar bar;
                bar.setMinimizedMode(minimized);
                // As wide as the contact list below it: its full rows, or its avatars alone.
                bar.resize(minimized ? 62_dpx : 240_dpx, bar.sizeHint().height());
                showTopLevel(&bar);
                settle();
                test_support::keepWidgetPicture(
                    bar, QStringLiteral("contact_bar_%1_%2_%3")
                             .arg(minimized ? QStringLiteral("minimized") : QStringLiteral("full"), themeName, scale));
            }
        }
    }
};

} // namespace contact_book_test
