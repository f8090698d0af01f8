/*
 * Runs the shared switch checks with the values for 72 dpi, the plain pictures unscaled.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/dark_mode_switcher_checks.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace dark_mode_switcher_72_test {

using dark_mode_switcher_checks::DarkModeSwitcher;

class DarkModeSwitchAt72 : public dark_mode_switcher_checks::DarkModeSwitch
{
};

TEST_F(DarkModeSwitchAt72, TakesThePlainPicturesAtTheirSize)
{
    checkSizesAndPictures({QSize(27, 16), 1.0, QSizeF(18, 18), QSize(40, 20)});
    DarkModeSwitcher small(dark_mode_switcher_checks::smallSet);
    // The track's middle is at 16 / 2 = 8 and half the knob is 9, so it runs from 8 - 9 = -1 to 8
    // + 9 = 17.
    EXPECT_EQ(small.knobRect(0).top(), -1.0) << "18 on 16 overhangs by 1";
    EXPECT_EQ(small.knobRect(0).bottom(), 17.0);
}

TEST_F(DarkModeSwitchAt72, KeepsPicturesOfItsSlide)
{
    keepPictures(QStringLiteral("72dpi"));
}

} // namespace dark_mode_switcher_72_test
