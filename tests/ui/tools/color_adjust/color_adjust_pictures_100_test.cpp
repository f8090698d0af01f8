/*
 * Runs the shared drawing sequence once; the scale passed only ends the pictures' names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/color_adjust/color_adjust_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace color_adjust_test {

class ColorAdjustPictures100 : public ColorAdjustPictures
{
};

TEST_F(ColorAdjustPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace color_adjust_test
