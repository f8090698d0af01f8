/*
 * Runs the inherited drawing of the live window once, passing 200 as the scale name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/live_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace live_pictures {

class LivePictures200 : public LivePictures
{
};

TEST_F(LivePictures200, At200Percent)
{
    drawAll("200");
}

} // namespace live_pictures
