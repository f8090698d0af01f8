#include "tests/support/test_main.h"
#include "tests/ui/dialogs/sharing/sharing_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace sharing_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using SharingPicturesDouble = SharingPictures;
TEST_F(SharingPicturesDouble, At200Percent)
{
    drawAll("200");
}

} // namespace sharing_test
