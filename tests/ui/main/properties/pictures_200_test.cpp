/*
 * Keeps the same pictures at 200 % scale, with 200 ending their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/pictures_sheet.h"

VZ_USE_TEST_MAIN(properties_widgets);

namespace pictures_200_test {

class PropertiesSheetAt200 : public pictures_sheet::PropertiesSheet
{
};

TEST_F(PropertiesSheetAt200, TheLiteToolWindows)
{
    // 100 must scale to 200; otherwise the test returns before it draws, and no picture is kept
    // under a wrong suffix.
    ASSERT_EQ(ui::helpers::considerDpiX(100), 200);
    drawLite(QStringLiteral("200"));
}

TEST_F(PropertiesSheetAt200, TheRegularColumn)
{
    ASSERT_EQ(ui::helpers::considerDpiX(100), 200);
    drawRegular(QStringLiteral("200"));
}

} // namespace pictures_200_test
