/*
 * Runs the same drawing labelled 200, so its pictures never share a name with the 100 ones.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/buttons/buttons_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace buttons_pictures {

class ButtonsPictures200 : public ButtonsPictures
{
};

TEST_F(ButtonsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace buttons_pictures
