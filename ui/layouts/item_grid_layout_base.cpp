/*
 * Lays out equally sized cells line by line and animates changes of order. A move changes the
 * current order at once; while a transition runs, a start and a target order are kept beside it,
 * and items are placed between their cells in those two. Each step of the progress asks for a
 * layout pass, which comes back through setGeometry() and reads the blended rectangles. An
 * animated move made meanwhile is kept as a waiting order and started when the running transition
 * finishes.
 */
#include "ui/layouts/item_grid_layout_base.h"

#include "ui/helpers/animation/number.h"

#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui::layouts {

namespace {

using ItemOrder = QVector<QLayoutItem*>;

// Halves up, so that the right edge of one cell and the left edge of its neighbour meet on the same pixel.
int roundEdge(double edge)
{
    // With cells 33.4 wide and no spacing the edges 0, 33.4 and 66.8 become 0, 33 and 67: widths
    // 33 and 34, without gap or overlap.
    return int(std::floor(edge + 0.5));
}

int blend(int from, int to, double progress)
{
    return int(std::lround(from + (to - from) * progress));
}

} // namespace

class ItemGridLayoutBase::Impl : public QObject
{
public:
    explicit Impl(ItemGridLayoutBase* layout) : layout(layout)
    {
        connect(&progress, &helpers::animation::Number::valueChanged, this, &Impl::onAnimationValueChanged);
        connect(&progress, &helpers::animation::Number::finished, this, &Impl::onTransitionFinished);
    }

    // Items still in the layout are owned here; one handed out by takeAt() is no longer in the
    // list.
    ~Impl() override { qDeleteAll(items); }

    bool transitionRunning() const { return progress.isAnimationRunning(); }

    // Every step of the progress lays the items out again at their blended places.
    void onAnimationValueChanged() { layout->update(); }

    void onTransitionFinished()
    {
        // The orders move up one place: what was reached becomes the start, and the waiting order,
        // if any, the new target. waitingOrder is emptied before the next run, or the same moves
        // would be played again when that run finishes.
        startOrder = targetOrder;
        targetOrder = waitingOrder;
        waitingOrder.clear();
        if (!targetOrder.isEmpty()) {
            // Moves made during the transition that just ended follow as one more transition.
            raiseItemsChangingLines();
            runProgress(currentTransitionDuration);
        } else {
            startOrder.clear();
        }
        currentTransitionDuration = transitionDuration;
    }

    void runProgress(int ms)
    {
        progress.setValue(0.0);
        progress.transToValue(1.0, ms);
    }

    // Items that go to another line cross the paths of the others; raised, they slide over them rather than
    // under them.
    void raiseItemsChangingLines()
    {
        int const perLine = layout->currentItemsPerLine();
        if (perLine <= 1)
            return;
        for (int from = 0; from < startOrder.size(); ++from) {
            QLayoutItem* const item = startOrder.at(from);
            int const to = targetOrder.indexOf(item);
            if (to >= 0 && from / perLine != to / perLine && item->widget())
                item->widget()->raise();
        }
    }

    // Moves the item in the current order; false when there is nothing to do.
    bool moveInOrder(QLayoutItem* item, int index)
    {
        int const from = items.indexOf(item);
        if (index < 0 || index > items.size() || from < 0 || from == index)
            return false;
        if (index < items.size()) {
            // move() needs a target below the size, so the count, meaning last, is served by
            // removing and appending.
            items.move(from, index);
        } else {
            items.remove(from);
            items.append(item);
        }
        return true;
    }

    QRect currentRect(int index) const
    {
        if (!transitionRunning())
            return layout->getCellGeometry(index);
        QLayoutItem* const item = items.at(index);
        // Looked up by item, not by index: the current order may already hold a waiting move,
        // while this item still has to follow the path of the running one.
        int from = startOrder.indexOf(item);
        int to = targetOrder.indexOf(item);
        // An item added since the start is in neither order and stands at its current index.
        if (from < 0)
            from = index;
        if (to < 0)
            to = index;
        if (from == to)
            return layout->getCellGeometry(from);
        QRect const a = layout->getCellGeometry(from);
        QRect const b = layout->getCellGeometry(to);
        double const v = progress.currentValue();
        return QRect(blend(a.x(), b.x(), v), blend(a.y(), b.y(), v), blend(a.width(), b.width(), v),
                     blend(a.height(), b.height(), v));
    }

    ItemGridLayoutBase* const layout;
    int verticalSpacing = 0;
    int horizontalSpacing = 0;
    Qt::Orientation orientation = Qt::Horizontal;
    int transitionDuration = 300;
    helpers::animation::Number progress{0.0};
    ItemOrder startOrder;
    ItemOrder targetOrder;
    ItemOrder waitingOrder;
    // Length of the follow-up transition; finishTransitionFor() can shorten it for that one run.
    int currentTransitionDuration = 300;
    // The current order, including moves whose slide has not ended or even begun. itemAt(),
    // takeAt() and the moves index into it.
    ItemOrder items;
};

// The subclass is not built yet, so Impl's constructor may keep the pointer but must not call the
// pure virtual size functions through it.
ItemGridLayoutBase::ItemGridLayoutBase() : d(std::make_unique<Impl>(this)) {}

ItemGridLayoutBase::~ItemGridLayoutBase() = default;

void ItemGridLayoutBase::setVerticalSpacing(int spacing)
{
    if (d->verticalSpacing == spacing)
        return;
    d->verticalSpacing = spacing;
    // Only posts a layout request; several changes in a row end in one pass.
    update();
}

int ItemGridLayoutBase::verticalSpacing() const
{
    return d->verticalSpacing;
}

void ItemGridLayoutBase::setHorizontalSpacing(int spacing)
{
    if (d->horizontalSpacing == spacing)
        return;
    d->horizontalSpacing = spacing;
    update();
}

int ItemGridLayoutBase::horizontalSpacing() const
{
    return d->horizontalSpacing;
}

void ItemGridLayoutBase::setOrientation(Qt::Orientation orientation)
{
    if (d->orientation == orientation)
        return;
    d->orientation = orientation;
    update();
}

Qt::Orientation ItemGridLayoutBase::orientation() const
{
    return d->orientation;
}

void ItemGridLayoutBase::setTransitionDuration(int ms)
{
    d->transitionDuration = ms;
}

void ItemGridLayoutBase::addItem(QLayoutItem* item)
{
    if (!item)
        return;
    d->items.append(item);
    update();
}

void ItemGridLayoutBase::insertItem(int index, QLayoutItem* item)
{
    if (!item || index < 0 || index > d->items.size())
        return;
    d->items.insert(index, item);
    update();
}

void ItemGridLayoutBase::insertWidget(int index, QWidget* widget)
{
    // QLayout::addWidget would dereference a null widget; like a null item, it is ignored.
    if (!widget)
        return;
    addWidget(widget);
    // addWidget() comes back through addItem(), which appends; the check makes sure of that before
    // the last item is moved. With an index out of range move() does nothing and the widget stays
    // last.
    if (!d->items.isEmpty() && d->items.last()->widget() == widget)
        move(d->items.last(), index);
}

Qt::Orientations ItemGridLayoutBase::expandingDirections() const
{
    return d->orientation;
}

void ItemGridLayoutBase::setGeometry(QRect const& rect)
{
    QLayout::setGeometry(rect);
    // currentRect() counts from the layout's own origin, so the corner of the rectangle is added
    // here.
    for (int i = 0; i < d->items.size(); ++i)
        d->items.at(i)->setGeometry(d->currentRect(i).translated(rect.topLeft()));
}

QLayoutItem* ItemGridLayoutBase::itemAt(int index) const
{
    return index >= 0 && index < d->items.size() ? d->items.at(index) : nullptr;
}

QLayoutItem* ItemGridLayoutBase::takeAt(int index)
{
    if (index < 0 || index >= d->items.size())
        return nullptr;
    QLayoutItem* const item = d->items.takeAt(index);
    // The orders of a running transition must not keep an item the caller may now delete.
    d->startOrder.removeAll(item);
    d->targetOrder.removeAll(item);
    d->waitingOrder.removeAll(item);
    update();
    return item;
}

int ItemGridLayoutBase::count() const
{
    return d->items.size();
}

QSize ItemGridLayoutBase::sizeHint() const
{
    QSizeF const size = currentItemSize();
    int const perLine = currentItemsPerLine();
    int const items = d->items.size();
    if (!size.isValid() || perLine <= 0 || items == 0)
        return QSize(-1, -1);
    // Rounded up: 5 items at 3 per line make 2 lines, which is 3 columns and 2 rows with
    // Qt::Vertical and the reverse with Qt::Horizontal.
    int const lines = (items + perLine - 1) / perLine;
    int const inLine = std::min(perLine, items);
    bool const vertical = d->orientation == Qt::Vertical;
    int const columns = vertical ? inLine : lines;
    int const rows = vertical ? lines : inLine;
    QMargins const margins = contentsMargins();
    int const width =
        margins.left() + margins.right() + int((columns - 1) * d->horizontalSpacing + size.width() * columns);
    int const height = margins.top() + margins.bottom() + int((rows - 1) * d->verticalSpacing + size.height() * rows);
    return QSize(width, height);
}

void ItemGridLayoutBase::move(QLayoutItem* item, int index)
{
    // No transition order is touched: items already sliding go on, and take the places of this
    // move when no transition is left.
    if (d->moveInOrder(item, index))
        update();
}

void ItemGridLayoutBase::transMove(QLayoutItem* item, int index)
{
    if (d->transitionRunning()) {
        // The running transition goes on to its target; this move follows once it is over.
        if (d->moveInOrder(item, index)) {
            // The whole order is kept, not the single move, so several moves made meanwhile end in
            // one follow-up transition.
            d->waitingOrder = d->items;
            update();
        }
        return;
    }
    ItemOrder const start = d->items;
    if (!d->moveInOrder(item, index))
        return;
    d->startOrder = start;
    d->targetOrder = d->items;
    d->currentTransitionDuration = d->transitionDuration;
    // Raised before the progress starts: without an animation timer the transition is over as soon as it starts.
    d->raiseItemsChangingLines();
    d->runProgress(d->transitionDuration);
    update();
}

void ItemGridLayoutBase::finishTransitionFor(int ms)
{
    if (!d->transitionRunning())
        return;
    double const v = d->progress.currentValue();
    double const duration = d->transitionDuration;
    // Reckoned at the full duration: at v = 0.25 and 300 ms, 225 are left. If ms allows for that,
    // nothing is changed.
    double const left = (1.0 - v) * duration;
    int runningFor = ms;
    if (d->waitingOrder.isEmpty()) {
        if (left <= ms)
            return;
    } else {
        if (left + duration <= ms)
            return;
        // Both transitions end ms from now, each shortened in proportion to what is left of it.
        d->currentTransitionDuration = int(ms / (2.0 - v));
        // At v = 0.5 and ms = 150 the second run gets int(150 / 1.5) = 100 and the first the other
        // 50, as half a run relates to a whole one. Subtracting keeps the sum at ms despite
        // rounding.
        runningFor = ms - d->currentTransitionDuration;
    }
    // Going on from where it is towards 1, over the new time.
    d->progress.setValue(v);
    d->progress.transToValue(1.0, runningFor);
}

QRect ItemGridLayoutBase::getCellGeometry(int index) const
{
    QSizeF const size = currentItemSize();
    int const perLine = currentItemsPerLine();
    if (size.width() < 0 || size.height() < 0 || perLine <= 0)
        return QRect();
    int const line = index / perLine;
    int const place = index % perLine;
    QMargins const margins = contentsMargins();
    double x = margins.left();
    double y = margins.top();
    if (d->orientation == Qt::Vertical) {
        x += place * (size.width() + d->horizontalSpacing);
        y += line * (size.height() + d->verticalSpacing);
    } else {
        x += line * (size.width() + d->horizontalSpacing);
        y += place * (size.height() + d->verticalSpacing);
    }
    int const left = roundEdge(x);
    int const top = roundEdge(y);
    return QRect(left, top, roundEdge(x + size.width()) - left, roundEdge(y + size.height()) - top);
}

int ItemGridLayoutBase::indexAt(QPoint const& point) const
{
    QSizeF const size = currentItemSize();
    int const perLine = currentItemsPerLine();
    if (!size.isValid() || perLine <= 0)
        return -1;
    // A step is a cell with the spacing after it, so a point in the gap counts to the cell before.
    int const columnStep = int(size.width() + d->horizontalSpacing);
    int const rowStep = int(size.height() + d->verticalSpacing);
    // Cells smaller than a pixel cannot be told apart.
    if (columnStep <= 0 || rowStep <= 0)
        return -1;
    int const x = std::max(0, point.x());
    int const y = std::max(0, point.y());
    bool const vertical = d->orientation == Qt::Vertical;
    int const line = vertical ? y / rowStep : x / columnStep;
    int const place = vertical ? x / columnStep : y / rowStep;
    return perLine * line + std::min(std::min(int(d->items.size()), perLine) - 1, place);
}

} // namespace ui::layouts

#include "moc_item_grid_layout_base.cpp"
