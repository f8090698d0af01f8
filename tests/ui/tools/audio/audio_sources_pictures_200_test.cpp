/*
 * Runs the shared picture sequence as a program of its own, with "200" ending each picture's name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/audio_sources_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace audio_sources_test {

class AudioSourcesPictures200 : public AudioSourcesPictures
{
};

TEST_F(AudioSourcesPictures200, KeepsThePanelItsRowsAndMenus)
{
    keepAll(QStringLiteral("200"));
}

} // namespace audio_sources_test
