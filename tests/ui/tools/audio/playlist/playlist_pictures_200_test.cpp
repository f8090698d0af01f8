/*
 * Runs both drawing routines as separate tests in one program, with 200 as the scale in the
 * picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/playlist/playlist_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_playlist_test {

class PlaylistPictures200 : public PlaylistPictures
{
};

TEST_F(PlaylistPictures200, At200Percent)
{
    drawAll("200");
}

TEST_F(PlaylistPictures200, SettingsAt200Percent)
{
    drawSettings("200");
}

} // namespace audio_playlist_test
