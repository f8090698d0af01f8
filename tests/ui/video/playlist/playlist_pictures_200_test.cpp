/*
 * Draws the 200 % sheet of the same pictures.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist/playlist_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_pictures {

// Gives this sheet a suite name of its own.
class PlaylistPictures200 : public PlaylistPictures
{
};

TEST_F(PlaylistPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace playlist_pictures
