/*
 * Keeps pictures of the lite and regular properties views at 100 % scale, in the day and night
 * themes.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/pictures_sheet.h"

VZ_USE_TEST_MAIN(properties_widgets);

namespace pictures_100_test {

class PropertiesSheetAt100 : public pictures_sheet::PropertiesSheet
{
};

TEST_F(PropertiesSheetAt100, TheLiteToolWindows)
{
    // At any other DPI the test ends here, before pictures get the 100 suffix.
    ASSERT_EQ(ui::helpers::considerDpiX(100), 100);
    drawLite(QStringLiteral("100"));
}

TEST_F(PropertiesSheetAt100, TheRegularColumn)
{
    ASSERT_EQ(ui::helpers::considerDpiX(100), 100);
    drawRegular(QStringLiteral("100"));
}

} // namespace pictures_100_test
