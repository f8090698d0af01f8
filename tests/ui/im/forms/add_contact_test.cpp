// The add forms and the add-contact dialog on the engine: which mode a typed identifier puts the form in, what the
// add request carries, the server's error under the fields until the next keystroke, and how the dialog ends: the
// contact arriving, the add accepted under another spelling, an error, or no answer at all.

#include "tests/support/test_main.h"
#include "tests/ui/im/forms/forms_fixture.h"
#include "ui/im/dialogs/add_contact_dialog.h"
#include "ui/im/forms/add_existing_user_form.h"
#include "ui/im/forms/form_rules.h"
#include "ui/im/forms/invite_user_form.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace im_forms_test {
namespace {

using ui::im::AddContactDialog;
using ui::im::AddExistingUserForm;
using ui::im::InviteUserForm;

TEST(ContactFormRules, EmailShapeAndUsernameBase)
{
    struct Case
    {
        char const* text;
        bool email;
    };
    // The text is trimmed first and then needs an at sign with something on both sides. Further at
    // signs do no harm, so "a@@b" passes. This is a test of shape only, not of a valid address.
    for (Case const& c : {Case{"bob@example.com", true}, Case{"  bob@example.com  ", true}, Case{"a@b@c", true},
                          Case{"a@@b", true}, Case{"user#1234", false}, Case{"user@", false}, Case{"@host", false},
                          Case{"@", false}, Case{"", false}, Case{"   ", false}})
        EXPECT_EQ(ui::im::hasEmailShape(QString::fromUtf8(c.text)), c.email) << c.text;

    // The base is everything before the first hash sign, and the whole text if there is none. A
    // text that starts with the hash has an empty base.
    EXPECT_EQ(ui::im::usernameBase("Ann#0042"), "Ann");
    EXPECT_EQ(ui::im::usernameBase("Ann"), "Ann");
    EXPECT_EQ(ui::im::usernameBase("#0042"), "");
    EXPECT_EQ(ui::im::usernameBase("a#b#c"), "a");
}

TEST(ContactFormRules, ServerMessagesAreCutShortNeverInsideACharacter)
{
    EXPECT_EQ(ui::im::shownServerMessage("short"), "short");
    QString const long5000(5000, QLatin1Char('x'));
    QString const shown = ui::im::shownServerMessage(long5000);
    // Three hundred characters of the text and the ellipsis. A short text comes back unchanged.
    EXPECT_EQ(shown.size(), 301);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // A character outside the basic plane across the cut is left out whole.
    QString const astral = QString(299, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
    // The emoji takes two UTF-16 units, at positions 299 and 300, so a cut after 300 units would
    // leave half of it. The cut moves back by one, and the result is 299 letters and the ellipsis.
    QString const cut = ui::im::shownServerMessage(astral + long5000);
    EXPECT_EQ(cut, QString(299, QLatin1Char('y')) + QChar(0x2026));
}

TEST(ContactFormRules, TheMailLinkEscapesTheAddress)
{
    QString const link = ui::im::mailLink("x\"><img src=\"/etc/passwd\">@a.b");
    EXPECT_FALSE(link.contains("<img")) << link.toStdString();
    // The address appears twice and is escaped in two ways. In the href it is percent-encoded, so
    // its quote becomes %22 and cannot end the attribute; only the at sign between the two parts
    // stays.
    EXPECT_TRUE(link.contains("href=\"mailto:x%22%3E%3Cimg%20src%3D%22%2Fetc%2Fpasswd%22%3E@a.b\""))
        << link.toStdString();
    // In the visible label the same characters become HTML entities, so the reader sees the
    // address as it was given.
    EXPECT_TRUE(link.contains("&gt;&lt;img src=&quot;/etc/passwd&quot;&gt;@a.b</a>")) << link.toStdString();
    EXPECT_EQ(ui::im::mailLink("me@example.com"),
              "<a href=\"mailto:me@example.com\"style=\"color:#00acf3;text-decoration:none;\">me@example.com</a>");
}

class AddExistingUser : public FormsTest
{
};

// Built without the facade: only the typed text decides the mode and whether the form could send.
TEST_F(AddExistingUser, TheAtSignSwitchesToTheEmailModeWithItsNameField)
{
    AddExistingUserForm form(nullptr);
    // A child widget reports itself visible only when its parents are shown, so the form has to be
    // shown before any of the visibility checks.
    form.show();
    ImLineEdit* const identifier = field(form, "identifier");
    ImLineEdit* const name = field(form, "name");
    ASSERT_TRUE(identifier && name);
    // The form hides the row around the name field and not just the field, so the checks look at
    // the parent.
    QWidget* const nameRow = name->parentWidget();
    EXPECT_FALSE(nameRow->isVisible());
    EXPECT_FALSE(form.isLogicEnabled());

    struct Case
    {
        char const* typed;
        bool nameShown;
        bool enabledWithoutName;
    };
    QSignalSpy changed(&form, &AddExistingUserForm::logicEnabledChanged);
    // An at sign alone does not change the mode: "bob@" still counts as a username and needs no
    // name. Three spaces are enough to enable the form, as the username is not trimmed. " a@b@c "
    // has the shape of an email and so waits for a name.
    for (Case const& c : {Case{"bob#0001", false, true}, Case{"   ", false, true}, Case{"bob@", false, true},
                          Case{"bob@example.com", true, false}, Case{" a@b@c ", true, false}}) {
        // Starts each case with empty fields; a name left over from the case before would enable
        // the email mode too early.
        form.reset();
        type(identifier, QString::fromUtf8(c.typed));
        EXPECT_EQ(nameRow->isVisible(), c.nameShown) << c.typed;
        EXPECT_EQ(form.isLogicEnabled(), c.enabledWithoutName) << c.typed;
        if (c.nameShown) {
            type(name, "Bob");
            EXPECT_TRUE(form.isLogicEnabled()) << c.typed;
        }
    }
    EXPECT_GT(changed.count(), 0);
    // Taking the at sign away again hides the name and drops the need for it.
    form.reset();
    type(identifier, "bob@x");
    EXPECT_TRUE(nameRow->isVisible());
    // The first key press leaves "bob@", the second "bob"; either is a username again. No name was
    // typed, so the form can be enabled only because the need for one is gone.
    QTest::keyClick(identifier, Qt::Key_Backspace);
    QTest::keyClick(identifier, Qt::Key_Backspace);
    EXPECT_FALSE(nameRow->isVisible());
    EXPECT_TRUE(form.isLogicEnabled());
}

TEST_F(AddExistingUser, SendsAUsernameOrAnEmailWithItsNameAsTyped)
{
    ASSERT_TRUE(signIn());
    AddExistingUserForm form(&messaging());
    form.show();
    type(field(form, "identifier"), "carl#0042");
    form.doLogic();
    ASSERT_TRUE(waitForSent("contact_operation", 1));
    QJsonObject const byName = sentOf("contact_operation").back();
    EXPECT_EQ(byName.value("operation_type").toString(), "add");
    EXPECT_EQ(byName.value("username").toString(), "carl#0042");
    // In the username mode the email and name keys are left out of the request altogether, not
    // sent empty.
    EXPECT_FALSE(byName.contains("email"));
    EXPECT_FALSE(byName.contains("name"));
    // The form is busy until its first add has ended, so the second one is not started before it
    // is enabled again.
    ASSERT_TRUE(eventually([&] { return form.isLogicEnabled(); }));

    form.reset();
    type(field(form, "identifier"), " dora@example.com ");
    type(field(form, "name"), "Dora");
    form.doLogic();
    // The number counts from the start of the test, so the second add is waited for as 2 and read
    // with back().
    ASSERT_TRUE(waitForSent("contact_operation", 2));
    QJsonObject const byEmail = sentOf("contact_operation").back();
    // The spaces are ignored when the mode is chosen but kept in the request.
    EXPECT_EQ(byEmail.value("email").toString(), " dora@example.com ");
    EXPECT_EQ(byEmail.value("name").toString(), "Dora");
    EXPECT_FALSE(byEmail.contains("username"));
}

TEST_F(AddExistingUser, AServerErrorShowsAsPlainTextUnderTheFieldsUntilTheNextKeystroke)
{
    ASSERT_TRUE(signIn());
    // Markup and more than 5000 characters in one message, so a single answer shows both that tags
    // are not interpreted and that the text is cut.
    QString const markup = "<b>No</b> <img src=\"/etc/passwd\"> " + QString(5000, QLatin1Char('z'));
    addRules({contactError(markup)});
    AddContactDialog dialog(&messaging());
    dialog.reset();
    dialog.show();
    auto* const form = dialog.findChild<AddExistingUserForm*>();
    ImLineEdit* const identifier = field(*form, "identifier");
    type(identifier, "nobody#0000");
    // Attached before doLogic, so the end of the operation cannot be missed.
    QSignalSpy finished(form, &AddExistingUserForm::finished);
    form->doLogic();
    // Checked straight after doLogic, with no wait in between: the dialog is disabled as soon as
    // the form starts.
    EXPECT_FALSE(dialog.isEnabled()) << "the whole dialog waits";
    ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    auto* const error = field<PlainText>(*form, "error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), ui::im::shownServerMessage(markup));
    EXPECT_TRUE(error->text().startsWith("<b>No</b> <img")) << "shown as the characters it is";
    EXPECT_TRUE(identifier->isError());

    // One typed character has to undo all three marks of the error: the visible label, its text
    // and the field's error state.
    type(identifier, "1");
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(error->text().isEmpty());
    EXPECT_FALSE(identifier->isError());
}

TEST_F(AddExistingUser, TheDialogIsAcceptedWhenTheContactArrives)
{
    ASSERT_TRUE(signIn());
    // The username in the answer equals the typed text, unlike in the next test, where "finn"
    // comes back as "Finn#0041".
    QJsonObject const added{
        {"contact_id", 40}, {"user_id", "u40"}, {"username", "erin#0040"}, {"status", "pending_out"}, {"name", "Erin"}};
    addRules({answer("contact_operation", success({{"revision", 5}, {"contact", added}}))});
    AddContactDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<AddExistingUserForm*>();
    type(field(*form, "identifier"), "erin#0040");
    QSignalSpy completed(form, &AddExistingUserForm::completed);
    // Return in the field, as the user presses it there.
    QTest::keyClick(field(*form, "identifier"), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(completed.count(), 1);
    // The contact from the answer is known to the facade by the time the dialog has closed.
    EXPECT_TRUE(messaging().contact(40));
}

// The fault this mends: the service takes the add but names the contact otherwise than typed; without the
// operation's own end the form, and with it the dialog, stayed busy for ever.
TEST_F(AddExistingUser, AnAddAcceptedUnderAnotherSpellingStillEndsTheDialog)
{
    ASSERT_TRUE(signIn());
    QJsonObject const added{
        {"contact_id", 41}, {"user_id", "u41"}, {"username", "Finn#0041"}, {"status", "pending_out"}};
    addRules({answer("contact_operation", success({{"revision", 5}, {"contact", added}}))});
    AddContactDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<AddExistingUserForm*>();
    // Differs from the answer's username in the capital and in the missing number, so a search for
    // the contact by the typed text would not find it.
    type(field(*form, "identifier"), "finn");
    form->doLogic();
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Closing is not enough: the dialog must also be enabled again, or it would come up blocked
    // when shown the next time.
    EXPECT_TRUE(dialog.isEnabled());
}

TEST_F(AddExistingUser, WithoutAnAnswerTheDialogEndsItsWaitByTheDeadline)
{
    ASSERT_TRUE(signIn());
    addRules({answer("contact_operation", success(), 1, 4)});
    AddContactDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<AddExistingUserForm*>();
    // Set before the add is sent, so that the test need not sit through the form's usual wait.
    form->setAnswerDeadline(200);
    type(field(*form, "identifier"), "gail#0001");
    form->doLogic();
    EXPECT_FALSE(dialog.isEnabled());
    ASSERT_TRUE(eventually([&] { return dialog.isEnabled(); }));
    // Running out of time is not a success: the dialog stays open with the message in the form's
    // error label.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field<PlainText>(*form, "error")->text(), "The server did not answer. Please try again.");
    // The typed text is kept, so the user can send again at once.
    EXPECT_TRUE(form->isLogicEnabled());
}

TEST_F(AddExistingUser, ErrorsOfOtherOperationsAreNotTheFormsOwn)
{
    ASSERT_TRUE(signIn());
    // The ban is answered first, with an error, while the add waits behind it in the client's queue.
    addRules({contactError("ban refused", 1, 0.5)});
    AddExistingUserForm form(&messaging());
    form.show();
    QSignalSpy banError(&messaging(), &core::facade::Messaging::operationError);
    // Both operations go through the same facade, whose error signal does not belong to one form.
    // The form has to tell the ban's error from an answer to its own add.
    messaging().contactBan(messaging().contact(im_test::kB));
    type(field(form, "identifier"), "hank#0008");
    form.doLogic();
    // These spies are attached after doLogic, so the test relies on the add ending only once
    // eventually() lets events run.
    QSignalSpy finished(&form, &AddExistingUserForm::finished);
    QSignalSpy completed(&form, &AddExistingUserForm::completed);
    ASSERT_TRUE(eventually([&] { return completed.count() == 1; }));
    EXPECT_EQ(banError.count(), 1);
    // A form that took the ban's error for its own would end early, show "ban refused" or end
    // twice. One end, one completion and an empty error rule that out.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(field<PlainText>(form, "error")->text().isEmpty());
}

class InviteUser : public FormsTest
{
};

TEST_F(InviteUser, SendsTheEmailAndNameWithoutAUsername)
{
    ASSERT_TRUE(signIn());
    InviteUserForm form(&messaging());
    form.show();
    type(field(form, "email"), "ivy@example.com");
    // Unlike the form for existing users, this one has no username mode, so both fields are needed
    // from the start.
    EXPECT_FALSE(form.isLogicEnabled()) << "a name is needed";
    type(field(form, "name"), "Ivy");
    ASSERT_TRUE(form.isLogicEnabled());
    QSignalSpy started(&form, &InviteUserForm::started);
    form.doLogic();
    EXPECT_EQ(started.count(), 1);
    // The fields are still filled in; it is the running operation that disables the form.
    EXPECT_FALSE(form.isLogicEnabled()) << "busy";
    ASSERT_TRUE(waitForSent("contact_operation", 1));
    QJsonObject const sent = sentOf("contact_operation").back();
    EXPECT_EQ(sent.value("email").toString(), "ivy@example.com");
    EXPECT_EQ(sent.value("name").toString(), "Ivy");
    // The request is of the same kind as an add by email, with the email and the name in it.
    EXPECT_FALSE(sent.contains("username"));
}

TEST_F(InviteUser, ReturnSendsTheCurrentTabsFormOnlyWhileItCouldSend)
{
    ASSERT_TRUE(signIn());
    AddContactDialog dialog(&messaging());
    dialog.show();
    click(buttonWithText(dialog, "Invite User"));
    auto* const invite = dialog.findChild<InviteUserForm*>();
    ImLineEdit* const email = field(*invite, "email");
    type(email, "kim@example.com");
    // Return goes to the field and keypad Enter to the dialog itself, so both ways of sending are
    // tried while the name is missing.
    QTest::keyClick(email, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter, Qt::KeypadModifier);
    // That nothing is sent cannot be waited for as an event, so a wrong request is given 200
    // milliseconds to show up.
    QTest::qWait(200);
    EXPECT_TRUE(sentOf("contact_operation").empty()) << "no name yet";
    type(field(*invite, "name"), "Kim");
    QTest::keyClick(field(*invite, "name"), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(waitForSent("contact_operation", 1));
    EXPECT_EQ(sentOf("contact_operation").back().value("email").toString(), "kim@example.com");
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(InviteUser, TheDialogsTabsKeepTheirTextsAndTheApplyButtonFollows)
{
    // No facade is needed, as this test sends nothing and looks only at texts, tabs and the
    // button.
    AddContactDialog dialog(nullptr);
    dialog.show();
    auto* const existing = dialog.findChild<AddExistingUserForm*>();
    auto* const invite = dialog.findChild<InviteUserForm*>();
    // Looked up once and kept: the button's text changes with the tab, so a later search for "Add
    // Contact" would not find it on the invite tab.
    ui::controls::FlatButton* const apply = buttonWithText(dialog, "Add Contact");
    ASSERT_TRUE(apply);
    EXPECT_TRUE(existing->isVisible());
    EXPECT_FALSE(invite->isVisible());
    type(field(*existing, "identifier"), "jo#0001");
    EXPECT_TRUE(apply->isEnabled());

    click(buttonWithText(dialog, "Invite User"));
    EXPECT_FALSE(existing->isVisible());
    EXPECT_TRUE(invite->isVisible());
    EXPECT_EQ(apply->text(), "Invite Contact");
    // The button follows the form of the current tab. The identifier on the other tab is still
    // filled in but does not count here.
    EXPECT_FALSE(apply->isEnabled());

    click(buttonWithText(dialog, "Add Existing User"));
    EXPECT_EQ(apply->text(), "Add Contact");
    // Enabled again without any typing, since the first form kept its text while it was hidden.
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(field(*existing, "identifier")->text(), "jo#0001");

    // reset() empties the forms and keeps the tab.
    click(buttonWithText(dialog, "Invite User"));
    type(field(*invite, "email"), "k@l");
    dialog.reset();
    EXPECT_TRUE(field(*invite, "email")->text().isEmpty());
    // The form on the hidden tab is emptied as well, not only the one in view.
    EXPECT_TRUE(field(*existing, "identifier")->text().isEmpty());
    EXPECT_TRUE(invite->isVisible());
}

} // namespace
} // namespace im_forms_test
