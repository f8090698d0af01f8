/*
 * Runs the inherited drawAll once; its "100" only ends the picture names and sets no scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/lower_third_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace lower_third_panel_test {

class LowerThirdPictures100 : public LowerThirdPictures
{
};

TEST_F(LowerThirdPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace lower_third_panel_test
