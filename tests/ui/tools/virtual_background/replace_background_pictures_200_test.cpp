/*
 * Runs the drawing inherited from the shared pictures fixture as a single test, handing it "200"
 * as the scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/replace_background_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace replace_background_fixture {

class ReplaceBackgroundPictures200 : public ReplaceBackgroundPictures
{
};

TEST_F(ReplaceBackgroundPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace replace_background_fixture
