/*
 * Draws the 100 % sheet of the playlist page and dialog pictures.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist/playlist_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_pictures {

TEST_F(PlaylistPictures, At100Percent)
{
    drawAll("100");
}

} // namespace playlist_pictures
