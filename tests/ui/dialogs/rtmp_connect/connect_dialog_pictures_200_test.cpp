#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using ConnectDialogPicturesDouble = ConnectDialogPictures;
TEST_F(ConnectDialogPicturesDouble, At200Percent)
{
    drawAll("200");
}

} // namespace connect_dialog_test
