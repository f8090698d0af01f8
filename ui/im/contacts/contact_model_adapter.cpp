/*
 * Keeps a sorted list of contact ids in step with the messaging facade and answers for a row by
 * asking the facade. The facade's change signals arrive queued and are checked against the binding
 * they were posted for. Added and removed contacts change the rows at once, whereas changes to a
 * contact or its conversation are gathered per id and announced together by one more queued call.
 * A row number is the position of its id, so insertions, removals and resets must go through the
 * model's begin and end calls, and remembered row numbers must be dropped with them.
 */
#include "ui/im/contacts/contact_model_adapter.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/contact_events.h"
#include "libcore/im/message.h"
#include "ui/helpers/mime_types.h"

#include <QDataStream>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QVector>

#include <algorithm>
#include <utility>

namespace ui::im {

using core::facade::Messaging;
using core::im::Contact;
using core::im::ContactEvent;

// Receives the facade's signals. As a QObject of its own it can be disconnected as a whole, and
// queued calls addressed to it are dropped when it dies.
class ContactModelAdapter::Impl : public QObject
{
public:
    explicit Impl(ContactModelAdapter* adapter) : owner(adapter) {}

    // The row of the id, or -1.
    int rowOf(int id) const
    {
        // Binary search, which relies on the ids being ascending. With ids 3, 7 and 9, asking for
        // 7 gives row 1; asking for 5 stops at the 7, which differs, and gives -1.
        auto const found = std::lower_bound(ids.cbegin(), ids.cend(), id);
        return found != ids.cend() && *found == id ? int(found - ids.cbegin()) : -1;
    }

    // Reads the rows afresh from the facade, or leaves none without one. Callers wrap it in a
    // model reset, since it replaces the rows without telling the views.
    void loadIds()
    {
        ids.clear();
        channels.clear();
        if (!messaging)
            return;
        QList<int> const listed = messaging->contactIds();
        ids = QVector<int>(listed.cbegin(), listed.cend());
        std::sort(ids.begin(), ids.end());
        // std::unique drops only neighbouring duplicates, so the sort has to come first.
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }

    void bind(Messaging* next);
    void unbind();
    void onContactListChanged(ContactEvent event, std::shared_ptr<Contact> const& contact);
    void contactInfoChanged(int id);
    void onChannelChanged(QString const& channel, QVector<int> const& roles);
    int rowOfChannel(QString const& channel);
    // Collects the roles changed for a contact and announces them once, when the changes of this turn of the
    // event loop are in: a new message changes the last message, the activity and the unread count by two
    // signals, and a sorted view moves the row once instead of twice.
    void markChanged(int id, QVector<int> const& roles);
    void announceChanges();

    ContactModelAdapter* const owner;
    QPointer<Messaging> messaging;
    // The contact ids of the rows, ascending, without duplicates.
    QVector<int> ids;
    // Which row's contact has a channel, the first in row order: a cache that rows coming and going empty and that
    // a miss or a stale answer (a contact's channel changed) rebuilds, so that a new message finds its row without
    // asking the facade for every contact.
    QHash<QString, int> channels;
    // Counts the bindings.
    quint64 generation = 0;
    // The roles changed per contact id, not yet announced.
    QHash<int, QVector<int>> changes;
    // True while a call to announceChanges is posted. It stays set across unbind, because that
    // call still arrives and then announces whatever has been gathered by that time.
    bool announcing = false;
};

// Leaves the ids in place; bind clears them itself, inside its reset.
void ContactModelAdapter::Impl::unbind()
{
    ++generation;
    changes.clear();
    if (messaging)
        QObject::disconnect(messaging, nullptr, this, nullptr);
    messaging = nullptr;
}

void ContactModelAdapter::Impl::bind(Messaging* next)
{
    // The reset opens before anything is touched, so that no view reads the old rows against the
    // new facade.
    owner->beginResetModel();
    unbind();
    ids.clear();
    channels.clear();
    messaging = next;
    if (!next) {
        owner->endResetModel();
        return;
    }
    core::im::registerContactMetaTypes();
    core::im::registerMessageMetaTypes();
    // A queued connection copies its arguments into an event, for which Qt has to know their
    // types.
    qRegisterMetaType<ContactEvent>("core::im::ContactEvent");
    // Changes reach the rows queued; one posted before the model was bound anew belongs to the earlier binding and
    // is dropped.
    quint64 const binding = ++generation;
    connect(
        next, &Messaging::contactListChanged, this,
        [this, binding](ContactEvent event, std::shared_ptr<Contact> const& contact) {
            if (binding == generation)
                onContactListChanged(event, contact);
        },
        Qt::QueuedConnection);
    connect(
        next, &Messaging::contactOnlineChanged, this,
        [this, binding](int id, bool) {
            if (binding == generation)
                contactInfoChanged(id);
        },
        Qt::QueuedConnection);
    // A new last message changes the activity the contact list is sorted by as well.
    connect(
        next, &Messaging::lastMessageChanged, this,
        [this, binding](QString const& channel) {
            if (binding == generation)
                onChannelChanged(channel, {LastMessageRole, LastActivityRole});
        },
        Qt::QueuedConnection);
    connect(
        next, &Messaging::unreadCountChanged, this,
        [this, binding](QString const& channel, int) {
            if (binding == generation)
                onChannelChanged(channel, {UnreadCountRole});
        },
        Qt::QueuedConnection);
    // Direct, because a queued call would come after the facade is gone, while views could still
    // ask for its rows.
    connect(
        next, &QObject::destroyed, this,
        [this] {
            // The facade is going: forget it without calling into it.
            owner->beginResetModel();
            ++generation;
            changes.clear();
            messaging = nullptr;
            ids.clear();
            channels.clear();
            owner->endResetModel();
        },
        Qt::DirectConnection);
    // Read after connecting. A contact that is both in this list and announced by a signal is not
    // doubled, since an id already present is skipped.
    loadIds();
    owner->endResetModel();
}

void ContactModelAdapter::Impl::onContactListChanged(ContactEvent event, std::shared_ptr<Contact> const& contact)
{
    switch (event) {
    case ContactEvent::Initial:
    case ContactEvent::Added: {
        if (!contact)
            return;
        int const id = contact->id();
        auto const at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id)
            return;
        // The place that keeps the order: 7 goes between 3 and 9, at row 1.
        int const row = int(at - ids.begin());
        owner->beginInsertRows(QModelIndex(), row, row);
        ids.insert(row, id);
        // The cached numbers of the rows behind this place are now off by one.
        channels.clear();
        owner->endInsertRows();
        return;
    }
    case ContactEvent::Removed: {
        // A missing contact or an unknown id gives -1, as there is no row to announce.
        int const row = contact ? rowOf(contact->id()) : -1;
        if (row < 0)
            return;
        owner->beginRemoveRows(QModelIndex(), row, row);
        ids.remove(row);
        channels.clear();
        owner->endRemoveRows();
        return;
    }
    case ContactEvent::Changed:
        if (contact)
            contactInfoChanged(contact->id());
        return;
    // The list is read again, not just emptied, so contacts the facade lists by now get their
    // rows.
    case ContactEvent::Cleared:
        owner->beginResetModel();
        loadIds();
        owner->endResetModel();
        return;
    }
}

void ContactModelAdapter::Impl::contactInfoChanged(int id)
{
    if (rowOf(id) >= 0)
        markChanged(id, {Qt::DisplayRole, ContactRole, LastMessageRole});
}

void ContactModelAdapter::Impl::markChanged(int id, QVector<int> const& roles)
{
    // Kept by id and not by row, as rows can shift before the announcement.
    QVector<int>& pending = changes[id];
    for (int const role : roles)
        if (!pending.contains(role))
            pending.append(role);
    if (announcing)
        return;
    announcing = true;
    QMetaObject::invokeMethod(this, &Impl::announceChanges, Qt::QueuedConnection);
}

void ContactModelAdapter::Impl::announceChanges()
{
    // The flag and the hash are both reset before the first signal, so that a change marked by a
    // slot of dataChanged starts a new round and does not alter the hash being walked.
    announcing = false;
    QHash<int, QVector<int>> const announced = std::exchange(changes, {});
    for (auto change = announced.cbegin(); change != announced.cend(); ++change) {
        int const row = rowOf(change.key());
        // The contact was removed after its change had been marked.
        if (row < 0)
            continue;
        QModelIndex const index = owner->index(row, 0);
        emit owner->dataChanged(index, index, change.value());
    }
}

int ContactModelAdapter::Impl::rowOfChannel(QString const& channel)
{
    if (!messaging)
        return -1;
    auto const cached = channels.constFind(channel);
    if (cached != channels.constEnd()) {
        int const row = cached.value();
        std::shared_ptr<Contact> const contact = row < ids.size() ? messaging->contact(ids.at(row)) : nullptr;
        if (contact && contact->channel() == channel)
            return row;
    }
    // A channel that belongs to no row comes here each time, at the cost of one pass over the
    // contacts.
    channels.clear();
    for (int row = 0; row < ids.size(); ++row) {
        if (std::shared_ptr<Contact> const contact = messaging->contact(ids.at(row)))
            if (!channels.contains(contact->channel()))
                channels.insert(contact->channel(), row);
    }
    return channels.value(channel, -1);
}

void ContactModelAdapter::Impl::onChannelChanged(QString const& channel, QVector<int> const& roles)
{
    int const row = rowOfChannel(channel);
    if (row >= 0)
        markChanged(ids.at(row), roles);
}

ContactModelAdapter::ContactModelAdapter() : d(std::make_unique<Impl>(this)) {}

ContactModelAdapter::~ContactModelAdapter()
{
    d->unbind();
}

void ContactModelAdapter::setMessaging(Messaging* messaging)
{
    // Binding the same facade again keeps the rows, and with them the selection in the views.
    if (messaging == d->messaging)
        return;
    d->bind(messaging);
}

Messaging* ContactModelAdapter::messaging() const
{
    return d->messaging;
}

int ContactModelAdapter::rowCount(QModelIndex const&) const
{
    return d->ids.size();
}

QVariant ContactModelAdapter::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= d->ids.size())
        return {};
    int const id = d->ids.at(index.row());
    if (role == ContactIdRole)
        return id;
    if (!d->messaging)
        return {};
    // The facade can have dropped a contact whose removal is still queued; until that arrives, the
    // row answers with empty values.
    std::shared_ptr<Contact> const contact = d->messaging->contact(id);
    if (!contact)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return contact->name();
    case ContactRole:
        return QVariant::fromValue(contact);
    case LastMessageRole:
        return QVariant::fromValue(d->messaging->lastMessage(contact->channel()));
    case UnreadCountRole:
        return d->messaging->unreadCount(contact->channel());
    case LastActivityRole:
        return d->messaging->lastContactActivity(contact);
    default:
        return {};
    }
}

Qt::ItemFlags ContactModelAdapter::flags(QModelIndex const& index) const
{
    Qt::ItemFlags flags = defaultFlags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::ItemFlags ContactModelAdapter::defaultFlags(QModelIndex const& index) const
{
    return QAbstractListModel::flags(index);
}

Qt::DropActions ContactModelAdapter::supportedDropActions() const
{
    // Dropping a contact elsewhere leaves its row here.
    return Qt::CopyAction;
}

QStringList ContactModelAdapter::mimeTypes() const
{
    return {ui::mimetypes::im::contactID()};
}

QMimeData* ContactModelAdapter::mimeData(QModelIndexList const& indexes) const
{
    for (QModelIndex const& index : indexes) {
        // An index of a sort proxy is passed over, because its row numbers count in another order.
        if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= d->ids.size())
            continue;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Written as a QVariant, so a receiver has to read a QVariant and not a bare int.
        stream << QVariant(int(d->ids.at(index.row())));
        auto* const mime = new QMimeData;
        mime->setData(ui::mimetypes::im::contactID(), bytes);
        return mime;
    }
    return nullptr;
}

QModelIndex ContactModelAdapter::findIndex(std::shared_ptr<Contact> const& contact) const
{
    int const row = contact ? d->rowOf(contact->id()) : -1;
    return row >= 0 ? index(row, 0) : QModelIndex();
}

} // namespace ui::im
