/*
 * Runs the shared drawing routine once and labels every picture it keeps with 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/keying_settings_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace keying_settings {

class KeyingPictures200 : public KeyingPictures
{
};

TEST_F(KeyingPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace keying_settings
