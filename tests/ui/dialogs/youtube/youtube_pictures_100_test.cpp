/*
 * Draws the shared picture set once, passing 100 as the scale's name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/youtube/youtube_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_pictures {

TEST_F(YoutubePictures, At100Percent)
{
    drawAll("100");
}

} // namespace youtube_pictures
