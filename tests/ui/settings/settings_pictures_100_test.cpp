/*
 * One test hands the inherited keepSheet a 400 by 1100 size.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/settings_pictures.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace settings_pictures_100_test {

// Adds no members; TEST_F takes the suite's name from this class.
class SettingsPictures100 : public settings_pictures::SettingsPictures
{
};

TEST_F(SettingsPictures100, KeepsTheSelectorTheGeneralViewAndTheHeaderInBothThemes)
{
    keepSheet(QSize(400, 1100), QStringLiteral("100"));
}

} // namespace settings_pictures_100_test
