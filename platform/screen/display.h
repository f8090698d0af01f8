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
    // The monitor's name as the server lists it: for a monitor of an output, the output's name ("HDMI-1").
    std::string name;
    // The product name the attached screen reports in its EDID (its monitor-name descriptor); empty when the
    // display's output has no EDID or the EDID names no product.
    std::string productName;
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

// The product name in a block of EDID data (the text of its first monitor-name descriptor, without the padding);
// empty when the block is too short, its header is wrong, or it has no such descriptor.
std::string edidProductName(std::uint8_t const* edid, std::size_t size);

} // namespace platform::screen
