/*
 * Keeps the call window's pictures under scale 200; a failed ASSERT in keepAll skips the states
 * after it.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class FullscreenPictures200 : public FullscreenPictures
{
};

TEST_F(FullscreenPictures200, EveryStateAt200Percent)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
} // namespace im_test
