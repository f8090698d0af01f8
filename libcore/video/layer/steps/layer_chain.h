#pragma once

#include "libcore/video/layer/steps/layer_step.h"

#include <memory>
#include <vector>

namespace core::video::render {
class IContext;
}

namespace core::video::layer {

// A layer's picture on its way to the target: the steps of one back-end, in order. The context's back-end chooses
// the steps (render::IContext::isGpuAccelerated: the GPU steps, which draw through the context's factory, or the
// software ones); the chain is made once per kind and kept by the layer.
class LayerChain
{
public:
    explicit LayerChain(std::vector<std::unique_ptr<LayerStep>> steps);
    ~LayerChain();

    LayerChain(LayerChain const&) = delete;
    LayerChain& operator=(LayerChain const&) = delete;

    // The steps for the context's back-end.
    static std::unique_ptr<LayerChain> forContext(render::IContext const& context);

    // Applies each active step in turn; false when a step could not draw.
    bool run(LayerDrawState& state);

private:
    std::vector<std::unique_ptr<LayerStep>> m_steps;
};

} // namespace core::video::layer
