/*
 * Draws the shared set of pictures in a single test, under names ending in _100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/expander/tool_expander_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace tool_expander_test {

class ToolExpanderPictures100 : public ToolExpanderPictures
{
};

TEST_F(ToolExpanderPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace tool_expander_test
