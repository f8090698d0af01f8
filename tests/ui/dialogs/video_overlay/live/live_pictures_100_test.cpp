/*
 * Runs the inherited drawing of the live window once, passing 100 as the scale name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/live_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace live_pictures {

class LivePictures100 : public LivePictures
{
};

TEST_F(LivePictures100, At100Percent)
{
    drawAll("100");
}

} // namespace live_pictures
