#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The application windows that are on screen, as the X server and its window manager know them.
namespace platform::screen {

struct WindowDescription
{
    // The X11 window id.
    std::uint32_t number = 0;
    // The process that made the window (_NET_WM_PID); 0 when the window does not say.
    std::uint32_t ownerPid = 0;
    // The application's name: the class of WM_CLASS, else the command name of the owner process when that runs on
    // this machine.
    std::string ownerName;
    bool hasOwnerName = false;
    // The title in UTF-8: _NET_WM_NAME, else WM_NAME. A window may carry an empty title, which is not the same as
    // carrying none.
    std::string name;
    bool hasName = false;
};

// The windows that are on screen, front to back, without desktop and dock windows. With an EWMH window manager
// these are its managed clients in stacking order; without one (a bare server) the mapped top-level windows.
// Windows with neither a title nor an owner name are listed too; the caller decides what it needs. May be called
// from any thread and never throws; empty when no display server can be reached.
std::vector<WindowDescription> onScreenWindows();

} // namespace platform::screen
