#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QString>

#include <memory>

namespace ui::dialogs::sign_up {

// What the user typed into the register form, exactly as typed: nothing trimmed or changed.
struct RegisterInfo
{
    QString firstName;
    QString lastName;
    QString mail;
    QString password;
    bool newsletter = false;
};

// The form of the sign-up dialog: first and last name, e-mail and password with a message box under each of the
// last two, the newsletter choice, "Register", the terms and privacy links, the way back to the login dialog, the
// network message and, for a caller that offers it, "Continue as a Guest". "Register" is enabled exactly while the
// e-mail and the password hold something; the server judges both. The page keeps the password only in its field.
//
// UI thread only.
class RegisterPage : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // guest shows the "Continue as a Guest" link.
    RegisterPage(QWidget* parent, bool guest);
    ~RegisterPage() override;

    RegisterInfo getRegisterInfo() const;
    // The server's messages for the e-mail and the password fields; a field whose message is empty keeps what it
    // showed.
    void setErrors(QString const& mailError, QString const& passwordError);
    // Clears both field messages and marks and hides the network message.
    void resetErrors();
    void setNetworkError();
    void setEditFocus();

signals:
    void signUpClicked();
    void logInClicked();
    void continueClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::sign_up
