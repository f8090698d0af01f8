/*
 * Runs the shared picture pass once; "100" only ends the picture names and sets no scale itself.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/host_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effects_host_window {

class HostPicturesAt100 : public HostPictures
{
};

TEST_F(HostPicturesAt100, InTheWindowInBothThemes)
{
    keepAll("100");
}

} // namespace effects_host_window
