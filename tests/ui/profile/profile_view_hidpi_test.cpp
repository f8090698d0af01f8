/*
 * Keeps pictures of the profile page under both themes, at twice the pixel sizes of the plain run.
 */
#include "tests/support/test_main.h"
#include "tests/ui/profile/profile_view_fixture.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(profile_widgets);

namespace profile_view_hidpi_test {

using ui::common::theme::StandardTheme;

class ProfileViewAt200 : public profile_view_fixture::ProfileView
{
};

TEST_F(ProfileViewAt200, KeepsPicturesOfItsStatesInBothThemesWithSizesDoubled)
{
    for (StandardTheme theme : {StandardTheme::day, StandardTheme::night}) {
        loadTheme(theme);
        makePage({1600, 1000});
        // Twice the 259 and 40 that the plain run expects of an 800 by 500 page.
        EXPECT_EQ(menu->width(), 518);
        EXPECT_EQ(items[0]->height(), 80);
        keepSheet(QStringLiteral("200"));
        page.reset();
    }
}

} // namespace profile_view_hidpi_test
