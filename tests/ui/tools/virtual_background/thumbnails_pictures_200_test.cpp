/*
 * Hands "200" to the inherited drawAll, in a test program with a main of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/thumbnails_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vb_thumbnails {

class ThumbnailsPictures200 : public ThumbnailsPictures
{
};

TEST_F(ThumbnailsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace vb_thumbnails
