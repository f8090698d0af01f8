#pragma once

// Pictures of the save-title dialog on screen over a main window, in both themes: fresh, with a typed name, and
// renaming with the proposed name selected.

#include "tests/support/pictures.h"
#include "tests/ui/tools/titles/save_dialog_fixture.h"

#include <QTest>

namespace save_dialog_test {

class SaveDialogPictures : public DialogKitTest
{
protected:
    void drawAll(char const* scale)
    {
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            auto const keep = [&](SaveLowerThirdDialog& dialog, char const* state) {
                settle();
                // The buttons fade between their colours on the fixture's clock.
                advance(1000);
                settle();
                test_support::keepPicture(
                    test_support::widgetPicture(dialog),
                    QStringLiteral("save_title_%1_%2_%3")
                        .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            {
                SaveLowerThirdDialog dialog;
                runModal<SaveLowerThirdDialog>(dialog, [&](SaveLowerThirdDialog& d) {
                    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == fieldOf(d); }));
                    keep(d, "fresh");
                    QTest::keyClicks(fieldOf(d), QStringLiteral("Morning show"));
                    keep(d, "typed");
                    d.reject();
                });
            }
            {
                SaveLowerThirdDialog dialog;
                dialog.setTitle(QStringLiteral("Rename Title"));
                dialog.setSavedName(QStringLiteral("Evening news"));
                runModal<SaveLowerThirdDialog>(dialog, [&](SaveLowerThirdDialog& d) {
                    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == fieldOf(d); }));
                    keep(d, "rename");
                    d.reject();
                });
            }
        }
    }
};

} // namespace save_dialog_test
