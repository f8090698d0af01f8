#include "ui/main/account_widget.h"

#include "core/facade/messaging.h"
#include "core/facade/service.h"

namespace ui::main {

namespace account {

class AccountButton::Impl
{
public:
    QString text;
};

AccountButton::AccountButton() : d(std::make_unique<Impl>()) {}
AccountButton::~AccountButton() = default;
void AccountButton::setText(QString const& text)
{
    d->text = text;
}
QString AccountButton::text() const
{
    return d->text;
}
void AccountButton::onStateChanged(ui::common::State const& state)
{
    BaseButton::onStateChanged(state);
}
void AccountButton::paintEvent(QPaintEvent* event)
{
    BaseButton::paintEvent(event);
}

class LoginWidget::Impl
{
};

LoginWidget::LoginWidget() : d(std::make_unique<Impl>()) {}
LoginWidget::~LoginWidget() = default;
void LoginWidget::changeEvent(QEvent* event)
{
    SimpleColoredWidget::changeEvent(event);
}

} // namespace account

class AccountWidget::Impl
{
};

AccountWidget::AccountWidget(core::facade::Messaging*, core::facade::Service*) : d(std::make_unique<Impl>()) {}
AccountWidget::~AccountWidget() = default;

} // namespace ui::main

#include "moc_account_widget.cpp"
