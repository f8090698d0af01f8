/*
 * Draws the tools window in both themes, naming the pictures "100".
 */
#include "tests/ui/dialogs/overlay/tools_pictures.h"

namespace overlay_tools_test {

class ToolsPictures100 : public ToolsPictures
{
};

TEST_F(ToolsPictures100, BothThemes)
{
    drawAll("100");
}

} // namespace overlay_tools_test
