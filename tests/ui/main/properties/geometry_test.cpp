#include "tests/support/test_main.h"
#include "ui/helpers/dpi.h"
#include "ui/main/properties_geometry.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace geometry_test {

using ui::main::calculateGeometryForTool;

// At 72 DPI a point is a pixel: the window opens 102 pixels below the main window's top, overlapping its left edge
// by 24 pixels, else its right edge by 24, else starting 8 pixels left of its left edge.
TEST(ToolWindowGeometry, GoesLeftOfTheMainWindowThenRightThenOverItsLeftPart)
{
    ASSERT_EQ(ui::helpers::considerDpiX(100), 100) << "72 DPI";
    struct Case
    {
        char const* what;
        QSize size;
        QRect main;
        QRect screen;
        QRect expected;
    };
    QRect const screen(0, 0, 1920, 1080);
    std::vector<Case> const cases = {
        {"room on the left", {300, 400}, {400, 100, 1067, 600}, screen, {125, 202, 300, 400}},
        {"left edge exactly on the screen's", {300, 400}, {275, 100, 1067, 600}, screen, {0, 202, 300, 400}},
        {"one pixel past the screen's left edge", {300, 400}, {274, 100, 1067, 600}, screen, {1316, 202, 300, 400}},
        {"main window at the screen's left edge", {300, 400}, {0, 100, 1067, 600}, screen, {1042, 202, 300, 400}},
        {"right edge exactly on the screen's", {300, 400}, {0, 100, 1645, 600}, screen, {1620, 202, 300, 400}},
        {"main window across the whole screen", {300, 400}, {0, 0, 1920, 1080}, screen, {-8, 102, 300, 400}},
        {"one pixel past the screen's right edge", {300, 400}, {0, 0, 1646, 1080}, screen, {-8, 102, 300, 400}},
        {"a second screen on the right",
         {300, 400},
         {1920, 50, 1067, 600},
         {1920, 0, 1920, 1080},
         {2962, 152, 300, 400}},
        {"a screen left of the primary one",
         {300, 400},
         {-1500, 50, 1067, 600},
         {-1920, 0, 1920, 1080},
         {-1775, 152, 300, 400}},
        // The floating window keeps itself on the screen vertically, after it has been placed.
        {"taller than the room below", {300, 580}, {400, 700, 1067, 600}, screen, {125, 802, 300, 580}},
        {"main window above the screen's top", {300, 400}, {400, -300, 1067, 600}, screen, {125, -198, 300, 400}},
        {"an empty content", {0, 0}, {400, 100, 1067, 600}, screen, {425, 202, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QRect const placed = calculateGeometryForTool(c.size, c.main, c.screen);
        EXPECT_EQ(placed, c.expected);
        EXPECT_EQ(placed.size(), c.size) << "the content's size is kept";
    }
}

// The panel gets the height it wants where the window fits, the room's share where the screen is lower, and never
// less than what must stay in sight, even where that leaves the window taller than the room.
TEST(ToolWindowGeometry, ThePanelIsAsHighAsTheRoomAllowsDownToWhatMustStayInSight)
{
    struct Case
    {
        char const* what;
        int wanted;
        int least;
        int chrome;
        int room;
        int expected;
    };
    std::vector<Case> const cases = {
        {"room to spare", 389, 40, 60, 1000, 389},
        {"exactly the room", 389, 40, 60, 449, 389},
        {"one pixel short", 389, 40, 60, 448, 388},
        {"a low screen", 580, 40, 60, 497, 437},
        {"lower than what must stay in sight", 580, 40, 60, 90, 40},
        {"no room at all", 580, 40, 60, 0, 40},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::main::fittedPanelHeight(c.wanted, c.least, c.chrome, c.room), c.expected);
    }
}

// A window placed past an edge of the available area comes back into it, 16 points off its top and bottom and
// flush with its sides; one that lies within stays; one taller than the area keeps to its top, its title in reach.
TEST(ToolWindowGeometry, AWindowIsKeptWithinTheAvailableAreaWithItsFrame)
{
    struct Case
    {
        char const* what;
        QRect window;
        QMargins frame;
        QSize minimum;
        QRect expected;
    };
    QRect const available(0, 30, 1366, 708);
    std::vector<Case> const cases = {
        {"within", {200, 100, 412, 500}, {}, {412, 500}, {200, 100, 412, 500}},
        {"past the left edge", {-10, 100, 412, 500}, {}, {412, 500}, {0, 100, 412, 500}},
        {"past the right edge", {1000, 100, 412, 500}, {}, {412, 500}, {954, 100, 412, 500}},
        {"past the bottom", {200, 400, 412, 500}, {}, {412, 500}, {200, 222, 412, 500}},
        {"above the top", {200, 0, 412, 500}, {}, {412, 500}, {200, 46, 412, 500}},
        {"with a frame", {-10, 400, 412, 500}, {4, 20, 4, 4}, {412, 500}, {4, 218, 412, 500}},
        {"taller than the area", {200, 100, 412, 900}, {}, {412, 900}, {200, 46, 412, 900}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::main::keptOnScreen(c.window, c.frame, c.minimum, available), c.expected);
    }
}

TEST(ToolWindowGeometry, TheScreenIsThatOfTheWidgetsWindow)
{
    QRect const primary = ui::main::getScreenGeometry(nullptr);
    EXPECT_FALSE(primary.isEmpty()) << "the primary screen without a widget";
}

} // namespace geometry_test
