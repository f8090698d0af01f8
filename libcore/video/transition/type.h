#pragma once

#include <cstdint>

namespace core::video::transition {

// How one picture turns into the next. The values are stored in settings and project files.
enum class Type : std::int32_t
{
    Crossfade = 0,
    ThroughBlack = 1,
    ThroughWhite = 2,
    FlowHorizontal = 3,
    FlowVertical = 4,
    WipeHorizontal = 5,
    WipeVertical = 6,
    PopupTopLeft = 7,
    PopupTopRight = 8,
    PopupBottomLeft = 9,
    PopupBottomRight = 10,
    PopupCenter = 11,
    SplitOutHorizontal = 12,
    SplitOutVertical = 13,
    SplitInHorizontal = 14,
    SplitInVertical = 15,
    Random = 16,
    Cut = 17,
};

} // namespace core::video::transition
