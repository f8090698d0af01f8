/*
 * Makes the same pass over both themes, with picture names ending in 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/overlays/live_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LivePictures200 : public live_pictures::LivePictures
{
};

TEST_F(LivePictures200, BothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
