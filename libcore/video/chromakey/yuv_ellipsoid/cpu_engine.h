#pragma once

#include "libcore/video/chromakey/i_cpu_engine.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"

#include <memory>

class QImage;

namespace core::misc {
class ThreadContext;
}

namespace core::video::chromakey::yuv_ellipsoid {

// Software YUV ellipsoid keying. A change of the key (ellipsoid, softness or spill reduction; not the picker type)
// rebuilds an alpha table and a spill mask over the 7-bit colour cube at the next frame, so that keying a pixel is
// one lookup, one bit test and at most one min.
//
// Threads: apply() runs on the composing thread and compares the settings' atomic values with those the tables were
// built from, so no connection reaches into the engine from the thread that changes the settings (one that could
// still be running while the engine is destroyed on the composing thread). The tables are written and read inside
// apply() alone, so calls of apply() on one engine must not overlap (the chroma key object serialises them).
// Locks: none.
class CPUEngine : public ICPUEngine
{
public:
    explicit CPUEngine(std::shared_ptr<ISettings> settings);
    ~CPUEngine() override;
    CPUEngine(CPUEngine const&) = delete;
    CPUEngine& operator=(CPUEngine const&) = delete;

    // Keys `out` in place: the alpha byte from the table, the spill channel lowered where the mask says; the
    // colour is looked up in `source` at the same place (the same picture or a blurred copy, at least as large).
    // Both are 32-bit pictures in the ARGB32 layout. An invalid key leaves `out` untouched.
    void apply(misc::ThreadContext* context, QImage* out, QImage const& source) override;
    std::shared_ptr<IAlgorithmSettings> settings() const override;

    // How many times the tables were rebuilt: a figure for checking that they are rebuilt only after a change.
    int rebuildCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey::yuv_ellipsoid
