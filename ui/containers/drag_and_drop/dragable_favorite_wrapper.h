#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"

class QLayout;

namespace ui::containers::drag_and_drop {

// Frames a tool widget with a drag grip at the top centre and a favourite star at the top right. A drag begins
// only on the grip; a click on the star toggles the favourite status and reports it with the widget's id.
class DragableFavoriteWrapper : public DragableAbstract
{
    Q_OBJECT

public:
    explicit DragableFavoriteWrapper(QWidget* content, QWidget* parent = nullptr);
    // The layout is put on a new plain widget, which becomes the content.
    explicit DragableFavoriteWrapper(QLayout* content, QWidget* parent = nullptr);
    ~DragableFavoriteWrapper() override;

    // The current content is deleted at once.
    void setContent(QWidget* content);
    void setContent(QLayout* content);

    // Emits nothing: the owner already knows.
    void setFavoriteStatus(bool favourite);
    void setFavoriteIconVisible(bool visible);

    void enableDragWish() override;
    void disableDragWish() override;
    // Where the grip was grabbed, so that the picture follows the pointer from there.
    QPoint draggingPosInPixmap() override;

signals:
    void favouriteStatusChanged(ui::tools::WidgetId id, bool newStatus);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::containers::drag_and_drop
