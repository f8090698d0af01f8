#pragma once

#include "libcore/video/render_type.h"

#include <QImage>
#include <QSize>

namespace core::video {

namespace render {
class IContext;
}

namespace portrait_matting {
class IEngineProvider;
}

namespace box {
class ICollection;
}

namespace layer {
class IToolSelection;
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
    // The output frame size in pixels; layers divide source pixel sizes by it to get box units.
    virtual QSize frameSize() const = 0;
    // Handed to every new layer's matting effect; null where the engine has no matting.
    virtual portrait_matting::IEngineProvider* portraitMattingEngineProvider() const { return nullptr; }
    // The current live frame drawn into a picture of frameSize() in premultiplied ARGB32; null where the engine
    // composes nothing.
    virtual QImage takeSnapshot() { return {}; }
    // The scenes; null until the engine has built its scene services.
    virtual box::ICollection* boxCollection() { return nullptr; }
    // The tool the properties panel shows for the selected layer; null until the engine has built it.
    virtual layer::IToolSelection* layerToolSelection() { return nullptr; }
};

} // namespace core::video
