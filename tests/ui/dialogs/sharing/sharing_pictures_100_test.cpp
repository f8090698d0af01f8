/*
 * Draws the whole sheet once, with "100" as its scale name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/sharing/sharing_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace sharing_test {

TEST_F(SharingPictures, At100Percent)
{
    drawAll("100");
}

} // namespace sharing_test
