/*
 * Keeps the same six states, two themes by three page states, under names ending in "200", so
 * neither run overwrites the other's pictures.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/compatible_apps_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(connect_tab_application);

namespace compatible_apps_pictures_200_test {

class CompatibleAppsPicturesAt200 : public compatible_apps_pictures::CompatibleAppsPictures
{
};

TEST_F(CompatibleAppsPicturesAt200, KeepsTheTabLoadingLoadedAndFailedInBothThemes)
{
    keepStates(QStringLiteral("200"));
    EXPECT_FALSE(HasFailure());
}

} // namespace compatible_apps_pictures_200_test
