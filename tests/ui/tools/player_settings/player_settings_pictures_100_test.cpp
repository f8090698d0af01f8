/*
 * Keeps the section's pictures under names ending in "_100"; the argument only labels them and
 * sets no scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/player_settings/player_settings_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace player_settings_test {

class PlayerSettingsPictures100 : public PlayerSettingsPictures
{
};

TEST_F(PlayerSettingsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace player_settings_test
