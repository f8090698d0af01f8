// The drawing windows following screens plugged in and removed. An X server cannot plug screens, so the offscreen
// platform is told of them as a platform plug-in tells Qt.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/plugged_screen.h"
#include "ui/desktop/drawing/drawer.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using test_support::PluggedScreen;

class DrawerScreens : public ::testing::Test
{
protected:
    static void settle()
    {
        // Handling an event can ask for a deletion, and a deletion can post new events, so the
        // pair is run several times and not once.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QScreen* plug(QRect const& area)
    {
        // Not deleted here: Qt deletes the platform screen and its QScreen in
        // handleScreenRemoved(). A pointer returned by plug() must not be used after unplug().
        auto* const screen = new PluggedScreen(area);
        QWindowSystemInterface::handleScreenAdded(screen);
        settle();
        return screen->screen();
    }

    static void unplug(QScreen* screen)
    {
        QWindowSystemInterface::handleScreenRemoved(screen->handle());
        settle();
    }

    // Outlive the drawers, which are local to the tests and are given pointers to them.
    ui::desktop::drawing::ToolSettings tools;
    ui::desktop::drawing::Painter model;
};

TEST_F(DrawerScreens, AScreenPluggedInGetsAWindowAndOneRemovedTakesOnlyItsOwn)
{
    ui::desktop::drawing::Drawer drawer;
    drawer.setToolSettings(&tools);
    drawer.setPainter(&model);
    // The platform starts with screens of its own, so the counts below are relative to this one.
    int const before = QGuiApplication::screens().size();

    // Plugged in while hidden: nothing, until the next show covers it.
    QScreen* const early = plug(QRect(2000, 0, 640, 480));
    EXPECT_TRUE(drawer.windows().isEmpty());
    drawer.show();
    drawer.show();
    ASSERT_EQ(drawer.windows().size(), before + 1) << "one window per screen, however often it is shown";

    QScreen* const late = plug(QRect(3000, 0, 320, 240));
    ASSERT_EQ(drawer.windows().size(), before + 2);
    QWidget* const lateWindow = drawer.windows().last();
    EXPECT_EQ(lateWindow->geometry(), QRect(3000, 0, 320, 240));

    // The windows without the late one. The early screen was added after those the platform began
    // with, so its window has index `before`: with one screen at the start, index 0 is that
    // screen's and index 1 the early one's.
    QList<QWidget*> const kept = drawer.windows().mid(0, before + 1);
    unplug(early);
    QList<QWidget*> const left = drawer.windows();
    ASSERT_EQ(left.size(), before + 1);
    // Compares the pointer without following it, since the window behind it may already be
    // deleted.
    EXPECT_FALSE(left.contains(kept.at(before))) << "the removed screen's window went";
    EXPECT_TRUE(left.contains(lateWindow)) << "the others stay";
    for (int i = 0; i < before; ++i)
        EXPECT_TRUE(left.contains(kept.at(i)));

    unplug(late);
    EXPECT_EQ(drawer.windows().size(), before);
}

TEST_F(DrawerScreens, WindowsTakeThePenOnlyOnceToldAndLetEverythingThroughWithoutToolSettings)
{
    ui::desktop::drawing::Drawer drawer;
    auto settings = std::make_unique<ui::desktop::drawing::ToolSettings>();
    drawer.setToolSettings(settings.get());
    drawer.setPainter(&model);
    drawer.show();
    ASSERT_FALSE(drawer.windows().isEmpty());
    QWidget* const window = drawer.windows().first();
    // Reads the flags anew at each call, so one lambda serves before and after a change.
    auto const through = [window] { return window->windowFlags().testFlag(Qt::WindowTransparentForInput); };
    EXPECT_TRUE(through()) << "the arrow lets the mouse through";

    settings->setTool(ui::desktop::drawing::Tool::Pen);
    EXPECT_TRUE(through()) << "the change takes effect once it is delivered";
    settle();
    EXPECT_FALSE(through());
    // Qt hides a widget when its window flags are set, so the window has to be shown again after
    // the change.
    EXPECT_TRUE(window->isVisible()) << "a changed flag leaves the window shown";

    // Checked without settle(): unlike a change of tool, the loss of the settings takes effect at
    // once.
    settings.reset();
    EXPECT_TRUE(through()) << "tool settings that went leave nothing to draw with";
}

} // namespace drawing_test
