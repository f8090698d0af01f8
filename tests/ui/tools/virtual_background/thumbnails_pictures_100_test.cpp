/*
 * Passes "100" to the inherited drawAll, in a test program with a main of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/thumbnails_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vb_thumbnails {

class ThumbnailsPictures100 : public ThumbnailsPictures
{
};

TEST_F(ThumbnailsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace vb_thumbnails
