/*
 * Draws the sheets named "100"; the DPI itself comes from the environment.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/trans/trans_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace trans_pictures {

TEST_F(TransPictures, At100Percent)
{
    drawAll("100");
}

} // namespace trans_pictures
