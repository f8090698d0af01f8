/*
 * Drives DelayDialog over the range 1 to 9999 through its field, its step buttons and its closing
 * keys. The two table tests build a fresh dialog for each case and let runModal carry out the
 * case's action once the dialog is visible. The dialog lives on the test's stack and outlasts
 * runModal, so currentDelay is read after closing, as a caller would read it. The last test holds
 * the plus button down and reads the value while the dialog is still open.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/delay_dialog.h"

#include <QMouseEvent>

VZ_USE_TEST_MAIN(interface_application);

namespace delay_dialog_test {

using namespace dialog_kit;
using ui::dialogs::DelayDialog;

ui::controls::LineEdit* inputOf(DelayDialog& dialog)
{
    return dialog.findChild<ui::controls::LineEdit*>();
}

// The minus and plus buttons: the flat buttons without a text, left to right.
QList<ui::controls::FlatButton*> stepButtons(DelayDialog& dialog)
{
    QList<ui::controls::FlatButton*> buttons;
    for (auto* const button : dialog.findChildren<ui::controls::FlatButton*>())
        if (button->text().isEmpty())
            buttons.append(button);
    // The tests take [0] as minus and [1] as plus, so the order matters. x() is relative to the
    // parent, which makes the comparison meaningful for buttons that share one.
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return buttons;
}

class DelayDialogTest : public DialogKitTest
{
};

// The field as the user edits it: the keys go to the field with the focus.
TEST_F(DelayDialogTest, TheFieldKeepsToItsRangeAndItsDigits)
{
    // shown is the field's text just before Return, delay the value after closing. They are kept
    // apart because they can differ: the cleared field shows nothing, yet the dialog answers 5.
    struct Case
    {
        char const* name;
        int value;
        std::function<void(ui::controls::LineEdit*)> edit;
        QString shown;
        int delay;
    } const cases[] = {
        {"a fifth digit is refused", 5,
         [](ui::controls::LineEdit* e) {
             // Selecting first makes the keys replace the 5 instead of adding to it. 1 to 4 then
             // fill the field and the last 5 is dropped.
             e->selectAll();
             QTest::keyClicks(e, QStringLiteral("12345"));
         },
         QStringLiteral("1234"), 1234},
        {"a cleared field stands for the initial value", 5,
         [](ui::controls::LineEdit* e) {
             e->selectAll();
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         QString(), 5},
        {"0 becomes the minimum at once", 5,
         [](ui::controls::LineEdit* e) {
             e->selectAll();
             QTest::keyClicks(e, QStringLiteral("0"));
         },
         QStringLiteral("1"), 1},
        {"letters are refused", 5, [](ui::controls::LineEdit* e) { QTest::keyClicks(e, QStringLiteral("a-")); },
         QStringLiteral("5"), 5},
        {"Up on the maximum stays", 9999, [](ui::controls::LineEdit* e) { QTest::keyClick(e, Qt::Key_Up); },
         QStringLiteral("9999"), 9999},
        {"Down on the minimum stays", 1, [](ui::controls::LineEdit* e) { QTest::keyClick(e, Qt::Key_Down); },
         QStringLiteral("1"), 1},
        {"Up and Down step by one", 40,
         [](ui::controls::LineEdit* e) {
             // 40 goes to 41, 42 and back to 41, so both directions must work for the case to
             // pass.
             QTest::keyClick(e, Qt::Key_Up);
             QTest::keyClick(e, Qt::Key_Up);
             QTest::keyClick(e, Qt::Key_Down);
         },
         QStringLiteral("41"), 41},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DelayDialog dialog(1, 9999, c.value, QStringLiteral("Items Duration"));
        QString shown;
        bool focused = false;
        int const result = runModal<DelayDialog>(dialog, [&](DelayDialog& d) {
            // The outcome is only noted here and checked after closing, so a missed focus still
            // lets the action run on to Return.
            focused = waitFor([&] { return QApplication::focusWidget() == inputOf(d); });
            c.edit(inputOf(d));
            QApplication::processEvents();
            // Read before Return, while the field still shows what the edit alone made of it.
            shown = inputOf(d)->text();
            press(&d, Qt::Key_Return);
        });
        EXPECT_TRUE(focused) << "the field has the focus once shown";
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.currentDelay(), c.delay);
    }
}

TEST_F(DelayDialogTest, TheButtonsStepSetAndCancel)
{
    // result holds the plain values of QDialog::Accepted (1) and QDialog::Rejected (0). On the two
    // ways out without Set, delay must be the initial 10.
    struct Case
    {
        char const* name;
        std::function<void(DelayDialog&)> answer;
        int result;
        int delay;
    } const cases[] = {
        {"plus, Set",
         [](DelayDialog& d) {
             click(stepButtons(d)[1]);
             click(buttonWithText(d, QStringLiteral("Set")));
         },
         1, 11},
        {"minus twice, Set",
         [](DelayDialog& d) {
             // Two single steps down: 10, 9, 8.
             click(stepButtons(d)[0]);
             click(stepButtons(d)[0]);
             click(buttonWithText(d, QStringLiteral("Set")));
         },
         1, 8},
        {"Cancel", [](DelayDialog& d) { click(buttonWithText(d, QStringLiteral("Cancel"))); }, 0, 10},
        {"Escape", [](DelayDialog& d) { press(&d, Qt::Key_Escape); }, 0, 10},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        DelayDialog dialog(1, 9999, 10, QStringLiteral("Items Duration"));
        auto const steps = stepButtons(dialog);
        // Stops the test before an action could index a button that is not there.
        ASSERT_EQ(steps.size(), 2);
        for (auto* const step : steps)
            EXPECT_EQ(step->focusPolicy(), Qt::NoFocus) << "the field keeps the focus";
        // runModal rejects a dialog that stays open, which also gives 0. Without this flag, Cancel
        // and Escape would pass even if they did nothing.
        bool closed = false;
        EXPECT_EQ(runModal<DelayDialog>(dialog, c.answer, &closed), c.result);
        EXPECT_TRUE(closed);
        EXPECT_EQ(dialog.currentDelay(), c.delay);
    }
}

// Holding plus down counts on by itself.
TEST_F(DelayDialogTest, HoldingPlusCountsUpRepeatedly)
{
    DelayDialog dialog(1, 9999, 10, QStringLiteral("Items Duration"));
    int value = 0;
    runModal<DelayDialog>(dialog, [&](DelayDialog& d) {
        ui::controls::FlatButton* const plus = stepButtons(d)[1];
        QPoint const centre = plus->rect().center();
        // The pointer rests on the button: the offscreen screen has no pointer to move there.
        plus->setAttribute(Qt::WA_UnderMouse);
        QMouseEvent down(QEvent::MouseButtonPress, centre, plus->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(plus, &down);
        // A single step from 10 gives 11, so 14 is reached only if the held button keeps stepping.
        // If the wait runs out first, the release and the reject still follow and the check at the
        // end fails.
        waitFor([&] { return d.currentDelay() >= 14; });
        QMouseEvent up(QEvent::MouseButtonRelease, centre, plus->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(plus, &up);
        value = d.currentDelay();
        d.reject();
    });
    // At least, not exactly: the count may pass 14 before the wait looks again.
    EXPECT_GE(value, 14);
}

} // namespace delay_dialog_test
