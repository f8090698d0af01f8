/*
 * Passes the fixture's window, a callback that builds it and the lite picture names to the shared
 * picture routine, with 100 as the scale.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class LiteWindowPictures100 : public WindowTest
{
};

TEST_F(LiteWindowPictures100, AtOneHundredPercent)
{
    WindowPictureNames names;
    names.firstStart = QStringLiteral("main_window_lite_first_start_");
    names.larger = QStringLiteral("main_window_lite_larger_");
    names.menuBar = QStringLiteral("main_window_lite_menu_bar_");
    // The test never calls build() itself: the window is still unbuilt here, and the lambda leaves
    // its making to the routine.
    keepWindowPictures(
        window, *application, [this] { build(); }, QStringLiteral("100"), names);
}

} // namespace window_test
