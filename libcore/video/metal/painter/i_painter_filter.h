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

// A transform with no effects: the painter draws with its own functions, which blend the picture's alpha.
class PlainPainterFilter : public IPainterFilter
{
public:
    void processChromakey(chromakey::IChromakey const&, bool) override {}
    void processPalette(Palette const&, bool) override {}
    void processOpacity(int, bool) override {}
    void processRoundedCorners(float, QRectF, bool) override {}
    void disableChromakey() override {}
    void disablePalette() override {}
    void disableOpacity() override {}
    void disableRoundedCorners() override {}
    PainterFunction* drawNoiseFunction() override { return nullptr; }
    PainterFunction* drawFrameFunction() override { return nullptr; }
};

} // namespace core::video::metal
