#include "tests/support/test_main.h"
#include "tests/ui/settings/video/video_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace video_view_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using VideoPictures200 = VideoPictures;

TEST_F(VideoPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace video_view_test
