#include "ui/controls/simple_colored_widget.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui::controls {

SimpleColoredWidget::SimpleColoredWidget(QWidget* parent) : QWidget(parent) {}

SimpleColoredWidget::~SimpleColoredWidget() = default;

void SimpleColoredWidget::setColor(QColor const& value)
{
    color = value;
    update();
}

void SimpleColoredWidget::paintEvent(QPaintEvent* event)
{
    {
        // The widget is not marked opaque, so a colour with alpha lies over what the parent drew.
        QPainter painter(this);
        painter.fillRect(event->rect(), color);
    }
    QWidget::paintEvent(event);
}

} // namespace ui::controls

#include "moc_simple_colored_widget.cpp"
