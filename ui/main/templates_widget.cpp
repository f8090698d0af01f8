#include "ui/main/templates_widget.h"

#include "core/facade/facades.h"
#include "ui/helpers/widget_impl_base.h"

#include <QHBoxLayout>

namespace ui::main {

class TemplatesWidget::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(TemplatesWidget* owner)
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
};

TemplatesWidget::TemplatesWidget(core::facade::Facades*, QWidget* parent) : QWidget(parent), d(new Impl(this)) {}

TemplatesWidget::~TemplatesWidget()
{
    delete d;
}

} // namespace ui::main

#include "moc_templates_widget.cpp"
