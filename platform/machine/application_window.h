#pragma once

#include <cstdint>

// Bringing a running application to the front on the X11 desktop named by DISPLAY.
namespace platform::machine {

// Asks the window manager (EWMH _NET_ACTIVE_WINDOW) to activate the first top-level window that the process
// owns (_NET_WM_PID). False when no display server can be reached or no window of that process is found.
bool activateProcessWindow(std::int32_t pid);

} // namespace platform::machine
