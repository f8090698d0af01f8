/*
 * Keeps the same set of pictures under names ending in _200; the text itself scales nothing.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/host_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effects_host_window {

class HostPicturesAt200 : public HostPictures
{
};

TEST_F(HostPicturesAt200, InTheWindowInBothThemes)
{
    keepAll("200");
}

} // namespace effects_host_window
