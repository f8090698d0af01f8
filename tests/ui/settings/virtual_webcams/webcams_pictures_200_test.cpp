#include "tests/support/test_main.h"
#include "tests/ui/settings/virtual_webcams/webcams_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace webcams_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using WebcamsPictures200 = WebcamsPictures;

TEST_F(WebcamsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace webcams_test
