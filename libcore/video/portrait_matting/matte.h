#pragma once

#include "libcore/video/portrait_matting/i_engine.h"

namespace platform::metal {
class Image;
}

namespace core::video::portrait_matting {

// A mask in main memory only: the engine's answer on the software and OpenGL back-ends.
class CpuMatte : public IMatte
{
public:
    // The mask is converted to Format_Grayscale8 if it is of another format.
    explicit CpuMatte(QImage mask, QRectF const& roi = QRectF(0, 0, 1, 1));

    int mode() const override { return CpuMode; }
    QRectF roi() const override { return m_roi; }
    QImage const& mask() const override { return m_mask; }

private:
    QImage m_mask;
    QRectF m_roi;
};

namespace mac {

// A mask on the Vulkan back-end's device (an R8 image the filters sample) beside its copy in main memory.
class MetalMatte : public IMatte
{
public:
    MetalMatte(std::shared_ptr<platform::metal::Image> alphaMask, QImage mask, QRectF const& roi = QRectF(0, 0, 1, 1));

    int mode() const override { return MetalMode; }
    QRectF roi() const override { return m_roi; }
    QImage const& mask() const override { return m_mask; }
    std::shared_ptr<platform::metal::Image> const& alphaMask() const { return m_alphaMask; }

private:
    std::shared_ptr<platform::metal::Image> m_alphaMask;
    QImage m_mask;
    QRectF m_roi;
};

} // namespace mac

} // namespace core::video::portrait_matting
