/*
 * Draws the audio devices pictures under the scale label "200"; the base fixture does everything
 * else.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/devices/devices_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_devices {

class DevicesPictures200 : public DevicesPictures
{
};

TEST_F(DevicesPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace audio_devices
