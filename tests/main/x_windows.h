#pragma once

// The program's windows as the X server (the test's own Xvfb, no window manager) sees them: found by the process
// that made them, closed the way a window manager closes them, their state and place read as xwininfo reads them.

#include "tests/support/eventually.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace x_windows {

class Connection
{
public:
    // A server busy with other clients may refuse a connection for a moment: a few tries over two seconds.
    Connection()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            c_ = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(c_) == 0) {
                screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
                return;
            }
            xcb_disconnect(c_);
            c_ = nullptr;
            QThread::msleep(100);
        }
    }
    ~Connection()
    {
        if (c_)
            xcb_disconnect(c_);
    }
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    bool ok() const { return screen_ != nullptr; }

    // The top-level windows whose _NET_WM_PID is the process (Qt sets it on each).
    std::vector<xcb_window_t> windowsOf(qint64 pid)
    {
        std::vector<xcb_window_t> found;
        xcb_atom_t const pidAtom = atom("_NET_WM_PID");
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
        if (!tree)
            return found;
        xcb_window_t const* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (property && xcb_get_property_value_length(property) == 4 &&
                *static_cast<std::uint32_t const*>(xcb_get_property_value(property)) == std::uint32_t(pid))
                found.push_back(children[i]);
            std::free(property);
        }
        std::free(tree);
        return found;
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        bool const viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    // The first viewable top-level window of the process; 0 when it has none (yet).
    xcb_window_t shownWindowOf(qint64 pid)
    {
        for (xcb_window_t const window : windowsOf(pid)) {
            if (isViewable(window))
                return window;
        }
        return 0;
    }

    // The whole screen as the X server shows it, windows and all: the root window's pixels, read in this process
    // rather than by a screenshot tool. A null picture when the screen is not the 24-bit true colour of 32-bit
    // pixels that Xvfb serves by default.
    QImage screenPicture()
    {
        xcb_setup_t const* setup = xcb_get_setup(c_);
        int bitsPerPixel = 0;
        for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
             xcb_format_next(&format)) {
            if (format.data->depth == screen_->root_depth)
                bitsPerPixel = format.data->bits_per_pixel;
        }
        if (screen_->root_depth != 24 || bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return QImage();
        int const width = screen_->width_in_pixels;
        int const height = screen_->height_in_pixels;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        QImage picture;
        if (reply && xcb_get_image_data_length(reply) >= width * height * 4) {
            // Rows of 32-bit pixels, least significant byte first: blue, green, red, unused, as in Format_RGB32.
            picture = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
        }
        std::free(reply);
        return picture;
    }

    // What a window manager sends when the user closes the window.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&event));
        xcb_flush(c_);
    }

private:
    xcb_atom_t atom(char const* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t const value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
};

// What the X server says of a window: its map state and its place on the screen, as xwininfo prints them (the
// upper-left corner of its inside in root coordinates, its inside's width and height). A window that does not exist
// (any more) is not viewable and has the geometry (-1, -1, -1, -1).
struct Info
{
    bool viewable = false;
    QRect geometry = QRect(-1, -1, -1, -1);
};

// Asked on a connection of its own, so that it needs no Connection at hand; in this process, as the query of a
// window being placed is repeated until it settles.
inline Info windowInfo(xcb_window_t window)
{
    Info info;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        xcb_get_window_attributes_cookie_t const attributesCookie = xcb_get_window_attributes(c, window);
        xcb_get_geometry_cookie_t const geometryCookie = xcb_get_geometry(c, window);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
        if (attributes && geometry) {
            std::int16_t const border = std::int16_t(geometry->border_width);
            xcb_translate_coordinates_reply_t* corner = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, window, geometry->root, std::int16_t(-border), std::int16_t(-border)),
                nullptr);
            if (corner) {
                info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                info.geometry = QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
            }
            std::free(corner);
        }
        std::free(attributes);
        std::free(geometry);
    }
    xcb_disconnect(c);
    return info;
}

// The conditions ask the X server, which answers over its socket.
inline bool waitUntil(std::function<bool()> const& condition, int timeoutMs)
{
    return test_support::eventually(condition, timeoutMs, test_support::kAskProcessEveryMs);
}

} // namespace x_windows
