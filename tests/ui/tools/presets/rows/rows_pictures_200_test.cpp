/*
 * Draws the row pictures with 200 as the scale label in their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/rows/rows_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace rows_test {

class RowsPictures200 : public RowsPictures
{
};

TEST_F(RowsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace rows_test
