/*
 * Keeps editable rows in a nested column with an optional bottom item under it, and makes the
 * outer layout's spacing the gap between the two. Signals of the rows and of the bottom item
 * arrive in Impl, which finds the requester through sender(), puts the others back to normal form
 * and then works out the gap again. The rows are held in two parallel lists, one typed and one of
 * plain object addresses, which have to be changed together. Removed items are disconnected first
 * and deleted later, so they can be dropped from inside their own signals.
 */
#include "ui/settings/view/common/item_list.h"

#include "ui/settings/view/common/i_list_item.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ui::settings::view::common {

IListItem::~IListItem() = default;

class ItemList::Impl : public QObject
{
public:
    // rowsColumn starts without a parent; addLayout() below hands it to outer, and widgets put
    // into it become children of the list widget.
    explicit Impl(ItemList* owner) : owner(owner), outer(new QVBoxLayout(owner)), rowsColumn(new QVBoxLayout)
    {
        outer->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        outer->addLayout(rowsColumn, 1);
    }

    void applyBottomGap()
    {
        // With no rows there is no form to follow, so the spacing stays as it was.
        if (rows.isEmpty())
            return;
        // With gaps of 8 and 20, a last row in edit form gives 20; once it returns to normal form
        // the gap is 8 again.
        outer->setSpacing(rows.last()->isEditForm() ? editGap : normalGap);
    }

    // An edit request of a row or of the bottom item: everything else back to its normal form, the requester
    // into its edit form.
    void editRequested()
    {
        // sender() is set only while a signal is being delivered, so this slot does nothing when
        // called directly.
        auto* const sender = qobject_cast<IListItem*>(this->sender());
        if (!sender)
            return;
        bool const ours = rows.contains(sender) || sender == bottom;
        if (ours) {
            // The others are closed before the requester opens, so two edit forms are not open
            // side by side.
            for (IListItem* const row : rows)
                if (row != sender)
                    row->transtoNormalForm();
            if (bottom && bottom != sender)
                bottom->transtoNormalForm();
            sender->transToEditForm();
            emit owner->itemTransformedToEditForm();
        }
        // The list does not listen to transormedToEditForm, so the larger gap for a last row that
        // has just opened is set here.
        applyBottomGap();
    }

    void deletionRequested()
    {
        if (auto* const sender = qobject_cast<IListItem*>(this->sender())) {
            owner->deleteItem(sender);
            applyBottomGap();
        }
    }

    // Not a qobject_cast: the object is being destroyed, and only its address is compared.
    void destroyed(QObject* object)
    {
        if (bottomAddress == object) {
            bottomAddress = nullptr;
            bottom = nullptr;
        }
        // Both lists share one order, so the index found by address is also the index of the typed
        // pointer.
        int const index = rowAddresses.indexOf(object);
        if (index >= 0) {
            rows.removeAt(index);
            rowAddresses.removeAt(index);
        }
        applyBottomGap();
    }

    ItemList* const owner;
    QVBoxLayout* const outer;
    QVBoxLayout* const rowsColumn;
    QList<IListItem*> rows;
    // The rows as objects, in the same order: taken while they are whole, for their destroyed signal.
    QList<QObject*> rowAddresses;
    IListItem* bottom = nullptr;
    // The bottom item's address as a QObject, taken while it is whole, for the comparison in
    // destroyed().
    QObject* bottomAddress = nullptr;
    int normalGap = 0;
    int editGap = 0;
};

ItemList::ItemList() : QWidget(nullptr), d(std::make_unique<Impl>(this)) {}

ItemList::~ItemList()
{
    // The rows go with the widget; what they report then is of no interest.
    for (IListItem* const row : d->rows)
        disconnect(row, nullptr, d.get(), nullptr);
    if (d->bottom)
        disconnect(d->bottom, nullptr, d.get(), nullptr);
}

void ItemList::setElementSpacing(int spacing)
{
    d->rowsColumn->setSpacing(spacing);
}

void ItemList::addItem(IListItem* item)
{
    insertItem(item, count());
}

void ItemList::insertItem(IListItem* item, int position)
{
    // Refusing the bottom item as well keeps one widget from being both a row and the bottom item.
    if (!item || d->rows.contains(item) || item == d->bottom)
        return;
    // With 3 rows, positions -1 and 7 both become 3; 3 itself is valid and also appends.
    if (position < 0 || position > d->rows.size())
        position = d->rows.size();
    connect(item, &IListItem::transToEditRequired, d.get(), &Impl::editRequested);
    connect(item, &IListItem::needShowWidgetToUser, this, &ItemList::needShowWidgetToUser);
    // A row that leaves its edit form by itself changes the gap too if it is the last one.
    connect(item, &IListItem::transormedToNormalForm, d.get(), &Impl::applyBottomGap);
    connect(item, &IListItem::deletetionRequired, d.get(), &Impl::deletionRequested);
    connect(item, &QObject::destroyed, d.get(), &Impl::destroyed);
    d->rows.insert(position, item);
    d->rowAddresses.insert(position, item);
    d->rowsColumn->insertWidget(position, item);
    d->applyBottomGap();
}

void ItemList::setBottomItem(IListItem* item)
{
    if (item == d->bottom)
        return;
    if (d->bottom) {
        // The old item lives until the event loop deletes it; cut off here, it can no longer ask
        // for an edit or for scrolling.
        disconnect(d->bottom, nullptr, d.get(), nullptr);
        disconnect(d->bottom, nullptr, this, nullptr);
        d->outer->removeWidget(d->bottom);
        d->bottom->deleteLater();
        d->bottom = nullptr;
        d->bottomAddress = nullptr;
    }
    // A widget that is already a row is refused, and the list is then left without a bottom item.
    if (item && !d->rows.contains(item)) {
        d->outer->addWidget(item);
        d->bottom = item;
        d->bottomAddress = item;
        // Deletion and form changes are not connected for the bottom item: deleteItem() takes rows
        // only, and the gap depends on the last row.
        connect(item, &IListItem::transToEditRequired, d.get(), &Impl::editRequested);
        connect(item, &IListItem::needShowWidgetToUser, this, &ItemList::needShowWidgetToUser);
        connect(item, &QObject::destroyed, d.get(), &Impl::destroyed);
    }
    d->applyBottomGap();
}

IListItem* ItemList::bottomItem() const
{
    return d->bottom;
}

int ItemList::count() const
{
    return d->rows.size();
}

IListItem* ItemList::item(int index) const
{
    return index >= 0 && index < d->rows.size() ? d->rows[index] : nullptr;
}

void ItemList::deleteItem(IListItem* item)
{
    // Null is never inserted, so it is not found here, and neither is the bottom item.
    int const index = d->rows.indexOf(item);
    if (item && index >= 0) {
        d->rows.removeAt(index);
        d->rowAddresses.removeAt(index);
        disconnect(item, nullptr, d.get(), nullptr);
        disconnect(item, nullptr, this, nullptr);
        d->rowsColumn->removeWidget(item);
        // Out of the layout, the row is still a child of the list until it is deleted; hiding it
        // stops it from being drawn at its old place.
        item->hide();
        item->deleteLater();
    }
    // Removing the last row makes another one last, possibly in a different form.
    d->applyBottomGap();
}

void ItemList::clear()
{
    for (IListItem* const row : d->rows) {
        disconnect(row, nullptr, d.get(), nullptr);
        disconnect(row, nullptr, this, nullptr);
        d->rowsColumn->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    // Emptied after the loop, which still walks the list. The gap needs no update, as
    // applyBottomGap() does nothing without rows.
    d->rows.clear();
    d->rowAddresses.clear();
}

void ItemList::setBottomWidgetSpacings(int normalForm, int editForm)
{
    d->normalGap = normalForm;
    d->editGap = editForm;
    d->applyBottomGap();
}

int ItemList::bottomGap() const
{
    return d->outer->spacing();
}

void ItemList::transItemsToNormalForm()
{
    for (IListItem* const row : d->rows)
        row->transtoNormalForm();
    if (d->bottom)
        d->bottom->transtoNormalForm();
}

} // namespace ui::settings::view::common

#include "moc_i_list_item.cpp"
#include "moc_item_list.cpp"
