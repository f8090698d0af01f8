/*
 * Lets a TemplatesView fill the whole page through a layout without margins; the view is a child
 * of the widget, which is why the destructor has nothing to delete.
 */
#include "ui/main/templates_widget.h"

#include "ui/tools/templates/templates_view.h"

#include <QHBoxLayout>

namespace ui::main {

TemplatesWidget::TemplatesWidget(core::facade::Facades* core, ui::Application* application, QWidget* parent)
    : QWidget(parent), m_view(new ui::tools::templates::TemplatesView(core, application, this))
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
}

TemplatesWidget::~TemplatesWidget() = default;

ui::tools::templates::TemplatesView* TemplatesWidget::view() const
{
    return m_view;
}

} // namespace ui::main

#include "moc_templates_widget.cpp"
