/*
 * Asks the window manager to activate a window of a given process. It opens an X connection for
 * the one call, looks through the top-level windows for the first whose _NET_WM_PID equals the
 * pid, and sends the root window a _NET_ACTIVE_WINDOW message naming it. Each query waits for its
 * reply before the next is sent, and a failed one counts as no data. Replies and the connection
 * are held by owning pointers, so every early return frees them.
 */
#include "platform/machine/application_window.h"
#include "platform/machine/x_connect.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::machine {

namespace {

// xcb hands out replies allocated with malloc, so they need free, not delete.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionCloser
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

xcb_atom_t atom(xcb_connection_t* c, char const* name)
{
    // The 0 asks the server to create the atom if it does not exist, so XCB_ATOM_NONE comes back
    // only when the request itself failed.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> windowList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_window_t> result;
    // The length limit is in units of four bytes: 1u << 16 allows up to 65536 window ids.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1u << 16), nullptr));
    // A property that is not set has format 0, and the result stays empty.
    if (!reply || reply->format != 32)
        return result;
    auto const* values = static_cast<xcb_window_t const*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes are 3 windows. The ids are copied, as the reply is
    // freed on return.
    result.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    return result;
}

// The managed clients when a window manager lists them; else the root's children, which are the top-level
// windows of a desktop without one.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<xcb_window_t> windows = windowList(c, root, atom(c, "_NET_CLIENT_LIST"));
    if (!windows.empty())
        return windows;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return windows;
    xcb_window_t const* children = xcb_query_tree_children(tree.get());
    windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    return windows;
}

bool ownedBy(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom, std::uint32_t pid)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The format and length are checked before the value is read; a window without the property
    // has no value to read and simply does not match.
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4 &&
           *static_cast<std::uint32_t const*>(xcb_get_property_value(reply.get())) == pid;
}

} // namespace

bool activateProcessWindow(std::int32_t pid)
{
    // The pid is compared unsigned later on, where -1 would become 4294967295.
    if (pid <= 0)
        return false;
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(connectToXServer(nullptr, &screenNumber));
    xcb_connection_t* c = connection.get();
    // A connection object can exist and still be in a failed state, so null is not the only
    // failure to test for.
    if (!c || xcb_connection_has_error(c))
        return false;
    xcb_screen_t* screen = nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The iterator offers no access by index, so the screens are counted off until screenNumber is
    // reached. A number beyond the last leaves screen null.
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber)
            screen = it.data;
    }
    if (!screen)
        return false;

    xcb_atom_t const pidAtom = atom(c, "_NET_WM_PID");
    xcb_atom_t const activeAtom = atom(c, "_NET_ACTIVE_WINDOW");
    if (pidAtom == XCB_ATOM_NONE || activeAtom == XCB_ATOM_NONE)
        return false;
    for (xcb_window_t window : topLevelWindows(c, screen->root)) {
        if (!ownedBy(c, window, pidAtom, std::uint32_t(pid)))
            continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeAtom;
        // Source 1: a request of an ordinary application, at the current time, with no window of ours active.
        event.data.data32[0] = 1;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = XCB_WINDOW_NONE;
        // The event goes to the root window with the substructure masks because that is where a
        // window manager listens; the window to activate is named inside the event.
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<char const*>(&event));
        // The message must reach the server before the connection closes.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // Waiting for a reply makes the server process the earlier requests first. True therefore
        // means that the message got there, not that the window manager acted on it. Further
        // windows of the process are not tried.
        return !xcb_connection_has_error(c);
    }
    return false;
}

} // namespace platform::machine
