#include "platform/screen/capture.h"

#include "platform/screen/x_connection.h"
#include "platform/screen/x_image.h"

#include <xcb/composite.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::screen {

namespace {

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
};

Rect intersect(Rect const& a, Rect const& b)
{
    // 64-bit so that rectangles near the int limits do not overflow.
    std::int64_t const left = std::max<std::int64_t>(a.x, b.x);
    std::int64_t const top = std::max<std::int64_t>(a.y, b.y);
    std::int64_t const right = std::min<std::int64_t>(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    std::int64_t const bottom = std::min<std::int64_t>(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

Image filledImage(int width, int height, std::uint32_t value)
{
    Image image;
    image.width = width;
    image.height = height;
    image.bytesPerRow = width * 4;
    image.data.resize(std::size_t(image.bytesPerRow) * std::size_t(height));
    for (std::size_t offset = 0; offset < image.data.size(); offset += 4)
        std::memcpy(image.data.data() + offset, &value, 4);
    return image;
}

void copyInto(Image const& part, Image* target, int x, int y)
{
    for (int row = 0; row < part.height; ++row) {
        std::memcpy(target->data.data() + std::size_t(y + row) * std::size_t(target->bytesPerRow) + std::size_t(x) * 4u,
                    part.data.data() + std::size_t(row) * std::size_t(part.bytesPerRow), std::size_t(part.width) * 4u);
    }
}

struct WindowInfo
{
    xcb_visualid_t visual = 0;
    int width = 0;
    int height = 0;
    int border = 0;
};

// Null unless the window exists, is viewable and has contents.
bool windowInfo(xcb_connection_t* c, xcb_window_t window, WindowInfo* info)
{
    xcb_get_window_attributes_cookie_t const attributesCookie = xcb_get_window_attributes(c, window);
    xcb_get_geometry_cookie_t const geometryCookie = xcb_get_geometry(c, window);
    x11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    x11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    if (!attributes || !geometry)
        return false;
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    info->visual = attributes->visual;
    info->width = geometry->width;
    info->height = geometry->height;
    info->border = geometry->border_width;
    return info->width > 0 && info->height > 0;
}

// The window's own picture off screen; only windows that are redirected have one.
bool readNamedPixmap(x11::Connection const& connection, xcb_window_t window, int x, int y, int width, int height,
                     xcb_visualid_t visual, Image* image)
{
    xcb_connection_t* c = connection.get();
    xcb_pixmap_t const pixmap = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap));
    if (error) {
        std::free(error);
        return false;
    }
    bool const ok = x11::readDrawable(connection, pixmap, x, y, width, height, visual, x11::Transfer::Any, image);
    xcb_free_pixmap(c, pixmap);
    return ok;
}

// The child of the root window that holds the window: the window itself, or the frame a window manager made.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    xcb_window_t current = window;
    // Deep nesting means something is wrong with the tree; give up rather than walk for ever.
    for (int depth = 0; depth < 64; ++depth) {
        x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool translate(xcb_connection_t* c, xcb_window_t from, xcb_window_t to, int* x, int* y)
{
    x11::Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, from, to, 0, 0), nullptr));
    if (!reply)
        return false;
    *x = reply->dst_x;
    *y = reply->dst_y;
    return true;
}

bool captureRedirected(x11::Connection const& connection, xcb_window_t window, WindowInfo const& info, Image* image)
{
    if (!connection.hasComposite())
        return false;
    // A window's own pixmap holds its border too, the contents start inside it.
    if (readNamedPixmap(connection, window, info.border, info.border, info.width, info.height, info.visual, image))
        return true;
    // Compositors redirect the top-level frames; the window is then a part of its frame's picture.
    xcb_connection_t* c = connection.get();
    xcb_window_t const topLevel = topLevelOf(c, window, connection.root());
    if (topLevel == XCB_WINDOW_NONE || topLevel == window)
        return false;
    WindowInfo frame;
    int x = 0;
    int y = 0;
    if (!windowInfo(c, topLevel, &frame) || !translate(c, window, topLevel, &x, &y))
        return false;
    x += frame.border;
    y += frame.border;
    if (x < 0 || y < 0 || x + info.width > frame.width + 2 * frame.border ||
        y + info.height > frame.height + 2 * frame.border)
        return false;
    return readNamedPixmap(connection, topLevel, x, y, info.width, info.height, info.visual, image);
}

bool captureFromScreen(x11::Connection const& connection, xcb_window_t window, WindowInfo const& info, Image* image)
{
    xcb_connection_t* c = connection.get();
    int rootX = 0;
    int rootY = 0;
    if (!translate(c, window, connection.root(), &rootX, &rootY))
        return false;
    // The server only hands out parts of a window that lie on the screen.
    xcb_screen_t const* screen = connection.screen();
    Rect const onScreen =
        intersect({rootX, rootY, info.width, info.height}, {0, 0, screen->width_in_pixels, screen->height_in_pixels});
    if (onScreen.isEmpty())
        return false;
    if (onScreen.width == info.width && onScreen.height == info.height)
        return x11::readDrawable(connection, window, 0, 0, info.width, info.height, info.visual, x11::Transfer::Any,
                                 image);
    Image part;
    if (!x11::readDrawable(connection, window, onScreen.x - rootX, onScreen.y - rootY, onScreen.width, onScreen.height,
                           info.visual, x11::Transfer::Any, &part))
        return false;
    // The parts off the screen are transparent; the rest is written over by the part read.
    image->width = info.width;
    image->height = info.height;
    image->bytesPerRow = info.width * 4;
    image->data.assign(std::size_t(image->bytesPerRow) * std::size_t(info.height), 0u);
    copyInto(part, image, onScreen.x - rootX, onScreen.y - rootY);
    return true;
}

} // namespace

Image captureArea(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    try {
        std::shared_ptr<x11::Connection> connection = x11::Connection::shared();
        if (!connection)
            return {};
        xcb_screen_t const* screen = connection->screen();
        Rect const wanted{x, y, width, height};
        Rect const onScreen = intersect(wanted, {0, 0, screen->width_in_pixels, screen->height_in_pixels});
        if (onScreen.x == x && onScreen.y == y && onScreen.width == width && onScreen.height == height) {
            Image image;
            if (!x11::readDrawable(*connection, connection->root(), x, y, width, height, 0, x11::Transfer::Any, &image))
                return {};
            return image;
        }
        Image image = filledImage(width, height, 0xff000000u);
        if (!onScreen.isEmpty()) {
            Image part;
            if (!x11::readDrawable(*connection, connection->root(), onScreen.x, onScreen.y, onScreen.width,
                                   onScreen.height, 0, x11::Transfer::Any, &part))
                return {};
            copyInto(part, &image, onScreen.x - x, onScreen.y - y);
        }
        return image;
    } catch (std::bad_alloc const&) {
        return {};
    }
}

Image captureWindow(std::uint32_t window)
{
    Image image;
    if (!captureWindow(window, &image))
        return {};
    return image;
}

bool captureWindow(std::uint32_t window, Image* image)
{
    if (window == XCB_WINDOW_NONE || !image)
        return false;
    try {
        std::shared_ptr<x11::Connection> connection = x11::Connection::shared();
        if (!connection)
            return false;
        WindowInfo info;
        if (!windowInfo(connection->get(), window, &info))
            return false;
        return captureRedirected(*connection, window, info, image) ||
               captureFromScreen(*connection, window, info, image);
    } catch (std::bad_alloc const&) {
        return false;
    }
}

std::optional<Cursor> currentCursor()
{
    try {
        std::shared_ptr<x11::Connection> connection = x11::Connection::shared();
        if (!connection || !connection->hasXFixes())
            return std::nullopt;
        xcb_connection_t* c = connection->get();
        x11::Reply<xcb_xfixes_get_cursor_image_reply_t> reply(
            xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
        if (!reply)
            return std::nullopt;
        Cursor cursor;
        cursor.x = reply->x;
        cursor.y = reply->y;
        cursor.hotX = reply->xhot;
        cursor.hotY = reply->yhot;
        int const count = xcb_xfixes_get_cursor_image_cursor_image_length(reply.get());
        if (reply->width > 0 && reply->height > 0 && count >= int(reply->width) * int(reply->height)) {
            // The words are already premultiplied ARGB in our byte order.
            cursor.image.width = reply->width;
            cursor.image.height = reply->height;
            cursor.image.bytesPerRow = reply->width * 4;
            std::uint32_t const* words = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
            cursor.image.data.resize(std::size_t(reply->width) * reply->height * 4u);
            std::memcpy(cursor.image.data.data(), words, cursor.image.data.size());
        }
        return cursor;
    } catch (std::bad_alloc const&) {
        return std::nullopt;
    }
}

} // namespace platform::screen
