/*
 * Lets a settings view ask its host, by signal, to bring a widget into sight.
 */
#include "ui/settings/view_widget.h"

namespace ui::settings {

ViewWidget::ViewWidget(QWidget* parent) : QWidget(parent) {}

ViewWidget::~ViewWidget() = default;

void ViewWidget::showWidgetToUser(QWidget* widget)
{
    emit needShowWidgetToUser(widget);
}

} // namespace ui::settings

#include "moc_view_widget.cpp"
