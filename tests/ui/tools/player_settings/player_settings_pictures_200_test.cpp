/*
 * Runs the shared drawing sequence with picture names ending in "_200", a label that does not
 * itself enlarge anything.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/player_settings/player_settings_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace player_settings_test {

class PlayerSettingsPictures200 : public PlayerSettingsPictures
{
};

TEST_F(PlayerSettingsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace player_settings_test
