#pragma once

#include "libcore/video/layer/steps/layer_step.h"

#include <memory>
#include <vector>

namespace core::video::layer {

// The software back-end's steps, in their order. The key paints its background under the keyed picture itself, so
// the palette that follows adjusts both; the opacity and the corners apply where the picture is laid into the
// target.
std::vector<std::unique_ptr<LayerStep>> softwareSteps();

// Draws the source picture: straight into the (deferred) target when no later step changes it, which places it,
// or else into the layer's frame. The pipette samples the finished pixels either way.
class SoftwareSourceStep : public LayerStep
{
public:
    bool active(LayerDrawState const&) const override { return true; }
    void apply(LayerDrawState& state) override;
};

// The matting effect's picture of the person in place of the frame, when it gave one.
class SoftwareMatteStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed && state.matting; }
    void apply(LayerDrawState& state) override;
};

// The chroma key on the picture, with the key's background painted under it.
class SoftwareKeyStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed && state.keyed; }
    void apply(LayerDrawState& state) override;
};

// The colour adjustment of the layer's palette.
class SoftwarePaletteStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed && state.paletteActive; }
    void apply(LayerDrawState& state) override;
};

// The picture laid into the layer's rectangle of the target, at the layer's opacity, clipped to its rounded corners:
// those of the picture itself, or of the whole rectangle when keyed (the background fills it).
class SoftwarePlacementStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed; }
    void apply(LayerDrawState& state) override;
};

} // namespace core::video::layer
