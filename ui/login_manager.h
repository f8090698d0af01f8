#pragma once

#include <QObject>

#include <memory>

namespace core::facade {
class Service;
}

namespace ui {

namespace main {
class MainWindow;
}

// Asks for an account shortly after start: two seconds after it is made, the login dialog when a user name was
// used to sign in before, else the sign-up dialog, and only while the program has a web site to reach the account
// service at (there is none by default) and the account is signed out. When login is mandatory the prompt cannot
// be dismissed, each sign-in is followed by the phone-pairing dialog, and a sign-out brings the prompt back at once.
//
// UI thread only. Neither the service nor the window is owned; both outlive the manager.
class LoginManager : public QObject
{
    Q_OBJECT

public:
    // mandatory is the build's choice (core::feature::FeatureManager::loginIsMandatory()).
    LoginManager(core::facade::Service* service, main::MainWindow* window, bool mandatory);
    ~LoginManager() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui
