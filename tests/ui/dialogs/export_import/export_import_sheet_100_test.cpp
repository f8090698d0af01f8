/*
 * Draws the package dialogs under the scale name "100". The assertion comes first, so unless
 * considerDpi() leaves 100 by 100 unchanged, no picture is made.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/export_import/export_import_sheet.h"
#include "ui/helpers/dpi.h"

VZ_USE_TEST_MAIN(interface_application);

namespace export_import_sheet_100_test {

class ExportImportSheetAt100 : public export_import_sheet::ExportImportSheet
{
};

TEST_F(ExportImportSheetAt100, EveryPackageDialogInItsStates)
{
    ASSERT_EQ(ui::helpers::considerDpi(QSize(100, 100)), QSize(100, 100));
    drawAll("100");
}

} // namespace export_import_sheet_100_test
