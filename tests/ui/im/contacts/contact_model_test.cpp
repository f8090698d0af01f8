// The contact list model over a real engine signed in to the stand-ins: its rows follow the contact list, B's new
// message brings B to the top of the list's sort and counts in B's badge, rows drag out as contact ids, and the
// model lets go of a facade that goes.

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"
#include "ui/im/contacts/contact_item_delegate.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using core::facade::Messaging;
using core::im::Contact;
using core::im::ContactEvent;
using test_support::eventuallyRunningEvents;
using ui::im::ContactModelAdapter;

// The ids are read in row order, so comparing the list checks the order of the rows as well as
// which contacts are there.
QList<int> rowIds(QAbstractItemModel const& model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(ContactModelAdapter::ContactIdRole).toInt());
    return ids;
}

// The ids stand in the order the adapter is expected to have its rows in, so the list serves as
// the expected order too.
QList<int> const kListed{kB, kPendingIn, kPendingOut, kDeclined, kBanned, kOffline};

class ContactModelOnEngine : public ::testing::Test, protected MessagingFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // against an engine that is not signed in.
        ASSERT_TRUE(signIn());
        adapter.setMessaging(&messaging());
        // The contact list's order: newest activity first.
        proxy.setSourceModel(&adapter);
        // The adapter keeps its rows by id; the order by activity is the proxy's work. With
        // dynamic sorting on, the proxy moves a row when the adapter reports a change to it, so a
        // missing dataChanged would leave the old order standing.
        proxy.setSortRole(ContactModelAdapter::LastActivityRole);
        proxy.setDynamicSortFilter(true);
        proxy.sort(0, Qt::DescendingOrder);
    }

    int topId() const { return proxy.index(0, 0).data(ContactModelAdapter::ContactIdRole).toInt(); }
    int unreadOf(int id) const
    {
        return adapter.findIndex(messaging_const().contact(id)).data(ContactModelAdapter::UnreadCountRole).toInt();
    }
    // The fixture's accessor is not const while the reading helpers are. The cast bridges that,
    // and the result is handed back as const so that they can do no more than read.
    Messaging const& messaging_const() const { return const_cast<ContactModelOnEngine*>(this)->messaging(); }

    // The adapter is declared before the proxy, so the proxy is destroyed first, while its source
    // still exists. Both go before the base class part that the messaging facade is reached
    // through.
    ContactModelAdapter adapter;
    QSortFilterProxyModel proxy;
};

TEST_F(ContactModelOnEngine, RowsAreTheContactsAscendingWithTheirRoles)
{
    EXPECT_EQ(rowIds(adapter), kListed);
    EXPECT_EQ(adapter.messaging(), &messaging());
    QModelIndex const b = adapter.findIndex(contactB());
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.row(), 0);
    EXPECT_EQ(b.data(Qt::DisplayRole).toString(), kBName);
    EXPECT_EQ(b.data(ContactModelAdapter::ContactRole).value<std::shared_ptr<Contact>>(), contactB());
    EXPECT_FALSE(b.data(ContactModelAdapter::LastMessageRole).value<std::shared_ptr<core::im::Message>>());
    EXPECT_EQ(b.data(ContactModelAdapter::UnreadCountRole).toInt(), 0);
    // Without a message, the contact's creation time stands in as its last activity, so a contact
    // that has no messages still has a place in the sorted view.
    EXPECT_EQ(b.data(ContactModelAdapter::LastActivityRole).toDateTime(), contactB()->creationTime());
    EXPECT_FALSE(b.data(Qt::DecorationRole).isValid());
    // There is no row 99, so index() gives an invalid index, and reading a role from it must give
    // an empty value instead of reaching past the rows.
    EXPECT_FALSE(adapter.index(99, 0).data(ContactModelAdapter::ContactIdRole).isValid());
    EXPECT_FALSE(adapter.findIndex(std::make_shared<Contact>(99, QStringLiteral("nobody"))).isValid());
    EXPECT_FALSE(adapter.findIndex(nullptr).isValid());
    EXPECT_TRUE(adapter.flags(b).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_FALSE(adapter.defaultFlags(b).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_FALSE(adapter.flags(QModelIndex()).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_EQ(adapter.supportedDropActions(), Qt::CopyAction);
}

TEST_F(ContactModelOnEngine, ANewMessageBringsItsContactToTheTopAndCountsUnread)
{
    // Starting ten minutes back keeps all the pushed messages in the past: the latest is at 180
    // seconds, still 420 seconds ago. That leaves room for the text sent at the end to count as
    // the newest.
    QDateTime const start = QDateTime::currentDateTimeUtc().addSecs(-600);
    ASSERT_TRUE(pushMessage(QStringLiteral("chat-%1").arg(kOffline), QStringLiteral("u%1").arg(kOffline),
                            QStringLiteral("first"), 301, start));
    // The other contact goes to the top first, so that B's rise with the next message is a real
    // move and not its place from the start.
    ASSERT_TRUE(eventuallyRunningEvents([&] { return topId() == kOffline; })) << topId();
    ASSERT_TRUE(pushFromB(QStringLiteral("hello"), 501, start.addSecs(60)));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return topId() == kB && unreadOf(kB) == 1; }))
        << topId() << " " << unreadOf(kB);
    // The spy starts once the first message has been fully counted, so it sees just the changes
    // that the second one causes.
    QSignalSpy changed(&adapter, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(pushFromB(QStringLiteral("again"), 502, start.addSecs(120)));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return unreadOf(kB) == 2 && changed.count() > 0; })) << unreadOf(kB);
    // One change for B's row, naming the activity a sorted view orders by.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), adapter.findIndex(contactB()));
    // In Qt an empty list of roles means that anything may have changed. Looking for each role by
    // name therefore demands more than a bare dataChanged.
    auto const roles = changed.at(0).at(2).value<QVector<int>>();
    for (int const role : {int(ContactModelAdapter::LastMessageRole), int(ContactModelAdapter::LastActivityRole),
                           int(ContactModelAdapter::UnreadCountRole)})
        EXPECT_TRUE(roles.contains(role)) << role;
    auto const last =
        proxy.index(0, 0).data(ContactModelAdapter::LastMessageRole).value<std::shared_ptr<core::im::Message>>();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), QStringLiteral("again"));
    EXPECT_EQ(proxy.index(1, 0).data(ContactModelAdapter::ContactIdRole).toInt(), kOffline);

    // Read, the badge goes; the delegate shows B's message without the own prefix, and an own one with it.
    messaging().markMessageRead(kBChannel, 502);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return unreadOf(kB) == 0; }));
    ui::im::ContactItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 58);
    std::optional<ui::im::ContactRenderInfo> info = delegate.renderInfo(option, proxy.index(0, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->message, QStringLiteral("again"));
    EXPECT_TRUE(info->messagePrefix.isEmpty());
    EXPECT_EQ(info->unreadCount, 0);

    // The other contact takes the top again; otherwise B would be there already and the sent text
    // would have nothing to move.
    ASSERT_TRUE(pushMessage(QStringLiteral("chat-%1").arg(kOffline), QStringLiteral("u%1").arg(kOffline),
                            QStringLiteral("later"), 302, start.addSecs(180)));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return topId() == kOffline; }));
    messaging().sendText(kBChannel, QStringLiteral("mine"));
    // The row is rendered afresh on each pass, and info is captured by reference, so after the
    // wait it holds the state that met the condition.
    ASSERT_TRUE(eventuallyRunningEvents([&] {
        info = delegate.renderInfo(option, proxy.index(0, 0));
        return topId() == kB && info && info->message == QStringLiteral("mine");
    }));
    EXPECT_EQ(info->messagePrefix, QStringLiteral("You: "));
}

TEST_F(ContactModelOnEngine, RowsFollowTheContactList)
{
    QSignalSpy inserted(&adapter, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&adapter, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(addPendingRequest(3, QStringLiteral("Hal Ito")));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return inserted.count() == 1; }));
    // The second argument of rowsInserted is the first new row. Id 3 is lower than the ids listed
    // so far, so it belongs at row 0 and not at the end.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0) << "inserted at its sorted place";
    EXPECT_EQ(rowIds(adapter), QList<int>({3}) + kListed);

    // The new list is the present one without a single contact, so exactly one removal is expected
    // and the other rows, the added request among them, stay.
    QJsonArray without;
    for (QJsonValue const& contact : contacts())
        if (contact.toObject().value("contact_id").toInt() != kDeclined)
            without.append(contact);
    ASSERT_TRUE(changeContacts(without));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return removed.count() == 1; }));
    EXPECT_FALSE(rowIds(adapter).contains(kDeclined));

    // Events the core may send twice or about contacts not listed change nothing.
    inserted.clear();
    removed.clear();
    QSignalSpy changed(&adapter, &QAbstractItemModel::dataChanged);
    emit messaging().contactListChanged(ContactEvent::Initial, contactB());
    emit messaging().contactListChanged(ContactEvent::Added, contactB());
    auto const stranger = std::make_shared<Contact>(99, QStringLiteral("Stranger"));
    emit messaging().contactListChanged(ContactEvent::Removed, stranger);
    emit messaging().contactListChanged(ContactEvent::Changed, stranger);
    emit messaging().contactOnlineChanged(99, true);
    // This is the one event that must have an effect, and it comes last. Once its change has been
    // seen, the events emitted before it have had their turn, so the zero counts below do not come
    // from looking too early.
    emit messaging().contactListChanged(ContactEvent::Changed, contactB());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return changed.count() >= 1; }));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(changed.count(), 1) << "only B's change";
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), adapter.findIndex(contactB()));

    // A cleared list loads the rows again.
    QSignalSpy reset(&adapter, &QAbstractItemModel::modelReset);
    emit messaging().contactListChanged(ContactEvent::Cleared, nullptr);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return reset.count() == 1; }));
    // The rows are compared with the facade's present ids and not with kListed, because the test
    // has added one contact and removed another since.
    EXPECT_EQ(rowIds(adapter), messaging().contactIds());
}

TEST_F(ContactModelOnEngine, ARowDragsOutAsNineBytesOfOneContactId)
{
    EXPECT_EQ(adapter.mimeTypes(), QStringList{QStringLiteral("application/x-contact-id")});
    QModelIndex const b = adapter.findIndex(contactB());
    QModelIndex const other = adapter.findIndex(messaging().contact(kOffline));
    // The caller owns the returned data, hence the unique_ptr. The list begins with an invalid
    // index and one that belongs to the proxy, then has two rows of the adapter, of which B's is
    // the first; the payload below holds B's id alone.
    std::unique_ptr<QMimeData> const mime(adapter.mimeData({QModelIndex(), proxy.index(0, 0), b, other}));
    ASSERT_TRUE(mime);
    // The payload is compared byte by byte: four bytes of type, one null flag and four of id make
    // 9. The expected array is given that length outright, since its text starts with a zero byte
    // and would otherwise count as empty.
    EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("application/x-contact-id")});
    // QVariant(int): the type id 2, not null, then the id, big-endian.
    EXPECT_EQ(mime->data(QStringLiteral("application/x-contact-id")), QByteArray("\0\0\0\x02\0\0\0\0\x07", 9));
    // With no row to drag the result is a null pointer, not an empty object. Wrapping it still
    // frees the object if one comes back and the check fails.
    EXPECT_EQ(std::unique_ptr<QMimeData>(adapter.mimeData({})), nullptr);
    EXPECT_EQ(std::unique_ptr<QMimeData>(adapter.mimeData({QModelIndex()})), nullptr);
}

TEST_F(ContactModelOnEngine, LetsGoOfAFacadeUnsetOrDestroyed)
{
    adapter.setMessaging(nullptr);
    EXPECT_EQ(adapter.rowCount(), 0);
    EXPECT_FALSE(adapter.findIndex(contactB()).isValid());

    // A change posted for one binding does not reach the next one.
    auto other = std::make_unique<Messaging>(engine());
    adapter.setMessaging(&messaging());
    // The event is emitted under the first binding and the facade is switched before the event
    // loop runs. If the posted change were still applied, id 2 would turn up among the rows of the
    // second facade, which shares the engine and so lists the same contacts.
    emit messaging().contactListChanged(ContactEvent::Added, std::make_shared<Contact>(2, QStringLiteral("Late")));
    adapter.setMessaging(other.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(rowIds(adapter), kListed);

    QSignalSpy reset(&adapter, &QAbstractItemModel::modelReset);
    // The facade is destroyed while still bound. The adapter has to empty itself during that call,
    // as no events run before the checks: one reset, no rows and no pointer left to the object
    // that is gone.
    other.reset();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(adapter.rowCount(), 0);
    EXPECT_EQ(adapter.messaging(), nullptr);
    // The engine goes on receiving after the facade is gone. The events are run so that anything
    // still connected to the adapter would have its chance to bring a row back.
    ASSERT_TRUE(pushFromB(QStringLiteral("after"), 601));
    QCoreApplication::processEvents();
    EXPECT_EQ(adapter.rowCount(), 0);
}

} // namespace
} // namespace im_test
