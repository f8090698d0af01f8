#include "platform/screen/window_list.h"

#include "platform/screen/x_connection.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fstream>

namespace platform::screen {

namespace {

enum AtomIndex : std::size_t
{
    NetSupportingWmCheck,
    NetClientListStacking,
    NetWmName,
    NetWmPid,
    NetWmWindowType,
    NetWmWindowTypeDesktop,
    NetWmWindowTypeDock,
    NetWmState,
    NetWmStateHidden,
    Utf8String,
    AtomCount
};

constexpr std::array<char const*, AtomCount> atomNames = {"_NET_SUPPORTING_WM_CHECK",
                                                          "_NET_CLIENT_LIST_STACKING",
                                                          "_NET_WM_NAME",
                                                          "_NET_WM_PID",
                                                          "_NET_WM_WINDOW_TYPE",
                                                          "_NET_WM_WINDOW_TYPE_DESKTOP",
                                                          "_NET_WM_WINDOW_TYPE_DOCK",
                                                          "_NET_WM_STATE",
                                                          "_NET_WM_STATE_HIDDEN",
                                                          "UTF8_STRING"};

using Atoms = std::array<xcb_atom_t, AtomCount>;

// Titles and class names longer than this are cut; 16 KiB of text is far more than anything shows.
constexpr std::uint32_t textLength = 4096;
// In 32-bit units: the longest window list read from the root.
constexpr std::uint32_t listLength = 65536;

Atoms internAtoms(xcb_connection_t* c)
{
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(atomNames[i])), atomNames[i]);
    Atoms atoms{};
    for (std::size_t i = 0; i < AtomCount; ++i) {
        xcb_generic_error_t* error = nullptr;
        x11::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], &error));
        std::free(error);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                      std::uint32_t length)
{
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, length);
}

// The reply when the property exists; errors (the window went away meanwhile) count as a missing property.
x11::Reply<xcb_get_property_reply_t> takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return reply;
}

// The 32-bit items of a property, when it has that format; other clients write these, so nothing is trusted.
std::vector<std::uint32_t> items32(xcb_get_property_reply_t const* reply)
{
    std::vector<std::uint32_t> result;
    if (!reply || reply->format != 32)
        return result;
    int const bytes = xcb_get_property_value_length(reply);
    if (bytes <= 0)
        return result;
    result.resize(std::size_t(bytes) / 4);
    std::memcpy(result.data(), xcb_get_property_value(reply), result.size() * 4);
    return result;
}

bool text8(xcb_get_property_reply_t const* reply, std::string* text)
{
    if (!reply || reply->format != 8)
        return false;
    int const bytes = xcb_get_property_value_length(reply);
    text->assign(static_cast<char const*>(xcb_get_property_value(reply)), std::size_t(std::max(bytes, 0)));
    return true;
}

std::string latin1ToUtf8(std::string const& latin1)
{
    std::string result;
    result.reserve(latin1.size());
    for (char ch : latin1) {
        auto const byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            result.push_back(ch);
        } else {
            result.push_back(char(0xc0 | (byte >> 6)));
            result.push_back(char(0x80 | (byte & 0x3f)));
        }
    }
    return result;
}

// Text properties may carry a terminating zero or several zero-separated items; the title is the first.
std::string firstItem(std::string const& text)
{
    return text.substr(0, text.find('\0'));
}

std::string thisHost()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string processName(std::uint32_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!file || !std::getline(file, name))
        return {};
    return name;
}

// Whether the window manager that put the list on the root is still running: its check window names itself.
bool hasWindowManager(xcb_connection_t* c, xcb_window_t root, Atoms const& atoms)
{
    if (atoms[NetSupportingWmCheck] == XCB_ATOM_NONE)
        return false;
    auto rootCheck = items32(takeProperty(c, askProperty(c, root, atoms[NetSupportingWmCheck], 1)).get());
    if (rootCheck.empty() || rootCheck.front() == XCB_WINDOW_NONE)
        return false;
    auto selfCheck = items32(takeProperty(c, askProperty(c, rootCheck.front(), atoms[NetSupportingWmCheck], 1)).get());
    return !selfCheck.empty() && selfCheck.front() == rootCheck.front();
}

// Bottom to top, as both the EWMH list and the query tree give them.
std::vector<xcb_window_t> candidateWindows(xcb_connection_t* c, xcb_window_t root, Atoms const& atoms)
{
    if (hasWindowManager(c, root, atoms) && atoms[NetClientListStacking] != XCB_ATOM_NONE) {
        auto reply = takeProperty(c, askProperty(c, root, atoms[NetClientListStacking], listLength));
        if (reply && reply->type == XCB_ATOM_WINDOW)
            return items32(reply.get());
    }
    std::vector<xcb_window_t> result;
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), &error));
    std::free(error);
    if (!tree)
        return result;
    xcb_window_t const* children = xcb_query_tree_children(tree.get());
    result.assign(children, children + std::max(xcb_query_tree_children_length(tree.get()), 0));
    return result;
}

struct Pending
{
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_property_cookie_t netName{};
    xcb_get_property_cookie_t name{};
    xcb_get_property_cookie_t wmClass{};
    xcb_get_property_cookie_t pid{};
    xcb_get_property_cookie_t clientMachine{};
    xcb_get_property_cookie_t type{};
    xcb_get_property_cookie_t state{};
};

bool contains(std::vector<std::uint32_t> const& values, xcb_atom_t atom)
{
    return atom != XCB_ATOM_NONE && std::find(values.begin(), values.end(), atom) != values.end();
}

std::vector<WindowDescription> listWindows(x11::Connection const& connection)
{
    xcb_connection_t* c = connection.get();
    Atoms const atoms = internAtoms(c);
    std::vector<xcb_window_t> const windows = candidateWindows(c, connection.root(), atoms);

    // Every question about every window goes out before the first answer is read: one round trip in all, however
    // many windows there are.
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t window : windows) {
        Pending p;
        p.window = window;
        p.attributes = xcb_get_window_attributes(c, window);
        p.netName = askProperty(c, window, atoms[NetWmName], textLength);
        p.name = askProperty(c, window, XCB_ATOM_WM_NAME, textLength);
        p.wmClass = askProperty(c, window, XCB_ATOM_WM_CLASS, textLength);
        p.pid = askProperty(c, window, atoms[NetWmPid], 1);
        p.clientMachine = askProperty(c, window, XCB_ATOM_WM_CLIENT_MACHINE, textLength);
        p.type = askProperty(c, window, atoms[NetWmWindowType], 64);
        p.state = askProperty(c, window, atoms[NetWmState], 64);
        pending.push_back(p);
    }

    std::string const host = thisHost();
    std::vector<WindowDescription> result;
    result.reserve(pending.size());
    for (Pending const& p : pending) {
        // Every reply is taken, even for a window that is left out, so none stays queued on the connection.
        xcb_generic_error_t* error = nullptr;
        x11::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, &error));
        std::free(error);
        auto const netName = takeProperty(c, p.netName);
        auto const name = takeProperty(c, p.name);
        auto const wmClass = takeProperty(c, p.wmClass);
        auto const pid = items32(takeProperty(c, p.pid).get());
        auto const clientMachine = takeProperty(c, p.clientMachine);
        auto const types = items32(takeProperty(c, p.type).get());
        auto const states = items32(takeProperty(c, p.state).get());

        // Minimised windows and those of other workspaces are unmapped (or their frames are) by the manager.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (contains(types, atoms[NetWmWindowTypeDesktop]) || contains(types, atoms[NetWmWindowTypeDock]) ||
            contains(states, atoms[NetWmStateHidden]))
            continue;

        WindowDescription description;
        description.number = p.window;
        if (!pid.empty())
            description.ownerPid = pid.front();

        std::string text;
        if (netName && netName->type == atoms[Utf8String] && text8(netName.get(), &text)) {
            description.name = firstItem(text);
            description.hasName = true;
        } else if (text8(name.get(), &text)) {
            // STRING is Latin-1; some toolkits write UTF8_STRING into WM_NAME as well.
            description.name = name->type == atoms[Utf8String] ? firstItem(text) : latin1ToUtf8(firstItem(text));
            description.hasName = true;
        }

        // WM_CLASS is "instance\0class\0"; the class names the application.
        if (text8(wmClass.get(), &text)) {
            std::size_t const split = text.find('\0');
            if (split != std::string::npos) {
                std::string const className = firstItem(text.substr(split + 1));
                if (!className.empty()) {
                    description.ownerName = latin1ToUtf8(className);
                    description.hasOwnerName = true;
                }
            }
        }
        // A process id means something only on the machine the client runs on.
        std::string machine;
        bool const local = !text8(clientMachine.get(), &machine) || firstItem(machine) == host;
        if (!description.hasOwnerName && description.ownerPid != 0 && local) {
            std::string const command = processName(description.ownerPid);
            if (!command.empty()) {
                description.ownerName = command;
                description.hasOwnerName = true;
            }
        }
        result.push_back(std::move(description));
    }
    std::reverse(result.begin(), result.end());
    return result;
}

} // namespace

std::vector<WindowDescription> onScreenWindows()
{
    try {
        std::shared_ptr<x11::Connection> const connection = x11::Connection::shared();
        if (!connection)
            return {};
        std::vector<WindowDescription> result = listWindows(*connection);
        // A connection that broke half way gave answers that cannot be told from missing ones.
        if (connection->isBroken())
            return {};
        return result;
    } catch (...) {
        return {};
    }
}

} // namespace platform::screen
