#pragma once

// Pictures of the incoming-call popup for a person to look at, in both themes: ringing at the start of its cycle
// and with the rings spread, a caller with a long name, one with a right-to-left name, and the accept button under
// the pointer.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/im/notify/popup_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace incoming_call_test {

class PopupPictures : public PopupFixture
{
protected:
    void keepAll(QString const& scale)
    {
        struct State
        {
            char const* what;
            QString name;
            int atLeastMs;
            bool hoverAccept;
        } const states[] = {
            {"ringing", QStringLiteral("Bea Stone"), 0, false},
            {"rings_spread", QStringLiteral("Bea Stone"), 900, false},
            {"long_name", QString(10000, QLatin1Char('W')), 0, false},
            {"right_to_left_name", QStringLiteral("\u05D3\u05E0\u05D4 \u05DB\u05D4\u05DF \u202E(1)"), 0, false},
            {"accept_hovered", QStringLiteral("Bea Stone"), 0, true},
        };
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            for (State const& state : states) {
                popup = std::make_unique<ui::im::IncomingCallPopup>();
                popup->setCallerName(state.name);
                showAt({20, 20});
                if (state.hoverAccept)
                    test_support::moveCursorTo(buttons().value(0));
                else
                    test_support::moveCursorAway();
                ui::im::CallAnimation* const ringing = animation();
                ASSERT_TRUE(QTest::qWaitFor([&] { return ringing->elapsed() >= state.atLeastMs; }, 10000));
                QTest::qWait(state.hoverAccept ? 300 : 0);
                test_support::keepPicture(test_support::widgetPicture(*popup),
                                          QStringLiteral("incoming_call_%1_%2_%3")
                                              .arg(QLatin1String(state.what), QLatin1String(theme.name), scale));
                popup.reset();
            }
        }
    }
};

} // namespace incoming_call_test
