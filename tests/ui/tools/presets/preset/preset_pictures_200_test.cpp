/*
 * Draws the preset pictures under a suite name of their own, with file names ending in 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/preset/preset_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace preset_widget_test {

class PresetPictures200 : public PresetPictures
{
};

TEST_F(PresetPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace preset_widget_test
