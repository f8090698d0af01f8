/*
 * Runs the same dialog picture sequence under the 200 label.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/save_dialog_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace save_dialog_test {

class SaveDialogPictures200 : public SaveDialogPictures
{
};

TEST_F(SaveDialogPictures200, At200Percent)
{
    // The suffix keeps these picture names distinct from those ending in 100.
    drawAll("200");
}

} // namespace save_dialog_test
