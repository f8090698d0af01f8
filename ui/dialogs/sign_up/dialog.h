#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Service;
}

namespace ui {
struct Services;
}

namespace ui::dialogs::sign_up {

// The modal dialog in which the user creates an account: the register page, then, once the server has created the
// account, the thanks page, while the dialog signs the new account in with the e-mail and password just typed.
// From the register page the user may go back to the login dialog or, when the caller offers it, go on without an
// account. Callers open it only while the account is signed out, on their stack, with showDialog(-1).
//
// A mandatory dialog takes every key and cannot simply be closed: its close button quits the application when the
// user chose to skip the exit question, and asks that question otherwise.
//
// UI thread only.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // Nothing is owned. guest offers "Continue as a Guest". Without the service nothing is sent; of the services the
    // dialog uses the settings (without them the exit question is always asked and stores no choice) and the
    // application (without it nothing quits).
    Dialog(core::facade::Service* service, bool guest, Services const& services);
    ~Dialog() override;

    // True once the user clicked "Log in" on the register page.
    bool needShowLogin() const;

signals:
    // After the dialog has closed because the user clicked "Log in".
    void showLogin();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::sign_up
