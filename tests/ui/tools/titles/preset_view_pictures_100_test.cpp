/*
 * Runs the shared picture sequence; "100" only ends each picture's name, as drawAll itself sets no
 * scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/preset_view_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace preset_view_pictures {

class PresetViewPictures100 : public PresetViewPictures
{
};

TEST_F(PresetViewPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace preset_view_pictures
