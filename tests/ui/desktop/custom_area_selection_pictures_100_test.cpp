/*
 * Keeps the selection pictures; "100" only ends their names, setting no scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/custom_area_selection_pictures.h"

VZ_USE_TEST_MAIN(two_displays);

namespace area_selection_test {

TEST_F(AreaSelectionPictures, At100Percent)
{
    drawAll("100");
}

} // namespace area_selection_test
