#include "ui/dialogs/mobile_connect/dialog.h"

#include "core/facade/service.h"

#include <QKeyEvent>

namespace ui::dialogs::mobile_connect {

class Dialog::Impl
{
public:
    Impl(core::facade::Service* service, bool loginIsMandatory) : service(service), loginIsMandatory(loginIsMandatory)
    {}
    core::facade::Service* const service;
    bool const loginIsMandatory;
};

Dialog::Dialog(core::facade::Service* service, bool loginIsMandatory)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents()),
      d(std::make_unique<Impl>(service, loginIsMandatory))
{}

Dialog::~Dialog() = default;

bool Dialog::needShowLogin() const
{
    return false;
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

} // namespace ui::dialogs::mobile_connect

#include "moc_dialog.cpp"
