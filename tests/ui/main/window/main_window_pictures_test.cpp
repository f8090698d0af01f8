/*
 * Keeps the main window's pictures under the label 100, through the shared helper.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class MainWindowPictures : public WindowTest
{
};

TEST_F(MainWindowPictures, AtOneHundredPercent)
{
    // No build() comes first: window is handed over as the fixture left it.
    keepWindowPictures(
        window, *application, [this] { build(); }, QStringLiteral("100"));
}

} // namespace window_test
