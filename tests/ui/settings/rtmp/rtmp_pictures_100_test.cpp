#include "tests/support/test_main.h"
#include "tests/ui/settings/rtmp/rtmp_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using RtmpPictures100 = RtmpPictures;

TEST_F(RtmpPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace rtmp_settings_test
