#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace overlay_buttons_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using OverlayPictures200 = OverlayPictures;

TEST_F(OverlayPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace overlay_buttons_test
