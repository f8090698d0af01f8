#include "platform/screen/window_capture.h"

#include "platform/screen/capture.h"
#include "platform/screen/x_connection.h"

#include <xcb/composite.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::screen {

namespace {

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* c, char const* name)
{
    return xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name);
}

xcb_atom_t takeAtom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    x11::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager marked the window, or the frame it lives in, as hidden; window managers minimise by
// unmapping, but some keep minimised windows mapped off the visible workspace with this mark.
bool markedHidden(xcb_connection_t* c, xcb_window_t window)
{
    // Both asked before either answer is awaited: this runs for every picture of a window.
    xcb_intern_atom_cookie_t const stateCookie = askAtom(c, "_NET_WM_STATE");
    xcb_intern_atom_cookie_t const hiddenCookie = askAtom(c, "_NET_WM_STATE_HIDDEN");
    xcb_atom_t const state = takeAtom(c, stateCookie);
    xcb_atom_t const hidden = takeAtom(c, hiddenCookie);
    if (state == XCB_ATOM_NONE || hidden == XCB_ATOM_NONE)
        return false;
    x11::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return false;
    int const count = xcb_get_property_value_length(reply.get()) / 4;
    auto const* atoms = static_cast<xcb_atom_t const*>(xcb_get_property_value(reply.get()));
    return std::find(atoms, atoms + std::max(count, 0), hidden) != atoms + std::max(count, 0);
}

} // namespace

WindowGeometry windowGeometry(std::uint32_t window)
{
    WindowGeometry result;
    if (window == XCB_WINDOW_NONE)
        return result;
    try {
        std::shared_ptr<x11::Connection> const connection = x11::Connection::shared();
        if (!connection)
            return result;
        xcb_connection_t* c = connection->get();
        xcb_get_window_attributes_cookie_t const attributesCookie = xcb_get_window_attributes(c, window);
        xcb_get_geometry_cookie_t const geometryCookie = xcb_get_geometry(c, window);
        xcb_translate_coordinates_cookie_t const translateCookie =
            xcb_translate_coordinates(c, window, connection->root(), 0, 0);
        xcb_generic_error_t* error = nullptr;
        x11::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, &error));
        std::free(error);
        error = nullptr;
        x11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &error));
        std::free(error);
        error = nullptr;
        x11::Reply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(c, translateCookie, &error));
        std::free(error);
        if (!attributes || !geometry || !position)
            return result;
        result.exists = true;
        result.x = position->dst_x;
        result.y = position->dst_y;
        result.width = geometry->width;
        result.height = geometry->height;
        result.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !markedHidden(c, window);
        return result;
    } catch (std::bad_alloc const&) {
        return WindowGeometry();
    }
}

struct WindowGrabber::Impl
{
    std::uint32_t window = XCB_WINDOW_NONE;
    // Holds the redirection: the server ends it when this connection closes.
    std::shared_ptr<x11::Connection> connection;
    bool redirected = false;
};

WindowGrabber::WindowGrabber(std::uint32_t window) : d(std::make_unique<Impl>())
{
    d->window = window;
    if (window == XCB_WINDOW_NONE)
        return;
    d->connection = x11::Connection::open();
    if (!d->connection || !d->connection->hasComposite())
        return;
    xcb_connection_t* c = d->connection->get();
    // Automatic redirection may be asked for by any number of clients, a compositor's manual one included.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    d->redirected = error == nullptr;
    std::free(error);
}

WindowGrabber::~WindowGrabber() = default;

bool WindowGrabber::isRedirected() const
{
    return d->redirected;
}

} // namespace platform::screen
