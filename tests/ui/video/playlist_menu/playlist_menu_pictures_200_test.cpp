/*
 * Runs the shared drawing once and labels its pictures with 200 as their scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist_menu/playlist_menu_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_menu_pictures {

class PlaylistMenuPictures200 : public PlaylistMenuPictures
{
};

TEST_F(PlaylistMenuPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace playlist_menu_pictures
