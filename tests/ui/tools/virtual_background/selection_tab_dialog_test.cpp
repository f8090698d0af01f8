// The selection tab's add button opens the program's file dialog under X: it offers the virtual backgrounds' filter,
// the chosen file is imported, and the next dialog starts in the folder chosen last, remembered under
// "virtual_background".

#include "tests/support/test_main.h"
#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/tools/virtual_background/selection_tab_fixture.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"

#include <QSettings>

VZ_USE_TEST_MAIN(interface_application);

namespace vb_selection_tab {

class SelectionTabDialog : public SelectionTabTest
{
};

TEST_F(SelectionTabDialog, TheAddButtonOpensTheFileDialogAndImportsTheChoice)
{
    startRoot(false);
    keyByColour(layerIds.at(0));
    make({}, Real::fileDialog);
    QString const folder = QDir::homePath() + QStringLiteral("/pictures");
    writePicture(folder + "/Garden.png");

    test_support::FileDialogAnswer answer;
    {
        auto const step = test_support::answerFileDialog(folder + "/Garden.png", answer);
        click("backgroundSelectionAdd");
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return answer.answered; }, 15000));
    }
    EXPECT_EQ(answer.openedIn, QDir(QDir::homePath()).absolutePath());
    ASSERT_FALSE(answer.nameFilters.isEmpty());
    EXPECT_EQ(answer.nameFilters.join(QStringLiteral(";;")), ui::helpers::openVirtualBackgroundFilter());
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return state(layerIds.at(0)).backgroundPath.contains(QStringLiteral("/UserData/Garden__")); }, 15000));
    EXPECT_EQ(QSettings().value(QStringLiteral("virtual_background")).toString(), folder);

    // Cancelled: it started where the last choice was, and nothing more is imported.
    test_support::FileDialogAnswer second;
    {
        auto const step = test_support::answerFileDialog(QString(), second);
        click("backgroundSelectionAdd");
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return second.answered; }, 15000));
    }
    settleTab();
    EXPECT_EQ(second.openedIn, folder);
    EXPECT_EQ(facades().backgrounds().localBackgrounds().size(), 1);
}

} // namespace vb_selection_tab
