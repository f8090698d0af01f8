#include "tests/support/test_main.h"
#include "ui/helpers/dpi.h"
#include "ui/main/properties_geometry.h"

#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace geometry_200_test {

// At 144 DPI the distances are points: 204 pixels down, 48 of overlap, 16 to the left of the main window.
TEST(ToolWindowGeometryAt200, TheDistancesAreInPoints)
{
    ASSERT_EQ(ui::helpers::considerDpiX(100), 200) << "144 DPI";
    QRect const screen(0, 0, 3840, 2160);
    QSize const size(600, 800);
    EXPECT_EQ(ui::main::calculateGeometryForTool(size, {800, 200, 2134, 1200}, screen), QRect(249, 404, 600, 800));
    EXPECT_EQ(ui::main::calculateGeometryForTool(size, {0, 200, 2134, 1200}, screen), QRect(2085, 404, 600, 800));
    EXPECT_EQ(ui::main::calculateGeometryForTool(size, {0, 0, 3840, 2160}, screen), QRect(-16, 204, 600, 800));
}

} // namespace geometry_200_test
