/*
 * Draws the dialog sheet at one pixel per point; the DPI check comes first, so no picture gets a
 * wrong scale name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_sheet.h"

VZ_USE_TEST_MAIN(interface_application);

namespace dialog_sheet_100_test {

class DialogSheetAt100 : public dialog_sheet::DialogSheet
{
};

TEST_F(DialogSheetAt100, EveryDialogInItsStates)
{
    ASSERT_EQ(ui::helpers::considerDpi(QSize(100, 100)), QSize(100, 100)) << "72 DPI: a point is a pixel";
    drawAll("100");
}

} // namespace dialog_sheet_100_test
