/*
 * Draws the same set with names ending in 200, under a suite of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/items_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

class ItemsPictures200 : public ItemsPictures
{
};

TEST_F(ItemsPictures200, RowsAtTwoHundredPercent)
{
    drawAll("200");
}

} // namespace items_test
