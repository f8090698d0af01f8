/*
 * Checks that each way of leaving the new project dialog gives the right pair of values: the modal
 * result and the choice read from newProjectResult(). A table of actions is run through runModal,
 * with a fresh dialog for each row so that no choice carries over.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/dialogs/new_project_dialog.h"

#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace new_project_dialog_test {

using namespace dialog_kit;
using ui::dialogs::NewProjectDialog;

class NewProjectDialogTest : public DialogKitTest
{
};

TEST_F(NewProjectDialogTest, EachWayOutGivesItsResultAndChoice)
{
    struct Case
    {
        char const* name;
        std::function<void(NewProjectDialog&)> answer;
        int result;
        // 0 is save, 1 is do not save and 2 is cancel. The choice is needed beside the result
        // because saving and not saving both end with 1, QDialog::Accepted.
        int choice;
    } const cases[] = {
        {"Save", [](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Save"))); }, 1, 0},
        {"Do not save", [](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Do not save"))); }, 1, 1},
        {"Cancel", [](NewProjectDialog& d) { click(buttonWithText(d, QStringLiteral("Cancel"))); }, 0, 2},
        {"cross", [](NewProjectDialog& d) { click(textlessButton(d)); }, 0, 2},
        {"Escape", [](NewProjectDialog& d) { press(&d, Qt::Key_Escape); }, 0, 2},
        {"Return", [](NewProjectDialog& d) { press(&d, Qt::Key_Return); }, 1, 0},
        {"Tab to Do not save, Space",
         [](NewProjectDialog& d) {
             // Starting from Cancel and stepping back once makes the row check the tab order as
             // well as the Space key.
             buttonWithText(d, QStringLiteral("Cancel"))->setFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
             ASSERT_EQ(QApplication::focusWidget(), buttonWithText(d, QStringLiteral("Do not save")));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         },
         1, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NewProjectDialog dialog;
        // The choice is already "cancel" before anything is pressed, so a dialog left without an
        // answer never reads as "save".
        EXPECT_EQ(dialog.newProjectResult(), 2);
        bool visibleAfterClick = false;
        bool closed = false;
        int const result = runModal<NewProjectDialog>(
            dialog,
            [&](NewProjectDialog& d) {
                c.answer(d);
                // Read inside the callback, straight after the action, when a clicked button must
                // not have closed the dialog yet.
                visibleAfterClick = d.isVisible();
            },
            &closed);
        EXPECT_TRUE(closed);
        // Escape and Return may close the dialog during the key press itself, so they skip the
        // visibility check. The Space row is not exempt, since it works by pressing a button.
        bool const byKey = std::string(c.name) == "Escape" || std::string(c.name) == "Return";
        if (!byKey)
            EXPECT_TRUE(visibleAfterClick) << "the dialog closes after the click handling";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.newProjectResult(), c.choice);
    }
}

// The auto-close of the scaffolding answers as Cancel does.
TEST_F(NewProjectDialogTest, AnAutoClosedDialogIsCancelled)
{
    NewProjectDialog dialog;
    EXPECT_EQ(dialog.showDialog(2), QDialog::Rejected);
    EXPECT_EQ(dialog.newProjectResult(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace new_project_dialog_test
