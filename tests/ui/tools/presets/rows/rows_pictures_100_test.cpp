/*
 * Draws the row pictures with 100 as the scale label in their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/rows/rows_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace rows_test {

class RowsPictures100 : public RowsPictures
{
};

TEST_F(RowsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace rows_test
