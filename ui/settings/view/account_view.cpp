/*
 * Keeps the Account tab in step with the service's sign-in state. Both faces, the login page and
 * the devices page, exist from the start, and applyStatus shows one and hides the other. A change
 * of status leads there directly, a change of language by way of applyTexts. The Logout button is
 * made here but sits in the tab's header, and its click is passed on to the devices page.
 */
#include "ui/settings/view/account_view.h"

#include "core/facade/service.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/settings/account/devices_page.h"
#include "ui/settings/account/login_page.h"
#include "ui/settings/tab_bar/tab_bar_header.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view {

class Account::Impl : public QObject
{
public:
    Impl(Account* owner, ui::settings::tab_bar::Header* header, core::facade::Service* service)
        : header(header), service(service), loginPage(new account::LoginPage(service, owner)),
          loggedIn(new QWidget(owner)), devicesPage(new account::DevicesPage(service, loggedIn)),
          logoutButton(ui::controls::createLinkButton(QStringLiteral("settings/logout_accent"), 4_dpx, QString()))
    {
        header->addBackButton();
        header->setContentsMargins(8_dpx, 8_dpy, 4_dpx, 0);
        loginPage->setObjectName(QStringLiteral("loginPage"));
        loggedIn->setObjectName(QStringLiteral("devicesFace"));
        logoutButton->setObjectName(QStringLiteral("logoutButton"));
        auto* const devicesLayout = new QVBoxLayout(loggedIn);
        devicesLayout->setContentsMargins(0, 0, 0, 0);
        devicesLayout->addWidget(devicesPage);
        // The header keeps the button from here on, while Impl goes on setting its text and
        // visibility.
        header->addWidget(logoutButton);

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 3_dpy, 0, 0);
        layout->setAlignment(Qt::AlignTop);
        layout->addWidget(loginPage);
        layout->addWidget(loggedIn);

        applyStatus();
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::applyStatus);
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Account::backRequested);
        // With this as context the connection ends together with Impl, so a later click cannot
        // reach a dead devicesPage pointer.
        connect(logoutButton, &ui::controls::FlatButton::clicked, this, [this] { devicesPage->logout(); });
        applyTexts();
    }

    void applyStatus()
    {
        // Every status other than SignedIn counts as signed out and shows the login page.
        bool const signedIn = service->accountStatus() == core::facade::AccountStatus::SignedIn;
        loginPage->setVisible(!signedIn);
        loggedIn->setVisible(signedIn);
        logoutButton->setVisible(signedIn);
        // The list is refreshed on every pass while signed in, so a language change asks for it
        // again too.
        if (signedIn)
            devicesPage->refreshDevices();
    }

    void applyTexts()
    {
        loginPage->retranslateUI();
        devicesPage->retranslateUI();
        logoutButton->setText(QCoreApplication::translate("SettingsDialog", "Logout"));
        header->setText(QCoreApplication::translate("SettingsDialog", "Account"));
        applyStatus();
    }

    ui::settings::tab_bar::Header* const header;
    core::facade::Service* const service;
    account::LoginPage* const loginPage;
    // Must stay declared before devicesPage, which takes it as parent during initialisation.
    QWidget* const loggedIn;
    account::DevicesPage* const devicesPage;
    ui::controls::FlatButton* const logoutButton;
};

Account::Account(ui::settings::tab_bar::Header* header, core::facade::Service* service, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, service))
{}

Account::~Account() = default;

QWidget* Account::logoutButton() const
{
    return d->logoutButton;
}

void Account::changeEvent(QEvent* event)
{
    // Only a language change needs work here; the base class still gets every event.
    if (event->type() == QEvent::LanguageChange)
        d->applyTexts();
    ui::settings::ViewWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_account_view.cpp"
