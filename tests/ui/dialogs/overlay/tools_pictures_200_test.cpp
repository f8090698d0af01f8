/*
 * Draws the tools window in both themes, naming the pictures "200".
 */
#include "tests/ui/dialogs/overlay/tools_pictures.h"

namespace overlay_tools_test {

class ToolsPictures200 : public ToolsPictures
{
};

TEST_F(ToolsPictures200, BothThemes)
{
    drawAll("200");
}

} // namespace overlay_tools_test
