/*
 * Saves the form's pictures under names ending in "100"; the DPI sets their size.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/ip_camera/authorization_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace authorization_test {

TEST_F(AuthorizationPictures, At100Percent)
{
    drawAll("100");
}

} // namespace authorization_test
