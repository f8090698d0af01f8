#include "platform/screen/display.h"

#include "platform/screen/x_connection.h"

#include <xcb/randr.h>

namespace platform::screen {

namespace {

std::string atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    x11::Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())));
}

std::vector<Display> monitors(x11::Connection const& connection)
{
    std::vector<Display> result;
    if (!connection.hasMonitors())
        return result;
    xcb_connection_t* c = connection.get();
    x11::Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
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
        result.push_back(display);
    }
    return result;
}

} // namespace

std::vector<Display> activeDisplays(std::size_t maxCount)
{
    std::shared_ptr<x11::Connection> connection = x11::Connection::shared();
    if (!connection || maxCount == 0)
        return {};
    std::vector<Display> displays = monitors(*connection);
    if (displays.empty()) {
        // No RandR monitors (an old server, or one without the extension): the root window is the desktop.
        xcb_screen_t const* screen = connection->screen();
        Display whole;
        whole.id = connection->root();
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
