#include "tests/support/test_main.h"
#include "tests/ui/settings/dark_mode_switcher_checks.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace dark_mode_switcher_108_test {

using dark_mode_switcher_checks::DarkModeSwitcher;

class DarkModeSwitchAt108 : public dark_mode_switcher_checks::DarkModeSwitch
{
};

TEST_F(DarkModeSwitchAt108, TakesTheOneAndAHalfPicturesAndNeverHalfAPair)
{
    checkSizesAndPictures({QSize(41, 24), 1.5, QSizeF(27, 27), QSize(60, 30)});
    // Without the one-and-a-half pair the plain pictures stay: twice the pixels are more than this screen needs.
    QTemporaryDir folder;
    DarkModeSwitcher withoutPair(dark_mode_switcher_checks::smallSetWithout(folder, {"switcher_bg_night_x1.5.png"}));
    EXPECT_EQ(withoutPair.pictureDensity(), 1.0);
    EXPECT_EQ(withoutPair.size(), QSize(41, 24));
}

TEST_F(DarkModeSwitchAt108, KeepsPicturesOfItsSlide)
{
    keepPictures(QStringLiteral("108dpi"));
}

} // namespace dark_mode_switcher_108_test
