/*
 * Checks the thumbnail size at 200 percent, then drops the context and the manager so that the
 * picture sheets are drawn without them.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/gallery/preview_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace gallery_test {

class MediaPreviewPictures200 : public PreviewFixture
{
};

TEST_F(MediaPreviewPictures200, PicturesAt200Percent)
{
    makeContext();
    EXPECT_EQ(context->thumbnailSize(), QSize(176, 120)) << "88 by 60 points at 144 DPI";
    context.reset();
    manager.reset();
    drawSheets("200");
}

} // namespace gallery_test
