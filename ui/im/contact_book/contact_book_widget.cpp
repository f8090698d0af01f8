#include "ui/im/contact_book/contact_book_widget.h"

#include "core/facade/messaging.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/im/contact_book/contact_book_item_delegate.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace ui::im {

namespace {

// The book's order: by display name (UTF-16 code units, so upper case before lower case), rows without a contact
// after those with one and among themselves by contact id. The sort is stable, so equal names keep the model's
// order, which is ascending contact id.
class ProxyModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override
    {
        auto const leftContact = contactOf(left);
        auto const rightContact = contactOf(right);
        if (leftContact && rightContact)
            return leftContact->name() < rightContact->name();
        if (leftContact || rightContact)
            return bool(leftContact);
        return left.data(ContactModelAdapter::ContactIdRole).toInt() <
               right.data(ContactModelAdapter::ContactIdRole).toInt();
    }

private:
    static std::shared_ptr<core::im::Contact> contactOf(QModelIndex const& index)
    {
        return index.data(ContactModelAdapter::ContactRole).value<std::shared_ptr<core::im::Contact>>();
    }
};

} // namespace

class ContactBookWidget::Impl : public QObject
{
public:
    Impl(ContactBookWidget* owner, core::facade::Messaging* messaging, ContactModelAdapter* adapter)
        : owner(owner), messaging(messaging), adapter(adapter), listView(new ContactListView),
          proxy(new ProxyModel(listView)), bookDelegate(new ContactBookItemDelegate(listView)),
          scrollArea(containers::scrolling::ScrollArea::createDefault(nullptr))
    {
        listView->setObjectName(QStringLiteral("contactBookList"));
        proxy->setSourceModel(adapter);
        proxy->setDynamicSortFilter(true);
        listView->setModel(proxy);
        listView->setItemDelegate(bookDelegate);
        scrollArea->setWidget(listView);
        scrollArea->setScrollBarHiddable(true);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(scrollArea);

        connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Impl::onSelectedItemChanged);
        // Sorted again at once on every change of the list, as well as by the proxy's own following of the model.
        if (messaging)
            connect(messaging, &core::facade::Messaging::contactListChanged, this, &Impl::sort);
        sort();
    }

    void sort() { proxy->sort(0, Qt::AscendingOrder); }

    void onSelectedItemChanged(QItemSelection const& selected)
    {
        QModelIndexList const indexes = selected.indexes();
        if (indexes.isEmpty()) {
            emit owner->contactSelected({});
            return;
        }
        emit owner->contactSelected(
            indexes.first().data(ContactModelAdapter::ContactRole).value<std::shared_ptr<core::im::Contact>>());
    }

    ContactBookWidget* const owner;
    core::facade::Messaging* const messaging;
    ContactModelAdapter* const adapter;
    ContactListView* const listView;
    ProxyModel* const proxy;
    ContactBookItemDelegate* const bookDelegate;
    containers::scrolling::ScrollArea* const scrollArea;
};

ContactBookWidget::ContactBookWidget(core::facade::Messaging* messaging, ContactModelAdapter* adapter, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, messaging, adapter))
{}

ContactBookWidget::~ContactBookWidget() = default;

void ContactBookWidget::clearSelection()
{
    d->listView->selectionModel()->clearSelection();
}

} // namespace ui::im

#include "moc_contact_book_widget.cpp"
