/*
 * Draws the whole set of row pictures once, with names ending in 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/items_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

TEST_F(ItemsPictures, RowsAtOneHundredPercent)
{
    drawAll("100");
}

} // namespace items_test
