/*
 * Runs the shared drawing sequence with "100", which drawAll uses only in the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/gallery/panels/gallery_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace gallery_host_test {

class GalleryPictures100 : public GalleryPictures
{
};

TEST_F(GalleryPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace gallery_host_test
