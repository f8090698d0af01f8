/*
 * Stacks row widgets under a vertical scroll bar and handles their selection and drag and drop.
 * The records in Impl::rows decide what is selected; tellSelected copies that into each widget.
 * Mouse handlers find the row with rowAt and pass it to plainSelect, toggle or selectRange, and a
 * release without Ctrl or Shift narrows the selection to one row. Layout goes in two steps,
 * updateRange for the scroll bar and then updateLayout for the rows. During a drag, dragMoveEvent
 * picks the place and opens a gap there, and dropEvent leaves the actual change to the model.
 */
#include "ui/controls/list.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/scroll.h"
#include "ui/controls/separator.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace ui::controls {

ListItem::ListItem(QWidget* parent) : QWidget(parent) {}

ListItem::~ListItem() = default;

// A hook for subclasses that react to selection; the tint in paintEvent does not depend on it.
void ListItem::onSelected(bool) {}

bool ListItem::isSelected() const
{
    return m_selected;
}

// Rows made of child widgets alone would show no selection at all: behind them lies a tint of the theme's accent,
// light enough that the theme's text colours still read on it over the panels of either theme.
void ListItem::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QColor tint = theme->accent().normal(0);
    tint.setAlphaF(0.25);
    QPainter painter(this);
    painter.fillRect(rect(), tint);
}

DragAndDropModel::~DragAndDropModel() = default;

// Being a QObject, it serves as the context of the connections to the rows and the scroll bar,
// which therefore end when it is deleted.
class List::Impl : public QObject
{
public:
    struct Row
    {
        ListItem* widget = nullptr;
        // The row the last plain or Ctrl click hit: where Shift ranges start.
        bool anchor = false;
        // Selected as part of the last Shift range, so that the next range can undo it.
        bool rangeSelected = false;
        // The state the list goes by; the widget's m_selected is a copy that tellSelected writes.
        bool selected = false;
    };

    struct DropIndicator
    {
        Separator* widget = nullptr;
        // In ascending order, as dragMoveEvent takes the first and last entries as the bounds of
        // the dragged block. Empty for a drag from elsewhere.
        std::vector<int> draggedRows;
        // The row the drop goes in front of, or -1 for none. updateLayout opens a gap for the
        // indicator at this index.
        int dropIndex = -1;
    };

    explicit Impl(List* owner)
        : owner(owner), scrollBar(new Scroll(Qt::Vertical, owner)), scrollMargin(7_dpx), scrollWidth(4_dpx)
    {
        indicator.widget = new Separator(owner);
        indicator.widget->setFixedHeight(5_dpx);
        int const margin = 2_dpx;
        indicator.widget->setContentsMargins(margin, margin, margin, margin);
        indicator.widget->hide();
        scrollBar->hide();
        scrollBar->setContentsMargins(scrollMargin, scrollMargin, scrollMargin, scrollMargin);
        // Scrolling moves nothing by itself: each new value lays the rows out again at their
        // shifted places.
        connect(scrollBar, &QScrollBar::valueChanged, this, &Impl::updateLayout);
    }

    int count() const { return rows.size(); }
    bool isRow(int index) const { return index >= 0 && index < rows.size(); }
    // The row's own state: a list disabled as a whole still has its selection set and cleared by code.
    bool isEnabled(Row const& row) const { return row.widget->isEnabledTo(owner); }
    bool isEnabled(int index) const { return isEnabled(rows[index]); }

    // Compares addresses only, so it also works for a widget that is just being destroyed and is
    // no longer a ListItem.
    int indexOf(QObject const* widget) const
    {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].widget == widget)
                return i;
        return -1;
    }

    // Counts the rows scrolled out of view and hidden too, but not the drop indicator.
    int contentHeight() const
    {
        int height = 0;
        for (Row const& row : rows)
            height += row.widget->height();
        return height;
    }

    void updateLayout()
    {
        // The margins lie inside the bar's widget, so a bar 4 wide with margins of 7 takes 18.
        int const barWidth = scrollWidth + 2 * scrollMargin;
        scrollBar->setGeometry(owner->width() - barWidth, 0, barWidth, owner->height());
        // Rows keep their own height and start above the list by the scrolled amount. With a value
        // of 30 and rows 20 high, row 0 ends at -10 and is hidden, while row 1 runs from -10 to 10
        // and is shown.
        int y = -scrollBar->value();
        auto const placeIndicator = [&] {
            indicator.widget->setGeometry(0, y, owner->width(), indicator.widget->height());
            y += indicator.widget->height();
        };
        for (int i = 0; i < rows.size(); ++i) {
            if (indicator.dropIndex == i)
                placeIndicator();
            ListItem* const row = rows[i].widget;
            int const height = row->height();
            row->setGeometry(0, y, owner->width(), height);
            row->setVisible(y + height > 0);
            y += height;
        }
        if (indicator.dropIndex == rows.size())
            placeIndicator();
        scrollBar->setVisible(owner->height() < contentHeight());
    }

    void updateRange()
    {
        int pageStep = owner->height();
        if (indicator.dropIndex != -1)
            pageStep += indicator.widget->height();
        scrollBar->setPageStep(pageStep);
        // Without an indicator, ten rows 50 high in a list 200 high give a range of 0 to 300,
        // where the last row touches the bottom. Rows that all fit would give a negative end,
        // hence the 0.
        scrollBar->setRange(0, std::max(0, contentHeight() - pageStep));
    }

    void relayout()
    {
        // The range goes first because setting it can change the scroll value, which the layout
        // then reads.
        updateRange();
        updateLayout();
    }

    // The last row whose rectangle holds the point; below the rows one past the end, or the last row in forced
    // single selection; -1 for an empty list.
    int rowAt(QPoint const& point) const
    {
        if (rows.isEmpty())
            return -1;
        for (int i = rows.size() - 1; i >= 0; --i)
            if (rows[i].widget->geometry().contains(point))
                return i;
        return mode == SelectionMode::ForcedSingleSelection ? rows.size() - 1 : rows.size();
    }

    int anchorIndex() const
    {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].anchor)
                return i;
        return -1;
    }

    void clearAnchors()
    {
        for (Row& row : rows)
            row.anchor = false;
    }

    // Keeps at most one anchor in the list; index must be an existing row.
    void makeAnchor(int index)
    {
        clearAnchors();
        rows[index].anchor = true;
    }

    // The row's own look follows first, so that a row that draws its selection itself finds it set.
    static void tellSelected(Row const& row)
    {
        row.widget->m_selected = row.selected;
        row.widget->update();
        row.widget->onSelected(row.selected);
    }

    // Does nothing for a disabled row or one already selected, so onSelected is not called without
    // a change. index must be an existing row.
    void select(int index)
    {
        Row& row = rows[index];
        if (!isEnabled(row) || row.selected)
            return;
        row.selected = true;
        row.rangeSelected = false;
        tellSelected(row);
    }

    // A disabled row keeps its selection, whoever asks for it to be cleared.
    void unselect(int index)
    {
        Row& row = rows[index];
        if (!isEnabled(row) || !row.selected)
            return;
        row.selected = false;
        row.rangeSelected = false;
        tellSelected(row);
    }

    void unselectAllRows()
    {
        for (int i = 0; i < rows.size(); ++i)
            unselect(i);
    }

    void plainSelect(int index)
    {
        // A row already selected keeps a multiple selection, so that the whole of it can be dragged.
        if (rows[index].selected)
            return;
        unselectAllRows();
        if (mode != SelectionMode::NoSelection)
            select(index);
        // Set even when nothing may be selected: mouseMoveEvent then drags the anchor row.
        makeAnchor(index);
    }

    void toggle(int index)
    {
        // Makes the last Shift range permanent. After a range 2 to 5, Ctrl on 8 and Shift on 10
        // add 9 and 10 and leave 2 to 5 selected.
        for (Row& row : rows)
            row.rangeSelected = false;
        Row& row = rows[index];
        if (isEnabled(row)) {
            row.selected = !row.selected;
            tellSelected(row);
        }
        makeAnchor(index);
    }

    void selectRange(int index)
    {
        // Undoes the last range before making the new one. With row 3 clicked as the anchor, Shift
        // on 6 adds 4 to 6; Shift on 1 then drops those and adds 1 and 2.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].rangeSelected && rows[i].selected)
                unselect(i);
        int const anchor = anchorIndex();
        // No anchor exists after unselectAll or setSelectedItems, so the clicked row is selected
        // alone and later ranges start from it.
        if (anchor < 0) {
            select(index);
            makeAnchor(index);
            return;
        }
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i) {
            // Rows selected before are skipped and not marked, so undoing this range leaves them
            // selected.
            if (!isEnabled(i) || rows[i].selected)
                continue;
            select(i);
            // Must follow select(), which resets the mark.
            rows[i].rangeSelected = true;
        }
    }

    void forget(QObject* widget)
    {
        int const index = indexOf(widget);
        if (index < 0)
            return;
        // The record has to go before the relayout, which calls into the widget of each remaining
        // record.
        rows.removeAt(index);
        relayout();
    }

    List* owner;
    SelectionMode mode = SelectionMode::NoSelection;
    // Borrowed from the caller and not deleted here, so it must stay alive while it is set.
    DragAndDropModel* model = nullptr;
    QList<Row> rows;
    Scroll* scrollBar;
    int scrollMargin;
    int scrollWidth;
    DropIndicator indicator;
    // Where the left button last went down on a row; mouseMoveEvent measures the drag distance
    // from here.
    QPoint pressPosition;
    // True while this list's own drag runs, so that dragEnterEvent keeps draggedRows.
    bool internalDrag = false;
};

List::List(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->updateLayout();
    // Drops are taken only once setDragAndDropModel sets a model.
    setAcceptDrops(false);
}

List::~List()
{
    // The rows are children and go with the list; their destruction must not reach the records any more.
    delete d;
}

int List::count() const
{
    return d->count();
}

ListItem* List::item(int index) const
{
    return d->isRow(index) ? d->rows[index].widget : nullptr;
}

int List::itemIndex(ListItem* item) const
{
    return item ? d->indexOf(item) : -1;
}

void List::addItem(ListItem* item)
{
    insertItem(item, count());
}

// On success the list becomes the item's parent and so its owner. A null item, an index outside 0
// to count() or a repeated item is ignored, and its parent stays as it was.
void List::insertItem(ListItem* item, int index)
{
    // A row already in the list would be stacked twice.
    if (!item || index < 0 || index > count() || d->indexOf(item) >= 0)
        return;
    bool const wasEmpty = d->rows.isEmpty();
    Impl::Row row;
    row.widget = item;
    d->rows.insert(index, row);
    item->setParent(this);
    // setParent hides a widget, so it has to be shown again.
    item->show();
    // A row deleted by its owner leaves the list instead of leaving a dangling record.
    connect(item, &QObject::destroyed, d, [this](QObject* widget) { d->forget(widget); });
    // Written straight to the record and not through select(), so that even a disabled first row
    // gets the selection this mode asks for.
    if (d->mode == SelectionMode::ForcedSingleSelection && wasEmpty) {
        d->rows[index].selected = true;
        d->tellSelected(d->rows[index]);
    }
    // A newly added child lies on top of its siblings. The bar overlaps the rows' right edge and
    // must be brought back above them, as must the indicator.
    d->scrollBar->raise();
    d->indicator.widget->raise();
    d->relayout();
}

void List::moveItem(int from, int to)
{
    if (!d->isRow(from) || !d->isRow(to))
        return;
    Impl::Row const row = d->rows.takeAt(from);
    // The row lands in front of the one that was at to. Taking it out shifts later rows up by one:
    // in A B C D, moving 0 to 2 inserts at 1 and gives B A C D, while moving 3 to 1 gives A D B C.
    d->rows.insert(from < to ? to - 1 : to, row);
    // The total height is unchanged, so the scroll range needs no update.
    d->updateLayout();
    update();
}

void List::deleteItem(int index)
{
    if (!d->isRow(index))
        return;
    ListItem* const widget = d->rows.takeAt(index).widget;
    // The record is already gone, so the widget's later destruction has nothing to report.
    disconnect(widget, &QObject::destroyed, d, nullptr);
    widget->hide();
    // Deleted from the event loop and not at once, so a row can be removed while one of its own
    // handlers is running; hiding it first takes it off the screen now.
    widget->deleteLater();
    d->relayout();
}

void List::deleteItem(ListItem* item)
{
    // A null or unknown item gives -1, which the other overload ignores.
    deleteItem(itemIndex(item));
}

void List::clear()
{
    for (Impl::Row const& row : d->rows) {
        disconnect(row.widget, &QObject::destroyed, d, nullptr);
        row.widget->hide();
        row.widget->deleteLater();
    }
    d->rows.clear();
}

// The indices come in ascending order, which the drag code relies on.
std::vector<int> List::selectedItemIndeces() const
{
    std::vector<int> selected;
    for (int i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].selected)
            selected.push_back(i);
    return selected;
}

// Indices that are not rows are skipped, and so are disabled rows, by select(). No anchor is set,
// so the next Shift click selects a single row.
void List::setSelectedItems(std::vector<int> rows)
{
    unselectAll();
    if (d->mode == SelectionMode::NoSelection)
        return;
    for (int const index : rows)
        if (d->isRow(index))
            d->select(index);
}

// Disabled rows that are selected stay so, since unselect() passes over them; the anchor goes in
// any case.
void List::unselectAll()
{
    d->unselectAllRows();
    d->clearAnchors();
}

void List::setSelectionMode(SelectionMode mode)
{
    // Only later selections follow the new mode; the present one is left as it is.
    d->mode = mode;
}

SelectionMode List::selectionMode() const
{
    return d->mode;
}

// A null model turns off drops here and keeps mouseMoveEvent from starting drags.
void List::setDragAndDropModel(DragAndDropModel* model)
{
    d->model = model;
    setAcceptDrops(model != nullptr);
}

DragAndDropModel* List::dragAndDropModel() const
{
    return d->model;
}

void List::scrollTo(int index) const
{
    if (!d->isRow(index))
        return;
    // Summed from the heights, as the widgets' own y already includes the scrolling. With rows 50
    // high in a list 200 high at value 0, row 5 spans 250 to 300 and the bar goes to 100. For a
    // row taller than the list, the std::min shows its top.
    int top = 0;
    for (int i = 0; i < index; ++i)
        top += d->rows[i].widget->height();
    int const bottom = top + d->rows[index].widget->height();
    int const shown = d->scrollBar->value();
    // Only as far as needed: a row above the view comes to the top, a row below it to the bottom.
    if (top < shown)
        d->scrollBar->setValue(top);
    else if (bottom > shown + height())
        d->scrollBar->setValue(std::min(top, bottom - height()));
}

void List::setScrollMargin(int margin)
{
    d->scrollMargin = margin;
    d->scrollBar->setContentsMargins(margin, margin, margin, margin);
}

void List::setScrollWidth(int width)
{
    // The bar takes the new width at the next layout pass.
    d->scrollWidth = width;
}

void List::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    int const index = d->rowAt(event->pos());
    if (d->isRow(index)) {
        // Kept for a disabled row too, though its press changes no selection.
        d->pressPosition = event->pos();
        if (d->isEnabled(index)) {
            // Outside multiple selection the modifiers are ignored and the press counts as a plain
            // one. With both held, Ctrl wins over Shift.
            bool const multi = d->mode == SelectionMode::MultiSelection;
            if (multi && event->modifiers().testFlag(Qt::ControlModifier))
                d->toggle(index);
            else if (multi && event->modifiers().testFlag(Qt::ShiftModifier))
                d->selectRange(index);
            else
                d->plainSelect(index);
        }
        event->accept();
        return;
    }
    // In forced single selection rowAt answers with the last row, so this is reached only when the
    // list is empty and the required selection cannot be lost.
    unselectAll();
    QWidget::mousePressEvent(event);
}

void List::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    int const index = d->rowAt(event->pos());
    // With Ctrl or Shift held the press has already done its work; collapsing here would undo it.
    // No itemClicked is sent either.
    if (!d->isRow(index) || (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return;
    if (d->isEnabled(index)) {
        // Finishes what plainSelect put off: with rows 2 to 4 selected, a press on 3 keeps all
        // three for a drag, and a release leaves only 3. The clicked row is unselected and
        // selected again, so its onSelected gets false and then true.
        d->unselectAllRows();
        if (d->mode != SelectionMode::NoSelection)
            d->select(index);
        // The row the selection collapsed to is where the next Shift range starts.
        d->makeAnchor(index);
        d->indicator.draggedRows.clear();
    }
    // Sent for a disabled row as well, whose selection is left alone.
    emit itemClicked(index);
}

// Qt sends this in place of the second press, so the selection comes from the first click.
void List::mouseDoubleClickEvent(QMouseEvent* event)
{
    int const index = d->rowAt(event->pos());
    if (!d->isRow(index)) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit itemDoubleClicked(index);
}

void List::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton) ||
        (event->pos() - d->pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!d->model)
        return;
    std::vector<int> dragged = selectedItemIndeces();
    // Without a selection the pressed row is dragged, which plainSelect marked as the anchor.
    if (dragged.empty()) {
        int const anchor = d->anchorIndex();
        if (anchor < 0)
            return;
        dragged.push_back(anchor);
    }
    d->indicator.draggedRows = dragged;
    auto* const drag = new QDrag(d);
    drag->setMimeData(d->model->mimeData(dragged));
    drag->setPixmap(d->model->druggedThumbnail(dragged));
    QPointer<List> const alive(this);
    // Set before exec(), which returns only when the drag has ended; this list's own drag handlers
    // run inside that call.
    d->internalDrag = true;
    drag->exec(Qt::MoveAction);
    // A drop may have rebuilt the owner's screen, this list with it.
    if (alive)
        d->internalDrag = false;
}

void List::wheelEvent(QWheelEvent* event)
{
    // Wheel up gives a positive delta and lowers the value; a common notch of 120 moves the rows
    // by 12.
    if (d->scrollBar->isVisible())
        d->scrollBar->setValue(d->scrollBar->value() - event->angleDelta().y() / 10);
    // Left unaccepted, so that the parent scrolls as well.
    event->ignore();
}

void List::resizeEvent(QResizeEvent* event)
{
    // The scroll range depends on the list's height, and the rows' width on its width.
    d->relayout();
    QWidget::resizeEvent(event);
}

void List::dragEnterEvent(QDragEnterEvent* event)
{
    bool supported = false;
    // One supported format among those offered is enough.
    if (d->model && event->mimeData())
        for (QString const& format : event->mimeData()->formats())
            supported = supported || d->model->isSupportedMimeType(format);
    if (!supported) {
        QWidget::dragEnterEvent(event);
        return;
    }
    // draggedRows may still hold the rows of an earlier drag, which must not block places for
    // content coming from elsewhere.
    if (!d->internalDrag)
        d->indicator.draggedRows.clear();
    event->acceptProposedAction();
}

void List::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    Impl::DropIndicator& indicator = d->indicator;
    bool const overIndicator = indicator.widget->isVisible() && indicator.widget->geometry().contains(event->pos());
    // Over the open gap the place is kept: no row lies under the pointer there, so rowAt would
    // answer with the end and the gap would jump away.
    if (!overIndicator || !d->isRow(indicator.dropIndex)) {
        int const index = d->rows.isEmpty() ? 0 : d->rowAt(event->pos());
        std::vector<int> const& dragged = indicator.draggedRows;
        // Before the dragged rows or right after them nothing would move.
        bool const inPlace = !dragged.empty() && index >= dragged.front() && index <= dragged.back() + 1;
        // With rows 2 and 3 dragged, the indices 2, 3 and 4 all leave the order as it is and give
        // -1.
        indicator.dropIndex = inPlace ? -1 : index;
    }
    indicator.widget->setVisible(d->isRow(indicator.dropIndex));
    // Follows the new dropIndex, which both layout steps read to make room for the indicator.
    d->relayout();
}

void List::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Reset before the relayout, so that the rows close the gap again.
    d->indicator.dropIndex = -1;
    d->indicator.widget->hide();
    d->relayout();
    QWidget::dragLeaveEvent(event);
}

void List::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    // Copied first, since the model may change the list while it handles the drop.
    int const index = d->indicator.dropIndex;
    if (!d->isRow(index) || !d->model) {
        QWidget::dropEvent(event);
        // Refused, so that a source which removes what it moved learns that nothing was moved here.
        event->ignore();
        return;
    }
    QPointer<List> const alive(this);
    // The list moves no rows itself: the model gets the row to insert before and the data, and
    // makes the change.
    d->model->dropAction(index, event->mimeData());
    if (!alive)
        return;
    d->indicator.dropIndex = -1;
    d->indicator.widget->hide();
    d->relayout();
    event->accept();
}

} // namespace ui::controls

#include "moc_list.cpp"
