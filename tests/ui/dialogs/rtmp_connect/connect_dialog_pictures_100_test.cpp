/*
 * Runs the shared picture drawing once, in both themes, with the scale name "100".
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_test {

TEST_F(ConnectDialogPictures, At100Percent)
{
    drawAll("100");
}

} // namespace connect_dialog_test
