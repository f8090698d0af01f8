#include "tests/support/test_main.h"
#include "tests/ui/settings/hotkeys/hotkeys_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace hotkeys_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using HotkeysPictures200 = HotkeysPictures;

TEST_F(HotkeysPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace hotkeys_test
