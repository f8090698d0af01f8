#pragma once

// The test's own client of the X server named by DISPLAY: it makes the windows, cursors and monitors that the
// capture code is then asked about. Shared with the tests of the video helpers; the programs that use it link
// libxcb and its randr and composite extensions themselves.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_x11 {

class Display
{
public:
    Display();
    ~Display();
    Display(Display const&) = delete;
    Display& operator=(Display const&) = delete;

    bool ok() const { return screen_ != nullptr; }
    xcb_connection_t* connection() const { return c_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }

    // Whether the root visual keeps 0xRRGGBB as the pixel value, which the colours below rely on.
    bool hasPlainTrueColor() const;

    // A window of one colour (0xRRGGBB, or premultiplied 0xAARRGGBB for depth 32), painted by the server itself.
    // With redirect, XComposite keeps its contents off screen from before it is first shown.
    xcb_window_t createWindow(int x, int y, int width, int height, std::uint32_t color, bool map = true,
                              bool redirect = false, xcb_window_t parent = XCB_WINDOW_NONE, std::uint8_t depth = 0,
                              xcb_visualid_t visual = 0);

    xcb_window_t createInputOnlyWindow(int x, int y, int width, int height);

    void destroy(xcb_window_t window);

    // The atom of that name, made when the server has none yet; XCB_ATOM_NONE when the server does not answer.
    xcb_atom_t atom(char const* name) const;

    // Replaces an 8-bit text property of the window (a title, a class, an owner's name).
    void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string const& text) const;

    // A 32-bit visual with alpha, when the server has one.
    xcb_visualid_t argbVisual() const;

    // A 16 x 16 core cursor on the root window: the top eight rows in the foreground colour, the rest in the
    // background colour, with its hot spot at (hotX, hotY).
    void setRootCursor(std::uint16_t foreRed, std::uint16_t foreGreen, std::uint16_t foreBlue, std::uint16_t backRed,
                       std::uint16_t backGreen, std::uint16_t backBlue, int hotX, int hotY);

    void warpPointer(int x, int y);

    // Adds a RandR monitor without outputs (or replaces the one of that name). False when the server refuses.
    bool setMonitor(std::string const& name, int x, int y, int width, int height, bool primary = false);

    // Makes the automatic monitor of the server's one output leave the list, by giving the output to a monitor
    // of the caller's geometry instead.
    bool replaceAutomaticMonitor(std::string const& name, int x, int y, int width, int height, bool primary);

    // Takes a monitor of that name out of the list; false when the server refuses (no such monitor).
    bool removeMonitor(std::string const& name);

    // Gives the server's first output an "EDID" property with these bytes, as a driver does for the screen it
    // finds attached; an empty block removes it.
    bool setOutputEdid(std::vector<std::uint8_t> const& edid);

    // A 128-byte EDID base block whose monitor-name descriptor holds the name (at most 13 characters).
    static std::vector<std::uint8_t> edidWithName(std::string const& name);

    void sync();

private:
    // output is a RandR output (xcb_randr_output_t), or null for a monitor without one.
    bool sendMonitor(std::string const& name, int x, int y, int width, int height, bool primary,
                     std::uint32_t const* output);

    xcb_visualtype_t const* visualType(xcb_visualid_t id) const;

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    bool randrQueried_ = false;
    bool edidSet_ = false;
    std::vector<xcb_window_t> windows_;
    std::vector<xcb_atom_t> monitors_;
};

} // namespace test_x11
