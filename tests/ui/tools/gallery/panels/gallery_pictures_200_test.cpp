/*
 * Runs the shared drawing sequence with "200", which drawAll uses only in the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/gallery/panels/gallery_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace gallery_host_test {

class GalleryPictures200 : public GalleryPictures
{
};

TEST_F(GalleryPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace gallery_host_test
