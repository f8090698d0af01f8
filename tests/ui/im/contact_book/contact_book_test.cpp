#include "libcore/im/contact.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/im/contact_book/contact_book_dialog.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/dialogs/add_contact_dialog.h"

#include <QDataStream>
#include <QDialog>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

using im_test::contactJson;
using ui::im::ContactBookDialog;
using ui::im::ContactModelAdapter;

// The contact book over the shared contact model of an engine signed in to the stand-ins, shown as a window of
// its own.
class ContactBookOnEngine : public test_support::ThemedWidgets, protected im_test::MessagingFixture
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        ASSERT_TRUE(signIn());
        adapter = std::make_unique<ContactModelAdapter>();
        adapter->setMessaging(&messaging());
        dialog = std::make_unique<ContactBookDialog>(&messaging(), adapter.get());
        list = dialog->findChild<QListView*>(QStringLiteral("contactBookList"));
        addButton = dialog->findChild<ui::controls::FlatButton*>(QStringLiteral("contactBookAddButton"));
        closeButton = dialog->findChild<ui::controls::IconedButton*>(QStringLiteral("contactBookCloseButton"));
        ASSERT_TRUE(list && addButton && closeButton);
        showTopLevel(dialog.get());
    }

    void TearDown() override
    {
        dialog.reset();
        adapter.reset();
        ThemedWidgets::TearDown();
    }

    // The contact ids of the book's rows, top to bottom.
    std::vector<int> shownIds() const
    {
        std::vector<int> ids;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            ids.push_back(list->model()->index(row, 0).data(ContactModelAdapter::ContactIdRole).toInt());
        return ids;
    }

    bool showsIds(std::vector<int> const& ids) const
    {
        return test_support::eventuallyRunningEvents([&] { return shownIds() == ids; }, 10000);
    }

    // A left click in the middle of the book's row.
    void clickRow(int row)
    {
        QRect const rect = list->visualRect(list->model()->index(row, 0));
        ASSERT_TRUE(rect.isValid());
        test_support::pointerClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    std::unique_ptr<ContactModelAdapter> adapter;
    std::unique_ptr<ContactBookDialog> dialog;
    QListView* list = nullptr;
    ui::controls::FlatButton* addButton = nullptr;
    ui::controls::IconedButton* closeButton = nullptr;
};

// By name in UTF-16 code units: every name with an ASCII capital before every one with a small letter (Zoe before
// adam), a non-ASCII letter after both, the empty name first, equal names by ascending contact id. A contact that
// joins takes its place by name, one renamed moves and one that leaves goes; each shows once.
TEST_F(ContactBookOnEngine, ListsTheEngineContactsByName)
{
    EXPECT_EQ(dialog->size(), QSize(270, 440));
    ASSERT_TRUE(changeContacts(QJsonArray{contactJson(im_test::kB, "linked", "Bea Stone"),
                                          contactJson(20, "linked", "adam"), contactJson(21, "linked", "Zoe"),
                                          contactJson(15, "pending_out", "Zoe"), contactJson(13, "linked", "zoe"),
                                          contactJson(16, "linked", QStringLiteral("\u00c4rger")),
                                          contactJson(22, "linked", ""), contactJson(14, "declined", "Adam")}));
    EXPECT_TRUE(showsIds({22, 14, im_test::kB, 15, 21, 20, 13, 16})) << testing::PrintToString(shownIds());

    ASSERT_TRUE(changeContacts(
        QJsonArray{contactJson(im_test::kB, "linked", "Bea Stone"), contactJson(20, "linked", "adam"),
                   contactJson(15, "pending_out", "Zoe"), contactJson(13, "linked", "zoe"),
                   contactJson(16, "linked", QStringLiteral("\u00c4rger")), contactJson(22, "linked", ""),
                   contactJson(14, "declined", "Adam"), contactJson(23, "pending_in", "Aaron")}));
    EXPECT_TRUE(showsIds({22, 23, 14, im_test::kB, 15, 20, 13, 16})) << testing::PrintToString(shownIds());

    // A renamed contact moves to its new place.
    QJsonArray renamed = contacts();
    for (int i = 0; i < renamed.size(); ++i)
        if (renamed.at(i).toObject().value("contact_id").toInt() == 20)
            renamed.replace(i, contactJson(20, "linked", "Abe"));
    ASSERT_TRUE(changeContacts(renamed));
    EXPECT_TRUE(showsIds({22, 23, 20, 14, im_test::kB, 15, 13, 16})) << testing::PrintToString(shownIds());
}

// A click on a row hands that contact on once and closes the book as accepted. Opened again, the same row chosen
// again is a choice again; the close button rejects and hands nothing on; the add button reports its click and
// leaves the book open.
TEST_F(ContactBookOnEngine, ChoosingClosingAndAdding)
{
    ASSERT_TRUE(showsIds({im_test::kB, im_test::kPendingIn, im_test::kPendingOut, im_test::kDeclined, im_test::kBanned,
                          im_test::kOffline}));
    QSignalSpy chosen(dialog.get(), &ContactBookDialog::contactSelected);
    QSignalSpy adding(dialog.get(), &ContactBookDialog::buttonAddNewContactClicked);
    auto const chosenId = [&](int at) { return chosen.at(at).at(0).value<std::shared_ptr<core::im::Contact>>()->id(); };

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        clickRow(1);
        ASSERT_EQ(chosen.count(), opening + 1);
        EXPECT_EQ(chosenId(opening), im_test::kPendingIn);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        settle();
        EXPECT_EQ(chosen.count(), opening + 1) << "the cleared selection is no choice";
        dialog->setResult(QDialog::Rejected);
        showTopLevel(dialog.get());
    }

    test_support::pointerClick(addButton, Qt::LeftButton, Qt::NoModifier, addButton->rect().center());
    EXPECT_EQ(adding.count(), 1);
    EXPECT_TRUE(dialog->isVisible());

    dialog->setResult(QDialog::Accepted);
    test_support::pointerClick(closeButton, Qt::LeftButton, Qt::NoModifier, closeButton->rect().center());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    settle();
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(adding.count(), 1);
}

// The book's add path as the messaging window wires it: "Add New Contact" resets and shows the add-contact dialog
// over the open book; the contact added there takes its place in the book by name.
TEST_F(ContactBookOnEngine, TheAddButtonLeadsToTheAddDialogAndTheNewContactShows)
{
    ASSERT_TRUE(
        changeContacts(QJsonArray{contactJson(im_test::kB, "linked", "Bea Stone"), contactJson(20, "linked", "Zed")}));
    ASSERT_TRUE(showsIds({im_test::kB, 20}));
    QJsonObject const added{
        {"contact_id", 40}, {"user_id", "u40"}, {"username", "erin#0040"}, {"status", "pending_out"}, {"name", "Erin"}};
    addRules({QJsonObject{
        {"command", "contact_operation"},
        {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"revision", 5}, {"contact", added}}}}}}});
    ui::im::AddContactDialog adding(&messaging());
    QObject::connect(dialog.get(), &ContactBookDialog::buttonAddNewContactClicked, &adding, [&adding] {
        adding.reset();
        adding.show();
    });

    test_support::pointerClick(addButton, Qt::LeftButton, Qt::NoModifier, addButton->rect().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&adding));
    EXPECT_TRUE(dialog->isVisible());
    auto* const identifier = adding.findChild<QWidget*>(QStringLiteral("identifier"));
    ASSERT_TRUE(identifier);
    QTest::keyClicks(identifier, QStringLiteral("erin#0040"));
    QTest::keyClick(identifier, Qt::Key_Return);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !adding.isVisible(); }, 10000));
    EXPECT_EQ(adding.result(), QDialog::Accepted);
    EXPECT_TRUE(showsIds({im_test::kB, 40, 20})) << testing::PrintToString(shownIds());
    EXPECT_TRUE(dialog->isVisible());
}

// A row of the book drags out as its contact's id: a Qt stream of an int variant, 9 bytes.
TEST_F(ContactBookOnEngine, RowDragsOutItsContactId)
{
    ASSERT_TRUE(
        changeContacts(QJsonArray{contactJson(im_test::kB, "linked", "Bea Stone"), contactJson(300, "linked", "Al")}));
    ASSERT_TRUE(showsIds({300, im_test::kB}));
    EXPECT_TRUE(list->model()->flags(list->model()->index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
    std::unique_ptr<QMimeData> const data(list->model()->mimeData({list->model()->index(0, 0)}));
    ASSERT_TRUE(data);
    QByteArray const bytes = data->data(QStringLiteral("application/x-contact-id"));
    EXPECT_EQ(bytes, QByteArray::fromHex("00000002000000012c"));
}

} // namespace contact_book_test
