/*
 * Draws the media pages in the standard themes, ending every picture's name in "_100".
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/media_views/media_views_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_devices {

class MediaViewsPictures100 : public MediaViewsPictures
{
};

TEST_F(MediaViewsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace audio_devices
