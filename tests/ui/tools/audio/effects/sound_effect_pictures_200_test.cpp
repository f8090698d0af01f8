/*
 * Draws the sound effect pictures under the scale label "200"; the base fixture does everything
 * else.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/effects/sound_effect_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_widgets {

class SoundEffectPictures200 : public SoundEffectPictures
{
};

TEST_F(SoundEffectPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace audio_widgets
