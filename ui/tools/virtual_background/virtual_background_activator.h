#pragma once

#include "core/facade/effects.h"
#include "ui/tools/virtual_background/activate_config.h"

namespace core::facade {
class Effects;
}

namespace ui::tools::virtual_background {

class IErrorRouter;

// The engine steps of switching a layer's virtual background on, each answering the engine's status: 0 done (also
// when nothing had to change), 2 the components the mode needs are missing, any other value refused.
class IBackgroundSteps
{
public:
    virtual ~IBackgroundSteps() = default;

    virtual core::facade::VirtualBackgroundState state() const = 0;
    virtual int setUseChromakey(bool use) = 0;
    virtual int setMode(core::facade::BackgroundMode mode) = 0;
    virtual int enable() = 0;
    virtual int setBackgroundImageBlurred(bool blurred) = 0;
};

// The steps on a layer through the effects facade; a layer that does not exist (any more) refuses every step.
class LayerBackgroundSteps : public IBackgroundSteps
{
public:
    // The facade is not owned and outlives this object.
    LayerBackgroundSteps(core::facade::Effects& effects, int layerId);

    core::facade::VirtualBackgroundState state() const override;
    int setUseChromakey(bool use) override;
    int setMode(core::facade::BackgroundMode mode) override;
    int enable() override;
    int setBackgroundImageBlurred(bool blurred) override;

    // What a step that did not reach a layer answers.
    static constexpr int noLayer = -1;

private:
    core::facade::Effects& m_effects;
    int const m_layerId;
};

// One attempt at switching a layer's virtual background on: tries the candidates in order and stops at the first
// the engine accepts. When the engine answers that a mode's components are missing, the router hears of it once per
// attempt (for the mode of the first candidate that met it); when it accepts none, the mode, the chroma-key choice
// and the blur flag the layer had are put back. Made on the stack for one attempt.
class VirtualBackgroundActivator
{
public:
    // Neither is owned; the router may be null (nothing is reported then).
    VirtualBackgroundActivator(IBackgroundSteps* background, IErrorRouter* router);

    // One candidate: the chroma-key choice (replace mode only), the mode, then enable, stopping at the first step
    // that does not answer 0. True when every step was done, or when the router answered 1 for missing components
    // (it dealt with them: the caller stops).
    bool tryActivate(core::facade::BackgroundMode mode, bool useChromakey);
    void activeOneOf(ActivateConfigs const& configs);

private:
    IBackgroundSteps* const m_background;
    IErrorRouter* const m_router;
    bool m_dependenciesReported = false;
};

} // namespace ui::tools::virtual_background
