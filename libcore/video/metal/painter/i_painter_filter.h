#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

namespace core::video::metal {

class PainterFunction;

// A layer's GPU transform as this back-end's painter sees it: the functions it draws frames and noise with.
class IPainterFilter : public render::IGpuLayerTransform
{
public:
    // Null while the painter's own function will do.
    virtual PainterFunction* drawNoiseFunction() = 0;
    virtual PainterFunction* drawFrameFunction() = 0;
};

} // namespace core::video::metal
