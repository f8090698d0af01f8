#pragma once

#include <QList>
#include <QVector>
#include <QWidget>

namespace ui::containers::drag_and_drop {

class DragableAbstract;
class DropInsideModel;

// Stacks its items one under the other at full width and lets the user reorder them by dragging. While an item is
// dragged it leaves the stack and a half-transparent picture of it shows where it will land. With a drop model the
// container also takes drops from elsewhere. Every item has an integer id; the order is exchanged as ids.
class Container : public QWidget
{
    Q_OBJECT

public:
    // One item of a layout pass: a visible item or the landing place of a drag.
    class IDragItem
    {
    public:
        virtual ~IDragItem() = default;
        virtual QSize sizeForWidth(int width) = 0;
        virtual int id() = 0;
        virtual void setGeometry(QRect const& rect) = 0;
    };

    explicit Container(QWidget* parent = nullptr);
    ~Container() override;

    using QWidget::setGeometry;

    // The item's id; -1 for a null item. Items without a fixed id are numbered from 256.
    int addDragable(DragableAbstract* item);
    // deleteNow deletes the item at once rather than later; keep leaves it alive as a child of the container.
    void deleteDragable(int id, bool deleteNow = false, bool keep = false);
    void clear();

    QVector<int> getDragableOrder() const;
    // The given ids first, in that order; the others keep their order after them. Unknown ids are skipped.
    void setDragableOrder(QVector<int> const& order);
    // In manual mode a drop only asks the owner (wantToChangePosition), who reorders with setDragableOrder.
    void setAutoOrderMode(bool enabled);
    // Drops from elsewhere are still taken when dragging is off.
    void setDragAndDropEnabled(bool enabled);
    int dragableItemCount() const;
    // Takes ownership; the previous model is deleted.
    void setDropInsideModel(DropInsideModel* model);
    void setItemSpacing(int spacing);
    int itemSpacing() const;
    void updateInsideGeometry();

signals:
    void orderChanged(QVector<int> newOrder);
    void wantToChangePosition(int id, int oldPosition, int newPoisition);

protected:
    // Just before orderChanged.
    virtual void orderChangedEvent(QVector<int> const& oldOrder, QVector<int> const& newOrder);
    // Places the items of one layout pass, in order, in the contents rectangle; subclasses may place some
    // themselves.
    virtual void setGeometry(QRect const& rect, QList<IDragItem*>& items);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::containers::drag_and_drop
