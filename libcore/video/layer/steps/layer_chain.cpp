/*
 * Runs a layer's draw through the steps of one back-end, chosen from the context, until the
 * picture is placed or a step fails.
 */
#include "libcore/video/layer/steps/layer_chain.h"

#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer/steps/gpu_steps.h"
#include "libcore/video/layer/steps/software_steps.h"

namespace core::video::layer {

LayerChain::LayerChain(std::vector<std::unique_ptr<LayerStep>> steps) : m_steps(std::move(steps)) {}

LayerChain::~LayerChain() = default;

std::unique_ptr<LayerChain> LayerChain::forContext(render::IContext const& context)
{
    return std::make_unique<LayerChain>(context.isGpuAccelerated() ? gpuSteps() : softwareSteps());
}

bool LayerChain::run(LayerDrawState& state)
{
    for (std::unique_ptr<LayerStep> const& step : m_steps) {
        // Checked before every step, so a placing step ends the run and a failing one keeps later
        // steps from drawing.
        if (!state.ok || state.placed)
            break;
        if (step->active(state))
            step->apply(state);
    }
    return state.ok;
}

} // namespace core::video::layer
