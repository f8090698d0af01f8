/*
 * Gives each test a newly built, visible form together with direct pointers to its two line edits,
 * looked up by object name. The helpers send keys to whichever edit they are given, so a test can
 * act on the edits and read the result through either the form or the edit.
 */
#pragma once

// The login form on a real application object, shown on its own as a window, typed into with QTest as a user types.

#include "tests/support/pictures.h"
#include "tests/support/typing.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/ip_camera/authorization.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace authorization_test {

using ui::controls::LineEdit;
using ui::dialogs::ip_camera::Authorization;

class AuthorizationTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        form = std::make_unique<Authorization>();
        form->resize(260, 100);
        showTopLevel(form.get());
        login = form->findChild<LineEdit*>(QStringLiteral("login"));
        password = form->findChild<LineEdit*>(QStringLiteral("password"));
        // A fatal failure here makes gtest skip the test body, so tests use both pointers
        // unchecked.
        ASSERT_NE(login, nullptr);
        ASSERT_NE(password, nullptr);
    }

    void TearDown() override
    {
        form.reset();
        ThemedWidgets::TearDown();
    }

    static void typeInto(LineEdit* field, QString const& text) { test_support::typeCharacters(field, text); }

    static void erase(LineEdit* field)
    {
        field->setFocus();
        // Backspace removes what stands before the cursor, so the loop relies on the cursor being
        // behind the last character.
        while (!field->text().isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
    }

    std::unique_ptr<Authorization> form;
    // Owned by the form: both pointers dangle once it is reset.
    LineEdit* login = nullptr;
    LineEdit* password = nullptr;
};

} // namespace authorization_test
