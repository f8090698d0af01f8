/*
 * Draws the package dialogs under the scale name "200". The assertion comes first, so unless
 * considerDpi() doubles 100 by 100, no picture is made.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/export_import/export_import_sheet.h"
#include "ui/helpers/dpi.h"

VZ_USE_TEST_MAIN(interface_application);

namespace export_import_sheet_200_test {

class ExportImportSheetAt200 : public export_import_sheet::ExportImportSheet
{
};

TEST_F(ExportImportSheetAt200, EveryPackageDialogInItsStates)
{
    ASSERT_EQ(ui::helpers::considerDpi(QSize(100, 100)), QSize(200, 200));
    drawAll("200");
}

} // namespace export_import_sheet_200_test
