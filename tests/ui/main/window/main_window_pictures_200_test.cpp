/*
 * Keeps the main window's pictures under the label 200; nothing here sets the scale itself.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class MainWindowPictures200 : public WindowTest
{
};

TEST_F(MainWindowPictures200, AtTwoHundredPercent)
{
    // build() goes in uncalled, so the helper decides when it runs.
    keepWindowPictures(
        window, *application, [this] { build(); }, QStringLiteral("200"));
}

} // namespace window_test
