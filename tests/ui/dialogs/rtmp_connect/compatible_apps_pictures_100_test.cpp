/*
 * Keeps six pictures with names ending in "100": the tab loading, loaded and failed, in the day
 * and the night theme.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/compatible_apps_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(connect_tab_application);

namespace compatible_apps_pictures_100_test {

class CompatibleAppsPicturesAt100 : public compatible_apps_pictures::CompatibleAppsPictures
{
};

TEST_F(CompatibleAppsPicturesAt100, KeepsTheTabLoadingLoadedAndFailedInBothThemes)
{
    keepStates(QStringLiteral("100"));
    // Also covers failures recorded inside the helpers.
    EXPECT_FALSE(HasFailure());
}

} // namespace compatible_apps_pictures_100_test
