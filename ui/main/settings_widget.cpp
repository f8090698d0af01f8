#include "ui/main/settings_widget.h"

#include "core/facade/facades.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/view_id.h"

#include <QVBoxLayout>

namespace ui::main {

class SettingsWidget::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(SettingsWidget* owner)
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    ui::settings::ViewId view = ui::settings::ViewId::none;
};

SettingsWidget::SettingsWidget(core::facade::Facades*, QWidget* parent) : QWidget(parent), d(new Impl(this)) {}

SettingsWidget::~SettingsWidget()
{
    delete d;
}

void SettingsWidget::showView(ui::settings::ViewId view)
{
    d->view = view;
}

ui::settings::ViewId SettingsWidget::currentView() const
{
    return d->view;
}

} // namespace ui::main

#include "moc_settings_widget.cpp"
