#pragma once

#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/i_cpu_engine.h"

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
// Threads: apply() runs on one render thread at a time; the settings change on the UI thread. apply() reads the
// settings' atomic values at every frame and builds its tables again when they differ from those it built them
// from; the engine does not listen to the settings' signals, so it may go on any thread at any time. Within apply()
// each pass over the frame is split into bands of rows on up to four threads, which apply() starts and joins
// before it goes on; nothing outlives the call.
class CPUEngine : public ICPUEngine
{
public:
    explicit CPUEngine(std::shared_ptr<ISettings> settings);
    ~CPUEngine() override;
    CPUEngine(CPUEngine const&) = delete;
    CPUEngine& operator=(CPUEngine const&) = delete;

    // Keys `target` in place, the mask computed from `source` (the target itself or a blurred copy of the same
    // size; a source of another size is not used, the target keys itself). The frame is left unpremultiplied
    // 32-bit ARGB; a frame of another format is converted first. The thread context is not used.
    void apply(core::misc::ThreadContext* threadContext, QImage* target, QImage const& source) override;
    std::shared_ptr<IAlgorithmSettings> settings() const override;

    // How many threads apply() may split a frame over, for every engine of the process: 1 keys on the calling
    // thread alone (as a measurement of the single-threaded cost wants), 0 or less restores the default (up to
    // four, fewer on a smaller machine). Takes effect at the next frame.
    static void setMaxThreads(int threads);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey::hsl
