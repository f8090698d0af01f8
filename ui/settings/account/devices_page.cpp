#include "ui/settings/account/devices_page.h"

#include "libcore/misc/identity.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/account/web_page.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::settings::view::account {

namespace {

using core::facade::AccountDevice;
using core::facade::AccountLogin;

QString deviceIconPath(AccountDevice::Kind kind)
{
    switch (kind) {
    case AccountDevice::Kind::Windows:
        return QStringLiteral("settings/devices/windows_hover");
    case AccountDevice::Kind::Mac:
        return QStringLiteral("settings/devices/mac_hover");
    case AccountDevice::Kind::Unknown:
    case AccountDevice::Kind::Android:
    case AccountDevice::Kind::Ios:
        break;
    }
    return QStringLiteral("settings/devices/mobile_hover");
}

// A row shows at most this many characters of a name; a longer one, which no real device has, ends in an
// ellipsis, so that an answer of huge names cannot stall the page's layout.
constexpr int kShownNameLength = 200;

QString deviceText(AccountDevice const& device)
{
    QString name = device.name;
    if (name.size() > kShownNameLength)
        name = name.left(kShownNameLength) + QChar(0x2026);
    // Only this installation's own id, exactly as stored, marks the row.
    if (device.id == core::misc::userId())
        return name + QStringLiteral(" (%1)").arg(QCoreApplication::translate("Mix", "This Device"));
    return name;
}

QFont captionFont(common::theme::Theme const& theme)
{
    QFont font = theme.titleFont();
    font.setPixelSize(12_dpy);
    font.setWeight(57);
    return font;
}

} // namespace

class Item::Impl : public QObject
{
public:
    Impl(Item* item, AccountDevice const& device)
        : QObject(item), device(device), text(deviceText(device)), iconPath(deviceIconPath(device.kind))
    {
        panel = new controls::Panel(text, iconPath, item);
        panel->setBackgroundColors(common::ColorTable(Qt::transparent));
        panel->setBorderEnabled(true);
        panel->setBorderRadius(6_dpx);
        // The page hands theme changes on to its rows: thousands of rows each listening to the theme manager would
        // make their removal cost time in the square of their number.
        onThemeChanged();
    }

    void onThemeChanged()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        panel->setTextFont(captionFont(*theme));
        panel->setTextColor(theme->text().normal(0));
        panel->setBorderColors(common::ColorTable(theme->controls().normal(0)));
    }

    AccountDevice const device;
    QString const text;
    QString const iconPath;
    controls::Panel* panel = nullptr;
};

Item::Item(AccountDevice const& device) : QWidget(nullptr), d(std::make_unique<Impl>(this, device))
{
    setFixedHeight(40_dpy);
    // A long name is cut by the row's width instead of widening the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->panel);
}

Item::~Item()
{
    d.reset();
}

void Item::updateTheme()
{
    d->onThemeChanged();
}

AccountDevice Item::device() const
{
    return d->device;
}

QString Item::text() const
{
    return d->text;
}

QString Item::iconPath() const
{
    return d->iconPath;
}

class DevicesPage::Impl : public QObject
{
public:
    Impl(DevicesPage* page, core::facade::Service* service);

    void retranslateUI();
    void refreshDevices();
    void onDevicesReceived(QVector<AccountDevice> const& devices);
    void onProfileButtonClicked();
    void onProfileUrlReceived(QString const& url);
    void updateAccountLabel();
    void onThemeChanged();

    DevicesPage* page;
    core::facade::Service* service;
    bool busy = false;
    bool profileAsked = false;
    controls::PlainText* accountLabel = nullptr;
    controls::FlatButton* manageLink = nullptr;
    controls::PlainText* devicesCaption = nullptr;
    controls::FlatButton* refreshLink = nullptr;
    // The rows live in a holder of their own, replaced whole with each answer: taking thousands of rows out of a
    // live layout one by one costs time in the square of their number.
    QVBoxLayout* devicesSlot = nullptr;
    QWidget* devicesColumn = nullptr;
};

DevicesPage::Impl::Impl(DevicesPage* page, core::facade::Service* service) : QObject(page), page(page), service(service)
{
    // An account of the auto-login files is managed by the program: it has no profile page of its own to manage.
    if (!service || !service->hasAutoLoginAccount()) {
        manageLink = controls::createLinkButton(QStringLiteral("settings/account_accent"), 4_dpx, QString());
        manageLink->setObjectName(QStringLiteral("manageLink"));
        manageLink->setFixedHeight(30_dpy);
        connect(manageLink, &controls::BaseButton::clicked, this, &Impl::onProfileButtonClicked);
    }
    refreshLink = controls::createLinkButton(QStringLiteral("common_refresh_accent"), 4_dpx, QString());
    refreshLink->setObjectName(QStringLiteral("refreshLink"));
    refreshLink->setFixedHeight(30_dpy);
    connect(refreshLink, &controls::BaseButton::clicked, this, &Impl::refreshDevices);

    accountLabel = new controls::PlainText(page);
    accountLabel->setObjectName(QStringLiteral("accountLabel"));
    accountLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    accountLabel->setElidedText(true);
    devicesCaption = new controls::PlainText(page);
    devicesCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    devicesSlot = new QVBoxLayout();
    devicesSlot->setContentsMargins(0, 0, 0, 0);

    auto* const column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(16_dpx, 0, 4_dpx, 0);
    auto* const accountRow = new QHBoxLayout();
    accountRow->setSpacing(8_dpx);
    accountRow->addWidget(accountLabel, 1);
    if (manageLink)
        accountRow->addWidget(manageLink, 0, Qt::AlignRight);
    column->addLayout(accountRow);
    column->addSpacing(8_dpx);
    auto* const devicesRow = new QHBoxLayout();
    devicesRow->setSpacing(8_dpx);
    devicesRow->addWidget(devicesCaption, 1);
    devicesRow->addWidget(refreshLink, 0, Qt::AlignRight);
    column->addLayout(devicesRow);
    column->addSpacing(10_dpx);
    column->addLayout(devicesSlot);
    column->addStretch(1);

    retranslateUI();
    updateAccountLabel();
    refreshLink->setEnabled(!busy);

    if (service) {
        connect(service, &core::facade::Service::devicesReceived, this, &Impl::onDevicesReceived);
        connect(service, &core::facade::Service::profileUrlReceived, this, &Impl::onProfileUrlReceived);
        // The login kind and name change with each sign-in.
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::updateAccountLabel);
    }
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    onThemeChanged();
}

void DevicesPage::Impl::retranslateUI()
{
    devicesCaption->setText(QCoreApplication::translate("SettingsDialog", "Devices"));
    if (manageLink)
        manageLink->setText(QCoreApplication::translate("SettingsDialog", "Manage"));
    refreshLink->setText(QCoreApplication::translate("SettingsDialog", "Refresh"));
    updateAccountLabel();
}

void DevicesPage::Impl::refreshDevices()
{
    if (busy || !service)
        return;
    // A refused request (the account signed out meanwhile) sends nothing: the link stays usable.
    if (!service->requestDevices())
        return;
    busy = true;
    refreshLink->setEnabled(false);
}

void DevicesPage::Impl::onDevicesReceived(QVector<AccountDevice> const& devices)
{
    if (!busy)
        return;
    busy = false;
    refreshLink->setEnabled(true);
    delete devicesColumn;
    devicesColumn = new QWidget();
    devicesColumn->setObjectName(QStringLiteral("devicesColumn"));
    auto* const rows = new QVBoxLayout(devicesColumn);
    rows->setContentsMargins(0, 0, 12_dpx, 0);
    rows->setSpacing(8_dpy);
    for (AccountDevice const& device : devices)
        rows->addWidget(new Item(device));
    devicesSlot->addWidget(devicesColumn);
}

void DevicesPage::Impl::onProfileButtonClicked()
{
    if (!manageLink || !service || service->hasAutoLoginAccount())
        return;
    if (!service->requestProfileUrl())
        return;
    profileAsked = true;
    manageLink->setEnabled(false);
}

void DevicesPage::Impl::onProfileUrlReceived(QString const& url)
{
    if (!profileAsked)
        return;
    profileAsked = false;
    if (service->hasAutoLoginAccount())
        return;
    manageLink->setEnabled(true);
    if (!url.isEmpty())
        openWebPage(url);
}

void DevicesPage::Impl::updateAccountLabel()
{
    QString text;
    switch (service ? service->accountLogin() : AccountLogin::Other) {
    case AccountLogin::Password:
        text = service->lastLoginName();
        break;
    case AccountLogin::Facebook:
        text = QCoreApplication::translate("LoginDialog", "Facebook");
        break;
    case AccountLogin::Twitter:
        text = QCoreApplication::translate("SettingsDialog", "Twitter");
        break;
    case AccountLogin::Google:
        text = QCoreApplication::translate("SettingsDialog", "Google");
        break;
    case AccountLogin::Other:
        break;
    }
    accountLabel->setText(text);
    accountLabel->setToolTip(text);
}

void DevicesPage::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    if (!theme)
        return;
    QFont const font = captionFont(*theme);
    QColor const color = theme->text().pressed(0);
    for (controls::PlainText* const text : {accountLabel, devicesCaption}) {
        text->setFont(font);
        text->setTextColor(color);
    }
    if (devicesColumn) {
        for (Item* const item : devicesColumn->findChildren<Item*>(QString(), Qt::FindDirectChildrenOnly))
            item->updateTheme();
    }
}

DevicesPage::DevicesPage(core::facade::Service* service, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, service))
{}

DevicesPage::~DevicesPage()
{
    d.reset();
}

void DevicesPage::retranslateUI()
{
    d->retranslateUI();
}

void DevicesPage::refreshDevices()
{
    d->refreshDevices();
}

void DevicesPage::logout()
{
    if (d->service)
        d->service->signOut();
}

} // namespace ui::settings::view::account

#include "moc_devices_page.cpp"
