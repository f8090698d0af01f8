#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/menu/menu.h"

#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::menu::Menu;

// At 96 DPI a design point is 4/3 of a pixel, so lengths in points and positions in pixels differ; the offscreen
// screen is 800 by 600 at the origin.
using MenuAtNinetySixDpiTest = test_support::ThemedWidgets;

// Whether the menu opened with its origin arrow, told by the room its margins leave above the rows for it.
bool opensWithArrow(QPoint const& point, int offset)
{
    Menu menu;
    menu.addAction(QStringLiteral("Rename"));
    int plainTop = -1;
    int top = -1;
    QTimer::singleShot(0, [&] {
        QMenu* const window = static_cast<QMenu*>(menu.qMenu());
        top = window->contentsMargins().top();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    menu.execWithOrigin(point, offset);
    QTimer::singleShot(0, [&] {
        QMenu* const window = static_cast<QMenu*>(menu.qMenu());
        plainTop = window->contentsMargins().top();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    menu.exec(point);
    return top > plainTop;
}

TEST_F(MenuAtNinetySixDpiTest, TheArrowKeepsSixPointsFromTheScreensSides)
{
    test_support::moveCursorAway();
    // The arrow's half width is 7 points (9 1/3 pixels) and the sides' distance 6 points (8 pixels): from the
    // right side at 799 the origin may come to 781, from the left side at 0 to 18.
    EXPECT_TRUE(opensWithArrow(QPoint(400, 200), 0));
    EXPECT_TRUE(opensWithArrow(QPoint(700, 200), 81));
    EXPECT_FALSE(opensWithArrow(QPoint(700, 200), 82));
    EXPECT_TRUE(opensWithArrow(QPoint(18, 200), 0));
    EXPECT_FALSE(opensWithArrow(QPoint(17, 200), 0));
}

} // namespace
