/*
 * Runs the shared dialog picture sequence under the 100 label.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/save_dialog_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace save_dialog_test {

class SaveDialogPictures100 : public SaveDialogPictures
{
};

TEST_F(SaveDialogPictures100, At100Percent)
{
    // The argument only ends each picture's name; drawAll itself sets no scaling.
    drawAll("100");
}

} // namespace save_dialog_test
