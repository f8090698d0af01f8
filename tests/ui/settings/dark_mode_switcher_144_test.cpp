/*
 * Runs the shared switch checks with the values for 144 dpi, then leaves files out of copies of
 * the small set to see which density the switch falls back to.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/dark_mode_switcher_checks.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace dark_mode_switcher_144_test {

using dark_mode_switcher_checks::DarkModeSwitcher;

class DarkModeSwitchAt144 : public dark_mode_switcher_checks::DarkModeSwitch
{
};

TEST_F(DarkModeSwitchAt144, TakesTheDoublePicturesOrTheOneAndAHalfPairWhenOneIsMissing)
{
    checkSizesAndPictures({QSize(54, 32), 2.0, QSizeF(36, 36), QSize(80, 40)});
    QTemporaryDir halfPair;
    // One missing double picture rules out that whole density, although its night partner is still
    // in the folder.
    DarkModeSwitcher oneMissing(dark_mode_switcher_checks::smallSetWithout(halfPair, {"switcher_bg_day_x2.png"}));
    EXPECT_EQ(oneMissing.pictureDensity(), 1.5);
    QTemporaryDir none;
    DarkModeSwitcher plain(
        dark_mode_switcher_checks::smallSetWithout(none, {"switcher_bg_day_x2.png", "switcher_bg_night_x1.5.png"}));
    EXPECT_EQ(plain.pictureDensity(), 1.0);
    EXPECT_EQ(plain.size(), QSize(54, 32));
}

TEST_F(DarkModeSwitchAt144, KeepsPicturesOfItsSlide)
{
    keepPictures(QStringLiteral("144dpi"));
}

} // namespace dark_mode_switcher_144_test
