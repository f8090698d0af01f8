/*
 * Runs the inherited drawAll once with "200", in a test program that has its own main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/browser_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effects_browser {

class EffectsBrowserPictures200 : public EffectsBrowserPictures
{
};

TEST_F(EffectsBrowserPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace effects_browser
