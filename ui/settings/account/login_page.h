#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Service;
}

namespace ui::settings::view::account {

// The Account page's content while no one is signed in: the password sign-in with its user-name and password
// fields, the browser sign-in through Facebook, Twitter or Google, the password-recovery link and the sign-up link.
// It follows the account's status (enabled only while signed out) and keeps no state of its own: the last login
// name and the social tokens are the web client's. The password lives only in its field and in the request.
//
// UI thread only. A null service makes a page that sends nothing.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    LoginPage(core::facade::Service* service, QWidget* parent);
    ~LoginPage() override;

    void retranslateUI();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::account
