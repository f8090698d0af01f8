#include "ui/im/contact_list/contact_list.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/im/contact_list/proxy_model.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::im {

class ContactList::Impl : public QObject
{
public:
    Impl(ContactList* owner, core::facade::Messaging* messaging, ContactModelAdapter* adapter)
        : owner(owner), messaging(messaging), adapter(adapter), view(new ContactListView), sorted(new ProxyModel(view)),
          scroll(containers::scrolling::ScrollArea::createDefault(nullptr))
    {
        owner->setColor(QColor(QStringLiteral("#fcfcfc")));

        view->setObjectName(QStringLiteral("contactListView"));
        sorted->setSourceModel(adapter);
        sorted->setDynamicSortFilter(true);
        if (adapter)
            connect(adapter, &QAbstractItemModel::modelAboutToBeReset, this, &Impl::onModelAboutReset);
        view->setModel(sorted);
        scroll->setObjectName(QStringLiteral("contactListScrollArea"));
        scroll->setWidget(view);
        scroll->setScrollBarHiddable(true);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this](QItemSelection const& selected) { selectedItemChanged(selected); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(scroll);

        if (messaging) {
            connect(messaging, &core::facade::Messaging::statusChanged, this, &Impl::imCoreStatusChanged);
            connect(messaging, &core::facade::Messaging::lastMessageChanged, this, &Impl::sortContacts);
            connect(messaging, &core::facade::Messaging::contactListChanged, this, &Impl::sortContacts);
        }
        imCoreStatusChanged();
        sortContacts();
    }

    void imCoreStatusChanged() { view->setEnabled(messaging && messaging->status() == 1); }

    void sortContacts() { sorted->sort(0, Qt::AscendingOrder); }

    void selectedItemChanged(QItemSelection const& selected)
    {
        QModelIndexList const indexes = selected.indexes();
        emit owner->selectedContactChanged(indexes.isEmpty() ? nullptr : contactOf(indexes.first()));
    }

    // The adapter's reset drops every row: the selection goes first, so that the owner hears it.
    void onModelAboutReset() { view->selectionModel()->clearSelection(); }

    static std::shared_ptr<core::im::Contact> contactOf(QModelIndex const& index)
    {
        return index.data(ContactModelAdapter::ContactRole).value<std::shared_ptr<core::im::Contact>>();
    }

    void setSelectedContact(std::shared_ptr<core::im::Contact> const& contact)
    {
        QModelIndex const row = adapter ? sorted->mapFromSource(adapter->findIndex(contact)) : QModelIndex();
        if (!row.isValid()) {
            view->selectionModel()->clearSelection();
            return;
        }
        // Replaces the selection in progress, which is where the view's own single selection keeps its row.
        view->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Current);
    }

    QModelIndex selectedIndex() const
    {
        QModelIndexList const indexes = view->selectionModel()->selectedIndexes();
        return indexes.isEmpty() ? QModelIndex() : indexes.first();
    }

    ContactList* const owner;
    QPointer<core::facade::Messaging> const messaging;
    ContactModelAdapter* const adapter;
    ContactListView* const view;
    ProxyModel* const sorted;
    containers::scrolling::ScrollArea* const scroll;
};

ContactList::ContactList(core::facade::Messaging* messaging, ContactModelAdapter* adapter, QWidget* parent)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this, messaging, adapter))
{}

ContactList::~ContactList() = default;

void ContactList::setSelectedContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->setSelectedContact(contact);
}

std::shared_ptr<core::im::Contact> ContactList::selectedContact() const
{
    QModelIndex const index = d->selectedIndex();
    return index.isValid() ? Impl::contactOf(index) : nullptr;
}

void ContactList::scrollToSelectedContact() const
{
    QModelIndex const index = d->selectedIndex();
    if (index.isValid())
        d->scroll->scrollToRectAtTop(d->view->visualRect(index));
}

int ContactList::avatarOnlyWidthHint() const
{
    return d->view->avatarOnlyWidthHint();
}

bool ContactList::isMinimizedMode() const
{
    return d->view->isAvatarOnly();
}

void ContactList::setMinimizedMode(bool minimized)
{
    d->view->setAvatarOnly(minimized);
}

} // namespace ui::im

#include "moc_contact_list.cpp"
