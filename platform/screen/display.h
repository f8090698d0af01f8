#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The displays that make up the desktop: on X11 the monitors RandR reports on the default screen, all in one
// coordinate space, the root window's, in pixels.
namespace platform::screen {

struct Display
{
    // Never 0; stable while the display stays connected.
    std::uint32_t id = 0;
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
    // The display this one shows the same picture as (same bounds as an earlier display), 0 when none.
    std::uint32_t mirrorOf = 0;
};

// The active displays in the server's order, at most maxCount of them, mirrors included (marked). Without RandR
// monitors the whole root window is one display. Empty when no display server can be reached.
std::vector<Display> activeDisplays(std::size_t maxCount = 32);

// The primary display's id (the first display's when none is marked primary); 0 when there is no display.
std::uint32_t mainDisplay();

} // namespace platform::screen
