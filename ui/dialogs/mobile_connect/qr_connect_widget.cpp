#include "ui/dialogs/mobile_connect/qr_connect_widget.h"

#include "core/facade/service.h"

namespace ui::dialogs::mobile_connect {

class MobileQrConnectWidget::Impl
{
public:
    explicit Impl(core::facade::Service* service) : service(service) {}
    core::facade::Service* const service;
};

MobileQrConnectWidget::MobileQrConnectWidget(core::facade::Service* service, QWidget* parent)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>(service))
{}

MobileQrConnectWidget::~MobileQrConnectWidget() = default;

void MobileQrConnectWidget::showEncodedText(QString const&) {}

void MobileQrConnectWidget::changeEvent(QEvent* event)
{
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::mobile_connect

#include "moc_qr_connect_widget.cpp"
