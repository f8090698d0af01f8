#include "ui/containers/drag_and_drop/drag_starter.h"

#include "ui/containers/drag_and_drop/icons.h"
#include "ui/controls/svg_icon_widget.h"

#include <QResizeEvent>

namespace ui::containers::drag_and_drop {

DragStarter::DragStarter(QWidget* parent) : QWidget(parent)
{
    registerDragAndDropIcons();
    // The grip's picture takes no mouse events, so a press on it reaches the grip and the item around it.
    m_icon = new ui::controls::SvgIconWidget(dragStarterIconPath(), this);
    setCursor(Qt::OpenHandCursor);
}

DragStarter::~DragStarter() = default;

void DragStarter::setClosedCursor(bool closed)
{
    setCursor(closed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

QSize DragStarter::sizeHint() const
{
    return m_icon->sizeHint();
}

QSize DragStarter::minimumSizeHint() const
{
    return m_icon->minimumSizeHint();
}

void DragStarter::resizeEvent(QResizeEvent* event)
{
    m_icon->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

} // namespace ui::containers::drag_and_drop
