#pragma once

#include "libcore/video/portrait_matting/i_filter.h"

#include <memory>

namespace core::video::render {
class IEngine;
}

namespace core::video::portrait_matting::mac {

// The filter of the Vulkan back-end: compute kernels on the render engine's device, one command buffer per call
// from the caller's context's command queue, committed without waiting, so that it runs after the matte's own work
// committed before it. The frame is a texture sample of the back-end; the matte a MetalMatte (its R8 image is
// read) or any other matte, whose mask in main memory is copied to the device. The result is a new texture from
// the context's factory in a texture sample that owns it. It gives the main-memory filter's pictures (CpuFilter)
// within a level or two: the same sampling, morphology and composition, the same plan for strong blurs (the frame
// area-averaged down by the back-end's downscale kernel, blurred there, read back up with its edges repeated; see
// blurPlan), and the same Gaussian weights in two passes whose intermediate is kept in 8 bits.
//
// Threads: see IFilter.
class MetalFilter : public IFilter
{
public:
    // Builds the pipelines of the mask's four passes, the composition (two edge modes), the downscale and the blur's
    // two; one the device refuses logs
    // "Failed creating a <name> compute kernel" with the reason, and leaves the filter invalid. engine is the
    // back-end's core::video::metal::RenderEngine; any other leaves it invalid.
    explicit MetalFilter(render::IEngine* engine);
    ~MetalFilter() override;

    MetalFilter(MetalFilter const&) = delete;
    MetalFilter& operator=(MetalFilter const&) = delete;

    bool isValid() const override;
    // Empty when the filter is invalid, the context is not the back-end's, the frame is not one of its textures,
    // the matte has no mask, the region is empty, or a work texture cannot be made (a morphology texture's failure
    // logs "Failure to create an alpha texture"). Sigmas over kMaxBlurSigma count as it.
    std::shared_ptr<media::IVideoSample> blurBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                unsigned int sigma, int adjustment, render::IContext* context) override;
    // A background that is not a texture of the back-end, or none, gives transparency.
    std::shared_ptr<media::IVideoSample> removeBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                  std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                  std::shared_ptr<media::IVideoSample> const& background,
                                                  int adjustment, render::IContext* context) override;

    // How many blur kernels the filter has made: one more whenever the blur's sigma (the reduced one for a strong
    // blur) differs from the kernel's by 0.001 or more.
    int blurKernelsMade() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::portrait_matting::mac
