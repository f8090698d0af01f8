// B's call window framed by a real window manager, openbox, on the test's own X display: the picture area of
// 704 x 396 under the window manager's title bar, brought above another window when asked again, and full screen
// by F11 (the full-screen key of a bare X server) over the whole screen, back to its size by a double click, both
// given through the X server.

#include "tests/support/background_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_fixture.h"
#include "tests/ui/x_keys.h"

#include <QProcess>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

QString runX11Tool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The top-level windows of the display, bottom first, and the one of them that holds a client window (the window
// manager's frame round it).
class XStack
{
public:
    XStack() : c_(xcb_connect(nullptr, nullptr)) {}
    ~XStack() { xcb_disconnect(c_); }
    XStack(XStack const&) = delete;
    XStack& operator=(XStack const&) = delete;

    std::vector<xcb_window_t> stack()
    {
        std::vector<xcb_window_t> windows;
        xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen->root), nullptr)) {
            xcb_window_t const* children = xcb_query_tree_children(tree);
            windows.assign(children, children + xcb_query_tree_children_length(tree));
            free(tree);
        }
        return windows;
    }

    xcb_window_t topLevelOf(xcb_window_t window)
    {
        for (int depth = 0; depth < 16; ++depth) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
            if (!tree)
                return 0;
            xcb_window_t const parent = tree->parent;
            xcb_window_t const root = tree->root;
            free(tree);
            if (parent == root)
                return window;
            window = parent;
        }
        return 0;
    }

    // The place of the widget's frame in the stack, -1 when it is not there.
    int indexOf(QWidget const* widget)
    {
        xcb_window_t const top = topLevelOf(static_cast<xcb_window_t>(widget->winId()));
        std::vector<xcb_window_t> const windows = stack();
        for (size_t i = 0; i < windows.size(); ++i) {
            if (windows[i] == top)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    xcb_connection_t* c_;
};

class FullscreenCallUnderOpenbox : public FullscreenFixture
{
protected:
    // One openbox for the suite: a second one taking the display over from the first loses map requests now and
    // then, which is not what this suite tests.
    static void SetUpTestSuite()
    {
        runX11Tool(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        logFolder = std::make_unique<test_support::TempFolder>();
        windowManager = std::make_unique<test_support::BackgroundProcess>();
        windowManager->start({"openbox", "--sm-disable"}, logFolder->str() + "/openbox.log");
        managedInTime = test_support::eventuallyRunningEvents(
            [] {
                return runX11Tool(QStringLiteral("xprop"),
                                  {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id #"));
            },
            20000);
    }

    static void TearDownTestSuite()
    {
        windowManager.reset();
        logFolder.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(managedInTime) << "openbox did not take the screen: "
                                   << test_support::readTextFile(logFolder->str() + "/openbox.log");
        FullscreenFixture::SetUp();
    }

    // Waits until openbox framed the window (its title bar has a height).
    void waitUntilFramed()
    {
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return window()->headerHeight() > 0; }, 10000));
    }

    static inline std::unique_ptr<test_support::TempFolder> logFolder;
    static inline std::unique_ptr<test_support::BackgroundProcess> windowManager;
    static inline bool managedInTime = false;
};

TEST_F(FullscreenCallUnderOpenbox, PictureAreaUnderTheTitleBarAndFullScreenOverTheWholeScreen)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(waitUntilFramed());
    // The title bar lies above the picture area: the window is 704 x (396 + header).
    EXPECT_GT(window()->headerHeight(), 0);
    EXPECT_EQ(area(), QSize(px(704), px(396)));
    EXPECT_EQ(window()->geometry().top() - window()->frameGeometry().top(), window()->headerHeight());

    // The key and the double click come through the X server, as a person's do.
    window()->activateWindow();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return window()->isActiveWindow(); }, 10000));
    QRect const screen = window()->screen()->geometry();
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("F11")}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return window()->isFullScreen() && window()->geometry() == screen; }, 10000))
        << "the window takes the screen";
    EXPECT_EQ(bar()->mode(), ui::im::video_call::ControlPanel::AutoHide);
    EXPECT_TRUE(ownPictureShown()) << "the screen is large enough for the own picture";

    QPoint const middle = window()->mapToGlobal(window()->rect().center());
    ASSERT_TRUE(
        test_support::runXdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                                  QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                  QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !window()->isFullScreen() && area() == QSize(px(704), px(396)); }, 10000))
        << "a double click brings it back to its size";
    EXPECT_EQ(bar()->mode(), ui::im::video_call::ControlPanel::ShowOnHover);
}

TEST_F(FullscreenCallUnderOpenbox, AskedAgainTheWindowComesAboveTheOthers)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_NO_FATAL_FAILURE(waitUntilFramed());
    XStack x;

    QWidget other;
    other.resize(800, 500);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return x.indexOf(&other) > x.indexOf(window()) && x.indexOf(window()) >= 0; }, 10000))
        << "the other window covers the call's";

    manager->showInFullscreenWindow(kB, contactB());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return x.indexOf(window()) > x.indexOf(&other); }, 10000))
        << "the call's window above the other";
    EXPECT_EQ(manager->windowCount(), 1);
}

} // namespace
} // namespace im_test
