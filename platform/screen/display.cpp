#include "platform/screen/display.h"

#include "platform/screen/x_connection.h"
#include "platform/screen/x_display.h"

#include <xcb/randr.h>

#include <algorithm>

namespace platform::screen {

namespace {

std::string atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    x11::Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())));
}

// The EDID the output's screen reported, read from the output's "EDID" property; empty when there is none.
std::vector<std::uint8_t> outputEdid(xcb_connection_t* c, xcb_randr_output_t output, xcb_atom_t edidAtom)
{
    if (edidAtom == XCB_ATOM_NONE)
        return {};
    // 128 bytes of base block are all the name needs; extension blocks may follow but are not read.
    x11::Reply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
        c, xcb_randr_get_output_property(c, output, edidAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64, 0, 0), nullptr));
    if (!reply || reply->format != 8)
        return {};
    std::uint8_t const* data = xcb_randr_get_output_property_data(reply.get());
    int const length = xcb_randr_get_output_property_data_length(reply.get());
    if (length <= 0)
        return {};
    return std::vector<std::uint8_t>(data, data + length);
}

std::vector<Display> monitors(x11::Connection const& connection)
{
    std::vector<Display> result;
    if (!connection.hasMonitors())
        return result;
    xcb_connection_t* c = connection.get();
    // The list is read often (the capture of the pointer's area asks for the desktop's bounds per frame): the
    // "EDID" atom is asked for once per reading, beside the monitors, not once per monitor.
    xcb_intern_atom_cookie_t const edidCookie = xcb_intern_atom(c, 1, 4, "EDID");
    x11::Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
    x11::Reply<xcb_intern_atom_reply_t> edid(xcb_intern_atom_reply(c, edidCookie, nullptr));
    xcb_atom_t const edidAtom = edid ? edid->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (!reply)
        return result;
    for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        xcb_randr_monitor_info_t const* info = it.data;
        if (info->width == 0 || info->height == 0)
            continue;
        Display display;
        // A monitor's name atom is unique among the monitors and stays while the monitor exists.
        display.id = info->name;
        display.name = atomName(c, info->name);
        display.x = info->x;
        display.y = info->y;
        display.width = info->width;
        display.height = info->height;
        display.primary = info->primary != 0;
        if (xcb_randr_monitor_info_outputs_length(info) > 0) {
            std::vector<std::uint8_t> const edid = outputEdid(c, xcb_randr_monitor_info_outputs(info)[0], edidAtom);
            display.productName = edidProductName(edid.data(), edid.size());
        }
        result.push_back(display);
    }
    return result;
}

} // namespace

std::vector<Display> activeDisplays(std::size_t maxCount)
{
    std::shared_ptr<x11::Connection> connection = x11::Connection::shared();
    if (!connection)
        return {};
    return x11::activeDisplays(*connection, maxCount);
}

std::vector<Display> x11::activeDisplays(Connection const& connection, std::size_t maxCount)
{
    if (maxCount == 0)
        return {};
    std::vector<Display> displays = monitors(connection);
    if (displays.empty()) {
        // No RandR monitors (an old server, or one without the extension): the root window is the desktop.
        xcb_screen_t const* screen = connection.screen();
        Display whole;
        whole.id = connection.root();
        whole.name = "screen";
        whole.width = screen->width_in_pixels;
        whole.height = screen->height_in_pixels;
        whole.primary = true;
        displays.push_back(whole);
    }
    if (displays.size() > maxCount)
        displays.resize(maxCount);
    // RandR lists a cloned output as a monitor of its own with the same bounds; the first of them is the original.
    for (std::size_t i = 0; i < displays.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            Display const& earlier = displays[j];
            if (earlier.mirrorOf == 0 && earlier.x == displays[i].x && earlier.y == displays[i].y &&
                earlier.width == displays[i].width && earlier.height == displays[i].height) {
                displays[i].mirrorOf = earlier.id;
                break;
            }
        }
    }
    return displays;
}

std::string edidProductName(std::uint8_t const* edid, std::size_t size)
{
    static std::uint8_t const header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    if (!edid || size < 128 || !std::equal(header, header + 8, edid))
        return {};
    // Four 18-byte descriptors follow the base data; a display descriptor starts with three zero bytes and names
    // its kind in the fourth, 0xfc being the monitor name.
    for (std::size_t offset = 54; offset + 18 <= 126; offset += 18) {
        std::uint8_t const* d = edid + offset;
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xfc)
            continue;
        std::string name;
        for (std::size_t i = 5; i < 18 && d[i] != 0x0a && d[i] != 0; ++i) {
            // The text is plain ASCII; anything else is damage, not a name.
            if (d[i] < 0x20 || d[i] > 0x7e)
                return {};
            name.push_back(char(d[i]));
        }
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        return name;
    }
    return {};
}

std::uint32_t mainDisplay()
{
    std::vector<Display> const displays = activeDisplays();
    for (Display const& display : displays) {
        if (display.primary && display.mirrorOf == 0)
            return display.id;
    }
    return displays.empty() ? 0 : displays.front().id;
}

} // namespace platform::screen
