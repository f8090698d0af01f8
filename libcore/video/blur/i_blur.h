#pragma once

namespace core::video::blur {

// A box's blurred areas as the drawing object sees them.
class IBlur
{
public:
    virtual ~IBlur() = default;

    // Removes every blur area.
    virtual void clear() = 0;
};

} // namespace core::video::blur
