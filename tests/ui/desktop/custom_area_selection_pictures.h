#pragma once

// Pictures of the capture-area selection as the display shows it, for a person to look at: as it opens, with the
// pointer on the OK button, and after a corner was dragged. The dialog draws the same in both themes (its button
// box has pictures of its own); the program's entries run at 100 % and 200 % by their QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/ui/desktop/custom_area_selection_fixture.h"

#include "libcore/media/desktop/screen_capture.h"

namespace area_selection_test {

class AreaSelectionPictures : public CustomAreaSelectionTest
{
protected:
    void drawAll(char const* scaleName)
    {
        QString const scale = QString::fromLatin1(scaleName);
        auto keepScreen = [&](QString const& name) {
            QTest::qWait(100);
            test_support::keepPicture(core::video::helpers::screenshot(kPrimary, false),
                                      QStringLiteral("%1_%2").arg(name, scale));
        };
        run([&](CustomAreaSelection& shown) {
            keepScreen(QStringLiteral("custom_area_selection_start"));
            auto* const ok = shown.findChild<QPushButton*>(QStringLiteral("Ok"));
            ASSERT_NE(ok, nullptr);
            test_support::runXdotool(moveTo(ok->mapToGlobal(ok->rect().center())));
            keepScreen(QStringLiteral("custom_area_selection_ok_hover"));
            test_support::runXdotool(
                drag(QPoint(kStart.left() - 30, kStart.top() - 30), QPoint(kStart.left() - 130, kStart.top() - 80)));
            test_support::runXdotool(moveTo(QPoint(kStart.right() + 40, kStart.center().y())));
            keepScreen(QStringLiteral("custom_area_selection_dragged"));
            shown.reject();
        });
    }
};

} // namespace area_selection_test
