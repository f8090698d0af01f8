#pragma once

#include "ui/controls/simple_colored_widget.h"

namespace core::facade {
class Service;
}
namespace core::feature {
class IHiddenFeatures;
}

namespace ui::dialogs::login {

// The body of the login dialog: the password sign-in (e-mail or user name and password), the browser sign-in
// through Facebook, Twitter or Google, the password-recovery page and the switch to sign-up. It only hands
// requests to the service facade and follows the account's status: editable while signed out, frozen while signing
// in, and loginComplete() once signed in. A browser sign-in opens the service's connect page with the login token
// and waits, without a time-out, for the push service's "login_facebook", "login_twitter" or "login_googleplus";
// a network whose token is already held signs in at once. Nothing is stored: the password lives in its field and
// in the request only.
//
// UI thread only. A null service sends nothing; null hidden features show the social buttons.
class LoginWidget : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // autoLogin is kept for the callers' sake and changes nothing here.
    LoginWidget(core::facade::Service* service, core::feature::IHiddenFeatures const* hiddenFeatures, QWidget* parent,
                bool autoLogin);
    ~LoginWidget() override;

    // What a click on "Log in" does: nothing while it is disabled (signing in).
    void clickLoginButton();
    // True once "Create one now!" was clicked.
    bool needShowSignUp() const;

signals:
    // The account turned signed in while this widget exists.
    void loginComplete();
    // "Create one now!" was clicked.
    void showSignUp();

private:
    class Impl;
    Impl* d;
};

// The text shown for a failed sign-in or browser sign-in request with the web service's error number; empty for 0.
QString loginErrorText(int error);

} // namespace ui::dialogs::login
