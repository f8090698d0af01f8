/*
 * Drives the dialogs through their states and stores a picture of each one. drawAll signs in once,
 * then loads each standard theme and runs the three picture methods under it. Each method replaces
 * the web API rules with failing answers of its own, works on dialogs it creates itself and passes
 * every state to keep. keep builds the picture's name from the state and from the theme and scale
 * fields, so drawAll must set both before any picture is taken.
 */
#pragma once

// Pictures of every contact dialog and form step, in both themes, for a person to look at: the add dialog's two
// tabs (empty, an e-mail with its name, a long server error), the edit dialog adding and renaming and with an
// error, and the required-information dialog's info step (empty, with the server's field errors) and verify step
// (at rest, not verified yet, the e-mail sent again). Drawn on the engine signed in to the stand-ins.

#include "tests/support/pictures.h"
#include "tests/ui/im/forms/forms_fixture.h"
#include "ui/im/dialogs/add_contact_dialog.h"
#include "ui/im/dialogs/edit_contact_dialog.h"
#include "ui/im/dialogs/required_info_dialog.h"
#include "ui/im/forms/add_existing_user_form.h"
#include "ui/im/forms/info_form.h"
#include "ui/im/forms/invite_user_form.h"
#include "ui/im/forms/verify_email_form.h"

#include <QSignalSpy>

namespace im_forms_test {

class FormsPictures : public FormsTest
{
protected:
    // The widget must really be a ui::common::DialogWidget, since the cast is not checked. Events
    // are handled before the size is asked for, so that pending changes count, and again after
    // advance, so that its effects are in the picture. The name joins state, theme and scale with
    // underscores, as in edit_contact_rename, the theme's name and 100.
    void keep(QWidget& dialog, QString const& state)
    {
        QApplication::processEvents();
        // As the dialogs' host sizes them: a wrapped text gets the height it needs at the dialog's width.
        auto* const shown = static_cast<ui::common::DialogWidget*>(&dialog);
        dialog.resize(shown->sizeForPresenter());
        advance(1000);
        QApplication::processEvents();
        test_support::keepPicture(test_support::widgetPicture(dialog),
                                  QStringLiteral("%1_%2_%3").arg(state, QLatin1String(theme), scale));
    }

    void addContactPictures()
    {
        // The sentence has 37 characters, so thirty of them make a message of 1110 that has to
        // wrap over many lines.
        QString const longError = QStringLiteral("<b>This user</b> could not be found. ").repeated(30);
        clearRules();
        addRules({contactError(longError)});
        ui::im::AddContactDialog dialog(&messaging());
        dialog.reset();
        dialog.show();
        keep(dialog, "add_contact_empty");
        // The pointer is used again after the second reset, so it relies on reset keeping the same
        // form object.
        auto* const form = dialog.findChild<ui::im::AddExistingUserForm*>();
        type(field(*form, "identifier"), "dora@example.com");
        type(field(*form, "name"), "Dora Nowak");
        keep(dialog, "add_contact_email_with_name");
        // Without this reset the next identifier would be typed behind the e-mail address already
        // in the field.
        dialog.reset();
        type(field(*form, "identifier"), "nobody#0000");
        // The spy must exist before doLogic runs, because it counts only signals emitted after its
        // creation.
        QSignalSpy finished(form, &ui::im::AddExistingUserForm::finished);
        form->doLogic();
        ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
        keep(dialog, "add_contact_error");
        click(buttonWithText(dialog, "Invite User"));
        auto* const invite = dialog.findChild<ui::im::InviteUserForm*>();
        type(field(*invite, "email"), "ivy@example.com");
        type(field(*invite, "name"), "Ivy");
        keep(dialog, "add_contact_invite");
    }

    void editContactPictures()
    {
        clearRules();
        addRules({contactError(QStringLiteral("This name is already taken"))});
        ui::im::EditContactDialog dialog(&messaging());
        dialog.loadContact(-1);
        dialog.show();
        keep(dialog, "edit_contact_add_empty");
        dialog.loadContact(im_test::kB);
        dialog.show();
        keep(dialog, "edit_contact_rename");
        // Typed at the end of the name, so that it differs from the loaded one and saving really
        // sends a request.
        type(field(dialog, "name"), " 2");
        QSignalSpy failed(&messaging(), &core::facade::Messaging::operationError);
        click(buttonWithText(dialog, "Save changes"));
        ASSERT_TRUE(eventually([&] { return failed.count() == 1; }));
        keep(dialog, "edit_contact_error");
    }

    void requiredInfoPictures()
    {
        clearRules();
        QJsonObject const fieldErrors{{"email", QJsonArray{"This e-mail address is already in use"}},
                                      {"username", QJsonArray{"Only letters and digits, please"}}};
        // Only the account update is made to fail; the resend below is not covered by this rule.
        addRules({answer("update_account_info", {{"status", "error"}, {"data", fieldErrors}})});
        {
            ui::im::RequiredInfoDialog dialog(&messaging());
            dialog.show();
            keep(dialog, "required_info_verify");
            click(buttonWithText(dialog, "Continue"));
            keep(dialog, "required_info_not_verified");
            auto* const verify = dialog.findChild<ui::im::VerifyEmailForm*>();
            click(field<ui::controls::FlatButton>(*verify, "resend"));
            auto* const status = field<PlainText>(*verify, "status");
            ASSERT_TRUE(eventually([&] { return status->text() == "We've re-sent the verification email"; }));
            keep(dialog, "required_info_resent");
            click(field<ui::controls::FlatButton>(*verify, "change"));
            ASSERT_TRUE(eventually([&] { return dialog.findChild<ui::im::InfoForm*>() != nullptr; }));
            keep(dialog, "required_info_details");
            auto* const info = dialog.findChild<ui::im::InfoForm*>();
            // The name belongs to the row; the line edit to type into is a child of it.
            QWidget* const emailRow = field<QWidget>(*info, "email");
            auto* const email = emailRow->findChild<ui::controls::LineEdit*>();
            // The address must really change, as submitting unchanged details returns to the
            // verify step without a request.
            email->selectAll();
            type(email, "ann@example.org");
            // This method runs once per theme within one sign-in, so the wait is for one request
            // more than were sent before.
            size_t const sent = sentOf("update_account_info").size();
            click(buttonWithText(dialog, "Submit"));
            ASSERT_TRUE(waitForSent("update_account_info", sent + 1));
            // The form is disabled while the update is pending; once it is enabled again the field
            // errors can be drawn.
            ASSERT_TRUE(eventually([&] { return info->isEnabled(); }));
            keep(dialog, "required_info_field_errors");
        }
    }

    void drawAll(char const* scaleName)
    {
        scale = QLatin1String(scaleName);
        // The details are complete but the address is unconfirmed, which makes the
        // required-information dialog start at its verify step.
        ASSERT_TRUE(signInAs(me("ann@example.com", "Ann", "Lee", "ann#0042", false)));
        for (auto const& standard : test_support::standardThemes()) {
            loadTheme(standard);
            theme = standard.name;
            addContactPictures();
            editContactPictures();
            requiredInfoPictures();
        }
    }

    // A pointer and not a copy, so the name must outlive the pictures drawn under that theme.
    char const* theme = "";
    QString scale;
};

} // namespace im_forms_test
