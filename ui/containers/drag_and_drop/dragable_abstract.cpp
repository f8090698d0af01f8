/*
 * Turns a left-button press followed by a long enough move into a wantToBeDragged signal, and
 * renders the item itself into the pictures used for the drag. The press handler stores the start
 * point and the move handler measures from it; resetDrag() drops it from outside. Both pictures
 * come from grab(), so they show the item as it looks at that moment.
 */
#include "ui/containers/drag_and_drop/dragable_abstract.h"

#include "ui/helpers/dpi.h"
#include "ui/helpers/drag_and_drop.h"
#include "ui/tools/widget_id.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace ui::containers::drag_and_drop {

void DragableAbstract::resetDrag()
{
    m_pressPoint = QPoint();
}

QPixmap DragableAbstract::draggingPixmap()
{
    QPixmap picture = grab();
    picture.setDevicePixelRatio(ui::helpers::devicePixelRatio());
    return picture;
}

QPixmap DragableAbstract::draggingInsertPixmap()
{
    double const ratio = ui::helpers::devicePixelRatio();
    QPixmap picture = grab();
    picture.setDevicePixelRatio(ratio);
    // The grab is counted in device pixels: 300 of them at a ratio of 1.5 are scaled to 200.
    QSize const logical(qRound(picture.width() / ratio), qRound(picture.height() / ratio));
    QPixmap const scaled = picture.scaled(logical, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    QPixmap faded(scaled.size());
    // A new pixmap has undefined contents, so it is cleared before the faded picture is painted
    // over it.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.666);
    painter.drawPixmap(0, 0, scaled);
    return faded;
}

QPoint DragableAbstract::draggingPosInPixmap()
{
    return mapFromGlobal(QCursor::pos());
}

ui::tools::WidgetId DragableAbstract::widgetId()
{
    return ui::tools::WidgetId::noWidget;
}

void DragableAbstract::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = QPoint();
    if (event->buttons() & Qt::LeftButton)
        m_pressPoint = event->localPos().toPoint();
    // The press travels on to the parent, so that a container or a list under the item sees it too.
    QWidget::mousePressEvent(event);
}

void DragableAbstract::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (ui::helpers::needStartDrag(m_pressPoint, event->localPos().toPoint())) {
        // Forgotten before the signal goes out, so that a slot running the whole drag inside the
        // emit finds the item already reset.
        m_pressPoint = QPoint();
        emit wantToBeDragged(this);
    }
}

} // namespace ui::containers::drag_and_drop

#include "moc_dragable_abstract.cpp"
