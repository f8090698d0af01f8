/*
 * Draws the background card's pictures through the shared fixture, labelled 200, under the
 * interface application's test main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/background_preview_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace background_preview_test {

class BackgroundPreviewPictures200 : public BackgroundPreviewFixture
{
};

TEST_F(BackgroundPreviewPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace background_preview_test
