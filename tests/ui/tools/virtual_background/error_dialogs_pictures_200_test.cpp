/*
 * Passes "200" to the inherited drawAll in a single test, whose suite is named after the empty
 * subclass.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/error_dialogs_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vb_error_dialogs_test {

class ErrorDialogPictures200 : public ErrorDialogPictures
{
};

TEST_F(ErrorDialogPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace vb_error_dialogs_test
