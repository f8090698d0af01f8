#pragma once

#include <cstdint>

namespace ui::video::tool_bar {

// The tools of the strip, by the strip's own numbering; None has no tab.
enum class ToolId : std::uint8_t
{
    None = 0,
    Draw = 1,
    Text = 2,
    Effects = 3,
    Time = 4,
    Titles = 5,
    VirtualBackground = 6,
};

} // namespace ui::video::tool_bar
