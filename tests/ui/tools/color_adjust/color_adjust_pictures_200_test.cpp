/*
 * Runs the same drawing sequence for the 200 % sheet; the argument only names the pictures.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/color_adjust/color_adjust_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace color_adjust_test {

class ColorAdjustPictures200 : public ColorAdjustPictures
{
};

TEST_F(ColorAdjustPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace color_adjust_test
