#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

namespace ui::tools {
enum class WidgetId : quint8;
}

namespace ui::containers::drag_and_drop {

// An item of a drag-and-drop container. It notices the start of a drag on its own surface and asks its container,
// which carries the drag out; the item only supplies the pictures and says when it may be dragged.
class DragableAbstract : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    void resetDrag();

    // The container calls these when the item may, and while it must not, ask to be dragged.
    virtual void enableDragWish() = 0;
    virtual void disableDragWish() = 0;
    // The picture that follows the pointer.
    virtual QPixmap draggingPixmap();
    // The half-transparent picture that marks where the item will land.
    virtual QPixmap draggingInsertPixmap();
    // The point of the dragging picture under the pointer.
    virtual QPoint draggingPosInPixmap();
    // A fixed id for the item in its container; noWidget (255) lets the container number it.
    virtual ui::tools::WidgetId widgetId();

signals:
    void wantToBeDragged(ui::containers::drag_and_drop::DragableAbstract* dragSource);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPoint;
};

} // namespace ui::containers::drag_and_drop
