/*
 * Draws the dialog sheet at two pixels per point; at any other DPI the test stops before a picture
 * is kept.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_sheet.h"

VZ_USE_TEST_MAIN(interface_application);

namespace dialog_sheet_200_test {

class DialogSheetAt200 : public dialog_sheet::DialogSheet
{
};

TEST_F(DialogSheetAt200, EveryDialogInItsStates)
{
    ASSERT_EQ(ui::helpers::considerDpi(QSize(100, 100)), QSize(200, 200)) << "144 DPI: a point is two pixels";
    drawAll("200");
}

} // namespace dialog_sheet_200_test
