#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

class QKeyEvent;

namespace core::facade {
class Service;
}

namespace ui::dialogs::mobile_connect {

// Walks the user through pairing a phone with the account: an introduction, the pairing QR code, and a page that
// names the paired device or says that none was found. The phone signs in with the code's link, the push service
// says that the account's device list changed, and the dialog compares the list with the one it fetched when the
// code was first shown: a device that was not there is the paired one.
//
// Built on the caller's stack and run with showDialog(-1). UI thread only; a null service sends nothing.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // loginIsMandatory: opened after a sign-in the build requires; kept, nothing here depends on it.
    Dialog(core::facade::Service* service, bool loginIsMandatory);
    ~Dialog() override;

    // Always false: this dialog never asks for the login dialog.
    bool needShowLogin() const;

signals:
    // Declared for callers that follow it; never sent.
    void showLogin();

protected:
    // Keys go to plain widget handling: neither Escape nor Return closes the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::mobile_connect
