/*
 * Runs the shared drawing once, with 100 as the label that ends each picture's name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/buttons/buttons_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace buttons_pictures {

class ButtonsPictures100 : public ButtonsPictures
{
};

TEST_F(ButtonsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace buttons_pictures
