#include "ui/dialogs/mobile_connect/pages.h"

#include "core/facade/service.h"

namespace ui::dialogs::mobile_connect {

class InviteQrPage::Impl
{
};
class ShowQrPage::Impl
{
};
class ErrorInvitationPage::Impl
{
};
class DevicePairedPage::Impl
{
public:
    QString name;
};

InviteQrPage::InviteQrPage(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>()) {}
InviteQrPage::~InviteQrPage() = default;
void InviteQrPage::changeEvent(QEvent* event)
{
    SimpleColoredWidget::changeEvent(event);
}

ShowQrPage::ShowQrPage(core::facade::Service*, QWidget* parent)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>())
{}
ShowQrPage::~ShowQrPage() = default;

ErrorInvitationPage::ErrorInvitationPage(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>()) {}
ErrorInvitationPage::~ErrorInvitationPage() = default;
void ErrorInvitationPage::changeEvent(QEvent* event)
{
    SimpleColoredWidget::changeEvent(event);
}

DevicePairedPage::DevicePairedPage(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>()) {}
DevicePairedPage::~DevicePairedPage() = default;
void DevicePairedPage::setDeviceName(QString const& name)
{
    d->name = name;
}
QString DevicePairedPage::deviceName() const
{
    return d->name;
}
void DevicePairedPage::changeEvent(QEvent* event)
{
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::mobile_connect

#include "moc_pages.cpp"
