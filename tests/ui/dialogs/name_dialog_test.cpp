/*
 * Drives a name dialog through its own child widgets, as a user would, and checks when a name may
 * be accepted. Tests either run the dialog through runModal, whose callback acts while it is up,
 * or set and type names on it directly. The two finders below give the field and the Create
 * button, and settle() has to run between typing and reading the button's state.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/name_dialog.h"

VZ_USE_TEST_MAIN(interface_application);

namespace name_dialog_test {

using namespace dialog_kit;
using ui::dialogs::NameDialog;

ui::controls::LineEdit* fieldOf(NameDialog& dialog)
{
    // findChild gives the first match in the widget tree, or null if there is none, so the tests
    // rely on the dialog holding a single line edit.
    return dialog.findChild<ui::controls::LineEdit*>();
}

ui::controls::FlatButton* createOf(NameDialog& dialog)
{
    return buttonWithText(dialog, QStringLiteral("Create"));
}

// The input's textChanged reaches the button through a queued connection.
void settle()
{
    // The posted queued calls are delivered first; the second call then handles the events those
    // calls caused.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

class NameDialogTest : public DialogKitTest
{
};

TEST_F(NameDialogTest, TheFieldHasTheFocusAndTypingEnablesCreate)
{
    NameDialog dialog;
    dialog.setWindowTitle(QStringLiteral("New folder"));
    dialog.setInputPlaceholderText(QStringLiteral("Folder name"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New folder"));
    EXPECT_EQ(dialog.inputPlaceholderText(), QStringLiteral("Folder name"));
    QString typed;
    int const result = runModal<NameDialog>(dialog, [&](NameDialog& d) {
        EXPECT_FALSE(createOf(d)->isEnabled()) << "an empty name";
        // Once on screen the field holds the focus, so the user types straight away.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == fieldOf(d); }));
        // One letter is enough to make the name valid, but Create is only up to date after
        // settle().
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        settle();
        EXPECT_TRUE(createOf(d)->isEnabled());
        // The slash and the exclamation mark are dropped one by one while the keys around them go
        // in, so "x" grows to "xEffects 2_b".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/Effects 2_b!"));
        // Taken before Return closes the dialog, to show at the end that closing leaves the name
        // as it was.
        typed = d.name();
        press(&d, Qt::Key_Return);
    });
    EXPECT_EQ(typed, QStringLiteral("xEffects 2_b")) << "only letters, digits, underscores and blanks";
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.name(), typed);
}

TEST_F(NameDialogTest, ReservedNamesKeepCreateDisabledInAnyLetterCase)
{
    NameDialog dialog;
    dialog.setReservedNames({QStringLiteral("Effects")});
    // A second call adds to the reserved names and does not replace them: the cases refuse both
    // "Effects" and "Blur".
    dialog.setReservedNames({QStringLiteral("Blur")});
    struct Case
    {
        char const* name;
        // "Effects 2" is allowed because the whole name is compared, not its beginning; an empty
        // name is refused although nobody reserved it.
        bool enabled;
    } const cases[] = {{"Effects", false}, {"effects", false},  {"EFFECTS", false},
                       {"blur", false},    {"Effects 2", true}, {"", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.setName(QString::fromLatin1(c.name));
        // There is no settle() here: after setName the button must be right at once, as in the
        // step from "blur" (off) to "Effects 2" (on).
        EXPECT_EQ(createOf(dialog)->isEnabled(), c.enabled);
    }
    // A reserved name typed by the user, letter by letter.
    dialog.setName(QString());
    dialog.show();
    // The shorter "eFFect" is still a free name, so the last letter has to switch Create off
    // again.
    QTest::keyClicks(fieldOf(dialog), QStringLiteral("eFFects"));
    settle();
    EXPECT_FALSE(createOf(dialog)->isEnabled());
    dialog.hide();
}

// accept() with an invalid name does nothing, however it is reached: the button, Return or a direct call.
TEST_F(NameDialogTest, AnInvalidNameIsNeverAccepted)
{
    NameDialog dialog;
    dialog.setReservedNames({QStringLiteral("Effects")});
    dialog.setName(QStringLiteral("EFFECTS"));
    // Starts as true so that the check for false proves runModal wrote it.
    bool closed = true;
    int const result = runModal<NameDialog>(
        dialog,
        [](NameDialog& d) {
            // The three attempts run in a row on one open dialog; if one of them closed it, the
            // visibility check at the end would fail.
            d.accept();
            click(createOf(d));
            press(&d, Qt::Key_Return);
            settle();
            EXPECT_TRUE(d.isVisible());
        },
        &closed);
    EXPECT_FALSE(closed);
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(NameDialogTest, NamesAreRefusedBeyond256CharactersAndWithASlash)
{
    NameDialog dialog;
    // A name set from the program is refused as a whole and leaves the field empty; it is not cut
    // down to "ab", as typing would do.
    dialog.setName(QStringLiteral("a/b"));
    EXPECT_EQ(dialog.name(), QString()) << "a slash is refused, also from the program";
    dialog.show();
    fieldOf(dialog)->setFocus();
    // One key more than fits: the 257th is dropped and the first 256 stay.
    QTest::keyClicks(fieldOf(dialog), QString(257, QLatin1Char('n')));
    EXPECT_EQ(dialog.name().size(), 256);
    dialog.hide();
}

TEST_F(NameDialogTest, CancelCrossAndEscapeReject)
{
    struct Case
    {
        char const* name;
        std::function<void(NameDialog&)> answer;
    } const cases[] = {
        {"Cancel", [](NameDialog& d) { click(buttonWithText(d, QStringLiteral("Cancel"))); }},
        {"cross", [](NameDialog& d) { click(textlessButton(d)); }},
        {"Escape", [](NameDialog& d) { press(&d, Qt::Key_Escape); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NameDialog dialog;
        // A valid name, so that the rejection comes from the way out and not from a name that
        // could not be accepted.
        dialog.setName(QStringLiteral("Folder"));
        bool closed = false;
        EXPECT_EQ(runModal<NameDialog>(dialog, c.answer, &closed), QDialog::Rejected);
        EXPECT_TRUE(closed);
    }
}

} // namespace name_dialog_test
