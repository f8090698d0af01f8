#pragma once

#include <QLayout>

#include <memory>

class QPoint;
class QRect;
class QSizeF;
class QWidget;

namespace ui::layouts {

// A grid of equally sized cells, filled line after line. Subclasses decide the item size and how many items make a
// line; the base places the items, and slides them from their old cells to their new ones when one is moved with
// transMove().
//
// With Qt::Vertical a line is a row and the rows follow each other downwards; with Qt::Horizontal a line is a
// column and the columns follow each other to the right.
class ItemGridLayoutBase : public QLayout
{
    Q_OBJECT
public:
    ItemGridLayoutBase();
    ~ItemGridLayoutBase() override;

    void setVerticalSpacing(int spacing);
    int verticalSpacing() const;
    void setHorizontalSpacing(int spacing);
    int horizontalSpacing() const;
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const;
    // Applies to the transitions started from now on.
    void setTransitionDuration(int ms);

    void addItem(QLayoutItem* item) override;
    // index may be the count (append); other indexes out of range and null items are ignored.
    void insertItem(int index, QLayoutItem* item);
    // A null widget is ignored.
    void insertWidget(int index, QWidget* widget);

    Qt::Orientations expandingDirections() const override;
    void setGeometry(QRect const& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;

    virtual QSizeF currentItemSize() const = 0;
    virtual int currentItemsPerLine() const = 0;

    // Moves the item to the index at once; the count puts it last.
    void move(QLayoutItem* item, int index);
    // The same move, shown as the items sliding to their new cells. A move made while a transition runs waits for
    // it and then follows as a second transition.
    void transMove(QLayoutItem* item, int index);
    // Hurries the running transitions (and the one waiting) so that they are over within ms milliseconds.
    void finishTransitionFor(int ms);

    // In layout coordinates; an empty rectangle while there is no item size or no item fits in a line.
    QRect getCellGeometry(int index) const;
    // The index of the cell under a point in layout coordinates; -1 while there are no cells.
    int indexAt(QPoint const& point) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::layouts
