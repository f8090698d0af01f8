#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// Tells the user that the account's e-mail address waits for verification, offers to enter another address or to
// have the verification e-mail sent again, and reports when the address has meanwhile been verified. The address
// shown is the one the account had when the form was made.
class VerifyEmailForm : public QWidget
{
    Q_OBJECT

public:
    // How long after a resend attempt ended the button stays disabled.
    static constexpr int kDefaultResendDelayMs = 5000;

    // Without the facade no address is shown and nothing is sent.
    explicit VerifyEmailForm(core::facade::Messaging* messaging);
    ~VerifyEmailForm() override;

    // emailVerificationSubmitted() when the address is verified; otherwise says that it is not.
    void doLogic();

    void setResendDelay(int milliseconds);

signals:
    void emailVerificationSubmitted();
    void requiredChangeEmail();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
