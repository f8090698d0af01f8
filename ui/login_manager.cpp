#include "ui/login_manager.h"

#include "core/facade/service.h"
#include "ui/dialogs/mobile_connect/dialog.h"
#include "ui/main/main_window.h"

#include <QTimer>

namespace ui {

namespace {

constexpr int kPromptDelayMs = 2000;

} // namespace

class LoginManager::Impl : public QObject
{
public:
    Impl(LoginManager* owner, core::facade::Service* service, main::MainWindow* window, bool mandatory);

    void prompt();
    void onStatusChanged(core::facade::AccountStatus status);
    void showPairing();

    LoginManager* owner;
    core::facade::Service* service;
    main::MainWindow* window;
    bool mandatory;
    core::facade::AccountStatus lastStatus = core::facade::AccountStatus::SignedOut;
};

LoginManager::Impl::Impl(LoginManager* owner, core::facade::Service* service, main::MainWindow* window, bool mandatory)
    : owner(owner), service(service), window(window), mandatory(mandatory)
{
    if (!service)
        return;
    lastStatus = service->accountStatus();
    QTimer::singleShot(kPromptDelayMs, Qt::CoarseTimer, this, &Impl::prompt);
    if (mandatory)
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::onStatusChanged,
                Qt::QueuedConnection);
}

void LoginManager::Impl::prompt()
{
    // No web site, no account service to sign in to: nothing to ask. The window itself shows its dialogs only while
    // the account is signed out.
    if (!window || !service->hasWebSite())
        return;
    bool const guest = !mandatory;
    if (!service->lastLoginName().isEmpty())
        window->showLoginDialog(mandatory, guest);
    else
        window->showSignUpDialog(mandatory, guest);
}

void LoginManager::Impl::onStatusChanged(core::facade::AccountStatus status)
{
    // Each report in its turn, as it was: a dialog shown for one runs its own event loop, in which the next arrives.
    core::facade::AccountStatus const now = status;
    switch (now) {
    case core::facade::AccountStatus::SignedIn:
        if (lastStatus == core::facade::AccountStatus::SignedIn)
            return;
        lastStatus = now;
        showPairing();
        break;
    case core::facade::AccountStatus::SignedOut: {
        bool const wasSignedIn = lastStatus == core::facade::AccountStatus::SignedIn;
        lastStatus = now;
        if (wasSignedIn)
            prompt();
        break;
    }
    case core::facade::AccountStatus::SigningIn:
        break;
    }
}

void LoginManager::Impl::showPairing()
{
    dialogs::mobile_connect::Dialog pairing(service, true);
    pairing.showDialog(-1);
}

LoginManager::LoginManager(core::facade::Service* service, main::MainWindow* window, bool mandatory)
    : d(std::make_unique<Impl>(this, service, window, mandatory))
{}

LoginManager::~LoginManager() = default;

} // namespace ui

#include "moc_login_manager.cpp"
