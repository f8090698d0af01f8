#pragma once

#include "libcore/video/interfaces/render/i_engine.h"

namespace core::video::render {

// The software back-end: frames are QImages in main memory, painted with QPainter and converted with libyuv.
// It needs nothing of the machine, so the video engine always has it to fall back on.
class CpuEngine : public IEngine
{
public:
    CpuEngine();
    ~CpuEngine() override;

    // 0: there is no graphics device to choose.
    int mainAdapterId() override;
    // A new context whatever the adapter id.
    std::shared_ptr<IContext> createContext(int adapterId) override;
};

} // namespace core::video::render
