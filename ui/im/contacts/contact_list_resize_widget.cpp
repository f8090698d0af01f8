/*
 * Accepts left-button presses and turns the drag that follows into pointer positions, leaving
 * other presses and moves to QWidget.
 */
#include "ui/im/contacts/contact_list_resize_widget.h"

#include <QMouseEvent>

namespace ui::im {

ContactListResizeWidget::ContactListResizeWidget()
{
    setCursor(Qt::SizeHorCursor);
}

void ContactListResizeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void ContactListResizeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Screen coordinates stay comparable even if the handle itself moves during the drag.
    emit mouseMoved(event->screenPos().toPoint());
}

} // namespace ui::im

#include "moc_contact_list_resize_widget.cpp"
