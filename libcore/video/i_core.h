#pragma once

#include "libcore/video/render_type.h"

namespace core::video {

namespace render {
class IContext;
}

// The video engine as the sources and players see it: one instance for the engine's lifetime, handed to each
// source at construction and never owned by it.
class ICore
{
public:
    virtual ~ICore() = default;

    // The pipeline in use; never Automatic once the engine runs.
    virtual RenderType renderType() const = 0;
    // The render context shared with the user interface, owned by the engine.
    virtual render::IContext* uiContext() const = 0;
};

} // namespace core::video
