// The edit-contact dialog on the engine: how an identifier typed in its add mode is sent, renaming a contact, the
// keys it takes, and that it shows only the errors of its own request.

#include "tests/support/test_main.h"
#include "tests/ui/im/forms/forms_fixture.h"
#include "ui/im/dialogs/edit_contact_dialog.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace im_forms_test {
namespace {

using ui::im::EditContactDialog;

class EditContact : public FormsTest
{
};

// Shows one dialog five times, once per typed identifier, and reads the recorded request to see
// which key the identifier went out under.
TEST_F(EditContact, AnIdentifierIsSentAsAUsernameUnlessItIsPlainlyOneEmailAddress)
{
    ASSERT_TRUE(signIn());
    EditContactDialog dialog(&messaging());
    dialog.show();
    struct Case
    {
        char const* typed;
        bool asEmail;
    };
    std::vector<Case> const cases{{"mia#0007", false},
                                  {"mia@example.com", true},
                                  {"a@b@c", false},
                                  {"mia#7@example.com", false},
                                  {"plain", false}};
    // Counts requests over all cases, so the first pass waits for 1 and the fifth for 5. A fixed 1
    // would let later passes read the request of the case before.
    size_t sent = 0;
    for (Case const& c : cases) {
        // The id -1 selects the add mode. It is loaded again for each case because type() adds to
        // what a field holds, so the fields must be empty here.
        dialog.loadContact(-1);
        dialog.show();
        type(field(dialog, "identifier"), QString::fromUtf8(c.typed));
        type(field(dialog, "name"), "Mia");
        ui::controls::FlatButton* const ok = buttonWithText(dialog, "Add Contact");
        ASSERT_TRUE(ok && ok->isEnabled()) << c.typed;
        click(ok);
        // The button is already disabled when the click returns, so a second click cannot send the
        // same add twice.
        EXPECT_FALSE(ok->isEnabled()) << c.typed;
        ASSERT_TRUE(waitForSent("contact_operation", ++sent)) << c.typed;
        QJsonObject const request = sentOf("contact_operation").back();
        EXPECT_EQ(request.value(c.asEmail ? "email" : "username").toString(), QString::fromUtf8(c.typed)) << c.typed;
        // The other key has to be absent altogether; an empty value under it would fail here too.
        EXPECT_FALSE(request.contains(c.asEmail ? "username" : "email")) << c.typed;
        EXPECT_EQ(request.value("name").toString(), "Mia");
        // The service takes it without naming the contact: the add's own end closes the dialog.
        ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); })) << c.typed;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
    }
}

TEST_F(EditContact, RenamesAContactAndReturnWithTheSameNameSendsNothing)
{
    ASSERT_TRUE(signIn());
    EditContactDialog dialog(&messaging());
    dialog.loadContact(im_test::kB);
    dialog.show();
    ImLineEdit* const identifier = field(dialog, "identifier");
    ImLineEdit* const name = field(dialog, "name");
    EXPECT_TRUE(identifier->isReadonly());
    EXPECT_EQ(identifier->text(), "user7");
    EXPECT_EQ(name->text(), im_test::kBName);
    ASSERT_TRUE(buttonWithText(dialog, "Save changes"));

    // The key goes to the dialog itself, not to a field, so it cannot end up as text in the name.
    QTest::keyClick(&dialog, Qt::Key_Space);
    EXPECT_TRUE(dialog.isVisible()) << "Space does nothing";
    // The name is still the loaded one, so Return accepts at once: the checks follow without
    // waiting for any answer.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sentOf("contact_operation").empty());

    // The change comes back with the contact renamed.
    QJsonObject renamed = im_test::contactJson(im_test::kB, "linked", "Bea B.");
    // The rule has to be in place before the click. The answer carries the contact under its new
    // name, and the last check of this step reads that name back from messaging.
    addRules({answer("contact_operation", success({{"revision", 6}, {"contact", renamed}}))});
    dialog.loadContact(im_test::kB);
    dialog.show();
    // Selecting first makes the typed text replace the old name; otherwise it would be added to
    // it.
    name->selectAll();
    type(name, "Bea B.");
    click(buttonWithText(dialog, "Save changes"));
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Exactly one request in the whole test so far: the save sent one, and the earlier Return with
    // the unchanged name none.
    ASSERT_EQ(sentOf("contact_operation").size(), 1u);
    QJsonObject const change = sentOf("contact_operation").back();
    EXPECT_EQ(change.value("operation_type").toString(), "change");
    EXPECT_EQ(change.value("contact_id").toInt(), im_test::kB);
    EXPECT_EQ(change.value("name").toString(), "Bea B.");
    EXPECT_EQ(messaging().contact(im_test::kB)->name(), "Bea B.");

    // An empty name cannot be sent.
    dialog.loadContact(im_test::kB);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(buttonWithText(dialog, "Save changes")->isEnabled());

    // An unknown id rejects the dialog.
    dialog.show();
    dialog.loadContact(4711);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The fault this mends: the dialog blamed itself for every failed contact operation.
TEST_F(EditContact, ShowsTheErrorsOfItsOwnRequestOnly)
{
    ASSERT_TRUE(signIn());
    EditContactDialog dialog(&messaging());
    dialog.loadContact(im_test::kB);
    dialog.show();
    auto* const error = field<PlainText>(dialog, "error");

    // The rule serves one request, which the ban below uses up.
    addRules({contactError("not yours", 1)});
    // Counts the failures of both halves: 1 after the ban, 2 after the dialog's own save.
    QSignalSpy failed(&messaging(), &core::facade::Messaging::operationError);
    // The ban goes straight through messaging while the dialog is open, so its failure concerns a
    // request the dialog did not make.
    messaging().contactBan(messaging().contact(im_test::kBanned));
    ASSERT_TRUE(eventually([&] { return failed.count() == 1; }));
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(error->text().isEmpty());

    clearRules();
    // The message contains markup to show that the error text keeps it character for character.
    addRules({contactError("<i>name taken</i>", 1)});
    ImLineEdit* const name = field(dialog, "name");
    // One added character makes the name differ from the loaded one; with an unchanged name the
    // save would be accepted without a request and nothing could fail.
    type(name, "!");
    ui::controls::FlatButton* const ok = buttonWithText(dialog, "Save changes");
    click(ok);
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(eventually([&] { return failed.count() == 2; }));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "<i>name taken</i>");
    EXPECT_TRUE(field(dialog, "identifier")->isError());
    // After the failure the dialog stays open with its button enabled, so the user can correct the
    // name and send again.
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    // The next keystroke clears it.
    type(name, "?");
    EXPECT_FALSE(error->isVisible());
}

TEST_F(EditContact, ALateAnswerToACancelledRequestLeavesTheNextShowingOpen)
{
    ASSERT_TRUE(signIn());
    // One successful answer, held back by a delay of 1, which leaves time to cancel and load
    // another contact before it arrives.
    addRules({answer("contact_operation", success(), 1, 1)});
    EditContactDialog dialog(&messaging());
    dialog.loadContact(-1);
    dialog.show();
    type(field(dialog, "identifier"), "ola#0001");
    type(field(dialog, "name"), "Ola");
    QSignalSpy finished(&messaging(), &core::facade::Messaging::operationFinished);
    click(buttonWithText(dialog, "Add Contact"));
    click(buttonWithText(dialog, "Cancel"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The same dialog object is used again, so the pending add and the new showing meet in one
    // instance.
    dialog.loadContact(im_test::kB);
    dialog.show();
    ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
    // The signal alone does not prove that everything it set off has run. Handling the remaining
    // events gives a late close the chance to happen before the dialog is checked.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EditContact, WithoutAnAnswerTheOkButtonComesBackByTheDeadline)
{
    ASSERT_TRUE(signIn());
    // The answer is held back far longer than the deadline set below, so the button can only come
    // back through the deadline.
    addRules({answer("contact_operation", success(), 1, 4)});
    EditContactDialog dialog(&messaging());
    dialog.setAnswerDeadline(200);
    dialog.loadContact(-1);
    dialog.show();
    type(field(dialog, "identifier"), "ned#0001");
    type(field(dialog, "name"), "Ned");
    ui::controls::FlatButton* const ok = buttonWithText(dialog, "Add Contact");
    click(ok);
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(eventually([&] { return ok->isEnabled(); }));
    // The text tells the cause: the wait above would also end if an answer had enabled the button.
    EXPECT_EQ(field<PlainText>(dialog, "error")->text(), "The server did not answer. Please try again.");
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace im_forms_test
