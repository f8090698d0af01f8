#include "ui/controls/moving_splitter.h"

#include <QMouseEvent>

namespace ui::controls {

MovingSplitter::MovingSplitter(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SizeVerCursor);
}

MovingSplitter::~MovingSplitter() = default;

void MovingSplitter::mouseReleaseEvent(QMouseEvent*)
{
    emit mouseReleased();
}

// Without mouse tracking a move arrives only while a button is held, that is, during a drag.
void MovingSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (QWidget* const parent = parentWidget())
        emit requestMoveTo(mapTo(parent, event->localPos().toPoint()).y());
}

} // namespace ui::controls

#include "moc_moving_splitter.cpp"
