#pragma once

// The sign-up dialog shown for real over a main window, on a real engine root whose web client talks to the web
// API stand-in on 127.0.0.1, with a browser that only notes what it is asked to open. Each test starts signed out.

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/fake_browser.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/web_account_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/sign_up/dialog.h"
#include "ui/dialogs/sign_up/register_page.h"
#include "ui/dialogs/sign_up/thanks_page.h"
#include "ui/services.h"
#include "ui/settings/settings.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sign_up_test {

using namespace dialog_test;
using core::facade::AccountStatus;
using ui::controls::FlatButton;
using ui::controls::LineEdit;
using ui::controls::PlainText;
using ui::dialogs::sign_up::Dialog;
using ui::dialogs::sign_up::RegisterInfo;
using ui::dialogs::sign_up::RegisterPage;
using ui::dialogs::sign_up::ThanksPage;

// The server's refusal of a sign-up with its words on the two fields (a field left out when its text is null).
inline QJsonObject refusal(char const* mail, char const* password)
{
    QJsonObject data;
    if (mail)
        data.insert(QStringLiteral("email"), QJsonArray{QString::fromUtf8(mail)});
    if (password)
        data.insert(QStringLiteral("password"), QJsonArray{QString::fromUtf8(password)});
    return QJsonObject{{"command", "signup"}, {"result", QJsonObject{{"status", "invalid_command"}, {"data", data}}}};
}

class SignUpTest : public test_support::WebAccountTest<DialogTest>
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        startAccount();
        interfaceSettings = std::make_unique<ui::settings::Settings>();
    }

    void TearDown() override
    {
        interfaceSettings.reset();
        stopAccount();
        DialogTest::TearDown();
    }

    // As the dialog fixture's wait, but resting between the looks: the server's answers take their time.
    static bool waitFor(std::function<bool()> const& condition, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QApplication::sendPostedEvents();
            QTest::qWait(10);
        }
        return true;
    }

    // What the main window would hand the dialog: the interface's settings and the application object.
    ui::Services dialogServices() const
    {
        ui::Services services;
        services.settings = interfaceSettings.get();
        services.application = application.get();
        return services;
    }

    std::unique_ptr<Dialog> makeDialog(bool guest = false)
    {
        return std::make_unique<Dialog>(service, guest, dialogServices());
    }

    // Shows the dialog modally over the window and runs the step once it is on screen; a dialog the step left
    // open is rejected, so that nothing hangs. Returns whether the step left it open.
    bool runShown(Dialog& dialog, std::function<void()> const& step)
    {
        bool leftOpen = false;
        whileWaiting([&] {
            if (!waitFor([&] { return dialog.isVisible(); })) {
                ADD_FAILURE() << "the dialog was never shown";
                return;
            }
            QApplication::processEvents();
            step();
            QApplication::processEvents();
            leftOpen = dialog.isVisible();
            if (leftOpen)
                dialog.reject();
        });
        dialog.showDialog(-1);
        return leftOpen;
    }

    template <typename T> static T* part(QWidget& dialog, char const* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }
    static LineEdit* edit(QWidget& dialog, char const* name) { return part<LineEdit>(dialog, name); }
    static FlatButton* button(QWidget& dialog, char const* name) { return part<FlatButton>(dialog, name); }
    static QWidget* box(QWidget& dialog, char const* name) { return part<QWidget>(dialog, name); }
    static PlainText* boxText(QWidget& dialog, char const* name) { return box(dialog, name)->findChild<PlainText*>(); }
    static RegisterPage* registerPage(QWidget& dialog) { return dialog.findChild<RegisterPage*>(); }
    static ThanksPage* thanksPage(QWidget& dialog) { return dialog.findChild<ThanksPage*>(); }
    static ui::controls::StackedWidget* pages(QWidget& dialog)
    {
        return dialog.findChild<ui::controls::StackedWidget*>();
    }

    // Fills the form and clicks "Register".
    void registerWith(Dialog& dialog, QString const& mail, QString const& password, QString const& first = {},
                      QString const& last = {})
    {
        if (!first.isEmpty())
            type(edit(dialog, "firstNameField"), first);
        if (!last.isEmpty())
            type(edit(dialog, "lastNameField"), last);
        type(edit(dialog, "mailField"), mail);
        type(edit(dialog, "passwordField"), password);
        click(button(dialog, "registerButton"));
    }

    // The requests of that command word the stand-in has received (where the shared fixture only counts them).
    std::vector<QJsonObject> requestsOf(QString const& command) const
    {
        std::vector<QJsonObject> found;
        for (auto const& request : server.requests())
            if (request.command() == command)
                found.push_back(request.json());
        return found;
    }

    test_support::FakeBrowser browser;
    std::unique_ptr<ui::settings::Settings> interfaceSettings;
};

} // namespace sign_up_test
