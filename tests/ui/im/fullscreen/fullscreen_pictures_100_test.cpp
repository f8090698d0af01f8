/*
 * One test takes a single call window through keepAll's states in order, passing scale 100 with
 * each picture.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class FullscreenPictures100 : public FullscreenPictures
{
};

TEST_F(FullscreenPictures100, EveryStateAt100Percent)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
} // namespace im_test
