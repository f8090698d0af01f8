/*
 * Draws the sound effect pictures under the scale label "100"; the base fixture does everything
 * else.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/effects/sound_effect_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_widgets {

class SoundEffectPictures100 : public SoundEffectPictures
{
};

TEST_F(SoundEffectPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace audio_widgets
