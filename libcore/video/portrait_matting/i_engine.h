#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video::render {
class IContext;
}

namespace core::video::portrait_matting {

// One matting call's answer: where the person is in the region of the frame that was asked about, as one 8-bit
// channel (0 background, 255 person) of the network's output size, which the filters stretch over that region.
class IMatte
{
public:
    // The kinds of mask: on the Vulkan back-end's device (mac::MetalMatte), or in main memory only (CpuMatte).
    enum Mode : int
    {
        MetalMode = 1,
        CpuMode = 2,
    };

    virtual ~IMatte() = default;

    virtual int mode() const = 0;
    // The part of the asked region the mask covers, in units of that region: (0, 0, 1, 1) for every matte made
    // here.
    virtual QRectF roi() const = 0;
    // The mask in main memory (QImage::Format_Grayscale8). Every matte holds it: the network works in main memory,
    // and the engine feeds it back as the previous frame's answer, whatever the matte's mode.
    virtual QImage const& mask() const = 0;
};

// What a layer asks once a frame where the person is. Made on a worker thread and shared by every layer through
// the engine provider's proxy, which serialises the calls.
class IEngine
{
public:
    virtual ~IEngine() = default;

    // The matte of roi (frame pixels) of the frame, given what the same caller got for its previous frame (may be
    // empty) and the caller's render context; empty when no mask can be made for this frame.
    virtual std::shared_ptr<IMatte> matte(std::shared_ptr<media::IVideoSample> const& sample, QRect const& roi,
                                          std::shared_ptr<IMatte> const& previous, render::IContext* context) = 0;
};

} // namespace core::video::portrait_matting
