#pragma once

#include "libcore/video/layer/steps/layer_step.h"

#include <memory>
#include <vector>

namespace core::video::layer {

// The steps of a GPU back-end, in their order. They draw through the context's factory alone: its sample pool,
// painter, read-back and layer transforms (render::IGpuLayerTransform), so that any GPU back-end's factory serves
// them. The picture's palette and key, its opacity and its corners are uniforms of the transform the picture is
// drawn with, not passes of their own.
std::vector<std::unique_ptr<LayerStep>> gpuSteps();

// Draws the source picture into the layer's frame when a later step needs it apart from the target: for the
// matte, the rounded corners, or the key (whose pipette, without the matte, the set-up and the corners, needs only
// the preview's size of it).
class GpuSourceStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override;
    void apply(LayerDrawState& state) override;
};

// The matting effect's picture, or the layer's own frame when the effect made none of it, drawn into the target
// with the palette, the opacity and the corners; it places the picture.
class GpuMatteStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed && state.matting; }
    void apply(LayerDrawState& state) override;
};

// The chroma key's frame: a frame of the layer's size to compose the background and the keyed picture in when the
// opacity or the corners must apply to both at once; and the key's automatic set-up, from the layer's frame.
class GpuKeyStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed && state.keyed; }
    void apply(LayerDrawState& state) override;
};

// The key's background picture stretched over the layer's rectangle, under the keyed picture, drawn with the
// layer transform's background transform.
class GpuBackgroundStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed && state.keyed; }
    void apply(LayerDrawState& state) override;
};

// The palette and the chroma key of the picture's transform.
class GpuPictureStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed; }
    void apply(LayerDrawState& state) override;
};

// The picture drawn into the target with the layer's opacity and corners: the composed frame at once, or the layer's
// frame, or the source straight through the picture's transform.
class GpuPlacementStep : public LayerStep
{
public:
    bool active(LayerDrawState const& state) const override { return !state.placed; }
    void apply(LayerDrawState& state) override;
};

} // namespace core::video::layer
