#include "tests/support/test_main.h"
#include "tests/ui/desktop/custom_area_selection_pictures.h"

VZ_USE_TEST_MAIN(two_displays);

namespace area_selection_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using AreaSelectionPicturesDouble = AreaSelectionPictures;

TEST_F(AreaSelectionPicturesDouble, At200Percent)
{
    drawAll("200");
}

} // namespace area_selection_test
