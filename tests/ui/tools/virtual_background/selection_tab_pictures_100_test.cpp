/*
 * Runs the inherited drawing once, for the 100 % sheet.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/selection_tab_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vb_selection_tab {

class SelectionTabPictures100 : public SelectionTabPictures
{
};

TEST_F(SelectionTabPictures100, At100Percent)
{
    // The text only ends the picture names, as in "_100"; it sets no scaling.
    drawAll("100");
}

} // namespace vb_selection_tab
