#pragma once

namespace core::video::mouse {

// The part of a movable rectangle under the pointer. Edges are bits, a corner is the sum of its two edges.
enum class Portion : int
{
    Outside = 0,
    Left = 1,
    Top = 2,
    TopLeft = 3,
    Right = 4,
    TopRight = 6,
    Bottom = 8,
    BottomLeft = 9,
    BottomRight = 12,
    Inside = 16,
};

} // namespace core::video::mouse
