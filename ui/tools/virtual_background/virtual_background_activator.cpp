/*
 * Switches a layer's virtual background on by trying candidate modes one after another through a
 * small step interface. One class binds the steps to a layer and turns the facade's change records
 * into plain statuses; the other runs the steps and goes on only while they answer 0. The state is
 * saved before the first candidate and written back when none succeeds. Whether missing components
 * were already reported is remembered across all candidates of one activator.
 */
#include "ui/tools/virtual_background/virtual_background_activator.h"

#include "ui/tools/virtual_background/i_error_router.h"

namespace ui::tools::virtual_background {

using core::facade::BackgroundMode;

LayerBackgroundSteps::LayerBackgroundSteps(core::facade::Effects& effects, int layerId)
    : m_effects(effects), m_layerId(layerId)
{}

core::facade::VirtualBackgroundState LayerBackgroundSteps::state() const
{
    return m_effects.virtualBackground(m_layerId);
}

namespace {

int statusOf(core::facade::BackgroundChange const& change)
{
    // The result counts only if a layer was reached; otherwise -1 replaces it, so a leftover 0
    // cannot pass for success.
    return change.reached ? change.result : LayerBackgroundSteps::noLayer;
}

} // namespace

int LayerBackgroundSteps::setUseChromakey(bool use)
{
    return statusOf(m_effects.setVirtualBackgroundUseChromaKey(m_layerId, use));
}

int LayerBackgroundSteps::setMode(BackgroundMode mode)
{
    return statusOf(m_effects.setVirtualBackgroundMode(m_layerId, mode));
}

int LayerBackgroundSteps::enable()
{
    return statusOf(m_effects.setVirtualBackgroundEnabled(m_layerId, true));
}

int LayerBackgroundSteps::setBackgroundImageBlurred(bool blurred)
{
    return statusOf(m_effects.setVirtualBackgroundImageBlurred(m_layerId, blurred));
}

VirtualBackgroundActivator::VirtualBackgroundActivator(IBackgroundSteps* background, IErrorRouter* router)
    : m_background(background), m_router(router)
{}

bool VirtualBackgroundActivator::tryActivate(BackgroundMode mode, bool useChromakey)
{
    if (!m_background)
        return false;
    int result = 0;
    // Replace sets the chroma-key choice before the mode, so a refused choice leaves the mode
    // untouched. For Blur, useChromakey is ignored.
    if (mode == BackgroundMode::Replace) {
        result = m_background->setUseChromakey(useChromakey);
        if (result == 0)
            result = m_background->setMode(BackgroundMode::Replace);
    } else {
        result = m_background->setMode(BackgroundMode::Blur);
    }
    if (result == 0)
        result = m_background->enable();
    if (result == 0)
        return true;
    // With candidates Replace then Blur that both answer 2, only onReplaceDependenciesMissing() is
    // called; the second one just fails here.
    if (result != core::facade::BackgroundChange::ComponentsMissing || m_dependenciesReported)
        return false;
    m_dependenciesReported = true;
    if (!m_router)
        return false;
    int const answer = mode == BackgroundMode::Replace ? m_router->onReplaceDependenciesMissing()
                                                       : m_router->onBlurDependenciesMissing();
    // An answer of 1 makes activeOneOf() stop without putting the kept state back.
    return answer == 1;
}

void VirtualBackgroundActivator::activeOneOf(ActivateConfigs const& configs)
{
    if (!m_background)
        return;
    core::facade::VirtualBackgroundState const kept = m_background->state();
    for (ActivateConfig const& config : configs)
        if (tryActivate(config.mode, config.useChromakey))
            return;
    // None was taken: what the failed steps changed goes back; the on state stays what they left.
    m_background->setUseChromakey(kept.useChromaKey);
    m_background->setMode(kept.mode);
    m_background->setBackgroundImageBlurred(kept.backgroundBlurred);
}

} // namespace ui::tools::virtual_background
