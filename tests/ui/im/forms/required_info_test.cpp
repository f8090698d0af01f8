// The account's details and their verification on the engine: which step the required-information dialog starts
// with, what the account update carries, the server's field errors, the keys of the info form, the verification
// e-mail sent again and the button back after its delay, and the dialog accepted once the address is verified.

#include "tests/support/test_main.h"
#include "tests/ui/im/forms/forms_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/im/dialogs/required_info_dialog.h"
#include "ui/im/forms/form_rules.h"
#include "ui/im/forms/info_form.h"
#include "ui/im/forms/verify_email_form.h"

#include <QLabel>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace im_forms_test {
namespace {

using ui::im::InfoForm;
using ui::im::RequiredInfoDialog;
using ui::im::VerifyEmailForm;

// Every detail is filled in and only the confirmation is missing, so a dialog opened on this
// account starts at the verify step.
QJsonObject const kUnverified = me("ann@example.com", "Ann", "Lee", "ann#0042", false);

class RequiredInfo : public FormsTest
{
protected:
    // The name is that of the row widget, such as "last name", and the editor is searched for
    // inside it. The row must exist, since its pointer is used directly.
    ui::controls::LineEdit* line(QWidget& form, char const* row)
    {
        return field<QWidget>(form, row)->findChild<ui::controls::LineEdit*>();
    }
    // Finds the error text of a row in the same way as line() finds its editor.
    PlainText* rowError(QWidget& form, char const* row) { return field<QWidget>(form, row)->findChild<PlainText*>(); }
};

TEST_F(RequiredInfo, StartsAtTheStepTheAccountNeeds)
{
    struct Case
    {
        QJsonObject account;
        bool verifyStep;
    };
    ASSERT_TRUE(signInAs(kUnverified));
    // One missing detail is enough for the info step: the last name, the e-mail address or the
    // user name. The third case is marked as confirmed and still needs the form, because its
    // address is empty.
    for (Case const& c : {Case{kUnverified, true}, Case{me("ann@example.com", "Ann", "", "ann#0042", false), false},
                          Case{me("", "Ann", "Lee", "ann#0042", true), false},
                          Case{me("ann@example.com", "Ann", "Lee", "", false), false}}) {
        // The first case is the account just signed in with, so there is no change to wait for.
        if (c.account != kUnverified)
            ASSERT_TRUE(accountBecomes(c.account));
        // Created only once the account is in place, because the step is checked right after
        // construction.
        RequiredInfoDialog dialog(&messaging());
        EXPECT_EQ(dialog.findChild<VerifyEmailForm*>() != nullptr, c.verifyStep);
        EXPECT_EQ(dialog.findChild<InfoForm*>() != nullptr, !c.verifyStep);
        EXPECT_TRUE(buttonWithText(dialog, c.verifyStep ? "Continue" : "Submit"));
        EXPECT_GE(dialog.sizeForPresenter().width(), dialog.minimumWidth());
    }
}

TEST_F(RequiredInfo, ChangeEmailThenAnUnchangedFormGoesBackWithoutARequest)
{
    ASSERT_TRUE(signInAs(kUnverified));
    RequiredInfoDialog dialog(&messaging());
    dialog.show();
    ASSERT_TRUE(dialog.findChild<VerifyEmailForm*>());
    click(field<ui::controls::FlatButton>(dialog, "change"));
    ASSERT_TRUE(eventually([&] { return dialog.findChild<InfoForm*>() != nullptr; }));
    auto* const form = dialog.findChild<InfoForm*>();
    EXPECT_EQ(line(*form, "email")->text(), "ann@example.com");
    // The account's user name is "ann#0042"; the form shows the part before the #.
    EXPECT_EQ(line(*form, "username")->text(), "ann") << "the suffix is not shown";
    ASSERT_TRUE(buttonWithText(dialog, "Submit"));
    // Only the letter case differs: nothing to change.
    line(*form, "email")->selectAll();
    type(line(*form, "email"), "ANN@example.com");
    click(buttonWithText(dialog, "Submit"));
    ASSERT_TRUE(eventually([&] { return dialog.findChild<VerifyEmailForm*>() != nullptr; }));
    // The info form may still exist for a while after the switch, so it counts as gone when it is
    // merely hidden.
    EXPECT_FALSE(dialog.findChild<InfoForm*>() && dialog.findChild<InfoForm*>()->isVisible());
    EXPECT_TRUE(sentOf("update_account_info").empty());
    EXPECT_TRUE(buttonWithText(dialog, "Continue"));
}

TEST_F(RequiredInfo, TheUpdateKeepsAnUntouchedSuffixAndShowsTheFieldErrors)
{
    // The empty last name makes the dialog start with the info form and keeps its button disabled
    // until the field is filled.
    ASSERT_TRUE(signInAs(me("ann@example.com", "Ann", "", "ann#0042", false)));
    RequiredInfoDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<InfoForm*>();
    ASSERT_TRUE(form);
    ui::controls::FlatButton* const submit = buttonWithText(dialog, "Submit");
    EXPECT_FALSE(submit->isEnabled()) << "the last name is missing";
    type(line(*form, "last name"), "Lee");
    ASSERT_TRUE(submit->isEnabled());

    QJsonObject const fieldErrors{{"email", QJsonArray{"<b>taken</b>"}}, {"username", QJsonArray{"too short"}}};
    addRules({answer("update_account_info", {{"status", "error"}, {"data", fieldErrors}}, 1)});
    click(submit);
    // The form is disabled from the click until the answer, so its being enabled again marks the
    // point at which the errors can be read.
    EXPECT_FALSE(form->isEnabled());
    ASSERT_TRUE(eventually([&] { return form->isEnabled(); }));
    ASSERT_EQ(sentOf("update_account_info").size(), 1u);
    QJsonObject const sent = sentOf("update_account_info").back();
    // The field shows only "ann", yet the untouched user name goes out whole, with its suffix.
    EXPECT_EQ(sent.value("username").toString(), "ann#0042");
    EXPECT_EQ(sent.value("last_name").toString(), "Lee");
    EXPECT_EQ(sent.value("email").toString(), "ann@example.com");
    EXPECT_TRUE(rowError(*form, "email")->isVisible());
    EXPECT_EQ(rowError(*form, "email")->text(), "<b>taken</b>");
    EXPECT_EQ(rowError(*form, "username")->text(), "too short");
    EXPECT_FALSE(rowError(*form, "first name")->isVisible());
    EXPECT_TRUE(line(*form, "email")->isError());
    // One typed letter clears both the row's error text and the mark on its editor.
    type(line(*form, "email"), "m");
    EXPECT_FALSE(rowError(*form, "email")->isVisible());
    EXPECT_FALSE(line(*form, "email")->isError());
    QTest::keyClick(line(*form, "email"), Qt::Key_Backspace);

    // A changed user name goes out trimmed; the form waits for the account to report it.
    line(*form, "username")->selectAll();
    // The spaces around the name are dropped and no suffix is added: " annie " is sent as "annie".
    type(line(*form, "username"), " annie ");
    click(submit);
    ASSERT_TRUE(waitForSent("update_account_info", 2));
    EXPECT_EQ(sentOf("update_account_info").back().value("username").toString(), "annie");
    ASSERT_TRUE(eventually([&] { return dialog.findChild<VerifyEmailForm*>() != nullptr; }));
    EXPECT_TRUE(dialog.isVisible()) << "still unverified";
}

// The service accepts an update and pushes nothing: the contact list read after it ends the wait, whether or not
// it brings other details of the own contact, so the form is never left disabled.
TEST_F(RequiredInfo, AnAcceptedUpdateEndsTheWaitWithTheContactListReadAfterIt)
{
    // The address is already confirmed and only the last name is missing, so the dialog has
    // nothing left to ask for once the update is taken.
    ASSERT_TRUE(signInAs(me("ann@example.com", "Ann", "", "ann#0042", true)));
    RequiredInfoDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<InfoForm*>();
    ASSERT_TRUE(form);
    type(line(*form, "last name"), "Lee");
    // Signing in has already read the contact list, so the number before the click is kept and one
    // more read is waited for.
    size_t const listsBefore = sentOf("get_contact_list").size();
    click(buttonWithText(dialog, "Submit"));
    EXPECT_FALSE(form->isEnabled());
    ASSERT_TRUE(waitForSent("update_account_info", 1));
    ASSERT_TRUE(waitForSent("get_contact_list", listsBefore + 1));
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }))
        << "the verified account's dialog ends once its details are taken";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RequiredInfo, ReturnMovesThroughTheInfoFormAndModifiedKeysDoNothing)
{
    // The form is used alone and without messaging, as moving between its fields sends nothing.
    InfoForm form(nullptr);
    form.show();
    form.activateWindow();
    // Keyboard focus is given only in an active window, so the focus is set after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ui::controls::LineEdit* const email = line(form, "email");
    ui::controls::LineEdit* const first = line(form, "first name");
    ui::controls::LineEdit* const last = line(form, "last name");
    email->setFocus();
    type(email, "nope");
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), email) << "not an e-mail address yet";
    // The field now holds "nope@x", which the form takes as an e-mail address. The modified keys
    // that follow must still not move the focus, so it is the modifier that stops them and not the
    // text.
    type(email, "@x");
    QTest::keyClick(email, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.focusWidget(), email) << "the keypad's Enter carries a modifier";
    QTest::keyClick(email, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form.focusWidget(), email);
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), first);
    // An empty first name holds the focus; a single letter is enough to let Return go on to the
    // last name.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), first) << "empty";
    type(first, "A");
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), last);
}

TEST_F(RequiredInfo, ResendingShowsTheOutcomeAndTheButtonComesBackAfterItsDelay)
{
    ASSERT_TRUE(signInAs(kUnverified));
    RequiredInfoDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<VerifyEmailForm*>();
    ASSERT_TRUE(form);
    // Shortened before the first click, so that each wait for the button in this test stays brief.
    form->setResendDelay(300);
    auto* const resend = field<ui::controls::FlatButton>(*form, "resend");
    auto* const status = field<PlainText>(*form, "status");
    QWidget* const icon = field<QWidget>(*form, "success");
    ASSERT_TRUE(resend && status && icon);
    // At rest the status holds a single space, not an empty text.
    EXPECT_EQ(status->text(), " ");

    click(resend);
    EXPECT_FALSE(resend->isEnabled());
    ASSERT_TRUE(eventually([&] { return status->text() == "We've re-sent the verification email"; }));
    EXPECT_EQ(status->textColor(), QColor("#45c656"));
    EXPECT_TRUE(icon->isVisible());
    // The outcome is already shown here, so the answer by itself does not give the button back;
    // the delay does.
    EXPECT_FALSE(resend->isEnabled()) << "not before the delay";
    ASSERT_TRUE(eventually([&] { return resend->isEnabled(); }));
    ASSERT_EQ(sentOf("resend_email_confirmation").size(), 1u);

    struct Case
    {
        QJsonObject result;
        QString shown;
    };
    // 18 characters of markup and 5000 letters make a message of 5018. The expected text comes
    // from shownServerMessage itself, so the case checks that the status goes through that
    // function, not how it shortens or changes the text.
    QString const longMarkup = "<script>x</script>" + QString(5000, QLatin1Char('w'));
    // The second answer has no message, so the form shows its own text. The two texts differ, so a
    // wait cannot end on what the pass before left behind.
    for (Case const& c :
         {Case{{{"status", "error"}, {"message", longMarkup}}, ui::im::shownServerMessage(longMarkup)},
          Case{{{"status", "error"}}, "Failed to send the verification email. Check your internet connection."}}) {
        clearRules();
        addRules({answer("resend_email_confirmation", c.result)});
        click(resend);
        ASSERT_TRUE(eventually([&] { return status->text() == c.shown; })) << status->text().left(40).toStdString();
        EXPECT_EQ(status->textColor(), QColor("#e34545"));
        EXPECT_FALSE(icon->isVisible());
        // The next pass clicks the same button, and a click on a disabled button would send
        // nothing.
        ASSERT_TRUE(eventually([&] { return resend->isEnabled(); }));
    }
}

TEST_F(RequiredInfo, ContinueWaitsForTheVerifiedAddressThenAccepts)
{
    ASSERT_TRUE(signInAs(kUnverified));
    RequiredInfoDialog dialog(&messaging());
    dialog.show();
    auto* const form = dialog.findChild<VerifyEmailForm*>();
    // The account is still unconfirmed, so the click only sets the status text, at once, and
    // leaves the dialog open.
    click(buttonWithText(dialog, "Continue"));
    EXPECT_EQ(field<PlainText>(*form, "status")->text(), "This email address is not verified");
    EXPECT_TRUE(dialog.isVisible());
    // Continue is not clicked a second time: the confirmed account arriving from the service is
    // enough to accept the dialog.
    ASSERT_TRUE(accountBecomes(me("ann@example.com", "Ann", "Lee", "ann#0042", true)));
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The fault this mends: the service's e-mail address went into the label's rich text as it was.
TEST_F(RequiredInfo, TheAddressInTheMessageIsEscaped)
{
    // Put into the link as it stands, the leading quote and bracket would end a quoted attribute
    // and let the img tag begin.
    ASSERT_TRUE(signInAs(me("x\"><img src=\"/etc/passwd\">@a.b", "Ann", "Lee", "ann#0042", false)));
    VerifyEmailForm form(&messaging());
    QLabel* const label = form.findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->text().contains("<img")) << label->text().toStdString();
    // The absence of the tag would also hold if the address were left out, so the label must
    // contain the address in the form that mailLink gives it.
    EXPECT_TRUE(label->text().contains(ui::im::mailLink("x\"><img src=\"/etc/passwd\">@a.b")));
}

} // namespace
} // namespace im_forms_test
