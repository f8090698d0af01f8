/*
 * Sets up windows, a root cursor, monitors and a fake EDID on an X server for tests, over a
 * connection of its own. Windows, monitors and the EDID are remembered as they are made, and the
 * destructor removes them so that the next test meets a clean server. Most changes are queued by
 * xcb and then pushed through with sync(), while the monitor and EDID calls use checked requests,
 * which wait for the server's verdict themselves. RandR's version is announced once per
 * connection, before the first EDID or monitor change.
 */
#include "tests/support/x_test_display.h"

#include "platform/machine/x_connect.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace test_x11 {

Display::Display()
{
    int screenNumber = 0;
    // A server whose last client has just left resets itself and refuses connections meanwhile: the tests of one
    // program come one after another, so the next test may knock while the server is still at it.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        c_ = platform::machine::connectToXServer(nullptr, &screenNumber);
        if (!xcb_connection_has_error(c_))
            break;
        // The broken connection stays when giving up: every call on it is harmless.
        if (std::chrono::steady_clock::now() > end)
            return;
        xcb_disconnect(c_);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The server may offer several screens; the one whose position equals the number the
    // connection reported is kept.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber)
            screen_ = it.data;
    }
}

Display::~Display()
{
    for (xcb_window_t window : windows_)
        xcb_destroy_window(c_, window);
    // Monitors outlive their client; the next test expects the server as it started.
    for (xcb_atom_t monitor : monitors_)
        xcb_randr_delete_monitor(c_, root(), monitor);
    // An empty EDID deletes the property from the output.
    if (edidSet_)
        setOutputEdid({});
    // xcb_disconnect() does not flush, so without this round trip the deletions queued above could
    // be lost.
    sync();
    xcb_disconnect(c_);
}

// True when a pixel value reads as 0xRRGGBB, so that 0xff0000 is pure red. False also when the
// root's visual is not found.
bool Display::hasPlainTrueColor() const
{
    xcb_visualtype_t const* visual = visualType(screen_->root_visual);
    return visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000u &&
           visual->green_mask == 0xff00u && visual->blue_mask == 0xffu;
}

// A parent, depth or visual of 0 means the root window, the parent's depth and the parent's
// visual. A depth of 32 needs a matching visual, since the colormap is made for it.
xcb_window_t Display::createWindow(int x, int y, int width, int height, std::uint32_t color, bool map, bool redirect,
                                   xcb_window_t parent, std::uint8_t depth, xcb_visualid_t visual)
{
    xcb_window_t const window = xcb_generate_id(c_);
    std::vector<std::uint32_t> values;
    std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
    // X reads the values in ascending order of their mask bits: background, border,
    // override-redirect, and then the colormap, whose bit is higher and which can therefore be
    // appended below. Override-redirect keeps a window manager from moving or framing the window.
    values = {color, 0u, 1u};
    // A window whose depth differs from its parent's cannot inherit the parent's colormap or
    // border; the server would refuse it with a match error. Hence a colormap of its own here and
    // the explicit border pixel above.
    if (depth == 32) {
        xcb_colormap_t const colormap = xcb_generate_id(c_);
        xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, root(), visual);
        mask |= XCB_CW_COLORMAP;
        values.push_back(colormap);
    }
    xcb_create_window(c_, depth ? depth : XCB_COPY_FROM_PARENT, window, parent ? parent : root(), std::int16_t(x),
                      std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      visual ? visual : XCB_COPY_FROM_PARENT, mask, values.data());
    // Redirected before it is mapped, so that its contents go to off-screen storage from the
    // moment it appears.
    if (redirect)
        xcb_composite_redirect_window(c_, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    if (map)
        xcb_map_window(c_, window);
    windows_.push_back(window);
    // Once this returns, the server has handled the requests, so other connections can find the
    // window.
    sync();
    return window;
}

xcb_window_t Display::createInputOnlyWindow(int x, int y, int width, int height)
{
    xcb_window_t const window = xcb_generate_id(c_);
    std::uint32_t const values[] = {1u};
    // An input-only window must have depth 0 and no border, and takes no pixel or colormap
    // attributes, so override-redirect is the only value given.
    xcb_create_window(c_, 0, window, root(), std::int16_t(x), std::int16_t(y), std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, window);
    windows_.push_back(window);
    sync();
    return window;
}

void Display::destroy(xcb_window_t window)
{
    xcb_destroy_window(c_, window);
    // Forgotten here so that the destructor does not destroy the same id again.
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (*it == window) {
            windows_.erase(it);
            break;
        }
    }
    sync();
}

xcb_atom_t Display::atom(char const* name) const
{
    // The 0 asks the server to create the atom when the name is new; XCB_ATOM_NONE therefore means
    // that the request failed, not that the name is unknown.
    xcb_intern_atom_reply_t* const reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t const result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void Display::setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string const& text) const
{
    // Only queued: the server may not see the new text until a later call flushes the connection.
    // The length goes along, so the text needs no terminator.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, property, type, 8, std::uint32_t(text.size()), text.data());
}

// Finds a 32-bit true-colour visual with red in bits 16 to 23, which leaves the top byte of a
// pixel for alpha. Returns 0 when the screen has none.
xcb_visualid_t Display::argbVisual() const
{
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 32)
            continue;
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000u)
                return v.data->visual_id;
        }
    }
    return 0;
}

// Makes a 16x16 two-colour cursor: the upper eight rows show the foreground colour and the lower
// eight the background colour. The hot spot has to lie inside the 16x16 square.
void Display::setRootCursor(std::uint16_t foreRed, std::uint16_t foreGreen, std::uint16_t foreBlue,
                            std::uint16_t backRed, std::uint16_t backGreen, std::uint16_t backBlue, int hotX, int hotY)
{
    xcb_pixmap_t const source = xcb_generate_id(c_);
    xcb_pixmap_t const mask = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 1, source, root(), 16, 16);
    xcb_create_pixmap(c_, 1, mask, root(), 16, 16);
    // One graphics context serves both pixmaps, because they share the root and the depth of 1.
    xcb_gcontext_t const gc = xcb_generate_id(c_);
    std::uint32_t const zero[] = {0u};
    xcb_create_gc(c_, gc, source, XCB_GC_FOREGROUND, zero);
    xcb_rectangle_t const whole{0, 0, 16, 16};
    xcb_rectangle_t const top{0, 0, 16, 8};
    // A new pixmap's contents are undefined, so the whole source is cleared before its top half is
    // set. In the source a 1 selects the foreground and a 0 the background; the mask, all ones,
    // makes every pixel visible.
    xcb_poly_fill_rectangle(c_, source, gc, 1, &whole);
    std::uint32_t const one[] = {1u};
    xcb_change_gc(c_, gc, XCB_GC_FOREGROUND, one);
    xcb_poly_fill_rectangle(c_, source, gc, 1, &top);
    xcb_poly_fill_rectangle(c_, mask, gc, 1, &whole);
    xcb_cursor_t const cursor = xcb_generate_id(c_);
    xcb_create_cursor(c_, cursor, source, mask, foreRed, foreGreen, foreBlue, backRed, backGreen, backBlue,
                      std::uint16_t(hotX), std::uint16_t(hotY));
    std::uint32_t const values[] = {cursor};
    xcb_change_window_attributes(c_, root(), XCB_CW_CURSOR, values);
    // The server allows the pixmaps to be freed as soon as the cursor has been created from them.
    xcb_free_gc(c_, gc);
    xcb_free_pixmap(c_, source);
    xcb_free_pixmap(c_, mask);
    sync();
}

void Display::warpPointer(int x, int y)
{
    // With no source window the move is unconditional, and with the root as destination x and y
    // are absolute positions.
    xcb_warp_pointer(c_, XCB_WINDOW_NONE, root(), 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
    sync();
}

bool Display::setMonitor(std::string const& name, int x, int y, int width, int height, bool primary)
{
    return sendMonitor(name, x, y, width, height, primary, nullptr);
}

// Ties the monitor to the screen's first output. The server makes a monitor of its own for an
// active output that no client-defined monitor claims, so claiming the output makes that one give
// way. Returns false when the screen has no outputs.
bool Display::replaceAutomaticMonitor(std::string const& name, int x, int y, int width, int height, bool primary)
{
    xcb_randr_get_screen_resources_current_reply_t* resources =
        xcb_randr_get_screen_resources_current_reply(c_, xcb_randr_get_screen_resources_current(c_, root()), nullptr);
    if (!resources)
        return false;
    bool ok = false;
    if (xcb_randr_get_screen_resources_current_outputs_length(resources) > 0) {
        xcb_randr_output_t const output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
        ok = sendMonitor(name, x, y, width, height, primary, &output);
    }
    std::free(resources);
    return ok;
}

bool Display::removeMonitor(std::string const& name)
{
    // The 1 asks only for an existing atom: a name the server has never met yields XCB_ATOM_NONE,
    // and no monitor can bear it.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 1, std::uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    xcb_atom_t const monitor = atom->atom;
    std::free(atom);
    if (monitor == XCB_ATOM_NONE)
        return false;
    // The check waits for the server's answer, so the monitor is gone when true is returned and no
    // sync() is needed.
    xcb_generic_error_t* error = xcb_request_check(c_, xcb_randr_delete_monitor_checked(c_, root(), monitor));
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

// Writes the bytes as the EDID property of the first output, or deletes the property when they are
// empty. Returns false without an output or when the server refuses.
bool Display::setOutputEdid(std::vector<std::uint8_t> const& edid)
{
    if (!randrQueried_) {
        std::free(xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
        randrQueried_ = true;
    }
    xcb_randr_get_screen_resources_current_reply_t* resources =
        xcb_randr_get_screen_resources_current_reply(c_, xcb_randr_get_screen_resources_current(c_, root()), nullptr);
    if (!resources)
        return false;
    bool ok = false;
    if (xcb_randr_get_screen_resources_current_outputs_length(resources) > 0) {
        xcb_randr_output_t const output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 4, "EDID"), nullptr);
        if (atom) {
            xcb_void_cookie_t const cookie =
                edid.empty() ? xcb_randr_delete_output_property_checked(c_, output, atom->atom)
                             : xcb_randr_change_output_property_checked(c_, output, atom->atom, XCB_ATOM_INTEGER, 8,
                                                                        XCB_PROP_MODE_REPLACE,
                                                                        std::uint32_t(edid.size()), edid.data());
            xcb_generic_error_t* error = xcb_request_check(c_, cookie);
            ok = !error;
            std::free(error);
            std::free(atom);
        }
    }
    std::free(resources);
    // Noted only after a successful write, so that the destructor leaves the output alone when
    // this object never gave it an EDID.
    if (ok && !edid.empty())
        edidSet_ = true;
    return ok;
}

// Builds one 128-byte EDID block with just enough in it to carry a display name; the remaining
// fields stay zero. A name longer than 13 bytes is cut.
std::vector<std::uint8_t> Display::edidWithName(std::string const& name)
{
    std::vector<std::uint8_t> edid(128, 0);
    std::uint8_t const header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(header, header + 8, edid.begin());
    // Version 1.4, and a dummy descriptor first, so that the name is not simply the first one.
    edid[18] = 1;
    edid[19] = 4;
    edid[54 + 3] = 0x10;
    // The descriptors are 18 bytes long and start at offset 54, so this is the second one; its tag
    // 0xfc marks the display name, and the text starts at its byte 5.
    std::size_t const d = 72;
    edid[d + 3] = 0xfc;
    std::size_t i = 0;
    for (; i < name.size() && i < 13; ++i)
        edid[d + 5 + i] = std::uint8_t(name[i]);
    // A short name ends with a line feed and is filled up with spaces: "ABC" takes bytes 77 to 79,
    // the line feed byte 80 and the spaces bytes 81 to 89. A name of exactly 13 bytes has no
    // terminator.
    if (i < 13) {
        edid[d + 5 + i] = 0x0a;
        for (++i; i < 13; ++i)
            edid[d + 5 + i] = 0x20;
    }
    std::uint8_t sum = 0;
    for (std::size_t k = 0; k < 127; ++k)
        sum = std::uint8_t(sum + edid[k]);
    // Makes all 128 bytes add up to 0 modulo 256: a sum of 0x30 gives 0xd0, and a sum of 0 gives
    // 0x100, which the cast turns into 0.
    edid[127] = std::uint8_t(0x100 - sum);
    return edid;
}

void Display::sync()
{
    // The server handles a connection's requests in order, so the reply to this cheap query proves
    // that the earlier ones have been carried out. The reply itself is of no interest.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

// Built by hand: libxcb's own serialiser of this request breaks the connection for a monitor with no outputs.
bool Display::sendMonitor(std::string const& name, int x, int y, int width, int height, bool primary,
                          std::uint32_t const* output)
{
    if (!randrQueried_) {
        std::free(xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
        randrQueried_ = true;
    }
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    xcb_randr_monitor_info_t info{};
    info.name = atom->atom;
    std::free(atom);
    // Recorded before the outcome is known, so the destructor may also ask to delete a monitor the
    // server refused; that request is unchecked and its error goes unread.
    monitors_.push_back(info.name);
    info.primary = primary ? 1 : 0;
    info.nOutput = output ? 1 : 0;
    info.x = std::int16_t(x);
    info.y = std::int16_t(y);
    info.width = std::uint16_t(width);
    info.height = std::uint16_t(height);
    // Four pixels to the millimetre, about 100 dpi: a width of 1920 gives 480 mm.
    info.width_in_millimeters = std::uint32_t(width / 4);
    info.height_in_millimeters = std::uint32_t(height / 4);

    // The first number counts the parts sent: request header, monitor info, output list and
    // padding. xcb_send_request() fills in the opcodes and the length.
    static xcb_protocol_request_t const request = {4, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    xcb_randr_set_monitor_request_t header{};
    header.window = root();
    // xcb_send_request() uses the two entries before the pointer it is given for itself, so the
    // request's own parts start at index 2.
    struct iovec parts[6];
    parts[2].iov_base = &header;
    parts[2].iov_len = sizeof header;
    parts[3].iov_base = &info;
    parts[3].iov_len = sizeof info;
    parts[4].iov_base = const_cast<std::uint32_t*>(output);
    parts[4].iov_len = output ? sizeof(xcb_randr_output_t) : 0;
    // The parts before this one are each a multiple of four bytes long, so the padding is empty.
    parts[5].iov_base = nullptr;
    parts[5].iov_len = 0;
    xcb_void_cookie_t const cookie{xcb_send_request(c_, XCB_REQUEST_CHECKED, parts + 2, &request)};
    xcb_generic_error_t* error = xcb_request_check(c_, cookie);
    std::free(error);
    // On a broken connection the check returns no error either, so the connection's state has to
    // be tested as well.
    return !error && !xcb_connection_has_error(c_);
}

// The result points into the connection's setup data: it must not be freed and is valid only until
// the disconnect. Null when no depth of the screen lists the id.
xcb_visualtype_t const* Display::visualType(xcb_visualid_t id) const
{
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id)
                return v.data;
        }
    }
    return nullptr;
}

} // namespace test_x11
