/*
 * One test hands the inherited keepSheet an 800 by 2200 size.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/settings_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace settings_pictures_200_test {

class SettingsPictures200 : public settings_pictures::SettingsPictures
{
};

TEST_F(SettingsPictures200, KeepsTheSelectorTheGeneralViewAndTheHeaderInBothThemes)
{
    // Each side is twice that of 400 by 1100, as 200 is twice 100.
    keepSheet(QSize(800, 2200), QStringLiteral("200"));
}

} // namespace settings_pictures_200_test
