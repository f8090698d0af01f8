/*
 * Makes the same call for the lite window as the 100 percent test, from a test program with its
 * own main, with 200 as the scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class LiteWindowPictures200 : public WindowTest
{
};

TEST_F(LiteWindowPictures200, AtTwoHundredPercent)
{
    // These three names equal those of the 100 percent test, so only the scale text tells the two
    // calls apart; change them together.
    WindowPictureNames names;
    names.firstStart = QStringLiteral("main_window_lite_first_start_");
    names.larger = QStringLiteral("main_window_lite_larger_");
    names.menuBar = QStringLiteral("main_window_lite_menu_bar_");
    keepWindowPictures(
        window, *application, [this] { build(); }, QStringLiteral("200"), names);
}

} // namespace window_test
