/*
 * Runs both drawing routines as separate tests in one program, with 100 as the scale in the
 * picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/playlist/playlist_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_playlist_test {

class PlaylistPictures100 : public PlaylistPictures
{
};

TEST_F(PlaylistPictures100, At100Percent)
{
    drawAll("100");
}

TEST_F(PlaylistPictures100, SettingsAt100Percent)
{
    drawSettings("100");
}

} // namespace audio_playlist_test
