#include "platform/machine/application_window.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

xcb_atom_t atom(xcb_connection_t* c, char const* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t const result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setPid(test_x11::Display& x, xcb_window_t window, std::uint32_t pid)
{
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, window, atom(x.connection(), "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    x.sync();
}

// The window the first _NET_ACTIVE_WINDOW request of the coming second names, 0 when none comes.
xcb_window_t awaitActivation(test_x11::Display& x)
{
    xcb_atom_t const active = atom(x.connection(), "_NET_ACTIVE_WINDOW");
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.connection())) {
            xcb_window_t found = 0;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto const* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == active && message->data.data32[0] == 1)
                    found = message->window;
            }
            std::free(event);
            if (found)
                return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// The test plays the window manager: it takes the root's redirect and sees the requests sent to it.
TEST(ApplicationWindowTest, TheWindowManagerIsAskedToActivateTheProcesssWindow)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok()) << "no X server at DISPLAY";
    std::uint32_t const mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
    xcb_change_window_attributes(x.connection(), x.root(), XCB_CW_EVENT_MASK, mask);

    xcb_window_t const other = x.createWindow(0, 0, 50, 50, 0xff0000u);
    setPid(x, other, std::uint32_t(getpid()) + 1);
    xcb_window_t const first = x.createWindow(60, 0, 50, 50, 0x00ff00u);
    setPid(x, first, std::uint32_t(getpid()));
    xcb_window_t const second = x.createWindow(120, 0, 50, 50, 0x0000ffu);
    setPid(x, second, std::uint32_t(getpid()));

    EXPECT_TRUE(platform::machine::activateProcessWindow(std::int32_t(getpid())));
    EXPECT_EQ(awaitActivation(x), first);

    // A process without a window, and identifiers no process has.
    EXPECT_FALSE(platform::machine::activateProcessWindow(std::int32_t(getpid()) + 2));
    EXPECT_FALSE(platform::machine::activateProcessWindow(0));
    EXPECT_FALSE(platform::machine::activateProcessWindow(-1));
    EXPECT_EQ(awaitActivation(x), 0u);

    // A window manager's client list is what counts when it has one.
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, x.root(), atom(x.connection(), "_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, 1, &second);
    x.sync();
    EXPECT_TRUE(platform::machine::activateProcessWindow(std::int32_t(getpid())));
    EXPECT_EQ(awaitActivation(x), second);
    xcb_delete_property(x.connection(), x.root(), atom(x.connection(), "_NET_CLIENT_LIST"));
    x.sync();
}

TEST(ApplicationWindowTest, WithoutADisplayNothingIsActivated)
{
    std::string const saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":9999", 1);
    EXPECT_FALSE(platform::machine::activateProcessWindow(std::int32_t(getpid())));
    unsetenv("DISPLAY");
    EXPECT_FALSE(platform::machine::activateProcessWindow(std::int32_t(getpid())));
    setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
