/*
 * Runs keepAll once for both themes; the 100 merely ends the picture names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/overlays/live_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LivePictures100 : public live_pictures::LivePictures
{
};

TEST_F(LivePictures100, BothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
