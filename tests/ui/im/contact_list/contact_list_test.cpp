// The contact list over a real engine signed in to the stand-ins: new messages re-order it, the selection reports
// each change once and follows setSelectedContact, a reset of the model or a sign-out clears it, the list is
// disabled while the messaging connection is down, and scrolling brings the selected row to the top.

#include "libcore/im/contact.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/logout_command.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/im/contact_list/contact_list.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using core::im::Contact;
using test_support::eventuallyRunningEvents;
using ui::im::ContactList;
using ui::im::ContactModelAdapter;

// Signs in, fills a shown list and starts recording its selection reports. Tests thus begin with a
// row for each contact, nothing reported and the messaging connection up.
class ContactListOnEngine : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        ASSERT_TRUE(signIn());
        adapter.setMessaging(&messaging());
        list = std::make_unique<ContactList>(&messaging(), &adapter);
        list->resize(320, 600);
        showTopLevel(list.get());
        view = list->findChild<ui::im::ContactListView*>(QStringLiteral("contactListView"));
        ASSERT_TRUE(view);
        // The rows arrive through events, so the tests must not look up a contact before this wait
        // is over.
        ASSERT_TRUE(eventuallyRunningEvents([&] { return view->model()->rowCount() == contacts().size(); }));
        // Made last, so anything the list reports while it is filled stays out of the tests'
        // counts.
        reports = std::make_unique<QSignalSpy>(list.get(), &ContactList::selectedContactChanged);
    }

    void TearDown() override
    {
        // The spy goes before the list it watches, and the list before the adapter it was built
        // on, which as a member lives on until the fixture is destroyed.
        reports.reset();
        list.reset();
        ThemedWidgets::TearDown();
    }

    // The contact ids of the rows as they are ordered now, top first.
    QList<int> shownIds() const
    {
        QList<int> ids;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            ids << view->model()->index(row, 0).data(ContactModelAdapter::ContactIdRole).toInt();
        return ids;
    }

    // The contacts reported by selectedContactChanged so far, as ids (-1 for an empty pointer).
    QList<int> reportedIds() const
    {
        QList<int> ids;
        // One entry per emission, holding the arguments of the signal; the contact is the first of
        // them.
        for (QList<QVariant> const& report : *reports) {
            auto const contact = report.at(0).value<std::shared_ptr<Contact>>();
            ids << (contact ? contact->id() : -1);
        }
        return ids;
    }

    // Gives an invalid index when no row has this id. The index is a plain one, not a persistent
    // one, so look it up again after anything that may re-order or reset the model.
    QModelIndex rowOf(int contactId) const
    {
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            QModelIndex const index = view->model()->index(row, 0);
            if (index.data(ContactModelAdapter::ContactIdRole).toInt() == contactId)
                return index;
        }
        return {};
    }

    // Declared above list so that it is also destroyed after it when TearDown() has not run.
    ContactModelAdapter adapter;
    std::unique_ptr<ContactList> list;
    ui::im::ContactListView* view = nullptr;
    std::unique_ptr<QSignalSpy> reports;
};

TEST_F(ContactListOnEngine, ANewMessageMovesItsContactToTheTop)
{
    // The messages carry explicit times a minute apart, so the expected order does not hang on how
    // fast the test runs.
    QDateTime const now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(pushMessage(QStringLiteral("chat-%1").arg(kOffline), QStringLiteral("u%1").arg(kOffline),
                            QStringLiteral("first"), 301, now.addSecs(-60)));
    // value(0) gives 0 for an empty list, so polling is harmless while there are no rows.
    ASSERT_TRUE(eventuallyRunningEvents([&] { return shownIds().value(0) == kOffline; }))
        << "the offline contact's message puts it first";

    ASSERT_TRUE(pushFromB(QStringLiteral("later"), 302, now));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return shownIds().value(0) == kB; }));
    EXPECT_EQ(shownIds().value(1), kOffline) << "the earlier one right behind";
    // Moving a row must neither lose nor double one.
    EXPECT_EQ(shownIds().size(), contacts().size());
}

TEST_F(ContactListOnEngine, AClickSelectsAndReportsTheContactOnce)
{
    QModelIndex const b = rowOf(kB);
    ASSERT_TRUE(b.isValid());
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    test_support::pointerClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(b).center());
    // The whole record is compared, so a second report of the same click would fail here.
    EXPECT_EQ(reportedIds(), QList<int>{kB});
    EXPECT_EQ(list->selectedContact(), contactB());
}

TEST_F(ContactListOnEngine, SelectingByContactReportsEachChangeOnce)
{
    struct Step
    {
        char const* what;
        // A function, so that the contact is fetched when its step runs.
        std::function<std::shared_ptr<Contact>()> contact;
        int selectedId; // -1: nothing selected
        QList<int> reported;
    };
    // The steps build on each other, each starting from the selection the last one left. The
    // unknown contact, for example, reports -1 because the offline contact was selected until
    // then, and the empty one after it reports nothing because the selection is already gone.
    // Reordering or removing a step changes what the next should report.
    std::vector<Step> const steps{
        {"B", [&] { return contactB(); }, kB, {kB}},
        {"B again", [&] { return contactB(); }, kB, {}},
        {"another listed contact", [&] { return messaging().contact(kOffline); }, kOffline, {kOffline}},
        {"a contact the model does not hold",
         [] { return std::make_shared<Contact>(99, QStringLiteral("nobody")); },
         -1,
         {-1}},
        {"an empty contact while nothing is selected", [] { return std::shared_ptr<Contact>(); }, -1, {}},
        {"B once more", [&] { return contactB(); }, kB, {kB}},
        {"an empty contact", [] { return std::shared_ptr<Contact>(); }, -1, {-1}},
    };
    for (Step const& step : steps) {
        // Limits the record to the step at hand.
        reports->clear();
        list->setSelectedContact(step.contact());
        EXPECT_EQ(reportedIds(), step.reported) << step.what;
        std::shared_ptr<Contact> const selected = list->selectedContact();
        EXPECT_EQ(selected ? selected->id() : -1, step.selectedId) << step.what;
        // At most one row, since a step may rightly leave none selected.
        EXPECT_LE(view->selectionModel()->selectedIndexes().size(), 1) << step.what;
    }
}

TEST_F(ContactListOnEngine, OneContactStaysSelectedAcrossAReorder)
{
    // A re-sort moves the selected row; a later choice must replace it, not join it.
    list->setSelectedContact(messaging().contact(kOffline));
    // The offline contact is selected while B's message moves B to the top, so the selected row
    // changes its position without being chosen again.
    ASSERT_TRUE(pushFromB(QStringLiteral("moves B up"), 401));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return shownIds().value(0) == kB; }));
    ASSERT_EQ(list->selectedContact(), messaging().contact(kOffline)) << "the selection follows its row";

    list->setSelectedContact(contactB());
    // Counts rows in the selection model, because selectedContact() yields a single contact and
    // could not show that the old row had stayed selected as well.
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(list->selectedContact(), contactB());
}

TEST_F(ContactListOnEngine, AResetOfTheModelClearsTheSelectionAndReportsIt)
{
    list->setSelectedContact(contactB());
    reports->clear();
    // Taking the messaging away resets the model. No events are run before the checks, so the
    // report has to come during this very call.
    adapter.setMessaging(nullptr);
    EXPECT_EQ(reportedIds(), QList<int>{-1});
    EXPECT_FALSE(list->selectedContact());
}

TEST_F(ContactListOnEngine, SigningOutClearsTheSelection)
{
    list->setSelectedContact(contactB());
    // Drops the report of selecting B, so that what remains stems from the sign-out.
    reports->clear();
    core::network::web::api::Client* const client = engine().webClient();
    // The access token is read while the client is still signed in. The logout finishes later, and
    // the emptied model is the sign that it has reached the list.
    ASSERT_TRUE(client->pushCommand(new core::network::web::api::LogoutCommand(client->accessToken())));
    ASSERT_TRUE(eventuallyRunningEvents([&] { return view->model()->rowCount() == 0; }));
    // One report for the whole sign-out, however many changes the model goes through.
    EXPECT_EQ(reportedIds(), QList<int>{-1});
    EXPECT_FALSE(list->selectedContact());
}

TEST_F(ContactListOnEngine, WhileDisconnectedTheListIsShownButDisabled)
{
    EXPECT_TRUE(view->isEnabled());
    // The checks follow without a wait of their own, so they count on dropSocket() returning after
    // the list has learnt of the loss.
    ASSERT_TRUE(dropSocket());
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->model()->rowCount(), contacts().size()) << "the contacts stay listed";

    // The same click selects B on an enabled list, so an empty record here is due to the disabled
    // state.
    test_support::pointerClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(rowOf(kB)).center());
    EXPECT_TRUE(reports->isEmpty()) << "a click on a disabled list chooses nobody";

    ASSERT_TRUE(restoreSocket());
    EXPECT_TRUE(view->isEnabled());
}

TEST_F(ContactListOnEngine, ScrollingBringsTheSelectedRowToTheTop)
{
    auto* const area = list->findChild<ui::containers::scrolling::ScrollArea*>(QStringLiteral("contactListScrollArea"));
    ASSERT_TRUE(area);
    // Needs at least three contacts; the assertion on rowTop stops the test if no height lies
    // above the row.
    QModelIndex const third = view->model()->index(2, 0);
    // Serves twice: it sets the height of the list and is the scroll position expected at the end.
    // With 300 pixels of content and the row at 100, the list becomes 200 high, which leaves at
    // least 100 to scroll.
    int const rowTop = view->visualRect(third).top();
    ASSERT_GT(rowTop, 0);
    // Short enough that the third row's top can reach the top.
    list->resize(320, view->sizeHint().height() - rowTop);
    settle();

    // First without a selection, to show that the later movement comes from the selected row and
    // not from the resize.
    list->scrollToSelectedContact();
    settle();
    EXPECT_EQ(area->viewedPos(), 0) << "nothing selected, nothing scrolls";

    list->setSelectedContact(third.data(ContactModelAdapter::ContactRole).value<std::shared_ptr<Contact>>());
    list->scrollToSelectedContact();
    settle();
    EXPECT_EQ(area->viewedPos(), rowTop) << "content " << view->height() << ", area " << area->height();
}

} // namespace
} // namespace im_test
