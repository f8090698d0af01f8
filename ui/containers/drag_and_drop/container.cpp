#include "ui/containers/drag_and_drop/container.h"

#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/dragable_abstract.h"
#include "ui/containers/drag_and_drop/drop_inside_model.h"
#include "ui/tools/widget_id.h"

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLayout>
#include <QMap>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPair>
#include <QPointer>
#include <QVariant>

namespace ui::containers::drag_and_drop {

namespace {

QString const indexMimeType = QStringLiteral("application/x-dragable_widget_index");

int const firstAutomaticId = 256;

// The landing place of a drag: a picture shown at its own size from the widget's top-left corner.
class DNDDummy : public QWidget
{
public:
    DNDDummy(QPixmap const& picture, QWidget* parent) : QWidget(parent), picture(picture) {}

    QPixmap const& pixmap() const { return picture; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        QRect const exposed = event->rect();
        painter.drawPixmap(exposed, picture, exposed);
    }

private:
    QPixmap picture;
};

// The position as the drag data carries it; -1 when the data does not read back as an int.
int positionFromMimeData(QMimeData const* data)
{
    QByteArray bytes = data->data(indexMimeType);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok || value.type() != QVariant::Int)
        return -1;
    return value.toInt();
}

QByteArray mimeBytesForPosition(int position)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QVariant(position);
    return bytes;
}

class WidgetItem : public Container::IDragItem
{
public:
    WidgetItem(int id, QLayoutItem* layoutItem, QWidget* widget) : itemId(id), layoutItem(layoutItem), widget(widget) {}

    QSize sizeForWidth(int width) override
    {
        if (!cacheValid || cachedWidth != width) {
            cachedSize = QLayout::closestAcceptableSize(widget, QSize(width, -1));
            cachedWidth = width;
            cacheValid = true;
        }
        return cachedSize;
    }
    int id() override { return itemId; }
    void setGeometry(QRect const& rect) override
    {
        if (layoutItem)
            layoutItem->setGeometry(rect);
    }

private:
    int itemId;
    QLayoutItem* layoutItem;
    QWidget* widget;
    int cachedWidth = 0;
    QSize cachedSize;
    bool cacheValid = false;
};

class DummyItem : public Container::IDragItem
{
public:
    DummyItem(int id, DNDDummy* dummy, int height) : itemId(id), dummy(dummy), height(height) {}

    QSize sizeForWidth(int) override { return QSize(-1, height); }
    int id() override { return itemId; }
    // The picture is centred on the slot kept for it and may reach over the neighbours when it is taller.
    void setGeometry(QRect const& rect) override
    {
        if (!dummy)
            return;
        QSize const size = dummy->pixmap().size();
        int y = rect.top() + rect.height() / 2 - size.height() / 2;
        if (y < 0)
            y = 0;
        int const x = rect.left() + rect.width() / 2 - size.width() / 2;
        if (dummy->isHidden())
            dummy->show();
        dummy->setGeometry(x, y, size.width(), size.height());
        dummy->raise();
    }

private:
    int itemId;
    DNDDummy* dummy;
    int height;
};

} // namespace

class Container::Impl : public QLayout
{
public:
    using Entry = QPair<int, DragableAbstract*>;

    explicit Impl(Container* container) : container(container), spacing(ui::common::types::DPIY(1))
    {
        container->setContentsMargins(0, 0, 0, 0);
        container->setAcceptDrops(true);
    }

    ~Impl() override
    {
        qDeleteAll(layoutItems);
        layoutItems.clear();
        delete dropInsideModel;
        delete dummy;
    }

    int positionOf(DragableAbstract const* item) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].second == item)
                return i;
        return -1;
    }

    int positionOfId(int id) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].first == id)
                return i;
        return -1;
    }

    // The first visible item whose geometry holds the point, as the last layout pass placed it; -1 for none.
    int visibleEntryAt(QPoint const& point) const
    {
        for (int i = 0; i < entries.size(); ++i) {
            DragableAbstract* const item = entries[i].second;
            if (item && !item->isHidden() && item->geometry().contains(point))
                return i;
        }
        return -1;
    }

    QVector<int> order() const
    {
        QVector<int> ids;
        ids.reserve(entries.size());
        for (Entry const& entry : entries)
            ids.append(entry.first);
        return ids;
    }

    void dropDummy()
    {
        delete dummy;
        dummy = nullptr;
    }

    int nextId() const
    {
        int id = firstAutomaticId;
        for (Entry const& entry : entries)
            id = qMax(id, entry.first + 1);
        return id;
    }

    void dragWidget(DragableAbstract* item)
    {
        if (!dragAndDropEnabled)
            return;
        dropIndex = -1;
        if (!item)
            return;
        dragSource = item;
        dragSourceGuard = item;
        int const position = positionOf(item);
        if (position < 0)
            return;

        // The drag is the container's child, so that a drag the container outlives is cleaned up with it, and its
        // source object is the container: that is how its own drops are told from foreign ones.
        QPointer<QDrag> drag = new QDrag(container);
        auto* const data = new QMimeData;
        data->setData(indexMimeType, mimeBytesForPosition(position));
        drag->setMimeData(data);
        drag->setPixmap(item->draggingPixmap());

        QPixmap const insertPicture = item->draggingInsertPixmap();
        dummyHeight = insertPicture.height();
        dropDummy();
        dummy = new DNDDummy(insertPicture, container);

        item->disableDragWish();
        item->hide();

        dropIndex = positionOf(item);
        update();

        drag->setHotSpot(item->draggingPosInPixmap());
        draggedId = dropIndex >= 0 ? entries[dropIndex].first : -1;
        activeDrag = drag;

        // The drag's own event loop runs here: items may come and go, and the container's drag events run, before
        // it returns. The drag object itself belongs to the drag machinery from here on.
        QPointer<Container> const alive(container);
        drag->exec(Qt::MoveAction);
        if (!alive)
            return;

        activeDrag = nullptr;
        dropIndex = -1;
        draggedId = -1;
        // An item taken out of the container during the drag no longer reports its destruction here; the guard
        // keeps such an item, deleted meanwhile, from being touched.
        bool const sourceAlive = dragSource && dragSourceGuard;
        if (sourceAlive)
            dragSource->show();
        update();
        if (sourceAlive)
            dragSource->enableDragWish();
        dragSource = nullptr;
        dragSourceGuard = nullptr;
        dropDummy();
        dummyHeight = -1;
    }

    void widgetDestroyed(QObject* object)
    {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].second == object) {
                entries.removeAt(i);
                break;
            }
        }
        // The layout item would otherwise outlive its widget and keep pointing at it.
        for (auto it = layoutItems.begin(); it != layoutItems.end(); ++it) {
            if (static_cast<QObject*>(it.key()) == object) {
                delete it.value();
                layoutItems.erase(it);
                break;
            }
        }
        update();
        container->update();
        if (dragSource && dragSource == object) {
            dragSource = nullptr;
            dragSourceGuard = nullptr;
            if (activeDrag)
                QDrag::cancel();
        }
    }

    void moveEntry(int from, int to)
    {
        if (from < 0 || from == to || from >= entries.size() || to < 0 || to > entries.size())
            return;
        if (!autoOrderMode) {
            emit container->wantToChangePosition(entries[from].first, from, to);
            return;
        }
        QVector<int> const oldOrder = order();
        Entry const entry = entries.takeAt(from);
        entries.insert(to > from ? to - 1 : to, entry);
        QVector<int> const newOrder = order();
        container->orderChangedEvent(oldOrder, newOrder);
        container->update();
        emit container->orderChanged(newOrder);
    }

    // QLayout

    void addItem(QLayoutItem* item) override
    {
        QWidget* const widget = item ? item->widget() : nullptr;
        if (!widget) {
            delete item;
            return;
        }
        // A widget added again gets the new item; the old one is nobody's any more.
        QLayoutItem* const earlier = layoutItems.value(widget, nullptr);
        if (earlier && earlier != item)
            delete earlier;
        layoutItems[widget] = item;
        update();
    }

    int count() const override { return entries.size(); }
    bool isEmpty() const override { return entries.isEmpty(); }

    QLayoutItem* itemAt(int index) const override
    {
        if (index < 0 || index >= entries.size())
            return nullptr;
        return layoutItems.value(entries[index].second, nullptr);
    }

    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= entries.size())
            return nullptr;
        QLayoutItem* const item = layoutItems.take(entries[index].second);
        update();
        return item;
    }

    QSize minimumSize() const override
    {
        int width = 0;
        int height = 0;
        int count = 0;
        for (Entry const& entry : entries) {
            DragableAbstract* const item = entry.second;
            if (!item || item->isHidden())
                continue;
            QSize const size = QLayout::closestAcceptableSize(item, QSize(-1, -1));
            width = qMax(width, size.width());
            height += qMax(size.height(), item->minimumSize().height());
            ++count;
        }
        if (dropIndex >= 0 && dropIndex <= entries.size()) {
            height += dummyHeight;
            ++count;
        }
        if (count > 0)
            height += (count - 1) * spacing;
        QMargins const margins = container->contentsMargins();
        return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
    }

    QSize sizeHint() const override { return minimumSize(); }
    QSize maximumSize() const override { return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
    QRect geometry() const override { return container->geometry(); }

    void setGeometry(QRect const& rect) override
    {
        QList<IDragItem*> items;
        int hiddenBeforeDrop = 0;
        for (int i = 0; i < entries.size(); ++i) {
            DragableAbstract* const item = entries[i].second;
            if (!item || item->isHidden()) {
                if (i < dropIndex)
                    ++hiddenBeforeDrop;
                continue;
            }
            items.append(new WidgetItem(entries[i].first, layoutItems.value(item, nullptr), item));
        }
        if (dropIndex >= 0) {
            int const e = dropIndex - hiddenBeforeDrop;
            int const pos = qMin(e, items.size());
            int height = dummyHeight;
            // At either end there is no neighbour to share the overlap with, so the slot holds at least half the
            // picture.
            if ((pos == 0 || e >= items.size()) && dummy)
                height = qMax(dummyHeight, dummy->pixmap().height() / 2);
            items.insert(pos, new DummyItem(draggedId, dummy, height));
        }
        container->setGeometry(rect, items);
        qDeleteAll(items);
    }

    Container* const container;
    QVector<Entry> entries;
    QMap<QWidget*, QLayoutItem*> layoutItems;
    DNDDummy* dummy = nullptr;
    int dummyHeight = -1;
    int dropIndex = -1;
    int draggedId = -1;
    DragableAbstract* dragSource = nullptr;
    QPointer<DragableAbstract> dragSourceGuard;
    int spacing;
    bool autoOrderMode = true;
    bool dragAndDropEnabled = true;
    DropInsideModel* dropInsideModel = nullptr;
    bool externalDropActive = false;
    QPointer<QDrag> activeDrag;
};

Container::Container(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    setLayout(d);
}

Container::~Container()
{
    // A drag of this container's item must not outlive it, holding the pointer until the user lets go. The drag
    // object is left to Qt, which releases it once its exec has returned, rather than deleted under that exec.
    if (d->activeDrag) {
        d->activeDrag->setParent(nullptr);
        QDrag::cancel();
    }
    delete d;
}

int Container::addDragable(DragableAbstract* item)
{
    if (!item)
        return -1;
    int const fixedId = static_cast<int>(item->widgetId());
    int const id = fixedId != static_cast<int>(ui::tools::WidgetId::noWidget) ? fixedId : d->nextId();
    d->entries.append(qMakePair(id, item));
    d->addWidget(item);
    connect(item, &DragableAbstract::wantToBeDragged, d, &Impl::dragWidget);
    connect(item, &QObject::destroyed, d, &Impl::widgetDestroyed);
    item->enableDragWish();
    return id;
}

void Container::deleteDragable(int id, bool deleteNow, bool keep)
{
    int const position = d->positionOfId(id);
    if (position < 0)
        return;
    DragableAbstract* const item = d->entries[position].second;
    disconnect(item, nullptr, d, nullptr);
    d->removeWidget(item);
    // removeWidget walks the items only up to the first entry without a layout item (one moved to another parent
    // keeps its entry), so it may not have reached this one.
    delete d->layoutItems.take(item);
    // removeWidget finds the item by its entry, so the entry goes after it.
    int const stillAt = d->positionOf(item);
    if (stillAt >= 0)
        d->entries.removeAt(stillAt);
    if (keep)
        return;
    if (deleteNow)
        delete item;
    else
        item->deleteLater();
}

void Container::clear()
{
    QVector<Impl::Entry> const entries = d->entries;
    for (Impl::Entry const& entry : entries)
        deleteDragable(entry.first, false, false);
}

QVector<int> Container::getDragableOrder() const
{
    return d->order();
}

void Container::setDragableOrder(QVector<int> const& order)
{
    QVector<int> const oldOrder = d->order();
    QVector<Impl::Entry> remaining = d->entries;
    QVector<Impl::Entry> reordered;
    reordered.reserve(remaining.size());
    for (int id : order) {
        for (int i = 0; i < remaining.size(); ++i) {
            if (remaining[i].first == id) {
                reordered.append(remaining.takeAt(i));
                break;
            }
        }
    }
    reordered += remaining;
    d->entries = reordered;
    QVector<int> const newOrder = d->order();
    orderChangedEvent(oldOrder, newOrder);
    emit orderChanged(newOrder);
    d->update();
    update();
}

void Container::setAutoOrderMode(bool enabled)
{
    d->autoOrderMode = enabled;
}

void Container::setDragAndDropEnabled(bool enabled)
{
    d->dragAndDropEnabled = enabled;
}

int Container::dragableItemCount() const
{
    return d->entries.size();
}

void Container::setDropInsideModel(DropInsideModel* model)
{
    if (model == d->dropInsideModel)
        return;
    delete d->dropInsideModel;
    d->dropInsideModel = model;
}

void Container::setItemSpacing(int spacing)
{
    d->spacing = spacing;
    d->update();
}

int Container::itemSpacing() const
{
    return d->spacing;
}

void Container::updateInsideGeometry()
{
    d->update();
}

void Container::orderChangedEvent(QVector<int> const&, QVector<int> const&) {}

void Container::setGeometry(QRect const&, QList<IDragItem*>& items)
{
    QRect const contents = contentsRect();
    int y = contents.top();
    for (IDragItem* item : items) {
        int const height = item->sizeForWidth(contents.width()).height();
        item->setGeometry(QRect(contents.left(), y, contents.width(), height));
        y += height + d->spacing;
    }
}

void Container::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(indexMimeType) && event->source() == this) {
        event->acceptProposedAction();
        return;
    }
    if (!d->dropInsideModel) {
        event->ignore();
        return;
    }
    if (!d->dropInsideModel->acceptsMimeData(event->mimeData()))
        return;
    event->acceptProposedAction();
    d->externalDropActive = true;
    QMargins const margins = contentsMargins();
    int const width = this->width() - margins.left() - margins.right();
    d->dropDummy();
    d->dummy = new DNDDummy(d->dropInsideModel->insertingPlaceDummy(event->mimeData(), width), this);
    d->dummyHeight = d->dropInsideModel->insertingPlaceDummyHeight();
}

void Container::dragMoveEvent(QDragMoveEvent* event)
{
    QPoint const point = event->pos();
    int const index = d->visibleEntryAt(point);
    if (index < 0)
        return;
    int newIndex = d->dropIndex;
    if (index != d->dropIndex) {
        newIndex = index;
    } else {
        // On the item just below the landing place: it stays while the pointer is within the item's height less
        // the landing place's, and moves below the item beyond that.
        QRect const itemRect = d->entries[index].second->geometry();
        int const dy = point.y() - itemRect.top();
        if (dy < 0 || dy > itemRect.height() - d->dummyHeight)
            newIndex = index + 1;
    }
    if (newIndex != d->dropIndex) {
        d->dropIndex = newIndex;
        d->update();
    }
}

void Container::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (!d->externalDropActive)
        return;
    d->dropIndex = -1;
    d->externalDropActive = false;
    d->dropDummy();
    event->accept();
    d->update();
    update();
}

void Container::dropEvent(QDropEvent* event)
{
    QPoint const point = event->pos();
    if (d->externalDropActive) {
        d->dropIndex = -1;
        d->externalDropActive = false;
        d->dropDummy();
        // The items close the landing place's gap again, whatever the model makes of the data.
        d->update();
        if (d->dropInsideModel) {
            d->dropInsideModel->dropMimeData(event->mimeData(), d->visibleEntryAt(point));
            event->acceptProposedAction();
        }
    }
    if (event->source() == this && event->mimeData()->hasFormat(indexMimeType)) {
        int to = d->visibleEntryAt(point);
        if (to < 0)
            to = d->dropIndex;
        int from = positionFromMimeData(event->mimeData());
        // The data names the place the item had when its drag began; items added or removed since then shift it,
        // and the item now there is not the one dragged. The dragged item itself says where it is now.
        if (from >= 0 && from < d->entries.size() && d->dragSource && d->dragSourceGuard &&
            d->entries[from].second != d->dragSource) {
            int const now = d->positionOf(d->dragSource);
            if (now >= 0)
                from = now;
        }
        event->acceptProposedAction();
        d->moveEntry(from, to);
    }
}

} // namespace ui::containers::drag_and_drop

#include "moc_container.cpp"
