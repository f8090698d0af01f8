// The strip on a screen that is removed while it shows comes back onto the screen that stays. An X server cannot
// remove a screen, so the offscreen platform is told of screens as a platform plug-in tells Qt.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/strip_fixture.h"
#include "tests/ui/plugged_screen.h"

#include <QScreen>

#include <qpa/qwindowsysteminterface.h>

VZ_USE_TEST_MAIN(interface_application);

namespace strip_test {

using test_support::PluggedScreen;

class StripScreens : public StripWidgets
{
};

TEST_F(StripScreens, AStripOnAScreenThatGoesComesBackOntoTheFirstScreen)
{
    auto* const plugged = new PluggedScreen(QRect(2000, 0, 800, 600));
    QWindowSystemInterface::handleScreenAdded(plugged);
    QApplication::processEvents();
    show();
    QWidget* const strip = overlay->stripWindow();
    // Dragged onto the other screen, away from its edges: it floats there.
    QPoint const target(2300, 100);
    emit tabs().moveRequested(target - tabs().mapToGlobal(QPoint(0, 0)));
    ASSERT_EQ(tabs().mapToGlobal(QPoint(0, 0)), target);

    QWindowSystemInterface::handleScreenRemoved(plugged);
    QRect const first = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        return first.contains(QRect(tabs().mapToGlobal(QPoint(0, 0)), tabs().size()));
    })) << "the strip stayed at "
        << tabs().mapToGlobal(QPoint(0, 0)).x();
    EXPECT_TRUE(strip->isVisible());
}

} // namespace strip_test
