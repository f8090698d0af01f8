#include "tests/support/test_main.h"
#include "tests/ui/settings/virtual_webcams/webcams_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace webcams_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using WebcamsPictures100 = WebcamsPictures;

TEST_F(WebcamsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace webcams_test
