/*
 * Passes "100" on to end the pictures' names; the argument itself sets no scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/frames/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace tool_frames_test {

class ToolFramesPictures100 : public ToolFramesPictures
{
};

TEST_F(ToolFramesPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace tool_frames_test
