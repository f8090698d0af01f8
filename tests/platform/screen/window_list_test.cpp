#include "platform/screen/window_list.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>

namespace {

using platform::screen::onScreenWindows;
using platform::screen::WindowDescription;

class WindowListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
    }

    void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string const& text)
    {
        x.setText(window, property, type, text);
        x.sync();
    }

    void set32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::vector<std::uint32_t> const& values)
    {
        xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, window, property, type, 32,
                            std::uint32_t(values.size()), values.data());
        x.sync();
    }

    // A mapped top-level window with a title and an application class.
    xcb_window_t window(std::string const& title, std::string const& className = "Vzapp")
    {
        xcb_window_t const w = x.createWindow(10, 10, 50, 40, 0x336699);
        setText(w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), title);
        setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "vzapp" + std::string(1, '\0') + className + '\0');
        return w;
    }

    // Plays the window manager's part: a check window that names itself, and the client list on the root.
    xcb_window_t becomeWindowManager(std::vector<xcb_window_t> const& bottomToTop)
    {
        xcb_window_t const check = x.createWindow(0, 0, 1, 1, 0, false);
        set32(check, x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, {check});
        set32(x.root(), x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, {check});
        set32(x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, bottomToTop);
        return check;
    }

    void TearDown() override
    {
        // The root outlives the test's client; the next test expects a server without a window manager.
        xcb_delete_property(x.connection(), x.root(), x.atom("_NET_SUPPORTING_WM_CHECK"));
        xcb_delete_property(x.connection(), x.root(), x.atom("_NET_CLIENT_LIST_STACKING"));
        x.sync();
    }

    static std::vector<std::uint32_t> numbers(std::vector<WindowDescription> const& windows)
    {
        std::vector<std::uint32_t> result;
        for (WindowDescription const& w : windows)
            result.push_back(w.number);
        return result;
    }

    static WindowDescription const* find(std::vector<WindowDescription> const& windows, xcb_window_t number)
    {
        auto it = std::find_if(windows.begin(), windows.end(),
                               [number](WindowDescription const& w) { return w.number == number; });
        return it == windows.end() ? nullptr : &*it;
    }

    test_x11::Display x;
};

// Without a window manager the mapped children of the root are the list, topmost first, and a raise reorders it.
TEST_F(WindowListTest, WithoutWindowManagerMappedTopLevelsAreListedFrontToBack)
{
    xcb_window_t const a = window("A");
    xcb_window_t const b = window("B");
    xcb_window_t const c = window("C");
    xcb_window_t const unmapped = x.createWindow(0, 0, 20, 20, 0xff0000, false);
    setText(unmapped, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "hidden");
    xcb_window_t const child = x.createWindow(0, 0, 5, 5, 0xff0000, true, false, a);
    setText(child, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "inner");

    EXPECT_EQ(numbers(onScreenWindows()), (std::vector<std::uint32_t>{c, b, a}));

    std::uint32_t const above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(x.connection(), a, XCB_CONFIG_WINDOW_STACK_MODE, above);
    x.sync();
    std::vector<WindowDescription> const windows = onScreenWindows();
    EXPECT_EQ(numbers(windows), (std::vector<std::uint32_t>{a, c, b}));
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().name, "A");
    EXPECT_TRUE(windows.front().hasName);
    EXPECT_EQ(windows.front().ownerName, "Vzapp");
    EXPECT_TRUE(windows.front().hasOwnerName);
}

// How title, owner and process are read from the properties a client may or may not have set.
TEST_F(WindowListTest, TitleOwnerAndProcessComeFromTheWindowsProperties)
{
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string ownComm;
    std::getline(std::ifstream("/proc/self/comm"), ownComm);
    std::uint32_t const self = std::uint32_t(getpid());

    // _NET_WM_NAME wins over WM_NAME.
    xcb_window_t const both = window("Ünïcode title");
    setText(both, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "legacy");
    // Latin-1 WM_NAME only (0xe9 is "é").
    xcb_window_t const latin = x.createWindow(0, 0, 10, 10, 0);
    setText(latin, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "caf\xe9");
    // A title that is there but empty.
    xcb_window_t const empty = window("");
    // No title at all, no class: the owner comes from the process, which runs here.
    xcb_window_t const untitled = x.createWindow(0, 0, 10, 10, 0);
    set32(untitled, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {self});
    setText(untitled, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    // A process id of another machine says nothing about the processes here.
    xcb_window_t const remote = x.createWindow(0, 0, 10, 10, 0);
    set32(remote, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {self});
    setText(remote, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, std::string(host) + ".elsewhere");
    // A class property without its second item names no class.
    xcb_window_t const brokenClass = x.createWindow(0, 0, 10, 10, 0);
    setText(brokenClass, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "instanceonly");
    // A pid property of the wrong format is ignored.
    xcb_window_t const badPid = x.createWindow(0, 0, 10, 10, 0);
    setText(badPid, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, "12");

    std::vector<WindowDescription> const windows = onScreenWindows();
    ASSERT_EQ(windows.size(), 7u);

    struct Expected
    {
        xcb_window_t window;
        char const* name;
        bool hasName;
        char const* ownerName;
        bool hasOwnerName;
        std::uint32_t pid;
    };
    Expected const cases[] = {
        {both, "Ünïcode title", true, "Vzapp", true, 0},
        {latin, "café", true, "", false, 0},
        {empty, "", true, "Vzapp", true, 0},
        {untitled, "", false, ownComm.c_str(), true, self},
        {remote, "", false, "", false, self},
        {brokenClass, "", false, "", false, 0},
        {badPid, "", false, "", false, 0},
    };
    for (Expected const& expected : cases) {
        SCOPED_TRACE(expected.window);
        WindowDescription const* w = find(windows, expected.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->name, expected.name);
        EXPECT_EQ(w->hasName, expected.hasName);
        EXPECT_EQ(w->ownerName, expected.ownerName);
        EXPECT_EQ(w->hasOwnerName, expected.hasOwnerName);
        EXPECT_EQ(w->ownerPid, expected.pid);
    }
}

// With a window manager its stacking list decides, bottom to top, reversed; desktop, dock and hidden windows and
// windows the manager does not list stay out.
TEST_F(WindowListTest, WindowManagersStackingListDecidesTheOrder)
{
    xcb_window_t const a = window("A");
    xcb_window_t const b = window("B");
    xcb_window_t const c = window("C");
    xcb_window_t const desktop = window("Desktop");
    set32(desktop, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {x.atom("_NET_WM_WINDOW_TYPE_DESKTOP")});
    xcb_window_t const dock = window("Panel");
    set32(dock, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {x.atom("_NET_WM_WINDOW_TYPE_DOCK")});
    xcb_window_t const minimised = window("Minimised");
    set32(minimised, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, {x.atom("_NET_WM_STATE_HIDDEN")});
    xcb_window_t const unmapped = x.createWindow(0, 0, 10, 10, 0, false);
    setText(unmapped, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), "Other workspace");
    xcb_window_t const normal = window("Normal type");
    set32(normal, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {x.atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    xcb_window_t const unmanaged = window("Unmanaged");

    xcb_window_t const check = becomeWindowManager({desktop, dock, c, minimised, a, unmapped, normal, b});
    EXPECT_EQ(numbers(onScreenWindows()), (std::vector<std::uint32_t>{b, normal, a, c}));

    // A manager that went away leaves its list behind; the server's own order counts again.
    x.destroy(check);
    EXPECT_EQ(numbers(onScreenWindows()), (std::vector<std::uint32_t>{unmanaged, normal, c, b, a}));
}

// A listed window that vanished before its properties were read is left out, not reported half-read.
TEST_F(WindowListTest, ListedWindowThatNoLongerExistsIsLeftOut)
{
    xcb_window_t const a = window("A");
    xcb_window_t const gone = window("Gone");
    becomeWindowManager({a, gone});
    x.destroy(gone);
    EXPECT_EQ(numbers(onScreenWindows()), (std::vector<std::uint32_t>{a}));
}

} // namespace
