#pragma once

#include "libcore/video/titles/records.h"

namespace core::video::lower_third {

// What the movement handler sees of its title model.
class IMovementResizingModel
{
public:
    virtual ~IMovementResizingModel() = default;
    // The rectangle of the title on air; all zero when none is.
    virtual RectPosition getLowerThirdPosition() const = 0;
    // Stores a new rectangle for the title on air; a width below 0.2 is refused.
    virtual void setLowerThirdPosition(RectPosition const& rect) = 0;
};

} // namespace core::video::lower_third
