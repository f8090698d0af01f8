#include "tests/support/test_main.h"
#include "tests/ui/dialogs/ip_camera/authorization_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace authorization_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using AuthorizationPicturesDouble = AuthorizationPictures;

TEST_F(AuthorizationPicturesDouble, At200Percent)
{
    drawAll("200");
}

} // namespace authorization_test
