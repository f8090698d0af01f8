#pragma once

// The login form and dialog on a real engine root whose web client talks to the web API stand-in on 127.0.0.1,
// over a main window on the offscreen screen (or Xvfb), with a browser that only notes what it is asked to open.
// Each test starts signed out, with interface settings of its own.

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/network/timeouts.h"
#include "libcore/network/web/notification/client.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_browser.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/web_account_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/login/login_dialog.h"
#include "ui/dialogs/login/login_widget.h"
#include "ui/services.h"
#include "ui/settings/settings.h"

#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace login_test {

using core::facade::AccountStatus;
using ui::controls::FlatButton;
using ui::controls::LineEdit;
using ui::controls::PlainText;
using ui::dialogs::LoginDialog;
using ui::dialogs::login::LoginWidget;

inline QString const kIncorrect =
    QStringLiteral("The login or password you entered is incorrect. Passwords are case-sensitive.");
inline QString const kNoServer = QStringLiteral("Cannot reach server.\nPlease check your internet connection.");
inline QString const kExpired = QStringLiteral("Login session has expired. \nPlease re-login.");

inline QJsonObject successWithToken(QString const& token)
{
    return {{"status", "success"}, {"data", QJsonObject{{"access_token", token}}}};
}

class LoginTest : public test_support::WebAccountTest<dialog_test::DialogTest>
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        startAccount();
        uiSettings = std::make_unique<ui::settings::Settings>();
        services.application = application.get();
        services.settings = uiSettings.get();
        services.hiddenFeatures = application->hiddenFeatures();
    }

    void TearDown() override
    {
        login.reset();
        uiSettings.reset();
        stopAccount();
        DialogTest::TearDown();
    }

    // The form alone, as a window of its own.
    LoginWidget& widget()
    {
        if (!login) {
            login = std::make_unique<LoginWidget>(service, services.hiddenFeatures, nullptr, false);
            login->show();
            // The form puts the focus into a field 200 ms after it was made; a test starts after that.
            waitUntil([this] { return login->focusWidget() != nullptr; });
        }
        return *login;
    }

    template <typename T> static T* part(QWidget& parent, char const* name)
    {
        return parent.findChild<T*>(QString::fromLatin1(name));
    }
    LineEdit* userName(QWidget& w) { return part<LineEdit>(w, "userNameEdit"); }
    LineEdit* password(QWidget& w) { return part<LineEdit>(w, "passwordEdit"); }
    FlatButton* loginButton(QWidget& w) { return part<FlatButton>(w, "loginButton"); }
    PlainText* errorText(QWidget& w) { return part<PlainText>(w, "errorText"); }
    QWidget* errorPanel(QWidget& w) { return part<QWidget>(w, "errorPanel"); }
    LineEdit* userName() { return userName(widget()); }
    LineEdit* password() { return password(widget()); }
    FlatButton* loginButton() { return loginButton(widget()); }
    bool errorShown() { return errorPanel(widget())->isVisibleTo(&widget()); }
    QString shownError() { return errorShown() ? errorText(widget())->text() : QString(); }

    test_support::FakeBrowser browser;
    std::unique_ptr<ui::settings::Settings> uiSettings;
    ui::Services services;
    std::unique_ptr<LoginWidget> login;
};

} // namespace login_test
