#pragma once

// The dialogs of the background switch's error route and of the matting engine's report, shown for real over a main
// window: the dialog a call shows is found while it waits, its message read, its picture kept, and it is closed.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/dialogs/standard_dialog.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace vb_error_dialogs_test {

using namespace dialog_kit;

class ErrorDialogs : public DialogKitTest
{
protected:
    // Runs the call, which shows its dialogs one after the other, and answers the message of each; `seen` (when
    // given) is run with each dialog while it is on screen.
    std::vector<QString> messagesOf(std::function<void()> const& call,
                                    std::function<void(ui::dialogs::StandardDialog&)> const& seen = {})
    {
        std::vector<QString> messages;
        // The poll runs in the dialogs' own modal loops; it ends with this call.
        QTimer poll;
        poll.setInterval(20);
        bool busy = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* const dialog = busy ? nullptr : shownDialog<ui::dialogs::StandardDialog>();
            if (!dialog)
                return;
            busy = true;
            QApplication::processEvents();
            messages.push_back(dialog->message());
            if (seen)
                seen(*dialog);
            dialog->reject();
            busy = false;
        });
        poll.start();
        call();
        // Dialogs that a queued delivery opens come on a later turn.
        waitFor([] { return false; }, 300);
        return messages;
    }

    static bool waitFor(std::function<bool()> const& condition, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms) {
            QApplication::sendPostedEvents();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return condition();
    }

    // Each dialog's picture under the state's name, in both themes.
    void keepPictures(char const* scale, char const* state, std::function<void()> const& call)
    {
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            std::vector<QString> const messages = messagesOf(call, [&](ui::dialogs::StandardDialog& dialog) {
                advance(1000);
                QApplication::processEvents();
                test_support::keepPicture(
                    test_support::widgetPicture(dialog),
                    QStringLiteral("vb_%1_%2_%3")
                        .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            });
            EXPECT_EQ(messages.size(), 1u) << state;
        }
    }
};

} // namespace vb_error_dialogs_test
