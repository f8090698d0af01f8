#include "tests/support/test_main.h"
#include "tests/ui/settings/rtmp/rtmp_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using RtmpPictures200 = RtmpPictures;

TEST_F(RtmpPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace rtmp_settings_test
