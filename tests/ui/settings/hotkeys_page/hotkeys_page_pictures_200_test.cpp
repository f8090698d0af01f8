#include "tests/support/test_main.h"
#include "tests/ui/settings/hotkeys_page/hotkeys_page_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace hotkeys_page_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using HotkeysPagePictures200 = HotkeysPagePictures;

TEST_F(HotkeysPagePictures200, At200Percent)
{
    drawAll("200");
}

} // namespace hotkeys_page_test
