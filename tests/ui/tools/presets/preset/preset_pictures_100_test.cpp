/*
 * Draws the full set of preset pictures with file names ending in 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/preset/preset_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace preset_widget_test {

TEST_F(PresetPictures, At100Percent)
{
    drawAll("100");
}

} // namespace preset_widget_test
