#include "libcore/misc/window/window_info.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

namespace {

using core::misc::window::caption;
using core::misc::window::WindowInfo;

class WindowInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
    }


    // A window as a toolkit makes one: both title properties, the class and the process.
    xcb_window_t appWindow(std::string const& className, std::string const* title, std::uint32_t pid)
    {
        xcb_window_t const w = x.createWindow(20, 20, 60, 40, 0x224466);
        if (title) {
            x.setText(w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), *title);
            x.setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, *title);
        }
        if (!className.empty())
            x.setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "inst" + std::string(1, '\0') + className + '\0');
        if (pid)
            xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, w, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                                &pid);
        x.sync();
        return w;
    }

    test_x11::Display x;
};

// Two windows of one application, one with an empty title, and windows lacking a title or an owner, which are
// not listed; the rest front to back with the server's numbers.
TEST_F(WindowInfoTest, WindowsAreListedAsOwnerDashTitleFrontToBack)
{
    std::string const a = "A";
    std::string const b = "B";
    std::string const empty;
    std::uint32_t const pid = std::uint32_t(getpid());
    xcb_window_t const first = appWindow("Editor", &a, pid);
    xcb_window_t const second = appWindow("Editor", &b, 4242);
    xcb_window_t const blank = appWindow("Player", &empty, 0);
    appWindow("Untitled", nullptr, pid);
    // Neither a class nor a process to name an owner.
    appWindow("", &a, 0);

    std::vector<WindowInfo> const windows = core::misc::window::enumerate();
    ASSERT_EQ(windows.size(), 3u);

    struct Expected
    {
        xcb_window_t number;
        std::uint32_t owner;
        char const* ownerName;
        char const* caption;
    };
    Expected const expected[] = {
        {blank, 0, "Player", "Player"},
        {second, 4242, "Editor", "Editor - B"},
        {first, pid, "Editor", "Editor - A"},
    };
    for (std::size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows[i].number, std::uint64_t(expected[i].number));
        EXPECT_EQ(windows[i].ownerProcess, std::uint64_t(expected[i].owner));
        EXPECT_EQ(windows[i].ownerName, QString::fromUtf8(expected[i].ownerName));
        EXPECT_EQ(windows[i].caption, QString::fromUtf8(expected[i].caption));
        EXPECT_TRUE(windows[i].icon.isNull());
    }
}

// A number kept from one listing finds its window in later ones, and no more once the window is gone.
TEST_F(WindowInfoTest, CaptionFindsAWindowOnlyWhileItIsOnScreen)
{
    std::string const title = "Ščena – 1";
    xcb_window_t const w = appWindow("Vezmora", &title, 0);
    std::vector<WindowInfo> const windows = core::misc::window::enumerate();
    ASSERT_EQ(windows.size(), 1u);
    unsigned long long const kept = windows.front().number;
    EXPECT_EQ(kept >> 32, 0u);

    EXPECT_EQ(caption(kept), QString::fromUtf8("Vezmora - Ščena – 1"));
    // The number is a 32-bit window number; bits above it do not take part.
    EXPECT_EQ(caption(kept | (1ull << 32)), QString::fromUtf8("Vezmora - Ščena – 1"));
    EXPECT_TRUE(caption(kept + 1).isNull());

    x.destroy(w);
    EXPECT_TRUE(caption(kept).isNull());
    EXPECT_TRUE(core::misc::window::enumerate().empty());
}

} // namespace
