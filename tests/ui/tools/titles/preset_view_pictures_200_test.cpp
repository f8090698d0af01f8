/*
 * Runs the same sequence with names like title_editor_menu_night_200, distinct from those ending
 * in 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/preset_view_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace preset_view_pictures {

class PresetViewPictures200 : public PresetViewPictures
{
};

TEST_F(PresetViewPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace preset_view_pictures
