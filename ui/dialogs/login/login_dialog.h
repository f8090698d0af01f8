#pragma once

#include "ui/common/dialog_widget.h"

namespace core::facade {
class Service;
}

namespace ui {
struct Services;
}

namespace ui::dialogs {

// The modal sign-in to the online account: the dialog header with the logo over the login form. It closes itself
// once the account is signed in and hands over to the sign-up dialog when the user asks to create an account.
// Callers build it on their stack while the account is signed out, set it mandatory or not and show it with
// showDialog(-1).
//
// Closing a mandatory dialog by its header never simply closes it: with the stored "skip the exit question" choice
// the application quits at once, otherwise the exit question decides (its Cancel keeps this dialog open).
//
// UI thread only. A null service makes a dialog that sends nothing; services' null members disable what needs them
// (no settings: the exit question is always asked; no application: nothing quits).
class LoginDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // autoLogin is kept for the callers' sake and changes nothing here.
    LoginDialog(core::facade::Service* service, Services const& services, bool autoLogin);
    ~LoginDialog() override;

    // Starts a sign-in as the "Log in" button does (nothing while it is disabled) instead of closing.
    void accept() override;

    // True once the user clicked "Create one now!" in this dialog.
    bool needShowSignUp() const;

signals:
    // The user asked to create an account; the dialog has already been closed.
    void showSignUp();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::dialogs
