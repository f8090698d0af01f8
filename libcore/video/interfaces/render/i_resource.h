#pragma once

namespace core::video::render {

// Marks objects that hold render back-end resources and must be released on the render task thread.
class IResource
{
public:
    virtual ~IResource() = default;
};

} // namespace core::video::render
