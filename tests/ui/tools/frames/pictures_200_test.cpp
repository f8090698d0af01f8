/*
 * Passes "200" on to end the pictures' names; the argument itself sets no scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/frames/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace tool_frames_test {

class ToolFramesPictures200 : public ToolFramesPictures
{
};

TEST_F(ToolFramesPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace tool_frames_test
