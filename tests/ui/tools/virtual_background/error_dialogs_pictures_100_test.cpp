/*
 * Runs the inherited drawAll once with "100"; the empty subclass only gives the test its own suite
 * name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/error_dialogs_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vb_error_dialogs_test {

class ErrorDialogPictures100 : public ErrorDialogPictures
{
};

TEST_F(ErrorDialogPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace vb_error_dialogs_test
