/*
 * Draws the audio devices pictures under the scale label "100"; the base fixture does everything
 * else.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/devices/devices_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_devices {

class DevicesPictures100 : public DevicesPictures
{
};

TEST_F(DevicesPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace audio_devices
