#pragma once

#include <QRect>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video::render {
class IContext;
}

namespace core::video::portrait_matting {

class IMatte;

// Composes a layer's final picture from its frame and the frame's matte: the person sharp over a blurred copy of
// the frame, or over another picture, or over transparency; the person's mask first grown or shrunk on request.
//
// Threads: a filter belongs to one layer's effect and is used by that effect's thread (the thread of the render
// context it was made for), one call at a time; it holds no lock.
class IFilter
{
public:
    virtual ~IFilter() = default;

    // Everything the filter needs was built; only valid filters are used.
    virtual bool isValid() const = 0;
    // The frame's size: the person from the frame over the frame blurred with that sigma (pixels). region is the
    // part of the frame the matte covers (frame pixels, the rectangle given to the engine); adjustment grows (> 0)
    // or shrinks (< 0) the mask. Empty when no picture can be composed for this call.
    virtual std::shared_ptr<media::IVideoSample> blurBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                        std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                        unsigned int sigma, int adjustment,
                                                        render::IContext* context) = 0;
    // The frame's size: the person from the frame over the background scaled to cover the frame and centred, or
    // over transparency without a usable background.
    virtual std::shared_ptr<media::IVideoSample> removeBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                          std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                          std::shared_ptr<media::IVideoSample> const& background,
                                                          int adjustment, render::IContext* context) = 0;
};

// The filter for a render context's kind: compute kernels on the Vulkan back-end's device, otherwise main memory
// (OpenGL frames are read back and the result handed over as a texture of the context's factory). Null when none
// can be built for the context; the caller tries again on a later frame.
std::shared_ptr<IFilter> createFilter(render::IContext* context);

} // namespace core::video::portrait_matting
