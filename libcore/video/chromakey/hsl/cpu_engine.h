#pragma once

#include "libcore/video/chromakey/hsl/i_settings.h"

#include <memory>

class QImage;

namespace core::misc {
class ThreadContext;
}

namespace core::video::chromakey::hsl {

// Keys frames in software with HSL settings: the three filters become lookup tables, each pixel gets the mask value
// of its hue, saturation and lightness, the mask is eroded by the shrink radius and becomes the frame's alpha, and
// the key colour's spill is taken out of the kept pixels.
//
// Threads: apply() runs on one render thread at a time; the settings change on the UI thread. Their change signals
// only raise an atomic flag (the connection is direct, on the emitting thread), and apply() rebuilds its tables
// from the settings' atomic values when it finds the flag raised. The engine may be destroyed on the render thread
// while the UI thread emits: the flag is shared with the connections and outlives the engine.
class CPUEngine
{
public:
    explicit CPUEngine(std::shared_ptr<ISettings> settings);
    virtual ~CPUEngine();
    CPUEngine(CPUEngine const&) = delete;
    CPUEngine& operator=(CPUEngine const&) = delete;

    // Keys `target` in place, the mask computed from `source` (the target itself or a blurred copy of the same
    // size; a source of another size is not used, the target keys itself). The frame is left unpremultiplied
    // 32-bit ARGB; a frame of another format is converted first. The thread context is not used.
    virtual void apply(core::misc::ThreadContext* threadContext, QImage* target, QImage const& source);
    virtual std::shared_ptr<IAlgorithmSettings> settings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey::hsl
