/*
 * Runs the inherited drawAll once with "100", in a test program that has its own main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/browser_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effects_browser {

class EffectsBrowserPictures100 : public EffectsBrowserPictures
{
};

TEST_F(EffectsBrowserPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace effects_browser
